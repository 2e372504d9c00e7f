#pragma once
// The order in which the link cable is looked for on a system without COM names: the devices the
// pilot named, then the devices of the environment variable GYVAR_PORTS (colon-separated), then the
// system's serial ports with the USB adapters first. Shared by the window and gyvar-cli.

#include <string>
#include <vector>

namespace gyvar {

namespace PortCandidates {

// `firstPorts`, then the colon-separated `environment`, then `systemPorts` ordered with
// ttyUSB*/ttyACM* first and the rest by name (numbers counted as numbers); empty entries and
// repeats (the same file under two names included) dropped; 31 at most.
std::vector<std::string> compose(const std::vector<std::string>& firstPorts,
                                        const std::string& environment,
                                        std::vector<std::string> systemPorts);

} // namespace PortCandidates

} // namespace gyvar
