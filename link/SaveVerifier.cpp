/*
 * Checks a save against the unit's next record: Verify waits for a record beyond the count taken
 * before the save, and Check lists how it differs from what was sent.
 */
#include "link/SaveVerifier.h"

namespace gyvar {

SaveCheck SaveVerifier::Check(const HeliData& sent, const HeliData& unit, bool razoMode, const ParamTexts& texts)
{
    SaveCheck out;
    out.unit = unit;
    out.differences = RecordComparison::Compare(sent, unit, razoMode, texts);
    out.status = out.differences.empty() ? SaveCheck::Status::Verified : SaveCheck::Status::Differs;
    return out;
}

SaveCheck SaveVerifier::Verify(const TComPortRead& reader, std::uint64_t recordsBefore, const HeliData& sent,
                               bool razoMode, const ParamTexts& texts, std::chrono::milliseconds wait)
{
    HeliData unit{};
    // No new record in time gives a default-constructed SaveCheck.
    if (!reader.WaitForRecord(recordsBefore, wait, unit)) return {};
    return Check(sent, unit, razoMode, texts);
}

} // namespace gyvar
