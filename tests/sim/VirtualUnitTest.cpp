/*
 * Drives a VirtualUnit through a real SerialPort opened on its device path. The fixture writes
 * command bytes and reads either for a fixed window or until StreamDecoder completes a record. The
 * tests cover starting the stream, probes, stopping and restarting, and pacing. They also cover
 * save frames with check bytes, refused offsets, silence after a save, wrong-length records,
 * injected bytes and unplugging. Every test opens the port before sending, and TearDown closes it.
 */
#include <gtest/gtest.h>

#include "link/SerialPort.h"
#include "link/StreamDecoder.h"
#include "sim/VirtualUnit.h"

using namespace gyvar;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

class VirtualUnitTest : public ::testing::Test {
protected:
    // Port number 1 is used for every unit. With these read timeouts, a read on a quiet line
    // returns 0 rather than blocking, which the silence check depends on.
    void open(VirtualUnit& u)
    {
        port.setPort(1, u.devicePath());
        port.setReadTimeouts(kMaxTimeout, kMaxTimeout, 200);
        port.setWriteTimeouts(0, 0);
    }
    // The port is closed after each test, so the next test's unit starts with no reader still
    // attached.
    void TearDown() override
    {
        port.setOpen(false);
    }
    void send(const Bytes& bytes) { ASSERT_EQ(port.write(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size())); }

    // Reads until a complete record was decoded or `timeout` passed.
    bool readRecord(StreamDecoder& d, std::chrono::milliseconds timeout = 10s)
    {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            std::uint8_t buf[256];
            const int n = port.read(buf, sizeof buf);
            if (n < 0) return false;
            for (int i = 0; i < n; ++i)
                if (d.feed(buf[i]).record) return true;
        }
        return false;
    }

    // Everything that arrives within `window`.
    Bytes readFor(std::chrono::milliseconds window)
    {
        Bytes out;
        const auto end = Clock::now() + window;
        while (Clock::now() < end) {
            std::uint8_t buf[256];
            const int n = port.read(buf, sizeof buf);
            if (n < 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

    SerialPort port;
};

// byte252 is the value expected at kUnitTypeOffset: 2 for Type3A, 3 for Type3D, 4 for Razo.
struct TypeCase {
    UnitType type;
    std::uint8_t byte252;
};

class UnitTypeTest : public VirtualUnitTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(UnitTypeTest, OpenCommandStartsTheRecordStream)
{
    VirtualUnit unit(GetParam().type);
    open(unit);
    send({0xFA, 0x41});
    StreamDecoder d;
    ASSERT_TRUE(readRecord(d));
    EXPECT_EQ(d.record()[kUnitTypeOffset], GetParam().byte252);
    // Offset 92 still holds the factory value whatever the type, and the decoded record matches
    // the unit's own copy byte for byte.
    EXPECT_EQ(d.record()[92], kFactoryRecord[92]);
    EXPECT_EQ(d.record(), unit.record());
}

INSTANTIATE_TEST_SUITE_P(Types, UnitTypeTest,
                         ::testing::Values(TypeCase{UnitType::Type3A, 2}, TypeCase{UnitType::Type3D, 3},
                                           TypeCase{UnitType::Razo, 4}));

// A probe is answered but does not start the stream.
TEST_F(VirtualUnitTest, ProbeAnswerHoldsTheDash)
{
    VirtualUnit unit;
    open(unit);
    send({0xFA, 0x44});
    const Bytes answer = readFor(500ms);
    EXPECT_NE(std::find(answer.begin(), answer.end(), 0x2D), answer.end());
    EXPECT_EQ(unit.probesAnswered(), 1u);
    EXPECT_FALSE(unit.isStreaming());
}

TEST_F(VirtualUnitTest, AnswerWithoutDash)
{
    VirtualUnit unit;
    unit.setProbeReply(ProbeReply::WithoutDash);
    open(unit);
    send({0xFA, 0x44});
    const Bytes answer = readFor(500ms);
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(std::find(answer.begin(), answer.end(), 0x2D), answer.end());
}

TEST_F(VirtualUnitTest, StopAndKeepAliveRestart)
{
    VirtualUnit unit;
    open(unit);
    send({0xFA, 0x41});
    ASSERT_TRUE(unit.waitForRecords(1, 10s));
    send({0xF7});
    ASSERT_TRUE(unit.waitForStreaming(false, 10s));
    // Records already in flight are drained first, so the single read below sees only what comes
    // after the stop.
    readFor(300ms);  // what was already on the line
    std::uint8_t b = 0;
    EXPECT_EQ(port.read(&b, 1), 0);  // silent now
    send({0xF8});
    ASSERT_TRUE(unit.waitForStreaming(true, 10s));
    StreamDecoder d;
    EXPECT_TRUE(readRecord(d));
}

// By default the stop byte gets no echo; with the echo set, exactly that one byte comes back.
TEST_F(VirtualUnitTest, EchoesTheStopOnlyWhenSetTo)
{
    VirtualUnit unit;
    open(unit);
    send({0xF7});
    EXPECT_TRUE(readFor(300ms).empty());
    unit.setEchoHandshake(true);
    send({0xF7});
    EXPECT_EQ(readFor(300ms), Bytes{0xF7});
}

TEST_F(VirtualUnitTest, PacedNoFasterThanTheLine)
{
    VirtualUnit unit;
    open(unit);
    send({0xFA, 0x41});
    ASSERT_TRUE(unit.waitForRecords(1, 10s));
    // Timing starts after the first record, so the wait to the fourth covers three records.
    const auto start = Clock::now();
    ASSERT_TRUE(unit.waitForRecords(4, 20s));
    // Three records of 513 bytes at 1920 bytes a second take 0.8 s; allow for the pacing's
    // granularity, never for a faster line.
    EXPECT_GE(Clock::now() - start, 700ms);
}

// Each group is four bytes: an offset, its check byte, a value and its check byte. In the good
// case, offset 92 is followed by 91 and offset 151 by 150.
struct FrameCase {
    const char* name;
    Bytes groups;  // after 0xFA, before the end bytes
    bool accepted;
};

class SaveFrameTest : public VirtualUnitTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(SaveFrameTest, AppliesOnlyWhenEveryCheckByteIsRight)
{
    VirtualUnit unit;
    open(unit);
    const UnitRecord before = unit.record();
    // Open, stop, then the 0xFA that starts the frame; the recorded save must begin with it and
    // end with the 0xF8 sent last.
    send({0xFA, 0x41, 0xF7, 0xFA});
    send(GetParam().groups);
    send({0x00, 0x00, 0x00, 0xF8});
    ASSERT_TRUE(unit.waitForSaves(1, 10s));
    const auto saves = unit.saves();
    EXPECT_EQ(saves[0].accepted, GetParam().accepted);
    EXPECT_EQ(saves[0].bytes.front(), 0xFA);
    EXPECT_EQ(saves[0].bytes.back(), 0xF8);
    const UnitRecord after = unit.record();
    if (GetParam().accepted) {
        EXPECT_EQ(after[92], 0x07);
        EXPECT_EQ(after[151], 0xFF);
    } else {
        EXPECT_EQ(after, before);
    }
    // Accepted or not, the unit goes back to streaming after the frame.
    EXPECT_TRUE(unit.waitForStreaming(true, 10s));  // streams again either way
}

// "FirstGroupBad" shows that one wrong group refuses the whole frame, including the correct group
// at 151.
INSTANTIATE_TEST_SUITE_P(
    Frames, SaveFrameTest,
    ::testing::Values(FrameCase{"AllRight", {92, 91, 0x07, 0x08, 151, 150, 0xFF, 0x00}, true},
                      FrameCase{"BadOffsetCheck", {92, 91, 0x07, 0x08, 151, 151, 0xFF, 0x00}, false},
                      FrameCase{"BadValueCheck", {92, 91, 0x07, 0x08, 151, 150, 0xFF, 0xFF}, false},
                      FrameCase{"FirstGroupBad", {92, 92, 0x07, 0x08, 151, 150, 0xFF, 0x00}, false}),
    [](const ::testing::TestParamInfo<FrameCase>& i) { return std::string(i.param.name); });

// The frame itself passes its checks, so it counts as accepted. The refusal shows only as offset
// 151 keeping its old value while 92 is written.
TEST_F(VirtualUnitTest, RefusedParameterKeepsItsOldValue)
{
    VirtualUnit unit;
    unit.setRefusedOffset(151);
    open(unit);
    const UnitRecord before = unit.record();
    send({0xFA, 0x41, 0xF7, 0xFA, 92, 91, 0x07, 0x08, 151, 150, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xF8});
    ASSERT_TRUE(unit.waitForSaves(1, 10s));
    EXPECT_TRUE(unit.saves()[0].accepted);  // the frame was right: the unit just kept its own value
    EXPECT_EQ(unit.record()[92], 0x07);
    EXPECT_EQ(unit.record()[151], before[151]);
}

// After this save, neither twenty keep-alive bytes nor half a second restarts the stream, and the
// record count stays where it was.
TEST_F(VirtualUnitTest, SilentAfterSaveStaysSilentThroughKeepAlives)
{
    VirtualUnit unit;
    unit.setSilentAfterSave(true);
    open(unit);
    send({0xFA, 0x41, 0xF7, 0xFA, 92, 91, 0x07, 0x08, 0x00, 0x00, 0x00, 0xF8});
    ASSERT_TRUE(unit.waitForSaves(1, 10s));
    EXPECT_TRUE(unit.saves()[0].accepted);
    const std::size_t records = unit.recordsSent();
    send(Bytes(20, 0xF8));
    EXPECT_FALSE(unit.waitForStreaming(true, 500ms));
    EXPECT_EQ(unit.recordsSent(), records);
}

// The frame stops after a value with no check byte or end byte. The unit gives up on it after a
// stall, hence the long wait, and records it as refused.
TEST_F(VirtualUnitTest, StalledFrameIsRefused)
{
    VirtualUnit unit;
    open(unit);
    const UnitRecord before = unit.record();
    send({0xFA, 0x41, 0xF7, 0xFA, 92, 91, 0x07});
    ASSERT_TRUE(unit.waitForSaves(1, 20s));
    EXPECT_FALSE(unit.saves()[0].accepted);
    EXPECT_EQ(unit.record(), before);
}

// Three wrong-length records are sent, yet none decodes within a second.
TEST_F(VirtualUnitTest, WrongLengthRecordsNeverDecode)
{
    VirtualUnit unit;
    unit.setRecordDataBytes(511);
    open(unit);
    send({0xFA, 0x41});
    ASSERT_TRUE(unit.waitForRecords(3, 20s));
    StreamDecoder d;
    EXPECT_FALSE(readRecord(d, 1s));
}

// 300 zero bytes injected arrive unchanged and in full, with nothing else mixed in.
TEST_F(VirtualUnitTest, InjectedBytesArrive)
{
    VirtualUnit unit;
    open(unit);
    unit.injectBytes(Bytes(300, 0));
    EXPECT_EQ(readFor(1s), Bytes(300, 0));
}

TEST_F(VirtualUnitTest, UnplugRemovesTheDevice)
{
    VirtualUnit unit;
    open(unit);
    send({0xFA, 0x41});
    unit.unplug();
    std::uint8_t buf[1024];
    int r = 0;
    const auto end = Clock::now() + 10s;
    // The loop ends once a read fails or after 10 s. After the unplug, the failure must be -1 and
    // the port must report itself lost.
    while ((r = port.read(buf, sizeof buf)) >= 0 && Clock::now() < end) {
    }
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(port.isLost());
}

} // namespace
