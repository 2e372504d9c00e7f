#pragma once
// How long one write to the serial port may take. A caller that set write time-outs gets an answer
// when they expire: what was sent by then. Most of the link sets none, and there a write must
// still end: a line held by flow control from the far end, or a far end that stopped reading,
// would otherwise block the save or the keep-alive for good. So a write without time-outs fails
// once the line has taken nothing for kStallMs; every byte that goes out restarts that wait.

#include <cstddef>
#include <cstdint>

#include "link/IoDeadline.h"
#include "link/SerialBackend.h"

namespace gyvar {

class WriteTiming {
public:
    using Clock = IoDeadline::Clock;

    // At the link's speed a single byte leaves in well under a millisecond.
    static constexpr std::uint32_t kStallMs = 2000;

    // A write of `n` bytes under `t`, starting at `start`.
    WriteTiming(const CommTimeouts& t, std::size_t n, Clock::time_point start);

    // Whether the caller set write time-outs. Their expiry ends the write with what was sent;
    // running out of time under the stall rule is a failure.
    bool hasCallersTimeout() const { return callers_; }

    // Bytes went out at `now`: under the stall rule the line gets all of kStallMs again.
    void progressed(Clock::time_point now);

    // Milliseconds left at `now`, 0 once the time is up.
    std::uint32_t leftMs(Clock::time_point now) const;

private:
    bool callers_;
    IoDeadline deadline_;
};

} // namespace gyvar
