/*
 * Unread bytes lie between begin_ and end_ of one fixed array: take() consumes from begin_,
 * freeSpace() compacts them to the front, and added() moves end_ on.
 */
#include "link/ReadAheadBuffer.h"

#include <algorithm>

namespace gyvar {

std::size_t ReadAheadBuffer::take(std::uint8_t* out, std::size_t n)
{
    const std::size_t k = std::min(n, size());
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(begin_), k, out);
    begin_ += k;
    // Once drained, both indexes reset to zero, so the next freeSpace() has nothing to copy.
    if (begin_ == end_) clear();
    return k;
}

std::span<std::uint8_t> ReadAheadBuffer::freeSpace()
{
    if (begin_ != 0) {
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(begin_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(end_), bytes_.begin());
        end_ -= begin_;
        begin_ = 0;
    }
    return std::span<std::uint8_t>(bytes_).subspan(end_);
}

void ReadAheadBuffer::added(std::size_t n) { end_ += std::min(n, kCapacity - end_); }

} // namespace gyvar
