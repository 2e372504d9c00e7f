#pragma once
// The link cable's port as the link code sees it, or a port the scan tries for a moment: opened by
// port number and the device behind it, with line settings, time-outs, purge and byte reads and
// writes. Settings are cached so that the scan and the link set-up may set them again and again
// without a system call each. Failures throw SerialPortError with the exact message the pilot
// sees; a removed device is not a failure but the lost flag and a result of -1, so the link code
// can tell a pulled cable from a fault.
//
// Not locked: the receive thread and the window thread take turns (the window pauses the thread
// before it touches the port). isLost() may be read from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "link/SerialPortError.h"
#include "link/SerialBackend.h"

namespace gyvar {

class SerialPort {
public:
    SerialPort();
    explicit SerialPort(std::unique_ptr<SerialBackend> backend);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens (true) or closes (false); nothing happens when the state does not change.
    void setOpen(bool on);
    bool isOpen() const { return active_.load(); }

    // Closes, takes the port number and the device behind it (PortNumbers::device(n)), opens
    // again: setting a port always (re)opens it. Number 0 means none; an empty device is a number
    // that holds no port, and fails to open as a missing device does.
    void setPort(int n, std::string device);
    int port() const { return port_; }

    void setBaudRate(std::uint32_t rate);
    void setBinary(bool on);
    void setParity(int parity);      // 0 none, 1 odd, 2 even, 3 mark, 4 space
    void setStopBits(int stopBits);  // 0 one, 1 one and a half, 2 two
    void setByteSize(int bits);
    std::uint32_t baudRate() const { return baudRate_; }
    bool binary() const { return binary_; }
    int parity() const { return parity_; }
    int stopBits() const { return stopBits_; }
    int byteSize() const { return byteSize_; }

    void setReadTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant);
    void setWriteTimeouts(std::uint32_t multiplier, std::uint32_t constant);

    // Purges with the purge mask, then sets the mask back to all four actions.
    void purge();
    void setPurgeMask(std::uint32_t mask) { purgeMask_ = mask; }
    std::uint32_t purgeMask() const { return purgeMask_; }

    // Bytes read (0 when the time-out expired with nothing), or -1 when the device is gone.
    int read(void* buffer, int n);
    // The same, giving up early (returning what has come, maybe 0) once `interrupt` turns true.
    int read(void* buffer, int n, const std::atomic<bool>& interrupt);
    // Bytes written, or -1 when the device is gone. A line that takes nothing for
    // WriteTiming::kStallMs (flow control held, a far end that stopped reading) throws as a failed
    // write.
    int write(const void* buffer, int n);
    // The same, giving up early (returning what has left, maybe 0) once `interrupt` turns true.
    int write(const void* buffer, int n, const std::atomic<bool>& interrupt);

    // Set when a read or write found the device removed; cleared by opening.
    bool isLost() const { return lost_.load(); }

    // Why the last open failed (errno: ENOENT, EACCES, EBUSY, ...); 0 after a successful open.
    int lastOpenError() const { return lastOpenError_; }
    // The device of the port number, as given to setPort: the one the last open tried.
    const std::string& device() const { return device_; }

    // Calls into the operating system so far (a cached setter adds none).
    std::uint64_t systemCalls() const;

private:
    void open();
    void requireActive(const char* message) const;
    LineSettings readLine(const char* getMessage);
    void writeLine(const LineSettings& settings, const char* setMessage);
    template <typename T, typename Change>
    void changeLine(T& cached, T value, const std::string& setter, Change change);
    template <typename Change>
    void changeTimeouts(const std::string& setter, Change change);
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
    int lastOpenError_ = 0;
    std::string device_;
};

} // namespace gyvar
