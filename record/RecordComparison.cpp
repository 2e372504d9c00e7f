/*
 * Walks the offset list in force in order and keeps only the parameters whose bytes differ between
 * the two records. Each difference is labelled with its page, its caption and each side's own
 * value from the given ParamTexts.
 */
#include "record/RecordComparison.h"

#include "record/UnitType.h"

namespace gyvar {

std::vector<ParamDifference> RecordComparison::compare(const UnitRecord& a, const UnitRecord& b, bool razoMode,
                                                       const ParamTexts& texts)
{
    std::vector<ParamDifference> out;
    for (const std::uint8_t offset : paramList(razoMode)) {
        if (a[offset] == b[offset]) continue;
        const ParamSpec& p = *findParamByOffset(offset);
        out.push_back({&p, a[offset], b[offset], texts.Page(p), texts.caption(p), texts.ownValue(p, a[offset]),
                       texts.ownValue(p, b[offset])});
    }
    return out;
}

bool RecordComparison::looksRazo(const UnitRecord& record)
{
    if (isRazoUnit(record)) return true;
    // Otherwise, any nonzero byte at a RAZO-only offset is enough to treat the record as RAZO.
    for (const auto& p : kParams)
        if (p.razoOnly && record[p.offset] != 0) return true;
    return false;
}

} // namespace gyvar
