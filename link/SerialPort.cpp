#include "link/SerialPort.h"

#include <cerrno>
#include <utility>

namespace gyvar {

SerialPort::SerialPort() : SerialPort(makeSerialBackend()) {}

SerialPort::SerialPort(std::unique_ptr<SerialBackend> backend) : backend_(std::move(backend)) {}

SerialPort::~SerialPort()
{
    backend_->close();
}

void SerialPort::setOpen(bool on)
{
    if (on == active_.load()) return;
    if (!on) {
        backend_->close();
        active_ = false;
        return;
    }
    open();
}

void SerialPort::open()
{
    if (port_ == 0) throw SerialPortError("CComPort: no port index!");
    if (device_.empty()) {
        lastOpenError_ = ENOENT;
        throw SerialPortError("CComPort: open failed!", ENOENT);
    }
    if (!backend_->open(device_)) {
        lastOpenError_ = backend_->error();
        throw SerialPortError("CComPort: open failed!", lastOpenError_);
    }
    lastOpenError_ = 0;
    LineSettings line;
    if (!backend_->getLine(line)) {
        const int e = backend_->error();
        // Keeping a handle that no state refers to would hold the device locked for good.
        backend_->close();
        throw SerialPortError("CComPort:SetActive.GetCommState failed!", e);
    }
    baudRate_ = line.baudRate;
    binary_ = line.binary;
    byteSize_ = line.byteSize;
    parity_ = line.parity;
    stopBits_ = line.stopBits;
    active_ = true;
    lost_ = false;
}

void SerialPort::setPort(int n, std::string device)
{
    setOpen(false);
    port_ = n;
    device_ = std::move(device);
    setOpen(true);
}

void SerialPort::requireActive(const char* message) const
{
    if (!backend_->isOpen()) throw SerialPortError(message);
}

LineSettings SerialPort::readLine(const char* getMessage)
{
    LineSettings line;
    if (!backend_->getLine(line)) throw SerialPortError(getMessage, backend_->error());
    return line;
}

void SerialPort::writeLine(const LineSettings& settings, const char* setMessage)
{
    if (!backend_->setLine(settings)) throw SerialPortError(setMessage, backend_->error());
}

// Each line setter reads the line, changes its own field and writes the line back; a value the
// port already has costs no system call. The failure messages name the setter (`setter`).
template <typename T, typename Change>
void SerialPort::changeLine(T& cached, T value, const std::string& setter, Change change)
{
    if (value == cached) return;
    requireActive(("CComPort:not active," + setter + " failed!").c_str());
    LineSettings line = readLine(("CComPort:" + setter + ".GetCommState failed!").c_str());
    change(line);
    writeLine(line, ("CComPort:" + setter + ".SetCommState failed!").c_str());
    cached = value;
}

void SerialPort::setBaudRate(std::uint32_t rate)
{
    changeLine(baudRate_, rate, "SetBaudrate", [rate](LineSettings& line) { line.baudRate = rate; });
}

void SerialPort::setBinary(bool on)
{
    changeLine(binary_, on, "SetBinary", [on](LineSettings& line) { line.binary = on; });
}

void SerialPort::setParity(int parity)
{
    changeLine(parity_, parity, "SetParity", [parity](LineSettings& line) {
        line.parity = parity;
        line.parityCheck = parity != 0;
    });
}

void SerialPort::setStopBits(int stopBits)
{
    changeLine(stopBits_, stopBits, "SetStopBits", [stopBits](LineSettings& line) { line.stopBits = stopBits; });
}

void SerialPort::setByteSize(int bits)
{
    changeLine(byteSize_, bits, "SetByteSize", [bits](LineSettings& line) { line.byteSize = bits; });
}

// The time-outs are read, changed and written back the same way; the messages name the setter.
template <typename Change>
void SerialPort::changeTimeouts(const std::string& setter, Change change)
{
    requireActive(("CComPort:not active," + setter + " failed!").c_str());
    CommTimeouts t;
    if (!backend_->getTimeouts(t))
        throw SerialPortError("CComPort:" + setter + ".GetCommTimeouts failed!", backend_->error());
    change(t);
    if (!backend_->setTimeouts(t))
        throw SerialPortError("CComPort:" + setter + ".SetCommTimeouts failed!", backend_->error());
}

void SerialPort::setReadTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant)
{
    changeTimeouts("SetReadTimeouts", [&](CommTimeouts& t) {
        t.readInterval = interval;
        t.readMultiplier = multiplier;
        t.readConstant = constant;
    });
}

void SerialPort::setWriteTimeouts(std::uint32_t multiplier, std::uint32_t constant)
{
    changeTimeouts("SetWriteTimeouts", [&](CommTimeouts& t) {
        t.writeMultiplier = multiplier;
        t.writeConstant = constant;
    });
}

void SerialPort::purge()
{
    requireActive("CComPort:not active,Purge failed!");
    const std::uint32_t mask = purgeMask_;
    purgeMask_ = kPurgeAll;
    if (!backend_->purge(mask)) throw SerialPortError("CComPort:Purge.PurgeComm failed!", backend_->error());
}

int SerialPort::read(void* buffer, int n)
{
    return doRead(buffer, n, nullptr);
}

int SerialPort::read(void* buffer, int n, const std::atomic<bool>& interrupt)
{
    return doRead(buffer, n, &interrupt);
}

int SerialPort::doRead(void* buffer, int n, const std::atomic<bool>* interrupt)
{
    requireActive("CComPort:not active,Read failed!");
    if (n <= 0) return 0;
    const IoResult r =
        backend_->read(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(n), interrupt);
    switch (r.status) {
    case IoStatus::Ok: return static_cast<int>(r.count);
    case IoStatus::Removed: lost_ = true; return -1;
    case IoStatus::Failed: break;
    }
    throw SerialPortError("CComPort:Read.ReadFile failed!", backend_->error());
}

int SerialPort::write(const void* buffer, int n)
{
    return doWrite(buffer, n, nullptr);
}

int SerialPort::write(const void* buffer, int n, const std::atomic<bool>& interrupt)
{
    return doWrite(buffer, n, &interrupt);
}

int SerialPort::doWrite(const void* buffer, int n, const std::atomic<bool>* interrupt)
{
    requireActive("CComPort:not active,Write failed!");
    if (n <= 0) return 0;
    const IoResult r =
        backend_->write(static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(n), interrupt);
    switch (r.status) {
    case IoStatus::Ok: return static_cast<int>(r.count);
    case IoStatus::Removed: lost_ = true; return -1;
    case IoStatus::Failed: break;
    }
    throw SerialPortError("CComPort:Write.WriteFile failed!", backend_->error());
}

std::uint64_t SerialPort::systemCalls() const
{
    return backend_->systemCalls();
}

} // namespace gyvar
