/*
 * Tries port numbers 1 to 31 in order, probing each device through PortProbe until one answers;
 * before each number it checks the stop hook, pumps, checks again, reports progress and pauses.
 */
#include "link/CableScan.h"

#include <cerrno>
#include <thread>
#include <utility>

namespace gyvar {

// Keeps, in number order, the open failures with EACCES or EBUSY; EBUSY also covers devices
// PortProbe found held by another program.
std::vector<ProbeResult> ScanResult::refused() const
{
    std::vector<ProbeResult> out;
    for (const auto& f : failures)
        if (f.error.kind == ErrorKind::OpenFailed && (f.error.errnoValue() == EACCES || f.error.errnoValue() == EBUSY))
            out.push_back(f);
    return out;
}

CableScan::CableScan(ScanHooks hooks) : hooks_(std::move(hooks)) {}

ScanResult CableScan::run(const PortNumbers& ports, const ScanSettings& settings) const
{
    ScanResult result;
    // The loop runs to kCount rather than ports.count(), so progress reaches 31 even with a
    // shorter list.
    for (int n = 1; n <= PortNumbers::kCount; ++n) {
        if (stopRequested()) {
            result.stopped = true;
            break;
        }
        if (hooks_.pump) hooks_.pump();
        // The pump is where a close reaches us: no port is probed for a window that is going.
        if (stopRequested()) {
            result.stopped = true;
            break;
        }
        if (hooks_.progress) hooks_.progress(n);
        if (settings.pause.count() > 0) std::this_thread::sleep_for(settings.pause);

        const std::string device = ports.device(n);
        if (device.empty()) continue;
        ProbeResult r = PortProbe::probe(n, device, settings.readTimeoutMs);
        if (r.outcome == ProbeOutcome::Answered) {
            result.port = n;
            result.device = device;
            break;
        }
        // A NotAnswered probe is dropped here: only Failed ones are reported.
        if (r.outcome == ProbeOutcome::Failed) result.failures.push_back(std::move(r));
    }
    return result;
}

} // namespace gyvar
