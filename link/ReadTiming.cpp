/*
 * The constructor sorts the time-outs once into an optional total deadline and an optional gap
 * between bytes; waitMs() then combines the two for each wait.
 */
#include "link/ReadTiming.h"

#include <algorithm>
#include <chrono>

namespace gyvar {

ReadTiming::ReadTiming(const CommTimeouts& t, std::size_t n, Clock::time_point start)
    : atOnce_(readsAtOnce(t)), firstByte_(readsFirstByte(t))
{
    if (atOnce_) return;
    if (firstByte_) {
        // In the first-byte setting only the constant bounds the wait; the multiplier, at the
        // maximum, is left out.
        totalMs_ = t.readConstant;
    } else {
        const std::uint64_t total = IoDeadline::totalMs(t.readMultiplier, n, t.readConstant);
        if (total > 0) totalMs_ = total;
        if (t.readInterval != 0 && t.readInterval != kMaxTimeout) intervalMs_ = t.readInterval;
    }
    if (totalMs_) deadline_ = IoDeadline(start, *totalMs_);
}

std::optional<std::uint32_t> ReadTiming::waitMs(Clock::time_point now, std::optional<Clock::time_point> lastByte) const
{
    if (atOnce_) return 0u;
    std::optional<std::uint32_t> wait = deadline_.leftMs(now);
    if (intervalMs_ && lastByte) {
        const std::optional<std::uint32_t> gap = IoDeadline(*lastByte, *intervalMs_).leftMs(now);
        // The earlier end wins: with 300 ms left in total and the last byte 5 ms ago under a 20 ms
        // gap, the wait is 15.
        wait = wait ? std::min(*wait, *gap) : *gap;
    }
    return wait;
}

} // namespace gyvar
