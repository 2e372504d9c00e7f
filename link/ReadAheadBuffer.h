#pragma once
// The link reads the unit's stream one byte at a time. Asking the system for every byte would cost
// a call each, thousands a second while the unit streams, so each backend reads whatever the
// system holds in one block into this buffer and serves the single-byte reads from it. Unread
// bytes are moved to the front before the next block, so a refill always gets all the room left.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace gyvar {

class ReadAheadBuffer {
public:
    static constexpr std::size_t kCapacity = 4096;

    // Copies up to n buffered bytes to `out`, oldest first; how many it copied.
    std::size_t take(std::uint8_t* out, std::size_t n);
    std::size_t size() const { return end_ - begin_; }
    bool empty() const { return begin_ == end_; }

    // Where the next block from the system goes: all the room behind the unread bytes, once they
    // have been moved to the front. Empty when the buffer is full.
    std::span<std::uint8_t> freeSpace();
    // `n` bytes were written into freeSpace(); more than it had room for are not counted.
    void added(std::size_t n);

    // Drops what is buffered (a purge of the input, a close).
    void clear() { begin_ = end_ = 0; }

private:
    std::array<std::uint8_t, kCapacity> bytes_{};
    std::size_t begin_ = 0;  // the oldest unread byte
    std::size_t end_ = 0;    // behind the newest
};

} // namespace gyvar
