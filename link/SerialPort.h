#pragma once
// The link cable's port as the link code sees it, or a port the scan tries for a moment: opened by
// port number and the device behind it, with line settings, time-outs, purge and byte reads and
// writes. Settings are cached so that the scan and the link set-up may set them again and again
// without a system call each. Failures are reported as base/Error.h says: the settings, the open
// and the purge return an Error (its `what` the port's operation, "SetBaudrate"), reads and writes
// return kFailed with lastError() set; comPortText() words them. A removed device is not a
// failure but the lost flag and a result of kGone, so the link code can tell a pulled cable from
// a fault. Nothing throws.
//
// Not locked: the receive thread and the window thread take turns (the window pauses the thread
// before it touches the port). isLost() may be read from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Error.h"
#include "link/SerialBackend.h"

namespace gyvar {

class SerialPort {
public:
    // What read() and write() return instead of a count: the device is gone, or the call failed.
    static constexpr int kGone = -1;
    static constexpr int kFailed = -2;

    SerialPort();
    explicit SerialPort(std::unique_ptr<SerialBackend> backend);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens (true) or closes (false); nothing happens when the state does not change. An open
    // that fails leaves the port closed: NoPortIndex, OpenFailed (the code says why: ENOENT,
    // EACCES, EBUSY, ...) or GetLineFailed.
    Error setOpen(bool on);
    bool isOpen() const { return active_.load(); }

    // Closes, takes the port number and the device behind it (PortNumbers::device(n)), opens
    // again: setting a port always (re)opens it. Number 0 means none; an empty device is a number
    // that holds no port, and fails to open as a missing device does.
    Error setPort(int n, std::string device);
    int port() const { return port_; }

    Error setBaudRate(std::uint32_t rate);
    Error setBinary(bool on);
    Error setParity(int parity);      // 0 none, 1 odd, 2 even, 3 mark, 4 space
    Error setStopBits(int stopBits);  // 0 one, 1 one and a half, 2 two
    Error setByteSize(int bits);
    std::uint32_t baudRate() const { return baudRate_; }
    bool binary() const { return binary_; }
    int parity() const { return parity_; }
    int stopBits() const { return stopBits_; }
    int byteSize() const { return byteSize_; }

    Error setReadTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant);
    Error setWriteTimeouts(std::uint32_t multiplier, std::uint32_t constant);

    // Purges with the purge mask, then sets the mask back to all four actions.
    Error purge();
    void setPurgeMask(std::uint32_t mask) { purgeMask_ = mask; }
    std::uint32_t purgeMask() const { return purgeMask_; }

    // Bytes read (0 when the time-out expired with nothing), kGone when the device is gone, or
    // kFailed (lastError(): NotActive or ReadFailed).
    int read(void* buffer, int n);
    // The same, giving up early (returning what has come, maybe 0) once `interrupt` turns true.
    int read(void* buffer, int n, const std::atomic<bool>& interrupt);
    // Bytes written, kGone when the device is gone, or kFailed (lastError(): NotActive or
    // WriteFailed). A line that takes nothing for WriteTiming::kStallMs (flow control held, a far
    // end that stopped reading) fails the write (ETIMEDOUT).
    int write(const void* buffer, int n);
    // The same, giving up early (returning what has left, maybe 0) once `interrupt` turns true.
    int write(const void* buffer, int n, const std::atomic<bool>& interrupt);

    // Set when a read or write found the device removed; cleared by opening.
    bool isLost() const { return lost_.load(); }

    // The failure of the last read or write that returned kFailed or kGone.
    const Error& lastError() const { return lastError_; }
    // The device of the port number, as given to setPort: the one the last open tried.
    const std::string& device() const { return device_; }

    // Calls into the operating system so far (a cached setter adds none).
    std::uint64_t systemCalls() const;

private:
    Error open();
    Error failure(ErrorKind kind, const char* operation) const;
    template <typename T, typename Change>
    Error changeLine(T& cached, T value, const char* setter, Change change);
    template <typename Change>
    Error changeTimeouts(const char* setter, Change change);
    int transferFailed(Error error);
    int doRead(void* buffer, int n, const std::atomic<bool>* interrupt);
    int doWrite(const void* buffer, int n, const std::atomic<bool>* interrupt);

    std::unique_ptr<SerialBackend> backend_;
    std::uint32_t purgeMask_ = kPurgeAll;
    std::atomic<bool> lost_{false};
    int port_ = 0;
    std::atomic<bool> active_{false};
    std::uint32_t baudRate_ = 0;
    bool binary_ = false;
    int parity_ = 0;
    int stopBits_ = 0;
    int byteSize_ = 0;
    Error lastError_;
    std::string device_;
};

} // namespace gyvar
