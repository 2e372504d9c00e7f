#include "link/LinkSetup.h"

namespace gyvar {

bool LinkSetup::Open(CComPort& port, int slot, int readTimeoutMs)
{
    port.SetPort(slot);
    port.SetBaudrate(kBaudRate);
    port.SetBinary(true);
    port.SetParity(0);
    port.SetByteSize(8);
    port.SetStopBits(0);
    port.SetReadTimeouts(kMaxTimeout, kMaxTimeout, static_cast<std::uint32_t>(readTimeoutMs < 1 ? 1 : readTimeoutMs));
    port.SetWriteTimeouts(0, 0);
    const std::uint8_t open[] = {0xFA, 0x41};
    return port.Write(open, 2) == 2;
}

} // namespace gyvar
