// The system's serial devices on Linux: device nodes in /dev, USB facts from sysfs, holders from
// /proc.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "link/SystemPorts.h"

namespace gyvar {

namespace fs = std::filesystem;

namespace {

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

SerialPortInfo SystemPorts::describe(const std::string& device)
{
    SerialPortInfo info;
    info.device = device;
    std::error_code ec;
    // A link such as /dev/serial/by-id/... names the same tty.
    const fs::path real = fs::weakly_canonical(device, ec);
    const std::string name = baseName(ec ? device : real.string());
    fs::path dir = fs::weakly_canonical(fs::path("/sys/class/tty") / name / "device", ec);
    if (ec || !fs::exists(dir, ec)) return info;
    // The USB device that carries the port sits one level above the interface (ttyACM) or two
    // above the serial port (ttyUSB).
    for (int up = 0; up < 4 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path()) {
        if (!fs::exists(dir / "idVendor", ec)) continue;
        info.vendorId = firstLine(dir / "idVendor");
        info.productId = firstLine(dir / "idProduct");
        const std::string maker = firstLine(dir / "manufacturer");
        const std::string product = firstLine(dir / "product");
        info.description = maker.empty() ? product : (product.empty() ? maker : maker + " " + product);
        break;
    }
    return info;
}

std::vector<SerialPortInfo> SystemPorts::list()
{
    std::vector<SerialPortInfo> out;
    std::error_code ec;
    for (fs::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool usb = startsWith(name, "ttyUSB") || startsWith(name, "ttyACM");
        const bool builtIn = startsWith(name, "ttyS") && name.size() > 4;
        if (!usb && !builtIn) continue;
        // The kernel makes ttyS0..ttyS31 whether or not a port is there; only those with a device
        // behind them in sysfs are real (when sysfs can tell).
        std::error_code se;
        if (builtIn && fs::exists("/sys/class/tty", se) && !fs::exists(fs::path("/sys/class/tty") / name / "device", se))
            continue;
        out.push_back(describe(it->path().string()));
    }
    return out;
}

// Serial devices here have names, not numbers: the scan numbers the ones it lists itself.
std::vector<std::string> SystemPorts::numbered() { return {}; }

std::string SystemPorts::holder(const std::string& device)
{
    // Every process's open files are listed under /proc; where there is no /proc, nobody is found.
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(device, ec);
    if (ec) return {};
    const pid_t self = getpid();
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (std::stol(pid) == self) continue;
        std::error_code fdEc;
        for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fdEc)) {
            std::error_code linkEc;
            if (fs::read_symlink(fd.path(), linkEc) != target || linkEc) continue;
            std::string name;
            std::ifstream comm(proc.path() / "comm");
            std::getline(comm, name);
            return (name.empty() ? std::string("process") : name) + " (" + pid + ")";
        }
    }
    return {};
}

} // namespace gyvar
