#pragma once
// What the system knows about its serial devices, asked without opening any: which there are, what
// USB adapter is behind each, and which program holds one that we may not open. The scan, the
// command line's port list and the hint for a refused port read these facts here rather than
// from the port itself, which knows nothing until it is open. One implementation file per
// platform, picked by CMake:
// - Linux: /dev/ttyUSB*, /dev/ttyACM*, then the /dev/ttyS* that have a device behind them, with
//   vendor, product and description read from sysfs (/sys/class/tty/<name>/device and above), and
//   the holder found among the open files under /proc;
// - Windows: COM1 to COM31, nothing known about them and no holder.

#include <string>
#include <vector>

namespace gyvar {

struct SerialPortInfo {
    std::string device;       // what a port number stands for: a path, or "COM3"
    std::string vendorId;     // USB ids as four hex digits, empty when not a USB adapter or unknown
    std::string productId;
    std::string description;  // the adapter's own words (manufacturer and product), when known
};

namespace SystemPorts {

// In the system's own order; PortCandidates puts them into the scan's order.
std::vector<SerialPortInfo> list();
// What is known about one device (any path; unknown fields stay empty).
SerialPortInfo describe(const std::string& device);
// The name of a program (with its process id) that has the serial device `device` open, or
// empty when none can be found. The scan passes over a device with a holder; the pilot is told
// who holds it. Not a holder: this process, the far end of a pseudo-terminal (a process that
// holds its master too, as a simulated unit does), and anyone holding a device that is no
// terminal.
std::string holder(const std::string& device);
// The names behind the port numbers 1..31 where the system numbers its serial ports ("COM1" to
// "COM31" on Windows), in number order; empty where it does not, and the scan numbers the
// devices it lists itself.
std::vector<std::string> numbered();

} // namespace SystemPorts

} // namespace gyvar
