#include "link/PortProbe.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "link/SerialPort.h"
#include "link/SystemPorts.h"

namespace gyvar {

Error PortProbe::tryOpen(const std::string& device)
{
    const auto backend = makeSerialBackend();
    if (!backend->open(device)) return Error::fromErrno(ErrorKind::OpenFailed, backend->error(), "SetActive");
    backend->close();
    return {};
}

ProbeResult PortProbe::probe(int port, const std::string& device, int readTimeoutMs) noexcept
{
    ProbeResult result;
    result.device = device;
    try {
        // A device another program has open is theirs: the probe would change its line settings
        // and put bytes into its conversation. It is passed over as one that refused to open, with
        // the holder named.
        result.holder = SystemPorts::holder(device);
        if (!result.holder.empty()) {
            result.error = Error::fromErrno(ErrorKind::OpenFailed, EBUSY, "SetActive");
            return result;
        }
        SerialPort serial;
        if (Error e = serial.setPort(port, device)) {
            result.error = std::move(e);
            return result;
        }
        const int waitMs = readTimeoutMs < 1 ? 1 : readTimeoutMs;
        if (Error e = serial.setReadTimeouts(kMaxTimeout, kMaxTimeout, static_cast<std::uint32_t>(waitMs))) {
            result.error = std::move(e);
            return result;
        }
        if (Error e = serial.setWriteTimeouts(0, 0)) {
            result.error = std::move(e);
            return result;
        }

        // What the port gathered before the probe cannot answer it: a unit left streaming by an
        // earlier program may have filled the buffer with records.
        serial.setPurgeMask(kPurgeRxAbort | kPurgeRxClear);
        if (Error e = serial.purge()) {
            result.error = std::move(e);
            return result;
        }

        const std::uint8_t probe[] = {0xFA, 0x44};
        const int written = serial.write(probe, 2);
        if (written == SerialPort::kFailed) {
            result.error = serial.lastError();
            return result;
        }
        result.outcome = ProbeOutcome::NotAnswered;
        if (written != 2) return result;

        std::size_t seen = 0;
        std::uint8_t b = 0;
        // A port that never stops talking must not hold the scan: once its first byte has come,
        // however late, the answer has about a second to arrive in full, or "ReadTimeout" where that
        // is longer (a unit still streaming answers only after the record in flight, 267 ms).
        const auto window = std::max(kAnswerWindow, std::chrono::milliseconds(waitMs));
        std::chrono::steady_clock::time_point end{};
        while (seen < kMaxBytes && (seen == 0 || std::chrono::steady_clock::now() < end)) {
            const int got = serial.read(&b, 1);
            if (got == SerialPort::kFailed) {
                result.outcome = ProbeOutcome::Failed;
                result.error = serial.lastError();
                return result;
            }
            if (got != 1) break;
            if (seen++ == 0) end = std::chrono::steady_clock::now() + window;
            if (b == kAnswerByte) {
                result.outcome = ProbeOutcome::Answered;
                break;
            }
        }
        return result;  // the port closes here
    } catch (...) {
        // Only memory running out gets here; the scan goes on with the next port.
        result.outcome = ProbeOutcome::Failed;
        result.error = Error(ErrorKind::OpenFailed, {}, "SetActive");
    }
    return result;
}

} // namespace gyvar
