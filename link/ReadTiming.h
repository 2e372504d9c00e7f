#pragma once
// What the caller's read time-outs mean for one read. The link code was written against COM port
// time-outs (a total of multiplier * n + constant, a gap allowed between bytes, and two special
// settings that return at once), and it must get the same answers whether a termios backend waits
// with poll() or a Windows backend lets the port wait. So the meaning is worked out here, once;
// a backend asks how long it may still wait and whether what it has ends the read.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/IoDeadline.h"
#include "link/SerialBackend.h"

namespace gyvar {

class ReadTiming {
public:
    using Clock = IoDeadline::Clock;

    // Interval at the maximum and both totals zero: return at once with what is buffered.
    static constexpr bool readsAtOnce(const CommTimeouts& t)
    {
        return t.readInterval == kMaxTimeout && t.readMultiplier == 0 && t.readConstant == 0;
    }
    // Interval and multiplier at the maximum, a constant between: return at once with what is
    // buffered, else wait up to the constant for the first byte and return with it.
    static constexpr bool readsFirstByte(const CommTimeouts& t)
    {
        return t.readInterval == kMaxTimeout && t.readMultiplier == kMaxTimeout && t.readConstant > 0 &&
               t.readConstant < kMaxTimeout;
    }

    // A read of `n` bytes under `t`, starting at `start`.
    ReadTiming(const CommTimeouts& t, std::size_t n, Clock::time_point start);

    bool atOnce() const { return atOnce_; }
    bool firstByte() const { return firstByte_; }

    // Whether a read that asked for `n` and has `got` is over: all of it, or any of it in the two
    // settings that return at once.
    bool isDone(std::size_t got, std::size_t n) const { return got >= n || (got > 0 && (atOnce_ || firstByte_)); }

    // The total time-out, when there is one (never in the at-once setting).
    std::optional<std::uint64_t> totalMs() const { return totalMs_; }
    const IoDeadline& deadline() const { return deadline_; }
    // The gap allowed between two bytes once bytes have come, when there is one (never in the two
    // settings that return at once).
    std::optional<std::uint32_t> intervalMs() const { return intervalMs_; }

    // How long the read may still wait for input at `now`: 0 when it may not wait at all (the
    // at-once setting, or the time is up), none when it may wait without end. `lastByte` is when
    // the last byte came; none before the first.
    std::optional<std::uint32_t> waitMs(Clock::time_point now, std::optional<Clock::time_point> lastByte) const;

private:
    bool atOnce_ = false;
    bool firstByte_ = false;
    std::optional<std::uint64_t> totalMs_;
    IoDeadline deadline_;
    std::optional<std::uint32_t> intervalMs_;
};

} // namespace gyvar
