#pragma once
// gyvar-cli's side of the session with the unit: it drives the unit through UnitSession (the scan,
// the link port's set-up, the first record, the paced save and its check) and words in one line
// what the session reports. Every wait is bounded.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "record/UnitRecord.h"
#include "record/UnitType.h"
#include "session/UnitSession.h"

namespace gyvar {

class LanguageFile;

struct LinkFailure {
    bool failed = false;
    std::string message;  // one line
};

class UnitLink {
public:
    // The unit streams a record every 267 ms once the port is open; a little over ten of them.
    static constexpr std::chrono::milliseconds kFirstRecordWait{3000};

    explicit UnitLink(const LanguageFile& language);
    UnitLink(const UnitLink&) = delete;
    UnitLink& operator=(const UnitLink&) = delete;

    // Tries `devices` in order as port numbers 1 to 31, as the window's scan does, sets up the port
    // that answers and waits for the unit's first complete record.
    LinkFailure connect(const std::vector<std::string>& devices, int readTimeoutMs);
    const std::string& device() const { return device_; }
    // The last complete record (after Connect: the first one).
    UnitRecord record() const { return session_.snapshot().record; }
    bool razoMode() const { return isRazoUnit(record()); }

    // The window's save of `edit` over the list in force; `recordsAfter` receives the receive
    // thread's record count at the moment it resumes, for the verification.
    LinkFailure save(const UnitRecord& edit, bool razoMode, const TransferSettings& settings,
                     std::uint64_t& recordsAfter);
    UnitSession& session() { return session_; }

    // One line about a port that could not be used, as the pilot reads it.
    static std::string troubleText(const PortTrouble& t, const LanguageFile& language);

private:
    const LanguageFile& language_;
    UnitSession session_;
    std::string device_;
};

} // namespace gyvar
