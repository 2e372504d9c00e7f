/*
 * Rounds and bounds the serial deadlines, so that each wait is long enough and each number fits
 * the system call.
 */
#include "link/IoDeadline.h"

#include <algorithm>

namespace gyvar {

IoDeadline::IoDeadline(Clock::time_point start, std::uint64_t ms)
    : at_(start + std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(std::min(ms, kFurthestMs))))
{
}

std::optional<std::uint32_t> IoDeadline::leftMs(Clock::time_point now) const
{
    if (!at_) return std::nullopt;
    if (*at_ <= now) return 0u;
    // Rounded up: 0.3 ms left gives 1, not 0.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*at_ - now).count();
    return ms >= kLongestWaitMs ? kLongestWaitMs : static_cast<std::uint32_t>(ms);
}

std::uint64_t IoDeadline::totalMs(std::uint32_t multiplier, std::size_t n, std::uint32_t constant)
{
    // Checks before multiplying: multiplier 1000 with n above 2^40/1000 is clamped at once.
    if (multiplier != 0 && n > kFurthestMs / multiplier) return kFurthestMs;
    return std::min<std::uint64_t>(std::uint64_t{multiplier} * n + constant, kFurthestMs);
}

std::optional<std::uint32_t> IoDeadline::slice(std::optional<std::uint32_t> wait, bool interruptible)
{
    if (!interruptible) return wait;
    // For interruptible waits, none becomes 50, 30 stays 30 and 200 becomes 50.
    return wait ? std::min(*wait, kSliceMs) : kSliceMs;
}

} // namespace gyvar
