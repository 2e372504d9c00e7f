#include "link/StreamDecoder.h"

namespace gyvar {

StreamDecoder::Step StreamDecoder::feed(std::uint8_t b)
{
    Step step;
    if (b == kEndByte) {
        if (count_ == kDataBytes) {
            for (std::size_t i = 0; i < kUnitRecordSize; ++i)
                record_.bytes[i] = static_cast<std::uint8_t>(halves_[2 * i] | (halves_[2 * i + 1] << 4));
            step.record = true;
        }
        count_ = 0;
        return step;
    }
    if (b >= 0x10) {
        step.keepAlive = true;
        return step;
    }
    if (b == 0) {
        if (++zeros_ > kZeroRunLimit) {
            zeros_ = 0;
            step.zeroRun = true;
        }
    } else {
        zeros_ = 0;
    }
    if (count_ >= 0 && count_ < kDataBytes) {
        halves_[static_cast<std::size_t>(count_++)] = b;
    } else if (count_ == kDataBytes) {
        // One half-byte too many: the byte is dropped, and the count leaves 512 so that the end
        // byte refuses the record instead of taking a record with a byte missing from its tail.
        count_ = kDataBytes + 1;
    }
    return step;
}

void StreamDecoder::restart()
{
    count_ = -1;
    zeros_ = 0;
}

} // namespace gyvar
