#pragma once
// One serial port: open and close by port number, line settings with a cache (a setter given the
// cached value does nothing), time-outs, purge, and byte reads and writes. Failures throw
// CComPortError with the exact message; a removed device is not a failure but the lost flag and a
// result of -1, so the link code can tell a pulled cable from a fault.
//
// Not locked: the receive thread and the window thread take turns (the window pauses the thread
// before it touches the port). Lost() may be read from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "link/CComPortError.h"
#include "link/SerialBackend.h"

namespace gyvar {

class CComPort {
public:
    CComPort();
    explicit CComPort(std::unique_ptr<SerialBackend> backend);
    ~CComPort();
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    // Opens (true) or closes (false); nothing happens when the state does not change.
    void SetActive(bool on);
    bool Active() const { return active_.load(); }

    // Closes, takes the new number, opens again: setting a port always (re)opens it.
    void SetPort(int n);
    int Port() const { return port_; }

    void SetBaudrate(std::uint32_t rate);
    void SetBinary(bool on);
    void SetParity(int parity);      // 0 none, 1 odd, 2 even, 3 mark, 4 space
    void SetStopBits(int stopBits);  // 0 one, 1 one and a half, 2 two
    void SetByteSize(int bits);
    std::uint32_t Baudrate() const { return baudRate_; }
    bool Binary() const { return binary_; }
    int Parity() const { return parity_; }
    int StopBits() const { return stopBits_; }
    int ByteSize() const { return byteSize_; }

    void SetReadTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant);
    void SetWriteTimeouts(std::uint32_t multiplier, std::uint32_t constant);

    // Purges with the purge mask, then sets the mask back to all four actions.
    void Purge();
    void SetPurgeMask(std::uint32_t mask) { purgeMask_ = mask; }
    std::uint32_t PurgeMask() const { return purgeMask_; }

    // Bytes read (0 when the time-out expired with nothing), or -1 when the device is gone.
    int Read(void* buffer, int n);
    // The same, giving up early (returning what has come, maybe 0) once `interrupt` turns true.
    int Read(void* buffer, int n, const std::atomic<bool>& interrupt);
    // Bytes written, or -1 when the device is gone. A line that takes nothing for kWriteStallMs
    // (flow control held, a far end that stopped reading) throws as a failed write.
    int Write(const void* buffer, int n);
    // The same, giving up early (returning what has left, maybe 0) once `interrupt` turns true.
    int Write(const void* buffer, int n, const std::atomic<bool>& interrupt);

    // Set when a read or write found the device removed; cleared by opening.
    bool Lost() const { return lost_.load(); }

    // Why the last open failed (errno: ENOENT, EACCES, EBUSY, ...); 0 after a successful open.
    int LastOpenError() const { return lastOpenError_; }
    // The device path the last open tried, empty when the slot held none.
    const std::string& Device() const { return device_; }

    // Calls into the operating system so far (a cached setter adds none).
    std::uint64_t SystemCalls() const;

private:
    void open();
    void requireActive(const char* message) const;
    LineSettings readLine(const char* getMessage);
    void writeLine(const LineSettings& settings, const char* setMessage);
    CommTimeouts readTimeouts(const char* getMessage);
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
