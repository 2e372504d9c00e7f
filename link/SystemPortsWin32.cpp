// The system's serial devices on Windows: the slots COM1 to COM31 the unit's tool always tried.

#include "link/PortNumbers.h"
#include "link/SystemPorts.h"

namespace gyvar {

SerialPortInfo SystemPorts::describe(const std::string& device)
{
    SerialPortInfo info;
    info.device = device;
    return info;
}

std::vector<SerialPortInfo> SystemPorts::list()
{
    std::vector<SerialPortInfo> out;
    for (int n = 1; n <= PortNumbers::kCount; ++n) out.push_back(describe("COM" + std::to_string(n)));
    return out;
}

} // namespace gyvar
