/*
 * Sets a write's time limit. With a write multiplier or constant, one total deadline covers all n
 * bytes. With both zero, a kStallMs deadline that progressed() restarts.
 */
#include "link/WriteTiming.h"

namespace gyvar {

WriteTiming::WriteTiming(const CommTimeouts& t, std::size_t n, Clock::time_point start)
    : callers_(t.writeMultiplier != 0 || t.writeConstant != 0),
      deadline_(start, callers_ ? IoDeadline::totalMs(t.writeMultiplier, n, t.writeConstant) : kStallMs)
{
}

void WriteTiming::progressed(Clock::time_point now)
{
    if (!callers_) deadline_ = IoDeadline(now, kStallMs);
}

// Gives 0 when the deadline has no time left to report.
std::uint32_t WriteTiming::leftMs(Clock::time_point now) const { return deadline_.leftMs(now).value_or(0); }

} // namespace gyvar
