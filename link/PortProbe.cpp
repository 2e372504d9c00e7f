#include "link/PortProbe.h"

#include <cstdint>

#include "link/CComPort.h"

namespace gyvar {

ProbeResult PortProbe::Probe(int slot, int readTimeoutMs) noexcept
{
    ProbeResult result;
    try {
        CComPort port;
        try {
            port.SetPort(slot);
        } catch (const CComPortError& e) {
            result.error = port.LastOpenError();
            result.device = port.Device();
            result.message = e.what();
            return result;
        }
        result.device = port.Device();
        port.SetReadTimeouts(kMaxTimeout, kMaxTimeout, static_cast<std::uint32_t>(readTimeoutMs < 1 ? 1 : readTimeoutMs));
        port.SetWriteTimeouts(0, 0);

        // What the port gathered before the probe cannot answer it: a unit left streaming by an
        // earlier program may have filled the buffer with records.
        port.SetPurgeMask(kPurgeRxAbort | kPurgeRxClear);
        port.Purge();

        result.outcome = ProbeOutcome::NotAnswered;
        const std::uint8_t probe[] = {0xFA, 0x44};
        if (port.Write(probe, 2) != 2) return result;

        const auto start = std::chrono::steady_clock::now();
        std::size_t seen = 0;
        std::uint8_t b = 0;
        // A port that never stops talking must not hold the scan.
        while (seen < kMaxBytes && std::chrono::steady_clock::now() - start < kMaxTime) {
            if (port.Read(&b, 1) != 1) break;
            ++seen;
            if (b == kAnswerByte) {
                result.outcome = ProbeOutcome::Answered;
                break;
            }
        }
        return result;  // the port closes here
    } catch (const std::exception& e) {
        result.outcome = ProbeOutcome::Failed;
        result.message = e.what();
    } catch (...) {
        result.outcome = ProbeOutcome::Failed;
    }
    return result;
}

} // namespace gyvar
