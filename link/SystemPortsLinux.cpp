// The system's serial devices on Linux: device nodes in /dev, USB facts from sysfs, holders from
// /proc.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "link/ProcessFiles.h"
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

// Whether `device` is a terminal. Only asked once another process is known to hold it, so the
// open and close here neither raise nor drop its modem lines. A device that cannot be opened to
// ask (no permission, held exclusively) counts as one: it is in the list of serial ports.
bool isTerminal(const std::string& device)
{
    const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT && errno != ENXIO && errno != ENODEV;
    const bool tty = ::isatty(fd) != 0;
    ::close(fd);
    return tty;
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
    const std::string found = ProcessFiles::holder("/proc", target, std::to_string(getpid()));
    // A device that is no terminal (/dev/null, open in every shell) is nobody's serial port.
    if (found.empty() || !isTerminal(device)) return {};
    return found;
}

} // namespace gyvar
