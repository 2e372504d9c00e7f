// The system's serial devices on Windows: the port names COM1 to COM31, which the scan tries by number.

#include "link/PortNumbers.h"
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

std::vector<std::string> SystemPorts::numbered()
{
    std::vector<std::string> names;
    for (int n = 1; n <= PortNumbers::kCount; ++n) names.push_back("COM" + std::to_string(n));
    return names;
}

std::vector<SerialPortInfo> SystemPorts::list()
{
    std::vector<SerialPortInfo> out;
    for (const std::string& name : numbered()) out.push_back(describe(name));
    return out;
}

} // namespace gyvar
