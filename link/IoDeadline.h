#pragma once
// The moment by which one read or write of the serial port must be over, or none. Neither backend
// can simply block until then: a paused receive thread must be able to cut a read short, so waits
// are handed to the system (poll() here, the port's own time-outs on Windows) in slices, and the
// milliseconds left are worked out again before each. Rounding and bounds live here so that every
// platform waits the same: never less than asked, never a value a system call would misread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace gyvar {

class IoDeadline {
public:
    using Clock = std::chrono::steady_clock;

    // A wait that may be interrupted looks at its interrupt flag at least this often.
    static constexpr std::uint32_t kSliceMs = 50;
    // The longest wait handed to the system at once: it fits poll()'s int and stays below the
    // Windows time-out value that means "never".
    static constexpr std::uint32_t kLongestWaitMs = 0x7FFFFFFF;
    // The furthest a deadline is set, 2^40 ms (about 35 years): added to the clock it cannot
    // overflow, however large the time-outs and the byte count a caller gives.
    static constexpr std::uint64_t kFurthestMs = std::uint64_t{1} << 40;

    // No deadline: the wait has no end of its own.
    IoDeadline() = default;
    // `ms` after `start`, but no further than kFurthestMs.
    IoDeadline(Clock::time_point start, std::uint64_t ms);

    bool isSet() const { return at_.has_value(); }

    // Whole milliseconds left at `now`, rounded up so that a wait never ends early; 0 once the
    // deadline has passed, at most kLongestWaitMs; none without a deadline.
    std::optional<std::uint32_t> leftMs(Clock::time_point now) const;

    // A COM port's total time-out for n bytes, multiplier * n + constant, no larger than
    // kFurthestMs (where the product would overflow, too).
    static std::uint64_t totalMs(std::uint32_t multiplier, std::size_t n, std::uint32_t constant);

    // The next wait to hand to the system: all of `wait` (none: without end), or at most one slice
    // when the caller may be interrupted.
    static std::optional<std::uint32_t> slice(std::optional<std::uint32_t> wait, bool interruptible);

private:
    std::optional<Clock::time_point> at_;
};

} // namespace gyvar
