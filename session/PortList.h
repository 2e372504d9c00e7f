#pragma once
// Which device each port number 1..31 stands for in the window's scan: on a system without COM
// names the devices the pilot named (--port, then GYVAR_PORTS), then the system's serial ports with
// the USB adapters first; with COM names, the named devices and then COM1 onwards. Listing opens
// nothing; the window takes it afresh at every scan, so a cable plugged in since is found.

#include <string>
#include <vector>

#include "link/PortNumbers.h"

namespace gyvar {

class PortList {
public:
    // The numbers for a scan starting now. Without `systemPorts` only the named devices are tried
    // (tests, and pilots who name their cable).
    static PortNumbers forScan(const std::vector<std::string>& firstPorts, bool systemPorts = true);

    // The pure rule behind forScan: `firstPorts`, then the colon-separated `environment`, then
    // `systemPorts` ordered with ttyUSB*/ttyACM* first and the rest by name (numbers counted as
    // numbers); empty entries and repeats (the same file under two names included) dropped; 31 at most.
    static std::vector<std::string> compose(const std::vector<std::string>& firstPorts,
                                            const std::string& environment,
                                            std::vector<std::string> systemPorts);

    // The numbered ports where the system has them (COM1..COM31), else the serial devices as
    // SystemPorts lists them (device paths).
    static std::vector<std::string> listSystemPorts();
};

} // namespace gyvar
