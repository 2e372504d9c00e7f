#pragma once
// Port numbers 1..31 stand for COM1..COM31 on Windows. Elsewhere there are no numbered serial
// devices, so number n means slot n of this process-wide list of device paths, filled before a
// scan by the window code (the list of the system's serial ports) or by tests.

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
