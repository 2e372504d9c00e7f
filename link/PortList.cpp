/*
 * Builds the device list for the port numbers from the named devices, GYVAR_PORTS and the
 * toolkit's serial ports, leaves ordering and filtering to PortCandidates, and stores the result
 * in PortSlots.
 */
#include "link/PortList.h"

#include <cstdlib>

#include <QSerialPortInfo>

#include "link/PortCandidates.h"
#include "link/PortSlots.h"

namespace gyvar {

std::vector<std::string> PortList::Compose(const std::vector<std::string>& firstPorts, const std::string& environment,
                                           std::vector<std::string> systemPorts)
{
    return PortCandidates::Compose(firstPorts, environment, std::move(systemPorts));
}

std::vector<std::string> PortList::SystemPorts()
{
    std::vector<std::string> out;
    const auto ports = QSerialPortInfo::availablePorts();
    // The system location is the full device path, not the short port name.
    for (const auto& info : ports) out.push_back(info.systemLocation().toStdString());
    return out;
}

std::vector<std::string> PortList::Refresh(const std::vector<std::string>& firstPorts, bool systemPorts)
{
    // An unset variable counts as an empty list.
    const char* env = std::getenv("GYVAR_PORTS");
    auto list = Compose(firstPorts, env != nullptr ? env : "", systemPorts ? SystemPorts() : std::vector<std::string>{});
    PortSlots::set(list);
    return list;
}

} // namespace gyvar
