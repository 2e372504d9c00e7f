/*
 * Starts the gyvar-wine-unit helper as a separate process and drives it through a line protocol
 * over a loopback TCP connection that the helper opens back to this process. The constructor
 * listens, launches the helper with the listening port on its command line, accepts the connection
 * and parses the helper's first line. Every later call goes through ask(), which sends one command
 * line and reads one answer line. Any answer starting with "error" becomes a std::runtime_error.
 * readLine() and ask() share socket_ and buffer_, so calls must not overlap.
 */
#include "wine/RemoteUnit.h"
#include "wine/HexWire.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace gyvar::test {

namespace {

// Used as SO_RCVTIMEO, so a helper that stays silent this long makes recv fail and readLine throw
// instead of blocking forever.
constexpr DWORD kAnswerTimeoutMs = 60000;  // the longest wait a test asks for, with room to spare

// A reply the helper could not have meant is a broken test set-up, not a result.
std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    // An empty result from unhex means the text was not hex, so it is reported with the raw
    // answer.
    auto bytes = wine::unhex(text);
    if (!bytes) throw std::runtime_error("gyvar-wine-unit sent no hex bytes: " + text);
    return *bytes;
}

std::string helperPath()
{
    // The environment variable wins over the build-time default, and an empty value counts as
    // unset.
    if (const char* env = std::getenv("GYVAR_UNIT_HELPER"); env != nullptr && *env != '\0') return env;
#ifdef GYVAR_UNIT_HELPER_DEFAULT
    return GYVAR_UNIT_HELPER_DEFAULT;
#else
    throw std::runtime_error("GYVAR_UNIT_HELPER is not set");
#endif
}

// Held as a function-local static in the constructor, so WSAStartup runs once per process and
// WSACleanup runs at exit.
struct WinsockUp {
    WinsockUp()
    {
        WSADATA data{};
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    }
    ~WinsockUp() { ::WSACleanup(); }
};

// Gives the spellings the helper's --type option parses, and the fallback return covers values
// outside the enum.
const char* typeName(UnitType type)
{
    switch (type) {
    case UnitType::Type3A: return "3A";
    case UnitType::Type3D: return "3D";
    case UnitType::Razo: return "RAZO";
    }
    return "RAZO";
}

} // namespace

bool RemoteUnit::underWine()
{
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

RemoteUnit::RemoteUnit(UnitType type, int com) : socket_(INVALID_SOCKET)
{
    static WinsockUp winsock;
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || *prefix == '\0') throw std::runtime_error("WINEPREFIX is not set: run under tests/wine's launcher");

    // Binding to port 0 on loopback lets the system pick a free port, and getsockname then reads
    // that port back for the command line. A backlog of 1 suffices because only one helper
    // connects.
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::closesocket(listener);
        throw std::runtime_error("listen failed");
    }

    // Wine starts a Linux program named by its Unix path as it would a Windows one; its standard
    // handles do not reach it, hence the connection back.
    std::ostringstream cmd;
    cmd << helperPath() << " --type " << typeName(type) << " --dosdevices " << prefix << "/dosdevices --com " << com
        << " --control 127.0.0.1:" << ntohs(addr.sin_port);
    std::string line = cmd.str();
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessA may write into the command line, hence the mutable buffer from line.data().
    // Both handles are closed at once because the helper's life is tied to the socket, not waited
    // on.
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ::closesocket(listener);
        throw std::runtime_error("cannot start " + line + " (error " + std::to_string(::GetLastError()) + ")");
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);

    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener, &ready);
    timeval wait{30, 0};
    // Winsock ignores select's first argument. The result is 1 only when the listener has a
    // pending connection within 30 s, and 0 on time-out.
    if (::select(0, &ready, nullptr, nullptr, &wait) != 1) {
        ::closesocket(listener);
        throw std::runtime_error("the unit helper did not connect: " + line);
    }
    socket_ = ::accept(listener, nullptr, nullptr);
    ::closesocket(listener);
    if (socket_ == INVALID_SOCKET) throw std::runtime_error("accept failed");
    const DWORD timeout = kAnswerTimeoutMs;
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);

    // "ready COMn DEVICE"
    std::istringstream first(readLine());
    std::string word;
    // For example, "ready COM7 /dev/pts/3" gives portName_ "COM7" and com_ 7. A helper that failed
    // to claim a slot answers with "error ...", which fails the word check.
    first >> word >> portName_ >> device_;
    if (word != "ready" || portName_.rfind("COM", 0) != 0) throw std::runtime_error("unit helper: " + first.str());
    com_ = std::stoi(portName_.substr(3));
}

RemoteUnit::~RemoteUnit()
{
    if (socket_ == INVALID_SOCKET) return;
    // Closing the connection ends the helper; waiting for its answer to "quit" makes sure the link
    // is gone before the next test looks for a free slot.
    try {
        // Exceptions are swallowed so the destructor never throws, and the socket is still closed
        // below.
        ask("quit");
    } catch (...) {
    }
    ::closesocket(socket_);
}

std::string RemoteUnit::readLine()
{
    for (;;) {
        // buffer_ keeps any bytes past the newline for the next call, since one recv may bring
        // part of a line or several lines.
        const auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        char chunk[4096];
        const int n = ::recv(socket_, chunk, sizeof chunk, 0);
        // Zero means the helper closed the connection, and SOCKET_ERROR covers a failed recv or
        // the receive time-out.
        if (n <= 0) throw std::runtime_error("unit helper: connection lost");
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string RemoteUnit::ask(const std::string& command)
{
    const std::string out = command + "\n";
    std::size_t sent = 0;
    // send may take only part of the data, so the loop resends from the first byte not yet taken.
    while (sent < out.size()) {
        const int n = ::send(socket_, out.data() + sent, static_cast<int>(out.size() - sent), 0);
        if (n <= 0) throw std::runtime_error("unit helper: send failed");
        sent += static_cast<std::size_t>(n);
    }
    std::string answer = readLine();
    if (answer.rfind("error", 0) == 0) throw std::runtime_error("unit helper: " + command + ": " + answer);
    return answer;
}

void RemoteUnit::expectOk(const std::string& command)
{
    const std::string a = ask(command);
    if (a != "ok") throw std::runtime_error("unit helper: " + command + ": " + a);
}

void RemoteUnit::unplug() { expectOk("unplug"); }
void RemoteUnit::startStreaming() { expectOk("stream"); }

void RemoteUnit::setProbeReply(ProbeReply reply)
{
    switch (reply) {
    case ProbeReply::Normal: expectOk("probe normal"); break;
    case ProbeReply::WithoutDash: expectOk("probe nodash"); break;
    case ProbeReply::Silent: expectOk("probe silent"); break;
    case ProbeReply::Flood: expectOk("probe flood"); break;
    }
}

void RemoteUnit::setEchoHandshake(bool on) { expectOk(on ? "echo 1" : "echo 0"); }
void RemoteUnit::setChatterAfterStop(bool on) { expectOk(on ? "chatter 1" : "chatter 0"); }
void RemoteUnit::injectBytes(const std::vector<std::uint8_t>& bytes) { expectOk("inject " + wine::hex(bytes)); }

void RemoteUnit::setRecord(const UnitRecord& record)
{
    expectOk("setrecord " + wine::hex(std::vector<std::uint8_t>(record.bytes.begin(), record.bytes.end())));
}

UnitRecord RemoteUnit::record()
{
    // A wrong-length answer is rejected before copying, because the copy writes into the
    // fixed-size record with no bounds check.
    const auto bytes = bytesOf(ask("record"));
    if (bytes.size() != kUnitRecordSize) throw std::runtime_error("unit helper: record of the wrong size");
    UnitRecord out{};
    std::copy(bytes.begin(), bytes.end(), out.bytes.begin());
    return out;
}

std::vector<std::uint8_t> RemoteUnit::received() { return bytesOf(ask("received")); }

std::vector<SaveFrame> RemoteUnit::saves()
{
    // The answer is a count followed by items, as in "2 1:AABB 0:CC", which gives two frames with
    // accepted set to true, then false. substr(2) drops the "1:" or "0:" prefix before decoding.
    std::istringstream in(ask("saves"));
    std::size_t n = 0;
    in >> n;
    std::vector<SaveFrame> out;
    std::string item;
    while (in >> item) {
        SaveFrame f;
        f.accepted = item.rfind("1:", 0) == 0;
        f.bytes = bytesOf(item.substr(2));
        out.push_back(f);
    }
    if (out.size() != n) throw std::runtime_error("unit helper: saves garbled");
    return out;
}

// std::stoul throws if the answer is not a number.
std::size_t RemoteUnit::recordsSent() { return std::stoul(ask("records")); }
std::string RemoteUnit::lineSettings() { return ask("line"); }

bool RemoteUnit::waitForRecords(std::size_t n, std::chrono::milliseconds timeout)
{
    // The helper does the waiting and answers "1" or "0", so timeout must stay below
    // kAnswerTimeoutMs or the read itself fails first.
    return ask("wait-records " + std::to_string(n) + " " + std::to_string(timeout.count())) == "1";
}

bool RemoteUnit::waitForSaves(std::size_t n, std::chrono::milliseconds timeout)
{
    return ask("wait-saves " + std::to_string(n) + " " + std::to_string(timeout.count())) == "1";
}

bool RemoteUnit::waitForReceived(std::size_t n, std::chrono::milliseconds timeout)
{
    return ask("wait-received " + std::to_string(n) + " " + std::to_string(timeout.count())) == "1";
}

bool RemoteUnit::waitForPending(std::size_t n, std::chrono::milliseconds timeout)
{
    return ask("wait-pending " + std::to_string(n) + " " + std::to_string(timeout.count())) == "1";
}

bool RemoteUnit::waitForStreaming(bool on, std::chrono::milliseconds timeout)
{
    return ask(std::string("wait-streaming ") + (on ? "1 " : "0 ") + std::to_string(timeout.count())) == "1";
}

} // namespace gyvar::test
