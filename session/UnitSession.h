#pragma once
// The session with the unit, the same for the window and gyvar-cli: which ports to try, the search
// for the cable and the link port's set-up, the unit's first record, its backups, the save and its
// check, and the edits kept when the program ends. It owns the link port and the receive thread.
//
// It words nothing for the pilot: it reports what happened (a device and its errno, the serial
// layer's own message, a transfer result, the differences of a check), and the program on top
// makes its sentences from that.
//
// Threads: every call comes from the owner's thread (the window's, or gyvar-cli's main thread). The
// receive thread only runs the first-record hook, with a snapshot; the window makes that a blocking
// call onto its own thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/CableScan.h"
#include "link/ConfigTransfer.h"
#include "link/ReceiveThread.h"
#include "link/SerialPort.h"
#include "record/BackupStore.h"
#include "record/KeptEdits.h"
#include "record/ParamTexts.h"
#include "record/UnitRecord.h"
#include "session/SaveVerifier.h"

namespace gyvar {

// A port that could not be used, as far as the pilot can act on it.
struct PortTrouble {
    std::string device;
    int error = 0;        // errno of the failed open (EACCES, EBUSY, ENOENT, ...), else 0
    std::string holder;   // for EBUSY: the program holding the device, when known
    std::string message;  // the serial layer's message when there is no errno
};

struct FindResult {
    bool found = false;
    bool stopped = false;        // the stop hook ended the search
    std::string device;          // the device that answered
    int portCount = 0;           // the ports there were to try
    // The first port refused for a missing permission or by another program, and the first port
    // that failed in any way.
    std::optional<PortTrouble> refused;
    std::optional<PortTrouble> firstFailure;
    // The link port could not be set up after the answer: the serial layer's message. Empty when
    // it was set up.
    std::string setUpError;
    bool openCommandCut = false;  // the open command was not written whole (the cable went meanwhile)
};

struct SaveOutcome {
    TransferResult result = TransferResult::Done;
    std::string error;               // a serial layer failure during the save, else empty
    std::uint64_t recordsBefore = 0; // the unit's record count before it streamed again
    bool done() const { return error.empty() && result == TransferResult::Done; }
};

class UnitSession {
public:
    using FirstRecord = ReceiveThread::Tick;
    // Sets up the link port on the port that answered; the program's own is LinkSetup::open.
    using LinkSetUp = std::function<Error(SerialPort&, int, const std::string&, int)>;

    // The receive thread starts paused; `firstRecord` runs at the first record after the start
    // and after each save.
    explicit UnitSession(FirstRecord firstRecord = {}, std::filesystem::path dataFolder = BackupStore::defaultFolder());
    ~UnitSession();
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    // The ports to try, in order: `named`, then (unless `namedOnly`) the devices of GYVAR_PORTS and
    // `systemPorts`, as PortCandidates orders them.
    static std::vector<std::string> portsToTry(const std::vector<std::string>& named, bool namedOnly,
                                               std::vector<std::string> systemPorts);
    // Whether this user may open `device` now; nothing is written to it, and a device another
    // program holds is not opened at all.
    static std::optional<PortTrouble> tryOpen(const std::string& device);

    // Searches `devices` as port numbers 1 to 31 and sets up the port that answers; the receive
    // thread then reads it.
    FindResult find(const std::vector<std::string>& devices, const ScanHooks& hooks, const ScanSettings& settings,
                    const LinkSetUp& setUp = {});
    // Waits up to `wait` for the unit's first complete record.
    bool waitForFirstRecord(std::chrono::milliseconds wait, LinkSnapshot& out) const;

    LinkSnapshot snapshot() const { return thread_->snapshot(); }
    bool isLost() const { return port_.isLost(); }
    SerialPort& port() { return port_; }
    ReceiveThread& receiveThread() { return *thread_; }
    const ReceiveThread& receiveThread() const { return *thread_; }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }

    // The unit's record is kept once per unit: at the first record of each stream (another unit
    // put on the cable begins a new one), except the stream that answers a save. Nothing when this
    // stream was seen already.
    std::optional<BackupResult> backUpNewUnit(const LinkSnapshot& s, bool razoMode, bool saveAnswerPending);
    // The unit's record before a save overwrites it.
    BackupResult backUpBeforeSave(bool razoMode) const;

    // The save of `edit` over the list in force. `ui` gives the busy, progress and pump hooks; the
    // pause and resume of the receive thread are the session's.
    SaveOutcome save(const UnitRecord& edit, bool razoMode, const TransferSettings& settings, TransferHooks ui);
    // The check of a save against the unit's next record: at once when it came (else nothing), or
    // waiting for it.
    std::optional<SaveCheck> answerToSave(std::uint64_t recordsBefore, const UnitRecord& sent, bool razoMode,
                                          const ParamTexts& texts);
    SaveCheck waitForAnswerToSave(std::uint64_t recordsBefore, const UnitRecord& sent, bool razoMode,
                                  const ParamTexts& texts, std::chrono::milliseconds wait = SaveVerifier::kWait);

    // Edits kept when the program ends, and the notice of edits kept by an earlier run (taken once).
    KeptEditsResult keepEdits(const UnitRecord& edit, bool razoMode) const;
    std::optional<KeptEditsNotice> takeKeptEditsNotice() const;

private:
    std::filesystem::path dataFolder_;
    SerialPort port_;
    std::unique_ptr<ReceiveThread> thread_;
    std::uint64_t backedUpStream_ = 0;
};

} // namespace gyvar
