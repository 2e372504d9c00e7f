// The termios implementation of the serial backend: the only file that knows POSIX serial calls.
// termios has no notion of a total read time-out, so the time-outs are only kept here; ReadTiming
// and WriteTiming say how long each call may wait, and poll() does the waiting.

#include "link/SerialBackend.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "link/IoDeadline.h"
#include "link/ReadAheadBuffer.h"
#include "link/ReadTiming.h"
#include "link/WriteTiming.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace gyvar {
namespace {

using Clock = IoDeadline::Clock;

struct BaudPair {
    std::uint32_t rate;
    speed_t code;
};

constexpr std::array<BaudPair, 30> kBauds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

std::optional<speed_t> codeForRate(std::uint32_t rate)
{
    for (const auto& b : kBauds)
        if (b.rate == rate) return b.code;
    return std::nullopt;
}

std::uint32_t rateForCode(speed_t code)
{
    for (const auto& b : kBauds)
        if (b.code == code) return b.rate;
    return 0;
}

bool isRemovalError(int e) { return e == EIO || e == ENXIO || e == ENODEV || e == EPIPE; }

// The serial backend on Linux and other POSIX systems: a raw tty, locked for our use alone.
class SerialBackendPosix final : public SerialBackend {
public:
    ~SerialBackendPosix() override { close(); }

    bool open(const std::string& device) override
    {
        close();
        count();
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return fail(errno);
        // Another program (or another instance of ours) holding the port must not share it; TIOCEXCL
        // does not stop root, the advisory lock does.
        count();
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = (errno == EWOULDBLOCK) ? EBUSY : errno;
            ::close(fd);
            return fail(e);
        }
        count();
        if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
            const int e = errno;
            ::close(fd);
            return fail(e);
        }
        // A COM port is always a raw byte pipe; a tty starts out as a terminal (line editing, echo,
        // line-end translation) and must be made raw before the first byte, the speed stays as found.
        // Flow control that another program left on would hold our writes for as long as the far
        // end (or a missing modem line) says stop, and would eat bytes of the stream as stop and go
        // characters: the unit knows neither.
        count();
        found_.reset();
        if (::isatty(fd)) {
            termios t{};
            count();
            if (::tcgetattr(fd, &t) == 0) {
                // The device is given back as it was found: a port the scan tried and left, or
                // the cable at the end, keeps the speed and framing the next program expects.
                found_ = t;
                ::cfmakeraw(&t);
                t.c_cflag |= CLOCAL | CREAD;
                t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
                t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
                t.c_cc[VMIN] = 0;
                t.c_cc[VTIME] = 0;
                count();
                if (::tcsetattr(fd, TCSANOW, &t) != 0) {
                    const int e = errno;
                    release(fd);
                    found_.reset();
                    return fail(e);
                }
            }
        }
        fd_ = fd;
        rx_.clear();
        timeouts_ = CommTimeouts{};
        error_ = 0;
        return true;
    }

    void close() override
    {
        if (fd_ < 0) return;
        release(fd_);
        fd_ = -1;
        found_.reset();
        rx_.clear();
    }

    bool isOpen() const override { return fd_ >= 0; }

    bool getLine(LineSettings& out) override
    {
        termios t{};
        if (!readAttr(t)) return false;
        out.baudRate = rateForCode(::cfgetospeed(&t));
        out.binary = (t.c_iflag & ICRNL) == 0 && (t.c_oflag & OPOST) == 0;
        if ((t.c_cflag & PARENB) == 0)
            out.parity = 0;
        else if ((t.c_cflag & CMSPAR) != 0)
            out.parity = (t.c_cflag & PARODD) != 0 ? 3 : 4;
        else
            out.parity = (t.c_cflag & PARODD) != 0 ? 1 : 2;
        out.parityCheck = (t.c_iflag & INPCK) != 0;
        out.stopBits = (t.c_cflag & CSTOPB) != 0 ? 2 : 0;
        switch (t.c_cflag & CSIZE) {
        case CS5: out.byteSize = 5; break;
        case CS6: out.byteSize = 6; break;
        case CS7: out.byteSize = 7; break;
        default: out.byteSize = 8; break;
        }
        return true;
    }

    bool setLine(const LineSettings& in) override
    {
        termios t{};
        if (!readAttr(t)) return false;
        const auto code = codeForRate(in.baudRate);
        if (!code) return fail(EINVAL);
        if (::cfsetispeed(&t, *code) != 0 || ::cfsetospeed(&t, *code) != 0) return fail(EINVAL);

        if (in.binary) {
            t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
            t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        } else {
            t.c_iflag |= ICRNL;
            t.c_oflag |= OPOST | ONLCR;
        }

        t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
        switch (in.parity) {
        case 0: break;
        case 1: t.c_cflag |= PARENB | PARODD; break;
        case 2: t.c_cflag |= PARENB; break;
        case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case 4: t.c_cflag |= PARENB | CMSPAR; break;
        default: return fail(EINVAL);
        }
        if (in.parityCheck)
            t.c_iflag |= INPCK;
        else
            t.c_iflag &= ~static_cast<tcflag_t>(INPCK);

        switch (in.stopBits) {
        case 0: t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB); break;
        case 1:  // one and a half does not exist here; two is the nearest
        case 2: t.c_cflag |= CSTOPB; break;
        default: return fail(EINVAL);
        }

        tcflag_t size = 0;
        switch (in.byteSize) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return fail(EINVAL);
        }
        t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | size;

        count();
        if (::tcsetattr(fd_, TCSANOW, &t) != 0) return fail(errno);
        return true;
    }

    bool getTimeouts(CommTimeouts& out) override
    {
        if (fd_ < 0) return fail(EBADF);
        out = timeouts_;
        return true;
    }

    bool setTimeouts(const CommTimeouts& in) override
    {
        if (fd_ < 0) return fail(EBADF);
        timeouts_ = in;
        return true;
    }

    bool purge(std::uint32_t mask) override
    {
        if (fd_ < 0) return fail(EBADF);
        const bool rx = (mask & kPurgeRxClear) != 0;
        const bool tx = (mask & kPurgeTxClear) != 0;
        if (!rx && !tx) return true;  // aborting pending operations: nothing is pending with blocking calls
        count();
        if (::tcflush(fd_, rx && tx ? TCIOFLUSH : (rx ? TCIFLUSH : TCOFLUSH)) != 0) {
            // A pulled cable leaves nothing to purge. It is no fault of the purge: the next read or
            // write reports it as the removal it is, so a save or keep-alive ends as for a pulled
            // cable instead of with an error the pilot must dismiss.
            if (!isRemovalError(errno)) return fail(errno);
            error_ = errno;
        }
        if (rx) rx_.clear();
        return true;
    }

    IoResult read(std::uint8_t* buffer, std::size_t n, const std::atomic<bool>* interrupt) override
    {
        if (fd_ < 0) {
            fail(EBADF);
            return {IoStatus::Failed, 0};
        }
        if (n == 0) return {IoStatus::Ok, 0};

        const auto start = Clock::now();
        const ReadTiming timing(timeouts_, n, start);
        std::size_t got = 0;
        auto lastByte = start;
        for (;;) {
            got += rx_.take(buffer + got, n - got);
            if (timing.isDone(got, n)) return {IoStatus::Ok, got};
            if (interrupt != nullptr && interrupt->load()) return {IoStatus::Ok, got};

            const auto wait = timing.waitMs(Clock::now(), got > 0 ? std::optional(lastByte) : std::nullopt);
            const auto slice = IoDeadline::slice(wait, interrupt != nullptr);
            pollfd p{fd_, POLLIN, 0};
            count();
            const int pr = ::poll(&p, 1, slice ? static_cast<int>(*slice) : -1);
            if (pr < 0) {
                if (errno == EINTR) continue;
                fail(errno);
                return {IoStatus::Failed, got};
            }
            if (pr == 0) {
                if (wait && slice == wait) return {IoStatus::Ok, got};  // time-out
                continue;
            }
            if ((p.revents & POLLNVAL) != 0) {
                fail(EBADF);
                return {IoStatus::Failed, got};
            }
            if ((p.revents & POLLIN) != 0) {
                const Fill f = fill();
                if (f == Fill::Data) {
                    lastByte = Clock::now();
                    continue;
                }
                if (f == Fill::Removed) return {IoStatus::Removed, got};
                if (f == Fill::Failed) return {IoStatus::Failed, got};
            }
            if ((p.revents & (POLLHUP | POLLERR)) != 0) {
                error_ = EIO;
                return {IoStatus::Removed, got};
            }
        }
    }

    IoResult write(const std::uint8_t* buffer, std::size_t n, const std::atomic<bool>* interrupt) override
    {
        if (fd_ < 0) {
            fail(EBADF);
            return {IoStatus::Failed, 0};
        }
        WriteTiming timing(timeouts_, n, Clock::now());
        std::size_t sent = 0;
        while (sent < n) {
            count();
            const ssize_t w = ::write(fd_, buffer + sent, n - sent);
            if (w > 0) {
                sent += static_cast<std::size_t>(w);
                timing.progressed(Clock::now());
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            if (w < 0 && errno != EAGAIN) {
                if (isRemovalError(errno)) {
                    error_ = errno;
                    return {IoStatus::Removed, sent};
                }
                fail(errno);
                return {IoStatus::Failed, sent};
            }
            if (interrupt != nullptr && interrupt->load()) return {IoStatus::Ok, sent};
            const std::uint32_t left = timing.leftMs(Clock::now());
            if (left == 0) {
                if (timing.hasCallersTimeout()) return {IoStatus::Ok, sent};
                fail(ETIMEDOUT);
                return {IoStatus::Failed, sent};
            }
            pollfd p{fd_, POLLOUT, 0};
            count();
            const int pr = ::poll(&p, 1, static_cast<int>(*IoDeadline::slice(left, interrupt != nullptr)));
            if (pr < 0 && errno != EINTR) {
                fail(errno);
                return {IoStatus::Failed, sent};
            }
            if (pr > 0 && (p.revents & (POLLHUP | POLLERR)) != 0 && (p.revents & POLLOUT) == 0) {
                error_ = EIO;
                return {IoStatus::Removed, sent};
            }
        }
        return {IoStatus::Ok, sent};
    }

    int error() const override { return error_; }
    std::uint64_t systemCalls() const override { return calls_.load(); }

private:
    enum class Fill { Data, Nothing, Removed, Failed };

    void count() { calls_.fetch_add(1, std::memory_order_relaxed); }

    // The exclusive-use flag belongs to the device, not to our descriptor: left set, it outlives the
    // close while any other process (a modem manager, a unit's stand-in) holds the device, and every
    // later open by an ordinary user, our own included, fails with EBUSY. The lock goes with the
    // descriptor.
    void release(int fd)
    {
        if (found_) {
            // A pulled cable has no settings to take back; nothing to do about it.
            count();
            ::tcsetattr(fd, TCSANOW, &*found_);
        }
        count();
        ::ioctl(fd, TIOCNXCL);
        count();
        ::close(fd);
    }

    bool fail(int e)
    {
        error_ = e;
        return false;
    }

    bool readAttr(termios& t)
    {
        if (fd_ < 0) return fail(EBADF);
        count();
        if (::tcgetattr(fd_, &t) != 0) return fail(errno);
        return true;
    }

    // Called after poll said readable: a read of nothing then means the other end hung up.
    Fill fill()
    {
        const auto space = rx_.freeSpace();
        count();
        const ssize_t r = ::read(fd_, space.data(), space.size());
        if (r > 0) {
            rx_.added(static_cast<std::size_t>(r));
            return Fill::Data;
        }
        if (r == 0) {
            error_ = EIO;
            return Fill::Removed;
        }
        if (errno == EAGAIN || errno == EINTR) return Fill::Nothing;
        if (isRemovalError(errno)) {
            error_ = errno;
            return Fill::Removed;
        }
        fail(errno);
        return Fill::Failed;
    }

    int fd_ = -1;
    std::optional<termios> found_;  // the line settings of the device when it was opened
    int error_ = 0;
    CommTimeouts timeouts_{};
    ReadAheadBuffer rx_;
    std::atomic<std::uint64_t> calls_{0};
};

} // namespace

std::unique_ptr<SerialBackend> makeSerialBackend() { return std::make_unique<SerialBackendPosix>(); }

} // namespace gyvar
