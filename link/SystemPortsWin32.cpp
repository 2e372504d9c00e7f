// The system's serial devices on Windows: the slots COM1 to COM31 the unit's tool always tried.

#include "link/PortSlots.h"
#include "link/SystemPorts.h"

namespace gyvar {

SerialPortInfo SystemPorts::describe(const std::string& device)
{
    SerialPortInfo info;
    info.device = device;
    return info;
}

// Windows offers no portable way to learn which program holds a COM port.
std::string SystemPorts::holder(const std::string& /*device*/) { return {}; }

std::vector<SerialPortInfo> SystemPorts::list()
{
    std::vector<SerialPortInfo> out;
    for (int n = 1; n <= PortSlots::kMaxSlots; ++n) out.push_back(describe("COM" + std::to_string(n)));
    return out;
}

} // namespace gyvar
