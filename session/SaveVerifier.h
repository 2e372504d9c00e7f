#pragma once
// Checking a save: the unit streams its record again once a save ends, so its next complete record
// shows what it took. That record is compared with the bytes sent, over the list in force.

#include <chrono>
#include <cstdint>
#include <vector>

#include "record/UnitRecord.h"
#include "record/RecordComparison.h"
#include "link/ReceiveThread.h"

namespace gyvar {

struct SaveCheck {
    enum class Status {
        Verified,  // the unit holds every value sent
        Differs,   // it holds others: see differences (A: sent, B: held)
        NoRecord,  // no complete record came in time
    };
    Status status = Status::NoRecord;
    UnitRecord unit{};  // the record that came
    std::vector<ParamDifference> differences;
};

namespace SaveVerifier {

// A record lasts 267 ms on the line; the unit starts again right after the save's end bytes.
inline constexpr std::chrono::milliseconds kWait{3000};

// Waits (at most `wait`) for a record completed after `recordsBefore` and compares it with
// `sent`. Take `recordsBefore` from recordCount() while the thread is still paused after the
// save (in the transfer's resume hook, just before resuming), so that no record from before the
// save can count.
SaveCheck verify(const ReceiveThread& reader, std::uint64_t recordsBefore, const UnitRecord& sent,
                        bool razoMode, const ParamTexts& texts, std::chrono::milliseconds wait = kWait);
// The comparison alone, for a caller that has the record already.
SaveCheck check(const UnitRecord& sent, const UnitRecord& unit, bool razoMode, const ParamTexts& texts);

} // namespace SaveVerifier

} // namespace gyvar
