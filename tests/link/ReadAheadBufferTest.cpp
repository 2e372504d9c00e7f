/*
 * Exercises ReadAheadBuffer through its fill-and-drain cycle: a writer takes freeSpace, copies
 * into it and reports the count with added, and a reader drains it with take. The helpers wrap
 * that cycle. The tests check byte order, short takes, moving the unread rest to the front, the
 * reset once empty, the clamping of added, and clear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "link/ReadAheadBuffer.h"

using gyvar::ReadAheadBuffer;

namespace {

// Writes `bytes` into the buffer as a system read would; how many it had room for.
std::size_t refill(ReadAheadBuffer& buffer, const std::vector<std::uint8_t>& bytes)
{
    const std::span<std::uint8_t> space = buffer.freeSpace();
    // Only what fits is copied, so the return can be less than bytes.size(); the refill after a
    // partial take relies on this.
    const std::size_t n = std::min(space.size(), bytes.size());
    std::copy_n(bytes.begin(), n, space.begin());
    // Bytes copied into freeSpace are not counted until added reports them.
    buffer.added(n);
    return n;
}

std::vector<std::uint8_t> counting(std::size_t n, std::uint8_t first = 0)
{
    std::vector<std::uint8_t> v(n);
    // A uint8_t sequence wraps past 255, so counting(4, 0xA0) is A0 A1 A2 A3, and a longer run
    // starts again at 0.
    std::iota(v.begin(), v.end(), first);
    return v;
}

std::vector<std::uint8_t> takeAll(ReadAheadBuffer& buffer, std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    // take returns how many bytes it copied; the resize drops the unused zero tail.
    out.resize(buffer.take(out.data(), n));
    return out;
}

TEST(ReadAheadBufferTest, ServesSingleBytesInOrderFromOneBlock)
{
    ReadAheadBuffer buffer;
    ASSERT_EQ(refill(buffer, {0x10, 0x20, 0x30}), 3u);
    for (const int expected : {0x10, 0x20, 0x30}) {
        std::uint8_t b = 0;
        ASSERT_EQ(buffer.take(&b, 1), 1u);
        EXPECT_EQ(b, expected);
    }
    std::uint8_t b = 0;
    // Once the buffer is drained, take reports 0 instead of failing.
    EXPECT_EQ(buffer.take(&b, 1), 0u);
    EXPECT_TRUE(buffer.empty());
}

TEST(ReadAheadBufferTest, TakesNoMoreThanItHolds)
{
    ReadAheadBuffer buffer;
    refill(buffer, {1, 2});
    EXPECT_EQ(takeAll(buffer, 10), (std::vector<std::uint8_t>{1, 2}));
}

// The unread rest moves to the front, so a refill gets all the room left behind it and the bytes
// come out in the order they arrived.
TEST(ReadAheadBufferTest, RefillAfterPartialTakeKeepsOrderAndAllTheRoom)
{
    ReadAheadBuffer buffer;
    refill(buffer, counting(ReadAheadBuffer::kCapacity));
    // Filled to kCapacity, the buffer offers no room at all.
    EXPECT_TRUE(buffer.freeSpace().empty());
    ASSERT_EQ(takeAll(buffer, 100), counting(100));

    // All 100 freed bytes are offered as one span, which is only possible if the 100 taken bytes'
    // room was moved behind the unread rest.
    EXPECT_EQ(buffer.freeSpace().size(), 100u);
    // Of 200 offered bytes, only the 100 that fit are taken.
    EXPECT_EQ(refill(buffer, counting(200, 0xA0)), 100u);
    EXPECT_EQ(buffer.size(), ReadAheadBuffer::kCapacity);

    const std::vector<std::uint8_t> all = takeAll(buffer, ReadAheadBuffer::kCapacity);
    std::vector<std::uint8_t> expected = counting(ReadAheadBuffer::kCapacity);
    // Expected is the original run without its first 100 bytes, followed by A0 onward for 100
    // bytes.
    expected.erase(expected.begin(), expected.begin() + 100);
    const std::vector<std::uint8_t> added = counting(100, 0xA0);
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(all, expected);
}

TEST(ReadAheadBufferTest, EmptiedBufferStartsAgainAtTheFront)
{
    ReadAheadBuffer buffer;
    refill(buffer, counting(10));
    takeAll(buffer, 10);
    // Emptying resets the positions, so the whole capacity is free again, not only the tail behind
    // the last take.
    EXPECT_EQ(buffer.freeSpace().size(), ReadAheadBuffer::kCapacity);
}

TEST(ReadAheadBufferTest, AddedCountsNoMoreThanTheRoom)
{
    ReadAheadBuffer buffer;
    refill(buffer, counting(ReadAheadBuffer::kCapacity - 4));
    // Only 4 bytes of room remain, so added(1000) may count just those 4; the size stops at
    // kCapacity.
    buffer.added(1000);
    EXPECT_EQ(buffer.size(), ReadAheadBuffer::kCapacity);
}

TEST(ReadAheadBufferTest, ClearDropsWhatIsBuffered)
{
    ReadAheadBuffer buffer;
    refill(buffer, {1, 2, 3});
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    std::uint8_t b = 0;
    EXPECT_EQ(buffer.take(&b, 1), 0u);
    // clear also gives back the full capacity as room.
    EXPECT_EQ(buffer.freeSpace().size(), ReadAheadBuffer::kCapacity);
}

} // namespace
