/*
 * Turns the unit's record after a save into a SaveCheck: Verified when no listed parameter
 * differs, Differs otherwise, and NoRecord when none arrives in time.
 */
#include "session/SaveVerifier.h"

namespace gyvar {

SaveCheck SaveVerifier::check(const UnitRecord& sent, const UnitRecord& unit, bool razoMode, const ParamTexts& texts)
{
    SaveCheck out;
    out.unit = unit;
    out.differences = RecordComparison::compare(sent, unit, razoMode, texts);
    out.status = out.differences.empty() ? SaveCheck::Status::Verified : SaveCheck::Status::Differs;
    return out;
}

SaveCheck SaveVerifier::verify(const ReceiveThread& reader, std::uint64_t recordsBefore, const UnitRecord& sent,
                               bool razoMode, const ParamTexts& texts, std::chrono::milliseconds wait)
{
    UnitRecord unit{};
    // On timeout, the default SaveCheck carries status NoRecord.
    if (!reader.waitForRecord(recordsBefore, wait, unit)) return {};
    return check(sent, unit, razoMode, texts);
}

} // namespace gyvar
