/*
 * Lists where two records differ, in paramList order, with both raw bytes and shown texts, and
 * judges from one record whether it looks Razo.
 */
#include "config/RecordComparison.h"

namespace gyvar {

std::vector<ParamDifference> RecordComparison::Compare(const HeliData& a, const HeliData& b, bool razoMode,
                                                       const ParamTexts& texts)
{
    std::vector<ParamDifference> out;
    for (const std::uint8_t offset : paramList(razoMode)) {
        if (a[offset] == b[offset]) continue;
        const ParamSpec& p = *findParamByOffset(offset);
        out.push_back({&p, a[offset], b[offset], texts.Page(p), texts.Caption(p), texts.Value(p, a[offset]),
                       texts.Value(p, b[offset])});
    }
    return out;
}

bool RecordComparison::LooksRazo(const HeliData& record)
{
    if (record[kUnitTypeOffset] == 4) return true;
    // Otherwise any nonzero razo-only parameter counts as Razo; all such bytes zero give false.
    for (const auto& p : kParams)
        if (p.razoOnly && record[p.offset] != 0) return true;
    return false;
}

} // namespace gyvar
