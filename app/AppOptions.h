#pragma once
// What the program is started with: where it lives (its settings and language files lie beside the
// executable) and the devices to try first when it looks for the link cable.

#include <filesystem>
#include <string>
#include <vector>

namespace gyvar {

struct AppOptions {
    std::filesystem::path executable;
    std::vector<std::string> firstPorts;
    bool autoScan = true;
    bool systemPorts = true;  // also try the system's serial ports after firstPorts
};

} // namespace gyvar
