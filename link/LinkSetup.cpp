#include "link/LinkSetup.h"

#include <algorithm>
#include <chrono>

namespace gyvar {

namespace {

// Waits for the unit's first end byte after the open command, reading and dropping whatever comes
// before it.
Error awaitStream(SerialPort& port, int readTimeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::max(LinkSetup::kStreamWait, std::chrono::milliseconds(readTimeoutMs));
    std::uint8_t b = 0;
    for (std::size_t seen = 0; seen < LinkSetup::kMaxBytesBeforeStream && Clock::now() < end; ++seen) {
        const int n = port.read(&b, 1);
        if (n == SerialPort::kFailed) return port.lastError();
        if (n < 0) break;
        if (n == 1 && b == LinkSetup::kEndByte) break;
    }
    if (port.isLost()) return Error(ErrorKind::DeviceRemoved, {}, "Read");
    return {};
}

} // namespace

Error LinkSetup::open(SerialPort& port, int number, const std::string& device, int readTimeoutMs)
{
    if (Error e = port.setPort(number, device)) return e;
    if (Error e = port.setBaudRate(kBaudRate)) return e;
    if (Error e = port.setBinary(true)) return e;
    if (Error e = port.setParity(0)) return e;
    if (Error e = port.setByteSize(8)) return e;
    if (Error e = port.setStopBits(0)) return e;
    const auto waitMs = static_cast<std::uint32_t>(readTimeoutMs < 1 ? 1 : readTimeoutMs);
    if (Error e = port.setReadTimeouts(kMaxTimeout, kMaxTimeout, waitMs)) return e;
    if (Error e = port.setWriteTimeouts(0, 0)) return e;
    // What the line holds before the open command (the rest of the probe's answer, or a stream left
    // running by an earlier program) is nobody's business.
    port.setPurgeMask(kPurgeRxAbort | kPurgeRxClear);
    if (Error e = port.purge()) return e;
    const std::uint8_t open[] = {0xFA, 0x41};
    const int written = port.write(open, 2);
    if (written == SerialPort::kFailed) return port.lastError();
    if (written != 2) return Error(ErrorKind::DeviceRemoved, {}, "Write");
    // The receive thread stays off the port until the unit streams. A byte it does not expect (more
    // of the probe's answer, which may still be on its way) makes it send a keep-alive, and the
    // keep-alive's purge would drop the open command if the unit had not read it yet: the unit
    // would then never start. The unit's first end byte shows that it took the command.
    return awaitStream(port, readTimeoutMs);
}

} // namespace gyvar
