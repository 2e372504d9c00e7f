#pragma once
// The pilot knows the link cable by a port number, 1 to 31, as the COM ports were always counted.
// A PortNumbers value says which device each number stands for in one scan: the system's numbered
// ports (COM1..COM31) where it has them, else the list PortList or gyvar-cli composes. It is taken
// afresh for every scan and handed to whatever needs it; nothing keeps a copy behind the caller's
// back, so two scans (or a test and the program) never see each other's list.

#include <string>
#include <vector>

namespace gyvar {

class PortNumbers {
public:
    static constexpr int kCount = 31;

    PortNumbers() = default;
    // Number 1 is devices[0]; entries past the 31st are dropped.
    explicit PortNumbers(std::vector<std::string> devices);

    // The device behind number n, empty when n is outside 1..31 or the number holds none.
    std::string device(int n) const;
    // How many numbers the list covers: 1 to count().
    int count() const { return static_cast<int>(devices_.size()); }
    const std::vector<std::string>& devices() const { return devices_; }

private:
    std::vector<std::string> devices_;
};

} // namespace gyvar
