#include "link/LinkSetup.h"

namespace gyvar {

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
    const std::uint8_t open[] = {0xFA, 0x41};
    return port.write(open, 2) == 2;
}

} // namespace gyvar
