#include "cli/UnitLink.h"

#include <cerrno>
#include <system_error>

#include "base/LanguageFile.h"
#include "link/CableScan.h"
#include "link/LinkSetup.h"
#include "link/PortNumbers.h"
#include "link/SystemPorts.h"

namespace gyvar {

namespace {

std::string replaceArg(std::string text, const std::string& arg1, const std::string& arg2 = {})
{
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%1", arg1}, {"%2", arg2}}) {
        const auto at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), value);
    }
    return text;
}

} // namespace

UnitLink::UnitLink(const LanguageFile& language)
    : language_(language), reader_(std::make_unique<ReceiveThread>(port_, nullptr))
{
}

UnitLink::~UnitLink()
{
    // The thread reads the port: it goes first.
    reader_.reset();
}

LinkFailure UnitLink::connect(const std::vector<std::string>& devices, int readTimeoutMs)
{
    const PortNumbers ports(devices);
    // No window to keep alive and no bar to watch: no hooks, no pause between ports.
    ScanSettings settings;
    settings.readTimeoutMs = readTimeoutMs;
    settings.pause = std::chrono::milliseconds(0);
    const ScanResult scan = CableScan({}).run(ports, settings);
    if (!scan.found()) {
        std::string why;  // about the first port that could not be used
        if (!scan.failures.empty()) {
            const ProbeResult& r = scan.failures.front();
            if (r.error == EACCES) {
                why = replaceArg(language_.commonString(CommonString::PortNoPermission), r.device);
            } else if (r.error == EBUSY) {
                const std::string holder = SystemPorts::holder(r.device);
                why = replaceArg(language_.commonString(CommonString::PortInUse), r.device,
                                 holder.empty() ? std::string() : " (" + holder + ")");
            } else if (r.error != 0) {
                why = r.device + ": " + std::generic_category().message(r.error) + ".";
            } else {
                why = r.device + ": " + r.message;
            }
        }
        std::string text = language_.commonString(CommonString::LinkLineNotFound);
        if (ports.count() == 0) text += " No serial port to try.";
        if (!why.empty()) text += " " + why;
        return {true, text};
    }
    device_ = scan.device;
    try {
        reader_->setPaused(true);
        if (!LinkSetup::open(port_, scan.port, scan.device, readTimeoutMs))
            return {true, device_ + ": the cable was pulled."};
        reader_->setPaused(false);
    } catch (const std::exception& e) {
        return {true, device_ + ": " + e.what()};
    }
    UnitRecord first{};
    if (!reader_->waitForRecord(0, kFirstRecordWait, first)) {
        if (port_.isLost()) return {true, device_ + ": the cable was pulled."};
        return {true, device_ + ": the unit answered but sent no configuration within " +
                          std::to_string(kFirstRecordWait.count() / 1000) + " s."};
    }
    return {};
}

UnitRecord UnitLink::record() const { return reader_->deviceRecord(); }

LinkFailure UnitLink::save(const UnitRecord& edit, bool razoMode, const TransferSettings& settings,
                           std::uint64_t& recordsAfter)
{
    TransferHooks hooks;
    hooks.pause = [this] { reader_->setPaused(true); };
    hooks.resume = [this, &recordsAfter] {
        recordsAfter = reader_->recordCount();
        reader_->clearNotified();
        reader_->setPaused(false);
    };
    TransferResult result = TransferResult::Done;
    try {
        ConfigTransfer transfer(port_, hooks);
        result = transfer.run(ConfigTransfer::pairList(edit, razoMode), settings);
    } catch (const std::exception& e) {
        return {true, device_ + ": " + e.what()};
    }
    switch (result) {
    case TransferResult::Done: return {};
    case TransferResult::CableRemoved: return {true, device_ + ": the cable was pulled during the save."};
    case TransferResult::NoAnswer:
    case TransferResult::WriteFailed: break;
    }
    return {true, language_.commonString(CommonString::UnitDidNotAnswer)};
}

} // namespace gyvar
