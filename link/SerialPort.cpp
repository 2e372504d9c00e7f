/*
 * Implements SerialPort over the SerialBackend it owns. Opening reads the device's line settings
 * into cached fields. Each line setter compares against that cache before it reads, changes and
 * writes back the backend's line. Time-out setters always read and write back. Reads and writes
 * turn the backend's IoResult into a count, kGone or kFailed. Each failure comes from failure(),
 * which pairs the backend's error code with the public operation's name.
 */
#include "link/SerialPort.h"

#include <cerrno>
#include <utility>

namespace gyvar {

// Delegates to the other constructor with the backend that makeSerialBackend() returns.
SerialPort::SerialPort() : SerialPort(makeSerialBackend()) {}

SerialPort::SerialPort(std::unique_ptr<SerialBackend> backend) : backend_(std::move(backend)) {}

// Closes the backend whatever active_ says, so a port that was never opened still gets a close
// call.
SerialPort::~SerialPort()
{
    backend_->close();
}

Error SerialPort::setOpen(bool on)
{
    // Compares with active_, not the backend. So setOpen(true) on an open port returns success
    // without reopening, which is why setPort closes first.
    if (on == active_.load()) return {};
    if (!on) {
        backend_->close();
        active_ = false;
        return {};
    }
    return open();
}

// The failure of `operation` at the step `kind`, with the backend's error behind it.
Error SerialPort::failure(ErrorKind kind, const char* operation) const
{
    return Error::fromErrno(kind, backend_->error(), operation);
}

Error SerialPort::open()
{
    // Port 0 is checked before the device, so port 0 with a device still fails with NoPortIndex.
    if (port_ == 0) return Error(ErrorKind::NoPortIndex, {}, "SetActive");
    // An empty device fails as ENOENT without asking the backend, the same code a missing device
    // gets.
    if (device_.empty()) return Error::fromErrno(ErrorKind::OpenFailed, ENOENT, "SetActive");
    if (!backend_->open(device_)) return failure(ErrorKind::OpenFailed, "SetActive");
    LineSettings line;
    if (!backend_->getLine(line)) {
        const Error e = failure(ErrorKind::GetLineFailed, "SetActive");
        // Keeping a handle that no state refers to would hold the device locked for good.
        backend_->close();
        return e;
    }
    // Caching what the device already has lets a setter asking for the same value return at once.
    // For example, setBaudRate(9600) on a line already at 9600 makes no system call.
    baudRate_ = line.baudRate;
    binary_ = line.binary;
    byteSize_ = line.byteSize;
    parity_ = line.parity;
    stopBits_ = line.stopBits;
    active_ = true;
    // A successful open is the only place the lost flag is cleared.
    lost_ = false;
    return {};
}

Error SerialPort::setPort(int n, std::string device)
{
    // The close result is ignored; closing a closed port returns early in setOpen.
    setOpen(false);
    port_ = n;
    device_ = std::move(device);
    return setOpen(true);
}

// Each line setter reads the line, changes its own field and writes the line back; a value the
// port already has costs no system call. The failures name the setter.
template <typename T, typename Change>
Error SerialPort::changeLine(T& cached, T value, const char* setter, Change change)
{
    // The cache is compared before the open check. So a closed port asked for its cached value
    // returns success rather than NotActive.
    if (value == cached) return {};
    if (!backend_->isOpen()) return Error(ErrorKind::NotActive, {}, setter);
    LineSettings line;
    if (!backend_->getLine(line)) return failure(ErrorKind::GetLineFailed, setter);
    change(line);
    if (!backend_->setLine(line)) return failure(ErrorKind::SetLineFailed, setter);
    // The cache changes only after setLine succeeds, so a failed write keeps the old value and the
    // next call tries again.
    cached = value;
    return {};
}

Error SerialPort::setBaudRate(std::uint32_t rate)
{
    return changeLine(baudRate_, rate, "SetBaudrate", [rate](LineSettings& line) { line.baudRate = rate; });
}

Error SerialPort::setBinary(bool on)
{
    return changeLine(binary_, on, "SetBinary", [on](LineSettings& line) { line.binary = on; });
}

Error SerialPort::setParity(int parity)
{
    return changeLine(parity_, parity, "SetParity", [parity](LineSettings& line) {
        line.parity = parity;
        // Parity checking is turned on for every parity other than 0 (none).
        line.parityCheck = parity != 0;
    });
}

Error SerialPort::setStopBits(int stopBits)
{
    return changeLine(stopBits_, stopBits, "SetStopBits",
                      [stopBits](LineSettings& line) { line.stopBits = stopBits; });
}

Error SerialPort::setByteSize(int bits)
{
    return changeLine(byteSize_, bits, "SetByteSize", [bits](LineSettings& line) { line.byteSize = bits; });
}

// The time-outs are read, changed and written back the same way; the failures name the setter.
template <typename Change>
Error SerialPort::changeTimeouts(const char* setter, Change change)
{
    if (!backend_->isOpen()) return Error(ErrorKind::NotActive, {}, setter);
    CommTimeouts t;
    if (!backend_->getTimeouts(t)) return failure(ErrorKind::GetTimeoutsFailed, setter);
    change(t);
    if (!backend_->setTimeouts(t)) return failure(ErrorKind::SetTimeoutsFailed, setter);
    return {};
}

Error SerialPort::setReadTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant)
{
    return changeTimeouts("SetReadTimeouts", [&](CommTimeouts& t) {
        t.readInterval = interval;
        t.readMultiplier = multiplier;
        t.readConstant = constant;
    });
}

Error SerialPort::setWriteTimeouts(std::uint32_t multiplier, std::uint32_t constant)
{
    return changeTimeouts("SetWriteTimeouts", [&](CommTimeouts& t) {
        t.writeMultiplier = multiplier;
        t.writeConstant = constant;
    });
}

Error SerialPort::purge()
{
    if (!backend_->isOpen()) return Error(ErrorKind::NotActive, {}, "Purge");
    // The mask is taken and reset to kPurgeAll before the purge, so a mask set by setPurgeMask
    // serves one purge only, even a failed one.
    const std::uint32_t mask = purgeMask_;
    purgeMask_ = kPurgeAll;
    if (!backend_->purge(mask)) return failure(ErrorKind::PurgeFailed, "Purge");
    return {};
}

int SerialPort::transferFailed(Error error)
{
    lastError_ = std::move(error);
    return kFailed;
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
    if (!backend_->isOpen()) return transferFailed(Error(ErrorKind::NotActive, {}, "Read"));
    // The open check comes first, so a closed port with n of 0 still fails with NotActive.
    if (n <= 0) return 0;
    const IoResult r =
        backend_->read(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(n), interrupt);
    switch (r.status) {
    case IoStatus::Ok: return static_cast<int>(r.count);
    // A removal sets lost_ and lastError_ but returns kGone, not kFailed, so the caller can tell a
    // pulled cable from a fault.
    case IoStatus::Removed:
        lost_ = true;
        lastError_ = failure(ErrorKind::DeviceRemoved, "Read");
        return kGone;
    // Failed leaves the switch and is reported as ReadFailed below.
    case IoStatus::Failed: break;
    }
    return transferFailed(failure(ErrorKind::ReadFailed, "Read"));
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
    if (!backend_->isOpen()) return transferFailed(Error(ErrorKind::NotActive, {}, "Write"));
    if (n <= 0) return 0;
    const IoResult r =
        backend_->write(static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(n), interrupt);
    switch (r.status) {
    case IoStatus::Ok: return static_cast<int>(r.count);
    case IoStatus::Removed:
        lost_ = true;
        lastError_ = failure(ErrorKind::DeviceRemoved, "Write");
        return kGone;
    case IoStatus::Failed: break;
    }
    return transferFailed(failure(ErrorKind::WriteFailed, "Write"));
}

std::uint64_t SerialPort::systemCalls() const
{
    return backend_->systemCalls();
}

} // namespace gyvar
