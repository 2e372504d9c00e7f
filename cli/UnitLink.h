#pragma once
// gyvar-cli's link to the unit: the scan over the candidate ports (probe 0xFA 0x44, answer 0x2D),
// the link port set up as the window sets it up, the receive thread, and the window's paced save.
// Every wait is bounded; every failure comes back as a result with one line for the pilot.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "record/UnitRecord.h"
#include "link/SerialPort.h"
#include "link/ConfigTransfer.h"
#include "link/ReceiveThread.h"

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
    ~UnitLink();
    UnitLink(const UnitLink&) = delete;
    UnitLink& operator=(const UnitLink&) = delete;

    // Tries `devices` in order as port numbers 1 to 31, as the window's scan does, sets up the port
    // that answers and waits for the unit's first complete record.
    LinkFailure connect(const std::vector<std::string>& devices, int readTimeoutMs);
    const std::string& device() const { return device_; }
    // The last complete record (after Connect: the first one).
    UnitRecord record() const;
    bool razoMode() const { return record()[kUnitTypeOffset] == 4; }

    // The window's save of `edit` over the list in force; `recordsAfter` receives the receive
    // thread's record count at the moment it resumes, for the verification.
    LinkFailure save(const UnitRecord& edit, bool razoMode, const TransferSettings& settings,
                     std::uint64_t& recordsAfter);
    const ReceiveThread& reader() const { return *reader_; }

private:
    const LanguageFile& language_;
    SerialPort port_;
    std::unique_ptr<ReceiveThread> reader_;
    std::string device_;
};

} // namespace gyvar
