#include "link/LinkSetup.h"

#include <algorithm>
#include <chrono>

namespace gyvar {

namespace {

// Waits for the unit's first end byte after the open command, reading and dropping whatever comes
// before it. False when the cable went away meanwhile.
bool awaitStream(SerialPort& port, int readTimeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::max(LinkSetup::kStreamWait, std::chrono::milliseconds(readTimeoutMs));
    std::uint8_t b = 0;
    for (std::size_t seen = 0; seen < LinkSetup::kMaxBytesBeforeStream && Clock::now() < end; ++seen) {
        const int n = port.read(&b, 1);
        if (n < 0) return false;
        if (n == 1 && b == LinkSetup::kEndByte) break;
    }
    return !port.isLost();
}

} // namespace

bool LinkSetup::open(SerialPort& port, int number, const std::string& device, int readTimeoutMs)
{
    port.setPort(number, device);
    port.setBaudRate(kBaudRate);
    port.setBinary(true);
    port.setParity(0);
    port.setByteSize(8);
    port.setStopBits(0);
    port.setReadTimeouts(kMaxTimeout, kMaxTimeout, static_cast<std::uint32_t>(readTimeoutMs < 1 ? 1 : readTimeoutMs));
    port.setWriteTimeouts(0, 0);
    // What the line holds before the open command (the rest of the probe's answer, or a stream left
    // running by an earlier program) is nobody's business.
    port.setPurgeMask(kPurgeRxAbort | kPurgeRxClear);
    port.purge();
    const std::uint8_t open[] = {0xFA, 0x41};
    if (port.write(open, 2) != 2) return false;
    // The receive thread stays off the port until the unit streams. A byte it does not expect (more
    // of the probe's answer, which may still be on its way) makes it send a keep-alive, and the
    // keep-alive's purge would drop the open command if the unit had not read it yet: the unit
    // would then never start. The unit's first end byte shows that it took the command.
    return awaitStream(port, readTimeoutMs);
}

} // namespace gyvar
