#include "session/UnitSession.h"

#include <cerrno>
#include <cstdlib>

#include "link/ComPortText.h"
#include "link/LinkSetup.h"
#include "link/PortNumbers.h"
#include "link/PortProbe.h"
#include "link/SystemPorts.h"
#include "session/PortCandidates.h"

namespace gyvar {

namespace {

PortTrouble troubleOf(const ProbeResult& r)
{
    PortTrouble t;
    t.device = r.device;
    // The errno only of an open that failed; any other failure is told by the port's own text.
    t.error = r.error.kind == ErrorKind::OpenFailed ? r.error.errnoValue() : 0;
    t.message = !r.holder.empty() ? r.device + ": in use by " + r.holder : comPortText(r.error);
    if (t.error == EBUSY) t.holder = SystemPorts::holder(r.device);
    return t;
}

} // namespace

UnitSession::UnitSession(FirstRecord firstRecord, std::filesystem::path dataFolder)
    : dataFolder_(std::move(dataFolder)), thread_(std::make_unique<ReceiveThread>(port_, std::move(firstRecord)))
{
}

UnitSession::~UnitSession()
{
    // The thread reads the port: it goes first.
    thread_.reset();
}

std::vector<std::string> UnitSession::portsToTry(const std::vector<std::string>& named, bool namedOnly,
                                                 std::vector<std::string> systemPorts)
{
    if (namedOnly) return PortCandidates::compose(named, "", {});
    // The one place the environment names ports.
    const char* env = std::getenv("GYVAR_PORTS");
    return PortCandidates::compose(named, env != nullptr ? env : "", std::move(systemPorts));
}

std::optional<PortTrouble> UnitSession::tryOpen(const std::string& device)
{
    // A device another program holds is not opened to find out, as the scan does not.
    if (std::string heldBy = SystemPorts::holder(device); !heldBy.empty()) {
        PortTrouble t;
        t.device = device;
        t.error = EBUSY;
        t.holder = std::move(heldBy);
        return t;
    }
    const Error e = PortProbe::tryOpen(device);
    if (!e) return std::nullopt;
    PortTrouble t;
    t.device = device;
    t.error = e.errnoValue();
    if (t.error == EBUSY) t.holder = SystemPorts::holder(device);
    return t;
}

FindResult UnitSession::find(const std::vector<std::string>& devices, const ScanHooks& hooks,
                             const ScanSettings& settings, const LinkSetUp& setUp)
{
    const PortNumbers ports(devices);
    const ScanResult scan = CableScan(hooks).run(ports, settings);
    FindResult out;
    out.stopped = scan.stopped;
    out.portCount = ports.count();
    if (!scan.failures.empty()) out.firstFailure = troubleOf(scan.failures.front());
    if (const auto refused = scan.refused(); !refused.empty()) out.refused = troubleOf(refused.front());
    if (!scan.found()) return out;

    out.found = true;
    out.device = scan.device;
    thread_->setPaused(true);
    const Error setUpFailure = setUp ? setUp(port_, scan.port, scan.device, settings.readTimeoutMs)
                                     : LinkSetup::open(port_, scan.port, scan.device, settings.readTimeoutMs);
    if (setUpFailure.kind == ErrorKind::DeviceRemoved) {
        out.openCommandCut = true;
    } else if (setUpFailure) {
        // A port left open here would hold the device locked by this very program: every retry
        // would then find it "in use". The receive thread stays paused over the closed port.
        port_.setOpen(false);
        out.setUpError = comPortText(setUpFailure);
        return out;
    }
    thread_->setPaused(false);
    return out;
}

bool UnitSession::waitForFirstRecord(std::chrono::milliseconds wait, LinkSnapshot& out) const
{
    UnitRecord first{};
    if (!thread_->waitForRecord(0, wait, first)) return false;
    out = thread_->snapshot();
    return true;
}

std::optional<BackupResult> UnitSession::backUpNewUnit(const LinkSnapshot& s, bool razoMode, bool saveAnswerPending)
{
    if (s.state != LinkState::Connected || s.streams == backedUpStream_) return std::nullopt;
    backedUpStream_ = s.streams;
    // The stream that answers a save is the unit just saved to, not another one.
    if (saveAnswerPending) return std::nullopt;
    return BackupStore(dataFolder_).keep(s.record, razoMode);
}

BackupResult UnitSession::backUpBeforeSave(bool razoMode) const
{
    return BackupStore(dataFolder_).keep(thread_->deviceRecord(), razoMode);
}

SaveOutcome UnitSession::save(const UnitRecord& edit, bool razoMode, const TransferSettings& settings, TransferHooks ui)
{
    SaveOutcome out;
    ui.pause = [this] { thread_->setPaused(true); };
    ui.resume = [this, &out] {
        // The unit's next whole record after the save runs the first-record hook again. Counted
        // while the thread still rests, so no record from before the save can pass for its answer.
        thread_->clearNotified();
        out.recordsBefore = thread_->recordCount();
        thread_->setPaused(false);
    };
    ConfigTransfer transfer(port_, std::move(ui));
    out.result = transfer.run(ConfigTransfer::pairList(edit, razoMode), settings);
    if (out.result == TransferResult::PortFailed) out.error = comPortText(transfer.error());
    return out;
}

std::optional<SaveCheck> UnitSession::answerToSave(std::uint64_t recordsBefore, const UnitRecord& sent, bool razoMode,
                                                   const ParamTexts& texts)
{
    const LinkSnapshot s = thread_->snapshot();
    if (s.records <= recordsBefore) return std::nullopt;
    // The unit's stream now is the one that answered the save, whatever broke meanwhile.
    backedUpStream_ = s.streams;
    return SaveVerifier::check(sent, s.record, razoMode, texts);
}

SaveCheck UnitSession::waitForAnswerToSave(std::uint64_t recordsBefore, const UnitRecord& sent, bool razoMode,
                                           const ParamTexts& texts, std::chrono::milliseconds wait)
{
    const SaveCheck check = SaveVerifier::verify(*thread_, recordsBefore, sent, razoMode, texts, wait);
    backedUpStream_ = thread_->snapshot().streams;
    return check;
}

KeptEditsResult UnitSession::keepEdits(const UnitRecord& edit, bool razoMode) const
{
    return KeptEdits(dataFolder_).keep(edit, razoMode);
}

std::optional<KeptEditsNotice> UnitSession::takeKeptEditsNotice() const
{
    const KeptEdits kept(dataFolder_);
    auto notice = kept.pending();
    if (notice) kept.dismiss();
    return notice;
}

} // namespace gyvar
