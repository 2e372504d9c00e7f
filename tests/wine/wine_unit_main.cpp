// gyvar-wine-unit: the virtual unit, run natively on Linux for the Windows tests that run under Wine.
//
//   gyvar-wine-unit [--type 3A|3D|RAZO] [--dosdevices DIR [--com N]] [--control HOST:PORT]
//
// Starts a unit on a pseudo-terminal and prints "ready COMn DEVICE" ("ready - DEVICE" without
// --dosdevices). With --dosdevices it links DIR/comN to the device, so a Windows program in that
// Wine prefix opens the unit as \\.\COMn: N as asked, or the first free of 1..30 when N is 0. A
// slot is held by a lock file beside the link for as long as the helper runs, so parallel tests
// never share one. An unused slot links to a device that cannot exist (kNoPort, which the prefix's
// registry names too): without any link Wine would open the machine's /dev/ttyS<n-1>. The helper
// puts that link back when it ends, and at start for slots whose lock nobody holds (a killed run).
//
// Then it takes one command per line and answers each with one line, on stdin/stdout, or on the TCP
// connection it makes to --control (a program under Wine cannot hand its pipes to a Linux process).
// It ends at end of input, taking its link with it.
//   unplug | stream | probe normal|nodash|silent|flood | echo 0|1 | chatter 0|1 | inject HEX
//   setrecord HEX | record | received | saves | records | line
//   wait-records N MS | wait-saves N MS | wait-received N MS | wait-streaming 0|1 MS | quit
// Knobs answer "ok"; questions answer their value (bytes as hex, waits 1 or 0); errors "error ...".

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/VirtualUnit.h"
#include "wine/HexWire.h"

using namespace gyvar;
using gyvar::wine::hex;
using gyvar::wine::unhex;

namespace {

// What an unused COM slot links to (the same in tests/wine/wine-run.sh.in).
const char* const kNoPort = "/nonexistent/gyvar-no-port";

// The line settings the program gave the pseudo-terminal, as termios holds them.
std::string lineSettings(const std::string& device)
{
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "error open";
    termios t{};
    const int rc = ::tcgetattr(fd, &t);
    ::close(fd);
    if (rc != 0) return "error tcgetattr";
    const speed_t speed = ::cfgetospeed(&t);
    const int baud = speed == B19200 ? 19200 : speed == B9600 ? 9600 : speed == B38400 ? 38400
                   : speed == B57600 ? 57600 : speed == B115200 ? 115200 : -1;
    const int bits = (t.c_cflag & CSIZE) == CS5 ? 5 : (t.c_cflag & CSIZE) == CS6 ? 6 : (t.c_cflag & CSIZE) == CS7 ? 7 : 8;
    std::string parity = "none";
    if ((t.c_cflag & PARENB) != 0) {
        const bool odd = (t.c_cflag & PARODD) != 0;
        if ((t.c_cflag & CMSPAR) != 0) parity = odd ? "mark" : "space";
        else parity = odd ? "odd" : "even";
    }
    std::ostringstream out;
    out << "baud=" << baud << " bits=" << bits << " parity=" << parity << " stop=" << ((t.c_cflag & CSTOPB) ? 2 : 1);
    return out.str();
}

class Slot {
public:
    ~Slot() { release(); }

    static std::filesystem::path link(const std::filesystem::path& dir, int n) { return dir / ("com" + std::to_string(n)); }
    static std::filesystem::path lockFile(const std::filesystem::path& dir, int n)
    {
        return dir / (".gyvar-com" + std::to_string(n) + ".lock");
    }

    static int tryLock(const std::filesystem::path& dir, int n)
    {
        const int fd = ::open(lockFile(dir, n).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static bool relink(const std::filesystem::path& dir, int n, const std::string& target)
    {
        // Made beside and renamed over, so Wine never finds the slot without a link.
        const auto tmp = dir / (".gyvar-com" + std::to_string(n) + ".new");
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        std::filesystem::create_symlink(target, tmp, ec);
        if (ec) return false;
        std::filesystem::rename(tmp, link(dir, n), ec);
        return !ec;
    }

    // A link nobody holds that leads anywhere but kNoPort is what a killed run left behind; it may
    // point at a pseudo-terminal some other program has by now.
    static void sweep(const std::filesystem::path& dir)
    {
        for (int n = 1; n <= 31; ++n) {
            std::error_code ec;
            const auto target = std::filesystem::read_symlink(link(dir, n), ec);
            if (!ec && target == kNoPort) continue;
            const int fd = tryLock(dir, n);
            if (fd < 0) continue;
            relink(dir, n, kNoPort);
            ::close(fd);
        }
    }

    bool claim(const std::filesystem::path& dir, int wanted, const std::string& device)
    {
        sweep(dir);
        for (int n = wanted == 0 ? 1 : wanted; n <= (wanted == 0 ? 30 : wanted); ++n) {
            const int fd = tryLock(dir, n);
            if (fd < 0) continue;
            if (!relink(dir, n, device)) {
                ::close(fd);
                continue;
            }
            dir_ = dir;
            number_ = n;
            lock_ = fd;
            return true;
        }
        return false;
    }

    void release()
    {
        if (number_ == 0) return;
        relink(dir_, number_, kNoPort);
        ::close(lock_);
        number_ = 0;
    }

    int number() const { return number_; }

private:
    std::filesystem::path dir_;
    int number_ = 0;
    int lock_ = -1;
};

// One line in, one line out, over stdin/stdout or a socket.
class Channel {
public:
    explicit Channel(int fd) : fd_(fd) {}

    bool readLine(std::string& line)
    {
        if (fd_ < 0) return static_cast<bool>(std::getline(std::cin, line));
        line.clear();
        for (;;) {
            const auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    void writeLine(const std::string& line)
    {
        const std::string out = line + "\n";
        if (fd_ < 0) {
            std::cout << out << std::flush;
            return;
        }
        std::size_t sent = 0;
        while (sent < out.size()) {
            const ssize_t n = ::send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

private:
    int fd_;
    std::string buffer_;
};

int connectTo(const std::string& hostPort)
{
    const auto colon = hostPort.rfind(':');
    if (colon == std::string::npos) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(std::stoi(hostPort.substr(colon + 1))));
    if (::inet_pton(AF_INET, hostPort.substr(0, colon).c_str(), &addr.sin_addr) != 1) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Bytes that wait at the port for the program to read them (-1 when the port cannot be asked).
int pendingAtPort(const std::string& device)
{
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int n = 0;
    const int rc = ::ioctl(fd, FIONREAD, &n);
    ::close(fd);
    return rc == 0 ? n : -1;
}

bool waitForPending(const std::string& device, std::size_t n, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const int pending = pendingAtPort(device);
        if (pending >= 0 && static_cast<std::size_t>(pending) >= n) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string answer(VirtualUnit& unit, const std::string& line, bool& quit)
{
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    auto flag = [&in] {
        int v = 0;
        in >> v;
        return v != 0;
    };
    auto waitArgs = [&in] {
        long n = 0;
        long ms = 0;
        in >> n >> ms;
        return std::make_pair(static_cast<std::size_t>(n), std::chrono::milliseconds(ms));
    };
    if (cmd == "unplug") {
        unit.unplug();
    } else if (cmd == "stream") {
        unit.startStreaming();
    } else if (cmd == "probe") {
        std::string how;
        in >> how;
        if (how == "normal") unit.setProbeReply(ProbeReply::Normal);
        else if (how == "nodash") unit.setProbeReply(ProbeReply::WithoutDash);
        else if (how == "silent") unit.setProbeReply(ProbeReply::Silent);
        else if (how == "flood") unit.setProbeReply(ProbeReply::Flood);
        else return "error probe " + how;
    } else if (cmd == "echo") {
        unit.setEchoHandshake(flag());
    } else if (cmd == "chatter") {
        unit.setChatterAfterStop(flag());
    } else if (cmd == "inject" || cmd == "setrecord") {
        std::string text;
        in >> text;
        const auto bytes = unhex(text);
        if (!bytes) return "error hex";
        if (cmd == "inject") {
            unit.injectBytes(*bytes);
        } else {
            if (bytes->size() != kUnitRecordSize) return "error size";
            UnitRecord record{};
            std::copy(bytes->begin(), bytes->end(), record.bytes.begin());
            unit.setRecord(record);
        }
    } else if (cmd == "record") {
        const UnitRecord r = unit.record();
        return hex(std::vector<std::uint8_t>(r.bytes.begin(), r.bytes.end()));
    } else if (cmd == "received") {
        return hex(unit.received());
    } else if (cmd == "saves") {
        std::string out = std::to_string(unit.saves().size());
        for (const auto& s : unit.saves()) out += std::string(" ") + (s.accepted ? "1:" : "0:") + hex(s.bytes);
        return out;
    } else if (cmd == "records") {
        return std::to_string(unit.recordsSent());
    } else if (cmd == "line") {
        return lineSettings(unit.devicePath());
    } else if (cmd == "wait-records") {
        const auto [n, ms] = waitArgs();
        return unit.waitForRecords(n, ms) ? "1" : "0";
    } else if (cmd == "wait-saves") {
        const auto [n, ms] = waitArgs();
        return unit.waitForSaves(n, ms) ? "1" : "0";
    } else if (cmd == "wait-received") {
        const auto [n, ms] = waitArgs();
        return unit.waitForReceived(n, ms) ? "1" : "0";
    } else if (cmd == "wait-pending") {
        const auto [n, ms] = waitArgs();
        return waitForPending(unit.devicePath(), n, ms) ? "1" : "0";
    } else if (cmd == "wait-streaming") {
        const auto [on, ms] = waitArgs();
        return unit.waitForStreaming(on != 0, ms) ? "1" : "0";
    } else if (cmd == "quit") {
        quit = true;
    } else {
        return "error unknown " + cmd;
    }
    return "ok";
}

} // namespace

int main(int argc, char** argv)
{
    UnitType type = UnitType::Razo;
    std::filesystem::path dosdevices;
    int com = 0;
    std::string control;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--type" && hasValue) {
            const std::string t = argv[++i];
            type = t == "3A" ? UnitType::Type3A : t == "3D" ? UnitType::Type3D : UnitType::Razo;
        } else if (a == "--dosdevices" && hasValue) {
            dosdevices = argv[++i];
        } else if (a == "--com" && hasValue) {
            com = std::stoi(argv[++i]);
        } else if (a == "--control" && hasValue) {
            control = argv[++i];
        } else {
            std::cerr << "gyvar-wine-unit: unknown argument " << a << "\n";
            return 2;
        }
    }

    int fd = -1;
    if (!control.empty()) {
        fd = connectTo(control);
        if (fd < 0) {
            std::cerr << "gyvar-wine-unit: cannot connect to " << control << "\n";
            return 1;
        }
    }
    Channel channel(fd);

    auto unit = std::make_unique<VirtualUnit>(type);
    Slot slot;
    std::string name = "-";
    if (!dosdevices.empty()) {
        if (!slot.claim(dosdevices, com, unit->devicePath())) {
            channel.writeLine("error no free COM slot in " + dosdevices.string());
            return 1;
        }
        name = "COM" + std::to_string(slot.number());
    }
    channel.writeLine("ready " + name + " " + unit->devicePath());

    std::string line;
    bool quit = false;
    while (!quit && channel.readLine(line)) channel.writeLine(answer(*unit, line, quit));
    slot.release();
    unit.reset();
    if (fd >= 0) ::close(fd);
    return 0;
}
