/*
 * Feeds bytes to StreamDecoder one at a time and checks the three signals feed returns: a finished
 * record, a keep-alive request and a broken zero run. Between two 0xEE end bytes the decoder takes
 * a record sent as half-bytes. A refused record leaves the last accepted one in place. A long
 * random run checks that count() stays in range whatever arrives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/PtyPair.h"
#include "link/StreamDecoder.h"

using namespace gyvar;

namespace {

struct Outcome {
    int records = 0;
    int keepAlives = 0;
    int zeroRuns = 0;
};

// Sums each signal over every byte, so a test sees how many times it fired and not only whether
// the last byte fired it.
Outcome feedAll(StreamDecoder& d, const std::vector<std::uint8_t>& bytes)
{
    Outcome o;
    for (const auto b : bytes) {
        const auto s = d.feed(b);
        o.records += s.record;
        o.keepAlives += s.keepAlive;
        o.zeroRuns += s.zeroRun;
    }
    return o;
}

std::vector<std::uint8_t> sampleRecord()
{
    std::vector<std::uint8_t> r(256);
    // i*7+1 wraps modulo 256, and because 7 is odd all 256 values differ, so any byte moved or
    // swapped shows in the comparison.
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return r;
}

TEST(StreamDecoderTest, HalvesComeLowFirst)
{
    StreamDecoder d;
    // 0x1, 0x2 and then 510 bytes of 0x3 make 512 half-bytes, which is one record; the closing
    // 0xEE ends it.
    std::vector<std::uint8_t> bytes{0xEE, 0x1, 0x2};
    bytes.resize(bytes.size() + 510, 0x3);
    bytes.push_back(0xEE);
    const auto o = feedAll(d, bytes);
    EXPECT_EQ(o.records, 1);
    // Low half first: 0x1 low and 0x2 high give 0x21, and the last pair of 0x3 gives 0x33.
    EXPECT_EQ(d.record()[0], 0x21);
    EXPECT_EQ(d.record()[255], 0x33);
}

TEST(StreamDecoderTest, WholeRecordRoundTrips)
{
    StreamDecoder d;
    std::vector<std::uint8_t> bytes{0xEE};
    const auto rec = test::encodeRecord(sampleRecord());
    bytes.insert(bytes.end(), rec.begin(), rec.end());
    ASSERT_EQ(feedAll(d, bytes).records, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(d.record().bytes.begin(), d.record().bytes.end()), sampleRecord());
}

// Records that must not be taken, each after a leading end byte unless the case says otherwise.
struct RefusedCase {
    const char* name;
    // When false, the bad record goes to a fresh decoder that has not yet seen an end byte.
    bool leadingEnd;
    std::size_t dataBytes;
};

class RefusedRecordTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRecordTest, LeavesTheLastRecord)
{
    StreamDecoder d;
    std::vector<std::uint8_t> bytes{0xEE};
    const auto good = test::encodeRecord(sampleRecord());
    bytes.insert(bytes.end(), good.begin(), good.end());
    ASSERT_EQ(feedAll(d, bytes).records, 1);

    StreamDecoder fresh;
    // With a leading end byte, the bad record follows the good one on the same decoder, so the
    // good record can be seen to survive.
    StreamDecoder& target = GetParam().leadingEnd ? d : fresh;
    const auto bad = test::encodeRecord(std::vector<std::uint8_t>(256, 0x55), GetParam().dataBytes);
    EXPECT_EQ(feedAll(target, bad).records, 0);
    if (GetParam().leadingEnd) {
        EXPECT_EQ(d.record()[0], sampleRecord()[0]);
    }
    // Whatever came before, the end byte starts a fresh count.
    EXPECT_EQ(target.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, RefusedRecordTest,
                         ::testing::Values(RefusedCase{"OneShort", true, 511}, RefusedCase{"OneLong", true, 513},
                                           RefusedCase{"FarTooLong", true, 2000},
                                           RefusedCase{"Empty", true, 0},
                                           RefusedCase{"BeforeTheFirstEndByte", false, 512}),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

TEST(StreamDecoderTest, BytesOutsideTheStreamAskForAKeepAlive)
{
    StreamDecoder d;
    // Each of these four bytes asks for one keep-alive; 0x0F, the end byte 0xEE and 0x00 ask for
    // none.
    EXPECT_EQ(feedAll(d, {0x10, 0xF8, 0xFF, 0x2D}).keepAlives, 4);
    EXPECT_EQ(feedAll(d, {0x0F, 0xEE, 0x00}).keepAlives, 0);
}

TEST(StreamDecoderTest, MoreThan256ZerosBreakTheStream)
{
    StreamDecoder d;
    // A run of 256 zeros is still allowed; the 257th zero is the first to report a break.
    EXPECT_EQ(feedAll(d, std::vector<std::uint8_t>(256, 0)).zeroRuns, 0);
    EXPECT_EQ(feedAll(d, {0}).zeroRuns, 1);
    EXPECT_EQ(d.zeroRun(), 0);
    // The counter restarts after the break and after any non-zero byte.
    EXPECT_EQ(feedAll(d, std::vector<std::uint8_t>(256, 0)).zeroRuns, 0);
    EXPECT_EQ(feedAll(d, {1}).zeroRuns, 0);
    EXPECT_EQ(feedAll(d, std::vector<std::uint8_t>(256, 0)).zeroRuns, 0);
}

TEST(StreamDecoderTest, ZeroRunCountsAcrossRecords)
{
    StreamDecoder d;
    std::vector<std::uint8_t> bytes{0xEE};
    const auto zeros = test::encodeRecord(std::vector<std::uint8_t>(256, 0));
    bytes.insert(bytes.end(), zeros.begin(), zeros.end());
    const auto o = feedAll(d, bytes);
    // An all-zero record is 512 zero half-bytes: the stream counts as broken once inside it.
    EXPECT_EQ(o.records, 1);
    EXPECT_EQ(o.zeroRuns, 1);
}

TEST(StreamDecoderTest, AnyBytesAtAllKeepTheDecoderSane)
{
    StreamDecoder d;
    std::uint32_t x = 12345;
    for (int i = 0; i < 200000; ++i) {
        // A linear congruential generator with a fixed seed, so any failure repeats; the top eight
        // bits of the state become the byte.
        x = x * 1664525u + 1013904223u;
        d.feed(static_cast<std::uint8_t>(x >> 24));
        ASSERT_GE(d.count(), -1);
        ASSERT_LE(d.count(), StreamDecoder::kDataBytes + 1);
    }
}

} // namespace
