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

void SerialPort::setBaudRate(std::uint32_t rate)
{
    if (rate == baudRate_) return;
    requireActive("CComPort:not active,SetBaudrate failed!");
    LineSettings line = readLine("CComPort:SetBaudrate.GetCommState failed!");
    line.baudRate = rate;
    writeLine(line, "CComPort:SetBaudrate.SetCommState failed!");
    baudRate_ = rate;
}

void SerialPort::setBinary(bool on)
{
    if (on == binary_) return;
    requireActive("CComPort:not active,SetBinary failed!");
    LineSettings line = readLine("CComPort:SetBinary.GetCommState failed!");
    line.binary = on;
    writeLine(line, "CComPort:SetBinary.SetCommState failed!");
    binary_ = on;
}

void SerialPort::setParity(int parity)
{
    if (parity == parity_) return;
    requireActive("CComPort:not active,SetParity failed!");
    LineSettings line = readLine("CComPort:SetParity.GetCommState failed!");
    line.parity = parity;
    line.parityCheck = parity != 0;
    writeLine(line, "CComPort:SetParity.SetCommState failed!");
    parity_ = parity;
}

void SerialPort::setStopBits(int stopBits)
{
    if (stopBits == stopBits_) return;
    requireActive("CComPort:not active,SetStopBits failed!");
    LineSettings line = readLine("CComPort:SetStopBits.GetCommState failed!");
    line.stopBits = stopBits;
    writeLine(line, "CComPort:SetStopBits.SetCommState failed!");
    stopBits_ = stopBits;
}

void SerialPort::setByteSize(int bits)
{
    if (bits == byteSize_) return;
    requireActive("CComPort:not active,SetByteSize failed!");
    LineSettings line = readLine("CComPort:SetByteSize.GetCommState failed!");
    line.byteSize = bits;
    writeLine(line, "CComPort:SetByteSize.SetCommState failed!");
    byteSize_ = bits;
}

void SerialPort::setReadTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant)
{
    requireActive("CComPort:not active,SetReadTimeouts failed!");
    CommTimeouts t;
    if (!backend_->getTimeouts(t))
        throw SerialPortError("CComPort:SetReadTimeouts.GetCommTimeouts failed!", backend_->error());
    t.readInterval = interval;
    t.readMultiplier = multiplier;
    t.readConstant = constant;
    if (!backend_->setTimeouts(t))
        throw SerialPortError("CComPort:SetReadTimeouts.SetCommTimeouts failed!", backend_->error());
}

void SerialPort::setWriteTimeouts(std::uint32_t multiplier, std::uint32_t constant)
{
    requireActive("CComPort:not active,SetWriteTimeouts failed!");
    CommTimeouts t;
    if (!backend_->getTimeouts(t))
        throw SerialPortError("CComPort:SetWriteTimeouts.GetCommTimeouts failed!", backend_->error());
    t.writeMultiplier = multiplier;
    t.writeConstant = constant;
    if (!backend_->setTimeouts(t))
        throw SerialPortError("CComPort:SetWriteTimeouts.SetCommTimeouts failed!", backend_->error());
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
