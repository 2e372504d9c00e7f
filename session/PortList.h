#pragma once
// Which device each port number 1..31 stands for in the window's scan: on a system without COM
// names the devices the pilot named (--port, then GYVAR_PORTS), then the system's serial ports with
// the USB adapters first; with COM names, the named devices and then COM1 onwards. Listing opens
// nothing; the window takes it afresh at every scan, so a cable plugged in since is found.

#include <string>
#include <vector>

#include "link/PortNumbers.h"

namespace gyvar {

namespace PortList {

// The numbers for a scan starting now. Without `systemPorts` only the named devices are tried
// (tests, and pilots who name their cable).
PortNumbers forScan(const std::vector<std::string>& firstPorts, bool systemPorts = true);

// The rule behind it is PortCandidates::compose, with GYVAR_PORTS read by UnitSession::portsToTry.

// The numbered ports where the system has them (COM1..COM31), else the serial devices as
// SystemPorts lists them (device paths).
std::vector<std::string> listSystemPorts();
// The serial devices the system lists now, numbered or not: what gyvar-cli lists and tries when
// the pilot names none.
std::vector<std::string> listedDevices();

} // namespace PortList

} // namespace gyvar
