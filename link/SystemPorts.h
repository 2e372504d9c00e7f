#pragma once
// The system's serial devices, found without any toolkit, with what the system tells about the
// USB adapter behind each. One implementation file per platform, picked by CMake:
// - Linux: /dev/ttyUSB*, /dev/ttyACM*, then the /dev/ttyS* that have a device behind them, with
//   vendor, product and description read from sysfs (/sys/class/tty/<name>/device and above);
// - Windows: COM1 to COM31, nothing known about them.
// Listing opens nothing.

#include <string>
#include <vector>

namespace gyvar {

struct SerialPortInfo {
    std::string device;       // what the port slots hold: a path, or "COM3"
    std::string vendorId;     // USB ids as four hex digits, empty when not a USB adapter or unknown
    std::string productId;
    std::string description;  // the adapter's own words (manufacturer and product), when known
};

class SystemPorts {
public:
    // In the system's own order; PortCandidates puts them into the scan's order.
    static std::vector<SerialPortInfo> list();
    // What is known about one device (any path; unknown fields stay empty).
    static SerialPortInfo describe(const std::string& device);
};

} // namespace gyvar
