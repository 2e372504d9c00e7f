#pragma once
// The one seam between the serial port wrapper and the operating system, so that SerialPort, the
// receive thread and the save are written once for every platform. Each platform supplies one
// implementation file with its system calls only (termios, Win32); what the time-outs mean and the
// read-ahead are shared (ReadTiming, WriteTiming, ReadAheadBuffer). Nothing above this interface
// knows which platform is in use.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gyvar {

// Line settings in the unit's terms: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits
// 0 one, 1 one and a half, 2 two; byte size in data bits.
struct LineSettings {
    std::uint32_t baudRate = 0;
    bool binary = true;
    int parity = 0;
    int stopBits = 0;
    int byteSize = 8;
    bool parityCheck = false;
};

// Time-outs in milliseconds with the classic COM meaning: a read waits at most
// readMultiplier * n + readConstant in total and readInterval between two bytes; interval at the
// maximum with both totals zero returns at once; interval and multiplier at the maximum with a
// constant between returns at once with what is buffered, else waits up to the constant for one byte.
// Write totals of zero mean no time-out set by the caller; even then a write gives up once the line
// has taken nothing for WriteTiming::kStallMs (see SerialBackend::write). ReadTiming and
// WriteTiming carry these meanings out for every backend.
struct CommTimeouts {
    std::uint32_t readInterval = 0;
    std::uint32_t readMultiplier = 0;
    std::uint32_t readConstant = 0;
    std::uint32_t writeMultiplier = 0;
    std::uint32_t writeConstant = 0;
};

inline constexpr std::uint32_t kMaxTimeout = 0xFFFFFFFFu;

// Purge actions (the bits of the purge mask).
inline constexpr std::uint32_t kPurgeTxAbort = 0x1;
inline constexpr std::uint32_t kPurgeRxAbort = 0x2;
inline constexpr std::uint32_t kPurgeTxClear = 0x4;
inline constexpr std::uint32_t kPurgeRxClear = 0x8;
inline constexpr std::uint32_t kPurgeAll = 0xF;

enum class IoStatus {
    Ok,       // count bytes moved (0 on a read: the time-out expired)
    Removed,  // the device is gone (cable pulled)
    Failed,   // any other failure; error() tells why
};

struct IoResult {
    IoStatus status = IoStatus::Ok;
    std::size_t count = 0;
};

class SerialBackend {
public:
    virtual ~SerialBackend() = default;

    // Opens the device exclusively, with flow control (by lines and by characters) off. False on
    // failure, with error() set (errno-style: EACCES, EBUSY, ENOENT...).
    virtual bool open(const std::string& device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual bool getLine(LineSettings& out) = 0;
    virtual bool setLine(const LineSettings& in) = 0;
    virtual bool getTimeouts(CommTimeouts& out) = 0;
    virtual bool setTimeouts(const CommTimeouts& in) = 0;
    virtual bool purge(std::uint32_t mask) = 0;

    // Reads up to n bytes under the time-outs. When `interrupt` is given and becomes true the read
    // gives up early (within a short slice) and returns what it has, possibly nothing.
    virtual IoResult read(std::uint8_t* buffer, std::size_t n, const std::atomic<bool>* interrupt) = 0;
    // Writes n bytes under the write time-outs: when they expire, Ok with what was sent. Without
    // write time-outs a write that moves nothing for WriteTiming::kStallMs is Failed (error()
    // ETIMEDOUT).
    // `interrupt` cuts a blocked write short as it does a read (Ok, what was sent so far).
    virtual IoResult write(const std::uint8_t* buffer, std::size_t n, const std::atomic<bool>* interrupt) = 0;

    // The system error of the last failure.
    virtual int error() const = 0;
    // How many calls into the operating system this backend has made; lets tests see that a cached
    // setting costs nothing.
    virtual std::uint64_t systemCalls() const = 0;
};

// Defined by the platform file chosen at build time.
std::unique_ptr<SerialBackend> makeSerialBackend();

} // namespace gyvar
