#include <gtest/gtest.h>

#include <termios.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <thread>

#include "link/ComPortText.h"
#include "link/SerialPort.h"
#include "link/LinkSetup.h"
#include "link/PortProbe.h"
#include "link/ReceiveThread.h"
#include "link/PtyPair.h"
#include "sim/VirtualUnit.h"

using namespace gyvar;
using namespace std::chrono_literals;

namespace {

constexpr int kReadTimeoutMs = 200;

struct ProbeCase {
    const char* name;
    ProbeReply reply;
    ProbeOutcome expected;
};

class ProbeReplyTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeReplyTest, Outcome)
{
    VirtualUnit unit;
    unit.setProbeReply(GetParam().reply);
    const ProbeResult r = PortProbe::probe(1, unit.devicePath(), kReadTimeoutMs);
    EXPECT_EQ(r.outcome, GetParam().expected);
    EXPECT_EQ(r.device, unit.devicePath());
    EXPECT_FALSE(r.error);
    ASSERT_TRUE(unit.waitForReceived(2, 10s));
    EXPECT_EQ(unit.probesAnswered(), 1u);
    EXPECT_FALSE(unit.isStreaming());  // the probe never starts the stream
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ProbeReplyTest,
    ::testing::Values(ProbeCase{"Answered", ProbeReply::Normal, ProbeOutcome::Answered},
                      ProbeCase{"WithoutDash", ProbeReply::WithoutDash, ProbeOutcome::NotAnswered},
                      ProbeCase{"Silent", ProbeReply::Silent, ProbeOutcome::NotAnswered},
                      ProbeCase{"FloodGivenUp", ProbeReply::Flood, ProbeOutcome::NotAnswered}),
    [](const ::testing::TestParamInfo<ProbeCase>& i) { return std::string(i.param.name); });

// A program that ends leaves the unit streaming; the next one's probe is answered after the record
// in flight, wherever in that record it lands.
TEST(PortProbeTest, StreamingUnitIsFound)
{
    VirtualUnit unit;
    unit.startStreaming();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(unit.waitForRecords(static_cast<std::size_t>(i + 1), 10s));
        std::this_thread::sleep_for(std::chrono::milliseconds(60 * i));
        EXPECT_EQ(PortProbe::probe(1, unit.devicePath(), kReadTimeoutMs).outcome, ProbeOutcome::Answered)
            << "probe " << i;
    }
}

TEST(PortProbeTest, FailuresCarryTheReason)
{
    VirtualUnit unit;
    SerialPort holder;
    holder.setPort(2, unit.devicePath());

    const ProbeResult missing = PortProbe::probe(1, "/dev/gyvar-no-such-device", kReadTimeoutMs);
    EXPECT_EQ(missing.outcome, ProbeOutcome::Failed);
    EXPECT_EQ(missing.error.kind, ErrorKind::OpenFailed);
    EXPECT_EQ(missing.error.errnoValue(), ENOENT);
    EXPECT_EQ(missing.device, "/dev/gyvar-no-such-device");
    EXPECT_EQ(comPortText(missing.error), "CComPort: open failed!");

    const ProbeResult busy = PortProbe::probe(2, unit.devicePath(), kReadTimeoutMs);
    EXPECT_EQ(busy.outcome, ProbeOutcome::Failed);
    EXPECT_EQ(busy.error.kind, ErrorKind::OpenFailed);
    EXPECT_EQ(busy.error.errnoValue(), EBUSY);

    const ProbeResult notSerial = PortProbe::probe(3, "/dev/null", kReadTimeoutMs);
    EXPECT_EQ(notSerial.outcome, ProbeOutcome::Failed);
    EXPECT_EQ(notSerial.error.kind, ErrorKind::GetLineFailed);
    EXPECT_EQ(comPortText(notSerial.error), "CComPort:SetActive.GetCommState failed!");

    const ProbeResult empty = PortProbe::probe(4, "", kReadTimeoutMs);
    EXPECT_EQ(empty.outcome, ProbeOutcome::Failed);
    EXPECT_TRUE(empty.device.empty());
    EXPECT_EQ(empty.error.errnoValue(), ENOENT);
}

// An adapter that takes longer than a second to answer, within a "ReadTimeout" of five: its answer
// is read to the end, not cut off after the first byte.
// Whether a port may be used now: opened and closed again, leaving it free, with the same
// failure the port would report.
TEST(PortProbeTest, TryOpenTellsWhetherThePortCanBeUsed)
{
    test::PtyPair pty;
    EXPECT_FALSE(PortProbe::tryOpen(pty.slavePath()));
    EXPECT_FALSE(PortProbe::tryOpen(pty.slavePath())) << "the first try left the device held";

    SerialPort holder;
    ASSERT_FALSE(holder.setPort(1, pty.slavePath()));
    const Error busy = PortProbe::tryOpen(pty.slavePath());
    EXPECT_EQ(busy.kind, ErrorKind::OpenFailed);
    EXPECT_EQ(busy.errnoValue(), EBUSY);

    const Error missing = PortProbe::tryOpen("/dev/gyvar-no-such-device");
    EXPECT_EQ(missing.kind, ErrorKind::OpenFailed);
    EXPECT_EQ(missing.errnoValue(), ENOENT);
    EXPECT_EQ(comPortText(missing), "CComPort: open failed!");
}

TEST(PortProbeTest, LateAnswerIsReadInFull)
{
    test::PtyPair pty;
    auto probe = std::async(std::launch::async, [&pty] { return PortProbe::probe(1, pty.slavePath(), 5000); });
    ASSERT_EQ(pty.read(2, 10s), (std::vector<std::uint8_t>{0xFA, 0x44}));
    std::this_thread::sleep_for(1200ms);
    pty.write({'V'});
    std::this_thread::sleep_for(100ms);
    pty.write({'-'});
    ASSERT_EQ(probe.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(probe.get().outcome, ProbeOutcome::Answered);
}

// The probe changes the line settings to talk to the unit; a device that is no unit gets its own
// back when the probe closes it.
TEST(PortProbeTest, ProbedDeviceGetsItsLineSettingsBack)
{
    test::PtyPair pty;
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARODD)) | CS7 | PARENB | CRTSCTS;
    t.c_iflag |= ICRNL | IXON;
    t.c_lflag |= ICANON | ECHO;
    t.c_cc[VMIN] = 1;
    ASSERT_EQ(::tcsetattr(pty.slaveFd(), TCSANOW, &t), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &before), 0);

    EXPECT_EQ(PortProbe::probe(1, pty.slavePath(), kReadTimeoutMs).outcome, ProbeOutcome::NotAnswered);
    EXPECT_EQ(pty.read(2, 5s), (std::vector<std::uint8_t>{0xFA, 0x44}));  // it was probed
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &after), 0);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(::cfgetospeed(&after), B9600);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
}

TEST(PortProbeTest, ProbedPortIsClosedAfterwards)
{
    VirtualUnit unit;
    ASSERT_EQ(PortProbe::probe(1, unit.devicePath(), kReadTimeoutMs).outcome, ProbeOutcome::Answered);
    SerialPort again;
    EXPECT_NO_THROW(again.setPort(1, unit.devicePath()));  // not held by the probe
}

TEST(LinkSetupTest, OpensTheLinkAndStartsTheStream)
{
    VirtualUnit unit;
    SerialPort port;
    ASSERT_EQ(LinkSetup::open(port, 1, unit.devicePath(), kReadTimeoutMs).kind, ErrorKind::None);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.baudRate(), 19200u);
    EXPECT_TRUE(port.binary());
    EXPECT_EQ(port.parity(), 0);
    EXPECT_EQ(port.byteSize(), 8);
    EXPECT_EQ(port.stopBits(), 0);
    EXPECT_TRUE(unit.waitForStreaming(true, 10s));
    EXPECT_TRUE(unit.waitForRecords(1, 10s));
}

// A slow unit: its answer to the probe comes in pieces, the rest of it after the probe has closed
// the port, and it reads what the program sends only a while later. The rest of the answer must
// not reach the receive thread, whose keep-alive would purge the open command before the unit read
// it: the unit would never start streaming.
TEST(LinkSetupTest, SlowUnitAnsweringInPiecesStarts)
{
    VirtualUnit unit;
    unit.setSlowAnswer(50ms, 300ms);
    ASSERT_EQ(PortProbe::probe(1, unit.devicePath(), 1000).outcome, ProbeOutcome::Answered);
    SerialPort port;
    ReceiveThread reader(port, nullptr);
    ASSERT_EQ(LinkSetup::open(port, 1, unit.devicePath(), 1000).kind, ErrorKind::None);
    reader.setPaused(false);
    UnitRecord first{};
    ASSERT_TRUE(reader.waitForRecord(0, 10s, first));
    EXPECT_EQ(first, unit.record());
    EXPECT_EQ(reader.keepAliveCount(), 0u);
    // The unit got the probe, then the open command, and nothing else.
    EXPECT_EQ(unit.received(), (std::vector<std::uint8_t>{0xFA, 0x44, 0xFA, 0x41}));
}

// A unit that answers but never starts streaming: the set-up gives up waiting (kStreamWait) and
// leaves the rest to the receive thread.
TEST(LinkSetupTest, UnitThatNeverStreamsIsWaitedForABoundedTime)
{
    test::PtyPair pty;
    SerialPort port;
    EXPECT_EQ(LinkSetup::open(port, 1, pty.slavePath(), 200).kind, ErrorKind::None);
    EXPECT_EQ(pty.read(2, 5s), (std::vector<std::uint8_t>{0xFA, 0x41}));
}

} // namespace
