#include "link/PortProbe.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "link/SerialPort.h"
#include "link/SystemPorts.h"

namespace gyvar {

ProbeResult PortProbe::probe(int port, const std::string& device, int readTimeoutMs) noexcept
{
    ProbeResult result;
    result.device = device;
    try {
        // A device another program has open is theirs: the probe would change its line settings
        // and put bytes into its conversation. It is passed over as one that refused to open, with
        // the holder named.
        const std::string holder = SystemPorts::holder(device);
        if (!holder.empty()) {
            result.error = EBUSY;
            result.message = device + ": in use by " + holder;
            return result;
        }
        SerialPort serial;
        try {
            serial.setPort(port, device);
        } catch (const SerialPortError& e) {
            result.error = serial.lastOpenError();
            result.message = e.what();
            return result;
        }
        const int waitMs = readTimeoutMs < 1 ? 1 : readTimeoutMs;
        serial.setReadTimeouts(kMaxTimeout, kMaxTimeout, static_cast<std::uint32_t>(waitMs));
        serial.setWriteTimeouts(0, 0);

        // What the port gathered before the probe cannot answer it: a unit left streaming by an
        // earlier program may have filled the buffer with records.
        serial.setPurgeMask(kPurgeRxAbort | kPurgeRxClear);
        serial.purge();

        result.outcome = ProbeOutcome::NotAnswered;
        const std::uint8_t probe[] = {0xFA, 0x44};
        if (serial.write(probe, 2) != 2) return result;

        std::size_t seen = 0;
        std::uint8_t b = 0;
        // A port that never stops talking must not hold the scan: once its first byte has come,
        // however late, the answer has about a second to arrive in full, or "ReadTimeout" where that
        // is longer (a unit still streaming answers only after the record in flight, 267 ms).
        const auto window = std::max(kAnswerWindow, std::chrono::milliseconds(waitMs));
        std::chrono::steady_clock::time_point end{};
        while (seen < kMaxBytes && (seen == 0 || std::chrono::steady_clock::now() < end)) {
            if (serial.read(&b, 1) != 1) break;
            if (seen++ == 0) end = std::chrono::steady_clock::now() + window;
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
