// The time-out arithmetic both serial backends share, checked on a made-up clock: no port, no
// sleeping. A fault here shows on every platform as reads that end early or never.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "link/IoDeadline.h"
#include "link/ReadTiming.h"
#include "link/WriteTiming.h"

using namespace gyvar;
using namespace std::chrono_literals;
using Clock = IoDeadline::Clock;
using Ms = std::optional<std::uint32_t>;

namespace {

// Far enough from the clock's epoch that nothing below it is ever reached.
const Clock::time_point kStart = Clock::time_point{} + 24h;
constexpr std::uint64_t kMax = kMaxTimeout;
constexpr std::size_t kHugeCount = std::numeric_limits<std::size_t>::max();

// Every table row carries its case's name.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

struct LeftCase {
    const char* name;
    std::optional<std::uint64_t> ms;  // none: no deadline
    Clock::duration elapsed;
    Ms left;
};

class IoDeadlineLeftTest : public ::testing::TestWithParam<LeftCase> {};

TEST_P(IoDeadlineLeftTest, LeftMs)
{
    const LeftCase& c = GetParam();
    const IoDeadline d = c.ms ? IoDeadline(kStart, *c.ms) : IoDeadline();
    EXPECT_EQ(d.isSet(), c.ms.has_value());
    EXPECT_EQ(d.leftMs(kStart + c.elapsed), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IoDeadlineLeftTest,
    ::testing::Values(LeftCase{"none_waits_without_end", std::nullopt, 0ms, std::nullopt},
                      LeftCase{"zero_is_up_at_once", 0, 0ms, 0u},
                      LeftCase{"full_at_start", 100, 0ms, 100u},
                      // A part of a millisecond left is a whole one: a wait never ends early.
                      LeftCase{"rounds_up", 100, 99ms + 500us, 1u},
                      LeftCase{"up_on_the_dot", 100, 100ms, 0u},
                      LeftCase{"up_after", 100, 150ms, 0u},
                      // Longer than any one system wait: handed over as the longest there is.
                      LeftCase{"capped_for_the_system", kMax, 0ms, IoDeadline::kLongestWaitMs},
                      LeftCase{"largest_set_lands_on_bound", IoDeadline::kFurthestMs,
                               std::chrono::milliseconds(IoDeadline::kFurthestMs - 1), 1u},
                      LeftCase{"beyond_bound_is_bound", std::numeric_limits<std::uint64_t>::max(),
                               std::chrono::milliseconds(IoDeadline::kFurthestMs), 0u}),
    caseName<LeftCase>);

struct TotalCase {
    const char* name;
    std::uint32_t multiplier;
    std::size_t n;
    std::uint32_t constant;
    std::uint64_t total;
};

class IoDeadlineTotalTest : public ::testing::TestWithParam<TotalCase> {};

TEST_P(IoDeadlineTotalTest, TotalMs)
{
    const TotalCase& c = GetParam();
    EXPECT_EQ(IoDeadline::totalMs(c.multiplier, c.n, c.constant), c.total);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IoDeadlineTotalTest,
    ::testing::Values(TotalCase{"zero", 0, 4, 0, 0}, TotalCase{"constant_only", 0, 4, 7, 7},
                      TotalCase{"multiplier_times_n_plus_constant", 10, 3, 5, 35},
                      TotalCase{"both_at_maximum_one_byte", kMaxTimeout, 1, kMaxTimeout, 2 * kMax},
                      TotalCase{"both_at_maximum_a_block", kMaxTimeout, 4096, kMaxTimeout, IoDeadline::kFurthestMs},
                      // The product alone would overflow 64 bits.
                      TotalCase{"product_overflow", kMaxTimeout, kHugeCount, 0, IoDeadline::kFurthestMs},
                      TotalCase{"huge_count", 1, kHugeCount, kMaxTimeout, IoDeadline::kFurthestMs},
                      TotalCase{"huge_count_no_multiplier", 0, kHugeCount, kMaxTimeout, kMax}),
    caseName<TotalCase>);

struct SliceCase {
    const char* name;
    Ms wait;
    bool interruptible;
    Ms slice;
};

class IoDeadlineSliceTest : public ::testing::TestWithParam<SliceCase> {};

TEST_P(IoDeadlineSliceTest, Slice)
{
    const SliceCase& c = GetParam();
    EXPECT_EQ(IoDeadline::slice(c.wait, c.interruptible), c.slice);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IoDeadlineSliceTest,
    ::testing::Values(SliceCase{"endless_stays_endless", std::nullopt, false, std::nullopt},
                      SliceCase{"endless_interruptible", std::nullopt, true, IoDeadline::kSliceMs},
                      SliceCase{"long_whole", 500, false, 500u},
                      SliceCase{"long_interruptible", 500, true, IoDeadline::kSliceMs},
                      SliceCase{"short_interruptible_whole", 30, true, 30u},
                      SliceCase{"exactly_a_slice", IoDeadline::kSliceMs, true, IoDeadline::kSliceMs},
                      SliceCase{"nothing_left", 0, true, 0u}),
    caseName<SliceCase>);

// One read under one set of time-outs: its setting, its totals, and how long it may wait at the
// start and right after a byte came 10 ms in.
struct ReadCase {
    const char* name;
    CommTimeouts timeouts;
    std::size_t n;
    bool atOnce;
    bool firstByte;
    std::optional<std::uint64_t> total;
    Ms interval;
    Ms waitAtStart;
    Ms waitAfterByte;
};

class ReadTimingTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTimingTest, Timing)
{
    const ReadCase& c = GetParam();
    const ReadTiming timing(c.timeouts, c.n, kStart);
    EXPECT_EQ(timing.atOnce(), c.atOnce);
    EXPECT_EQ(timing.firstByte(), c.firstByte);
    EXPECT_EQ(timing.totalMs(), c.total);
    EXPECT_EQ(timing.intervalMs(), c.interval);
    EXPECT_EQ(timing.deadline().isSet(), c.total.has_value());
    EXPECT_EQ(timing.waitMs(kStart, std::nullopt), c.waitAtStart);
    EXPECT_EQ(timing.waitMs(kStart + 10ms, kStart + 10ms), c.waitAfterByte);
}

constexpr std::uint32_t kMaxT = kMaxTimeout;
constexpr std::uint32_t kLongest = IoDeadline::kLongestWaitMs;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTimingTest,
    ::testing::Values(
        // name, {interval, multiplier, constant}, n, atOnce, firstByte, total, interval, start, after byte
        ReadCase{"zero_waits_without_end", {0, 0, 0, 0, 0}, 4, false, false, std::nullopt, std::nullopt,
                 std::nullopt, std::nullopt},
        ReadCase{"at_once", {kMaxT, 0, 0, 0, 0}, 4, true, false, std::nullopt, std::nullopt, 0u, 0u},
        ReadCase{"first_byte", {kMaxT, kMaxT, 400, 0, 0}, 4, false, true, 400, std::nullopt, 400u, 390u},
        // The first-byte setting needs a constant strictly between 0 and the maximum; outside it
        // the classic total applies, and the interval at the maximum means none.
        ReadCase{"first_byte_constant_zero", {kMaxT, kMaxT, 0, 0, 0}, 2, false, false, 2 * kMax, std::nullopt,
                 kLongest, kLongest},
        ReadCase{"first_byte_constant_max", {kMaxT, kMaxT, kMaxT, 0, 0}, 1, false, false, 2 * kMax,
                 std::nullopt, kLongest, kLongest},
        ReadCase{"at_once_with_a_constant_is_timed", {kMaxT, 0, 300, 0, 0}, 4, false, false, 300, std::nullopt,
                 300u, 290u},
        // The gap between bytes only counts once a byte has come.
        ReadCase{"interval_only", {20, 0, 0, 0, 0}, 8, false, false, std::nullopt, 20u, std::nullopt, 20u},
        ReadCase{"total_and_interval", {20, 10, 100, 0, 0}, 4, false, false, 140, 20u, 140u, 20u},
        ReadCase{"total_shorter_than_interval", {500, 0, 100, 0, 0}, 1, false, false, 100, 500u, 100u, 90u},
        ReadCase{"maximum_total_is_bounded", {0, kMaxT, kMaxT, 0, 0}, 4096, false, false, IoDeadline::kFurthestMs,
                 std::nullopt, kLongest, kLongest},
        ReadCase{"huge_count_is_bounded", {0, 1, 0, 0, 0}, kHugeCount, false, false, IoDeadline::kFurthestMs,
                 std::nullopt, kLongest, kLongest},
        // The write time-outs play no part in a read.
        ReadCase{"write_timeouts_ignored", {0, 0, 50, kMaxT, kMaxT}, 1, false, false, 50, std::nullopt, 50u,
                 40u}),
    caseName<ReadCase>);

TEST(ReadTimingTest, WaitIsZeroOnceTheTotalHasPassed)
{
    const ReadTiming timing({0, 10, 100, 0, 0}, 2, kStart);
    EXPECT_EQ(timing.waitMs(kStart + 120ms, std::nullopt), 0u);
    EXPECT_EQ(timing.waitMs(kStart + 500ms, kStart + 490ms), 0u);
}

struct DoneCase {
    const char* name;
    CommTimeouts timeouts;
    std::size_t got;
    bool done;
};

class ReadTimingDoneTest : public ::testing::TestWithParam<DoneCase> {};

TEST_P(ReadTimingDoneTest, IsDone)
{
    const DoneCase& c = GetParam();
    EXPECT_EQ(ReadTiming(c.timeouts, 4, kStart).isDone(c.got, 4), c.done);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTimingDoneTest,
    ::testing::Values(DoneCase{"at_once_nothing", {kMaxT, 0, 0, 0, 0}, 0, false},
                      DoneCase{"at_once_some", {kMaxT, 0, 0, 0, 0}, 1, true},
                      DoneCase{"first_byte_nothing", {kMaxT, kMaxT, 100, 0, 0}, 0, false},
                      DoneCase{"first_byte_some", {kMaxT, kMaxT, 100, 0, 0}, 1, true},
                      DoneCase{"timed_some", {0, 10, 100, 0, 0}, 3, false},
                      DoneCase{"timed_all", {0, 10, 100, 0, 0}, 4, true}),
    caseName<DoneCase>);

// Without write time-outs only a line that takes nothing fails: each byte that leaves gives the
// line all of the stall time again.
TEST(WriteTimingTest, WithoutTimeoutsTheStallRuleHolds)
{
    WriteTiming timing({0, 0, 0, 0, 0}, 8, kStart);
    EXPECT_FALSE(timing.hasCallersTimeout());
    EXPECT_EQ(timing.leftMs(kStart), WriteTiming::kStallMs);
    EXPECT_EQ(timing.leftMs(kStart + 1500ms), 500u);
    timing.progressed(kStart + 1500ms);
    EXPECT_EQ(timing.leftMs(kStart + 2000ms), 1500u);
    EXPECT_EQ(timing.leftMs(kStart + 3500ms), 0u);
}

// The read time-outs play no part in a write.
TEST(WriteTimingTest, ReadTimeoutsDoNotCount)
{
    EXPECT_FALSE(WriteTiming({kMaxT, kMaxT, kMaxT, 0, 0}, 1, kStart).hasCallersTimeout());
}

// The caller's time-out is a fixed total, multiplier * n + constant: bytes that leave do not
// extend it.
TEST(WriteTimingTest, CallersTimeoutIsAFixedTotal)
{
    WriteTiming timing({0, 0, 0, 10, 100}, 5, kStart);
    EXPECT_TRUE(timing.hasCallersTimeout());
    EXPECT_EQ(timing.leftMs(kStart), 150u);
    timing.progressed(kStart + 10ms);
    EXPECT_EQ(timing.leftMs(kStart + 10ms), 140u);
}

TEST(WriteTimingTest, EitherTotalAloneIsTheCallers)
{
    EXPECT_TRUE(WriteTiming({0, 0, 0, 10, 0}, 5, kStart).hasCallersTimeout());
    EXPECT_TRUE(WriteTiming({0, 0, 0, 0, 100}, 5, kStart).hasCallersTimeout());
}

TEST(WriteTimingTest, MaximumTotalEndsAtTheBound)
{
    const WriteTiming timing({0, 0, 0, kMaxT, kMaxT}, kHugeCount, kStart);
    EXPECT_EQ(timing.leftMs(kStart + std::chrono::milliseconds(IoDeadline::kFurthestMs - 1)), 1u);
    EXPECT_EQ(timing.leftMs(kStart + std::chrono::milliseconds(IoDeadline::kFurthestMs)), 0u);
}

} // namespace
