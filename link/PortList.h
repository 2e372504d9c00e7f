#pragma once
// The devices behind the port numbers 1..31 on a system without COM names: the devices the pilot
// named (--port, then GYVAR_PORTS), then the system's serial ports with the USB adapters first.
// Listing opens nothing; it is taken afresh at every scan.

#include <string>
#include <vector>

namespace gyvar {

class PortList {
public:
    // Builds the list and puts it into PortSlots; returns it (slot 1 first). Without
    // `systemPorts` only the named devices are tried (tests, and pilots who name their cable).
    static std::vector<std::string> refresh(const std::vector<std::string>& firstPorts, bool systemPorts = true);

    // The pure rule behind Refresh: `firstPorts`, then the colon-separated `environment`, then
    // `systemPorts` ordered with ttyUSB*/ttyACM* first and the rest by name (numbers counted as
    // numbers); empty entries and repeats (the same file under two names included) dropped; 31 at most.
    static std::vector<std::string> compose(const std::vector<std::string>& firstPorts,
                                            const std::string& environment,
                                            std::vector<std::string> systemPorts);

    // The numbered ports where the system has them (COM1..COM31), else the serial devices as the
    // toolkit lists them (device paths).
    static std::vector<std::string> listSystemPorts();
};

} // namespace gyvar
