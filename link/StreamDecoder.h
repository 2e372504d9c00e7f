#pragma once
// The unit's record stream, byte by byte, without a port: half-bytes 0x00..0x0F (low half first),
// 0xEE ends a record of exactly 512 half-bytes, anything else is not part of the stream. Kept apart
// from the receive thread so that it can be fed any bytes at all.

#include <array>
#include <cstdint>

#include "record/UnitRecord.h"

namespace gyvar {

class StreamDecoder {
public:
    static constexpr int kDataBytes = 512;
    static constexpr int kZeroRunLimit = 256;
    static constexpr std::uint8_t kEndByte = 0xEE;

    struct Step {
        bool record = false;     // a complete record was decoded; see record()
        bool keepAlive = false;  // a byte outside the stream: poke the unit
        bool zeroRun = false;    // more than 256 zeros in a row: the stream broke down
    };

    Step feed(std::uint8_t b);

    // Forgets the half-bytes gathered so far, as at the start: what follows is dropped up to the next
    // end byte. For after a purge or a pause, when bytes in between are gone and the next ones come
    // from the middle of some record; counting on would join parts of two records into one. The
    // last record decoded stays.
    void restart();

    // The last record decoded.
    const UnitRecord& record() const { return record_; }
    // Half-bytes gathered since the last end byte; -1 before the first one, 513 after too many.
    int count() const { return count_; }
    int zeroRun() const { return zeros_; }

private:
    std::array<std::uint8_t, kDataBytes> halves_{};
    int count_ = -1;
    int zeros_ = 0;
    UnitRecord record_{};
};

} // namespace gyvar
