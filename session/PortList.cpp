#include "session/PortList.h"

#include "session/UnitSession.h"
#include "link/SystemPorts.h"

namespace gyvar {

std::vector<std::string> PortList::listSystemPorts()
{
    // Where ports are numbered (COM1..COM31) the scan tries them all in number order, listed or not:
    // a USB adapter's driver may not report itself to the system's list.
    std::vector<std::string> out = SystemPorts::numbered();
    return out.empty() ? listedDevices() : out;
}

std::vector<std::string> PortList::listedDevices()
{
    std::vector<std::string> out;
    for (const SerialPortInfo& info : SystemPorts::list()) out.push_back(info.device);
    return out;
}

PortNumbers PortList::forScan(const std::vector<std::string>& firstPorts, bool systemPorts)
{
    return PortNumbers(
        UnitSession::portsToTry(firstPorts, false, systemPorts ? listSystemPorts() : std::vector<std::string>{}));
}

} // namespace gyvar
