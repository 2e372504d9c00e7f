// The Win32 implementation of the serial backend: the only file that knows the Windows COM API.
//
// The port's own time-outs (COMMTIMEOUTS) carry out every wait, so the time-outs keep their native
// meaning. Two things sit on top of them:
// - Read-ahead: bytes the driver has already queued (ClearCommError tells how many) are taken in
//   one block into a ReadAheadBuffer, so the byte-by-byte reads of the link cost no system call
//   each while the unit streams.
// - Interruptible reads: while an interrupt flag is given, a read is cut into slices of at most
//   IoDeadline::kSliceMs by lowering the total time-out the port is given, and the flag is looked
//   at between slices until the caller's own total time-out (ReadTiming) has passed. Slices were
//   chosen over overlapped I/O because the handle stays synchronous (no event, no cancellation,
//   no I/O left pending on a close). The time-outs last handed to the port are remembered and
//   only handed again when they differ, so a receive loop that reads in slices all the time costs
//   no extra call per read.

#include "link/SerialBackend.h"
#include "link/SerialBackendWin32.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include <windows.h>

#include "link/IoDeadline.h"
#include "link/ReadAheadBuffer.h"
#include "link/ReadTiming.h"
#include "link/WriteTiming.h"

namespace gyvar {

// The purge bits and the time-out maximum are the system's own values, passed through unchanged.
static_assert(kPurgeTxAbort == PURGE_TXABORT);
static_assert(kPurgeRxAbort == PURGE_RXABORT);
static_assert(kPurgeTxClear == PURGE_TXCLEAR);
static_assert(kPurgeRxClear == PURGE_RXCLEAR);
static_assert(kMaxTimeout == MAXDWORD);

namespace {

using Clock = IoDeadline::Clock;

// The largest single ReadFile/WriteFile; the link moves single bytes, so this never splits anything.
constexpr std::size_t kMaxChunk = 0x7FFFFFFF;

// Line settings are numbered as the system numbers them; checked so a wrong value is refused here
// rather than by the driver.
static_assert(NOPARITY == 0 && ODDPARITY == 1 && EVENPARITY == 2 && MARKPARITY == 3 && SPACEPARITY == 4);
static_assert(ONESTOPBIT == 0 && ONE5STOPBITS == 1 && TWOSTOPBITS == 2);

// "No such device" (433): not in every SDK's headers.
constexpr DWORD kErrorNoSuchDevice = 433;

int errnoFor(DWORD e) { return SerialBackendWin32Errors::errnoFor(e); }
bool isRemovalError(DWORD e) { return SerialBackendWin32Errors::isRemoval(e); }

bool sameReadTimeouts(const CommTimeouts& a, const CommTimeouts& b)
{
    return a.readInterval == b.readInterval && a.readMultiplier == b.readMultiplier &&
           a.readConstant == b.readConstant;
}

bool sameWriteTimeouts(const CommTimeouts& a, const CommTimeouts& b)
{
    return a.writeMultiplier == b.writeMultiplier && a.writeConstant == b.writeConstant;
}

// "COM3", "COM12", "COM3:" or "\\.\COM12". Ports from COM10 on can only be opened through the
// device namespace, so a bare name gets its "\\.\" prefix; the old trailing colon is dropped.
std::optional<std::wstring> deviceName(const std::string& device)
{
    std::string name = device;
    if (!name.empty() && name.back() == ':') name.pop_back();
    if (name.empty()) return std::nullopt;
    if (name.find_first_of("\\/") == std::string::npos) name = "\\\\.\\" + name;
    if (name.size() > 0x7FFF) return std::nullopt;
    const int size = static_cast<int>(name.size());
    const int wide = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, out.data(), wide) != wide)
        return std::nullopt;
    return out;
}

// The serial backend on Windows: a COM port handle of our own (not shared), kept synchronous.
class SerialBackendWin32 final : public SerialBackend {
public:
    ~SerialBackendWin32() override { close(); }

    bool open(const std::string& device) override
    {
        close();
        const auto name = deviceName(device);
        if (!name) return fail(ENOENT);
        count();
        // Share mode 0: nobody else, not even a second instance of ours, may use the port meanwhile.
        const HANDLE h = ::CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return fail(errnoFor(::GetLastError()));

        // A COM port is a raw byte pipe for the link. A previous program may have left flow control
        // on, by characters or by the modem lines: the unit knows neither, so our writes would wait
        // for a go that never comes and stop and go bytes would be eaten. Byte replacement or null
        // stripping would change bytes of a record or a save frame; abort-on-error would fail every
        // read after one framing error. Speed and framing stay as found; lines that handshook are
        // left raised. A device without a line state is no serial port; the settings read that
        // follows the open reports it.
        DCB dcb{};
        dcb.DCBlength = sizeof(DCB);
        count();
        found_.reset();
        if (::GetCommState(h, &dcb)) {
            // The port is given back as it was found: one the scan tried and left, or the cable at
            // the end, keeps the speed and framing the next program expects.
            found_ = dcb;
            dcb.fBinary = TRUE;
            dcb.fOutX = FALSE;
            dcb.fInX = FALSE;
            dcb.fOutxCtsFlow = FALSE;
            dcb.fOutxDsrFlow = FALSE;
            if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE || dcb.fRtsControl == RTS_CONTROL_TOGGLE)
                dcb.fRtsControl = RTS_CONTROL_ENABLE;
            if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE) dcb.fDtrControl = DTR_CONTROL_ENABLE;
            dcb.fErrorChar = FALSE;
            dcb.fNull = FALSE;
            dcb.fAbortOnError = FALSE;
            dcb.fDsrSensitivity = FALSE;
            count();
            if (!::SetCommState(h, &dcb)) {
                const DWORD e = ::GetLastError();
                count();
                ::CloseHandle(h);
                found_.reset();
                return fail(errnoFor(e));
            }
        }

        timeouts_ = CommTimeouts{};
        applied_.reset();
        COMMTIMEOUTS ct{};
        count();
        if (::GetCommTimeouts(h, &ct)) {
            timeouts_ = CommTimeouts{ct.ReadIntervalTimeout, ct.ReadTotalTimeoutMultiplier, ct.ReadTotalTimeoutConstant,
                                     ct.WriteTotalTimeoutMultiplier, ct.WriteTotalTimeoutConstant};
            applied_ = timeouts_;
        }
        handle_ = h;
        rx_.clear();
        error_ = 0;
        return true;
    }

    void close() override
    {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        if (found_) {
            // A pulled cable has no settings to take back; nothing to do about it.
            count();
            ::SetCommState(handle_, &*found_);
            found_.reset();
        }
        count();
        ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        rx_.clear();
        applied_.reset();
    }

    bool isOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }

    bool getLine(LineSettings& out) override
    {
        DCB dcb{};
        if (!readState(dcb)) return false;
        out.baudRate = dcb.BaudRate;
        out.binary = dcb.fBinary != 0;
        out.parity = dcb.Parity;
        out.parityCheck = dcb.fParity != 0;
        out.stopBits = dcb.StopBits;
        out.byteSize = dcb.ByteSize;
        return true;
    }

    bool setLine(const LineSettings& in) override
    {
        if (in.baudRate == 0 || in.parity < NOPARITY || in.parity > SPACEPARITY || in.stopBits < ONESTOPBIT ||
            in.stopBits > TWOSTOPBITS || in.byteSize < 5 || in.byteSize > 8) {
            if (!isOpen()) return fail(EBADF);
            return fail(EINVAL);
        }
        DCB dcb{};
        if (!readState(dcb)) return false;
        dcb.BaudRate = in.baudRate;
        dcb.fBinary = in.binary;
        dcb.fParity = in.parityCheck;
        dcb.Parity = static_cast<BYTE>(in.parity);
        dcb.StopBits = static_cast<BYTE>(in.stopBits);
        dcb.ByteSize = static_cast<BYTE>(in.byteSize);
        count();
        if (!::SetCommState(handle_, &dcb)) return fail(errnoFor(::GetLastError()));
        return true;
    }

    // The caller's time-outs as last set (or as found at open). Not read back from the port, which
    // may hold a read slice at this moment.
    bool getTimeouts(CommTimeouts& out) override
    {
        if (!isOpen()) return fail(EBADF);
        out = timeouts_;
        return true;
    }

    bool setTimeouts(const CommTimeouts& in) override
    {
        if (!isOpen()) return fail(EBADF);
        // Handed to the port at once so that a refused value fails here, not at the next read.
        if (!apply(in)) return fail(errnoFor(lastError_));
        timeouts_ = in;
        return true;
    }

    bool purge(std::uint32_t mask) override
    {
        if (!isOpen()) return fail(EBADF);
        const DWORD flags = mask & kPurgeAll;
        if (flags == 0) return true;
        count();
        if (!::PurgeComm(handle_, flags)) {
            const DWORD e = ::GetLastError();
            // A pulled cable leaves nothing to purge. It is no fault of the purge: the next read or
            // write reports it as the removal it is.
            if (!isRemovalError(e)) return fail(errnoFor(e));
            error_ = ENODEV;
        }
        if ((mask & kPurgeRxClear) != 0) rx_.clear();
        return true;
    }

    IoResult read(std::uint8_t* buffer, std::size_t n, const std::atomic<bool>* interrupt) override
    {
        if (!isOpen()) {
            fail(EBADF);
            return {IoStatus::Failed, 0};
        }
        if (n == 0) return {IoStatus::Ok, 0};

        // What is already here, read ahead or queued by the driver, needs no waiting.
        std::size_t got = rx_.take(buffer, n);
        while (got < n) {
            const IoStatus s = fillFromQueue();
            if (s != IoStatus::Ok) return {s, got};
            const std::size_t more = rx_.take(buffer + got, n - got);
            if (more == 0) break;
            got += more;
        }
        const CommTimeouts t = timeouts_;
        const ReadTiming timing(t, n, Clock::now());
        if (timing.isDone(got, n) || timing.atOnce()) return {IoStatus::Ok, got};
        if (interrupt != nullptr && interrupt->load()) return {IoStatus::Ok, got};
        // A wait no longer than one slice needs no slicing: the port's own time-outs do it.
        if (interrupt == nullptr || (timing.totalMs() && *timing.totalMs() <= IoDeadline::kSliceMs)) {
            if (!apply(t)) return {failure(lastError_), got};
            const IoResult r = readFile(buffer + got, n - got);
            return {r.status, got + r.count};
        }

        // Sliced: the port waits at most a slice at a time, the caller's total time-out is kept by
        // `timing`. An interval time-out cannot be told apart from the end of a slice: once bytes
        // have come, a slice that ends short ends the read, which a reader with an interval
        // time-out must expect.
        CommTimeouts slice = t;  // the write time-outs stay the caller's
        for (;;) {
            if (interrupt->load()) return {IoStatus::Ok, got};
            const auto left = timing.deadline().leftMs(Clock::now());
            if (left == 0u) return {IoStatus::Ok, got};  // time-out
            if (timing.firstByte()) {
                slice.readInterval = kMaxTimeout;
                slice.readMultiplier = kMaxTimeout;
            } else {
                slice.readInterval = timing.intervalMs().value_or(0);
                slice.readMultiplier = 0;
            }
            slice.readConstant = *IoDeadline::slice(left, true);
            if (!apply(slice)) return {failure(lastError_), got};
            const IoResult r = readFile(buffer + got, n - got);
            got += r.count;
            if (r.status != IoStatus::Ok || got == n) return {r.status, got};
            if (got > 0 && (timing.firstByte() || timing.intervalMs())) return {IoStatus::Ok, got};
        }
    }

    // With write time-outs of the caller's, the port keeps them and what was sent when they expire
    // is the answer. Without, the port is given one slice at a time, so that an interrupt is seen
    // and a line that takes nothing for the stall limit fails the write.
    IoResult write(const std::uint8_t* buffer, std::size_t n, const std::atomic<bool>* interrupt) override
    {
        if (!isOpen()) {
            fail(EBADF);
            return {IoStatus::Failed, 0};
        }
        WriteTiming timing(timeouts_, n, Clock::now());
        std::size_t sent = 0;
        while (sent < n) {
            std::uint32_t multiplier = timeouts_.writeMultiplier;
            std::uint32_t constant = timeouts_.writeConstant;
            if (!timing.hasCallersTimeout()) {
                if (interrupt != nullptr && interrupt->load()) return {IoStatus::Ok, sent};
                const std::uint32_t left = timing.leftMs(Clock::now());
                if (left == 0) {
                    error_ = ETIMEDOUT;
                    return {IoStatus::Failed, sent};
                }
                multiplier = 0;
                constant = *IoDeadline::slice(left, interrupt != nullptr);
            }
            if (!applyWrite(multiplier, constant)) return {failure(lastError_), sent};
            const DWORD chunk = static_cast<DWORD>(std::min(n - sent, kMaxChunk));
            DWORD done = 0;
            count();
            if (!::WriteFile(handle_, buffer + sent, chunk, &done, nullptr)) {
                const IoStatus s = failure(::GetLastError());
                return {s, sent + done};
            }
            sent += done;
            if (done > 0) timing.progressed(Clock::now());
            if (done < chunk && timing.hasCallersTimeout()) break;  // their time-out expired
        }
        return {IoStatus::Ok, sent};
    }

    int error() const override { return error_; }
    std::uint64_t systemCalls() const override { return calls_.load(); }

private:
    void count() { calls_.fetch_add(1, std::memory_order_relaxed); }

    bool fail(int e)
    {
        error_ = e;
        return false;
    }

    bool readState(DCB& dcb)
    {
        if (!isOpen()) return fail(EBADF);
        dcb = DCB{};
        dcb.DCBlength = sizeof(DCB);
        count();
        if (!::GetCommState(handle_, &dcb)) return fail(errnoFor(::GetLastError()));
        return true;
    }

    // Hands time-outs to the port unless it holds them already; lastError_ tells why it failed.
    bool apply(const CommTimeouts& want)
    {
        if (applied_ && sameReadTimeouts(*applied_, want) && sameWriteTimeouts(*applied_, want)) return true;
        COMMTIMEOUTS ct{};
        ct.ReadIntervalTimeout = want.readInterval;
        ct.ReadTotalTimeoutMultiplier = want.readMultiplier;
        ct.ReadTotalTimeoutConstant = want.readConstant;
        ct.WriteTotalTimeoutMultiplier = want.writeMultiplier;
        ct.WriteTotalTimeoutConstant = want.writeConstant;
        count();
        if (!::SetCommTimeouts(handle_, &ct)) {
            lastError_ = ::GetLastError();
            applied_.reset();  // unknown now: hand them again next time
            return false;
        }
        applied_ = want;
        return true;
    }

    // The write time-outs given, the read time-outs as the port holds them (a sliced read may have
    // left its own there; they do not matter to a write).
    bool applyWrite(std::uint32_t multiplier, std::uint32_t constant)
    {
        CommTimeouts want = applied_ ? *applied_ : timeouts_;
        want.writeMultiplier = multiplier;
        want.writeConstant = constant;
        return apply(want);
    }

    // Sorts a failed read or write (or a call made for one): the device gone, a line error that
    // stopped the transfer, or a fault.
    IoStatus failure(DWORD e)
    {
        if (e == ERROR_OPERATION_ABORTED) {
            // Also the answer when a line error stopped the transfer on a port set to abort on
            // errors: then the port is still there and clearing the error lets it go on; what came
            // so far is returned like a time-out. Only a port that cannot even be asked is gone.
            DWORD errors = 0;
            COMSTAT status{};
            count();
            if (::ClearCommError(handle_, &errors, &status)) return IoStatus::Ok;
        }
        if (isRemovalError(e)) {
            error_ = ENODEV;
            return IoStatus::Removed;
        }
        error_ = errnoFor(e);
        return IoStatus::Failed;
    }

    IoResult readFile(std::uint8_t* out, std::size_t n)
    {
        const DWORD want = static_cast<DWORD>(std::min(n, kMaxChunk));
        DWORD done = 0;
        count();
        if (!::ReadFile(handle_, out, want, &done, nullptr)) return {failure(::GetLastError()), done};
        return {IoStatus::Ok, done};  // fewer than asked: the time-out expired
    }

    // Moves what the driver holds into the read-ahead block without waiting: ReadFile of no more
    // than is queued returns at once whatever the time-outs are.
    IoStatus fillFromQueue()
    {
        DWORD errors = 0;
        COMSTAT status{};
        count();
        if (!::ClearCommError(handle_, &errors, &status)) {
            const DWORD e = ::GetLastError();
            if (e == ERROR_OPERATION_ABORTED) {
                error_ = ENODEV;
                return IoStatus::Removed;
            }
            return failure(e);
        }
        if (status.cbInQue == 0) return IoStatus::Ok;
        const auto space = rx_.freeSpace();
        if (space.empty()) return IoStatus::Ok;
        const IoResult r = readFile(space.data(), std::min<std::size_t>(space.size(), status.cbInQue));
        rx_.added(r.count);
        return r.status;
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::optional<DCB> found_;  // the port's line settings when it was opened
    int error_ = 0;
    DWORD lastError_ = 0;
    CommTimeouts timeouts_{};                 // what the caller asked for
    std::optional<CommTimeouts> applied_{};   // what the port holds, when known
    ReadAheadBuffer rx_;
    std::atomic<std::uint64_t> calls_{0};
};

} // namespace

// The errno-style code callers test for (EBUSY: another program holds the port, ENOENT: no such
// port, ...). Windows answers "access denied" for a port some other program has open.
int SerialBackendWin32Errors::errnoFor(unsigned long e)
{
    switch (e) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY: return EBUSY;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED: return ENOTTY;  // a device, but not a serial one
    case ERROR_SEM_TIMEOUT: return ETIMEDOUT;
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case kErrorNoSuchDevice: return ENODEV;
    default: return EIO;
    }
}

// What a read, write or purge on an open handle gets once a USB adapter's cable is pulled: FTDI
// and the in-box usbser.sys say "device not connected" or "device removed", Prolific "bad command"
// or "access denied", Silicon Labs and CH340 drivers "a device attached to the system is not
// functioning" (ERROR_GEN_FAILURE), some "not ready" or "no such device", and a request pending at
// the moment of removal ends "aborted". Access denied only means removal on a handle already open
// (at open it means the port is taken).
bool SerialBackendWin32Errors::isRemoval(unsigned long e)
{
    switch (e) {
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_BAD_COMMAND:
    case ERROR_ACCESS_DENIED:
    case ERROR_OPERATION_ABORTED:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case kErrorNoSuchDevice: return true;
    default: return false;
    }
}

std::unique_ptr<SerialBackend> makeSerialBackend() { return std::make_unique<SerialBackendWin32>(); }

} // namespace gyvar
