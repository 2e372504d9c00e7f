#pragma once
// Port number n means slot n of this process-wide list of device names. It starts as the system's
// numbered ports (COM1..COM31 on Windows, numberedPorts()); elsewhere there are none, and the
// window code fills it before a scan with the system's serial devices. Devices the pilot names
// (--port) take the first slots.

#include <cstddef>
#include <string>
#include <vector>

namespace gyvar {

class PortSlots {
public:
    static constexpr int kMaxSlots = 31;

    // Replaces the list; entries past the 31st are dropped. Slot 1 is devices[0].
    static void set(std::vector<std::string> devices);
    // The device path of slot n, empty when n is out of 1..31 or the slot holds nothing.
    static std::string device(int n);
    static std::vector<std::string> devices();
    static int count();
};

} // namespace gyvar
