// The Win32 serial backend for real: this program runs under Wine and opens \\.\COMn, which the
// prefix links to a pseudo-terminal where the virtual unit runs natively (RemoteUnit). Every test
// has a unit of its own on a free COM slot.
//
// Wine carries out the COM calls with termios on the pseudo-terminal; where that is known to differ
// from a Windows driver, the test says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "link/ComPortText.h"
#include "link/SerialPort.h"
#include "link/ConfigTransfer.h"
#include "link/LinkSetup.h"
#include "link/PortProbe.h"
#include "link/ReceiveThread.h"
#include "link/WaitFor.h"
#include "wine/RemoteUnit.h"

using namespace gyvar;
using namespace std::chrono_literals;
using gyvar::test::RemoteUnit;
using gyvar::test::waitFor;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kReadTimeoutMs = 200;

std::chrono::milliseconds since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

class PortTest : public ::testing::Test {
protected:
    RemoteUnit unit;
    SerialPort port;
};

TEST_F(PortTest, OpensByNumberAsComNAndCloses)
{
    port.setPort(unit.com(), unit.portName());
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.device(), unit.portName());

    // Opened without sharing: Windows refuses a second handle on the port while the first is held.
    // Wine does not: it applies share modes to files only, and hands out a second handle on a
    // device. The check runs where it can hold.
    SerialPort second;
    if (!RemoteUnit::underWine()) {
        const Error e = second.setPort(unit.com(), unit.portName());
        EXPECT_TRUE(e) << "a second open of " << unit.portName() << " succeeded";
        EXPECT_EQ(comPortText(e), "CComPort: open failed!");
        EXPECT_EQ(e.errnoValue(), EBUSY);
    }

    port.setOpen(false);
    EXPECT_FALSE(port.isOpen());
    // Closing gave the port back.
    second.setPort(unit.com(), unit.portName());
    EXPECT_TRUE(second.isOpen());
}

TEST_F(PortTest, WriteReachesTheUnit)
{
    port.setPort(unit.com(), unit.portName());
    const Bytes bytes{0x00, 0x11, 0x7F, 0x80, 0xFF};
    EXPECT_EQ(port.write(bytes.data(), static_cast<int>(bytes.size())), 5);
    ASSERT_TRUE(unit.waitForReceived(5, 10s));
    EXPECT_EQ(unit.received(), bytes);
}

// A pseudo-terminal keeps only the speed of the line settings: Linux ignores data bits, parity and
// stop bits there (and refuses some of them), so through Wine only the speeds can be seen to reach
// the line, and the rest as the link sets it (8 data bits, no parity, one stop bit). On Windows a
// real port's driver takes every field.
class LineSpeedTest : public PortTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(LineSpeedTest, ReachesTheLineAndIsGivenBackAtClose)
{
    // The port as another program would find it, before this one touches it.
    SerialPort first;
    first.setPort(unit.com(), unit.portName());
    const std::uint32_t foundBaud = first.baudRate();
    first.setOpen(false);
    const std::string found = unit.lineSettings();

    const std::uint32_t baud = GetParam();
    port.setPort(unit.com(), unit.portName());
    port.setBaudRate(baud);
    port.setBinary(true);
    port.setParity(0);
    port.setByteSize(8);
    port.setStopBits(0);
    EXPECT_EQ(unit.lineSettings(), "baud=" + std::to_string(baud) + " bits=8 parity=none stop=1");

    // Closing puts back the settings the port had when it was opened, so that the next program
    // (or a device the scan only tried) finds its line as it left it; a fresh open reads those.
    port.setOpen(false);
    EXPECT_EQ(unit.lineSettings(), found);
    SerialPort again;
    again.setPort(unit.com(), unit.portName());
    EXPECT_EQ(again.baudRate(), foundBaud);
    EXPECT_EQ(again.byteSize(), 8);
    EXPECT_EQ(again.parity(), 0);
    EXPECT_EQ(again.stopBits(), 0);
    EXPECT_TRUE(again.binary());
}

INSTANTIATE_TEST_SUITE_P(Speeds, LineSpeedTest, ::testing::Values(19200u, 9600u, 38400u, 57600u, 115200u));

struct TimeoutCase {
    const char* name;
    std::uint32_t interval;
    std::uint32_t multiplier;
    std::uint32_t constant;
    int want;                           // bytes asked for
    Bytes sent;                         // what the unit sends before the read
    int expected;                       // bytes the read returns
    std::chrono::milliseconds atLeast;  // the read waits no less (its time-out), with a margin
};

class ReadTimeoutTest : public PortTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(ReadTimeoutTest, ReadsAsTheModeSays)
{
    const TimeoutCase& c = GetParam();
    port.setPort(unit.com(), unit.portName());
    port.setReadTimeouts(c.interval, c.multiplier, c.constant);
    port.setWriteTimeouts(0, 0);
    if (!c.sent.empty()) {
        unit.injectBytes(c.sent);
        // The read starts with the bytes already at the port.
        ASSERT_TRUE(unit.waitForPending(c.sent.size(), 10s));
    }
    Bytes buffer(static_cast<std::size_t>(c.want));
    const auto start = Clock::now();
    const int n = port.read(buffer.data(), c.want);
    const auto took = since(start);
    EXPECT_EQ(n, c.expected);
    buffer.resize(static_cast<std::size_t>(std::max(n, 0)));
    EXPECT_EQ(buffer, Bytes(c.sent.begin(), c.sent.begin() + std::min<std::ptrdiff_t>(c.expected, std::ssize(c.sent))));
    EXPECT_GE(took, c.atLeast);
    // Far above any of the time-outs: a read that hangs is the fault looked for, not a slow machine.
    EXPECT_LT(took, 5s);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReadTimeoutTest,
    ::testing::Values(
        // Interval at the maximum, totals zero: at once, with nothing.
        TimeoutCase{"at_once_empty", kMaxTimeout, 0, 0, 1, {}, 0, 0ms},
        // ... or with what is buffered.
        TimeoutCase{"at_once_buffered", kMaxTimeout, 0, 0, 8, {0x01, 0x02, 0x03}, 3, 0ms},
        // Interval and multiplier at the maximum: waits up to the constant for the first byte ...
        TimeoutCase{"first_byte_times_out", kMaxTimeout, kMaxTimeout, 400, 1, {}, 0, 300ms},
        // ... and returns at once with what is there.
        TimeoutCase{"first_byte_buffered", kMaxTimeout, kMaxTimeout, 3000, 8, {0x2D, 0x0E}, 2, 0ms},
        // Totals only: the whole read waits multiplier * n + constant.
        TimeoutCase{"total_times_out", 0, 50, 200, 4, {}, 0, 300ms},
        TimeoutCase{"total_part_then_times_out", 0, 0, 400, 4, {0x05, 0x06}, 2, 300ms}),
    [](const ::testing::TestParamInfo<TimeoutCase>& p) { return std::string(p.param.name); });

TEST_F(PortTest, InterruptedReadReturnsWithinItsSlice)
{
    port.setPort(unit.com(), unit.portName());
    constexpr auto kTotal = 20s;
    port.setReadTimeouts(0, 0, static_cast<std::uint32_t>(std::chrono::milliseconds(kTotal).count()));
    std::atomic<bool> stop{false};
    std::atomic<Clock::rep> stoppedAt{0};
    std::thread interrupter([&] {
        std::this_thread::sleep_for(300ms);
        stoppedAt = Clock::now().time_since_epoch().count();
        stop = true;
    });
    Bytes buffer(1);
    const auto start = Clock::now();
    const int n = port.read(buffer.data(), 1, stop);
    const auto returnedAt = Clock::now();
    interrupter.join();
    EXPECT_EQ(n, 0);
    // It returned because of the interruption: not before it ...
    const Clock::time_point stopped{Clock::duration(stoppedAt.load())};
    EXPECT_GE(returnedAt, stopped);
    // ... and soon after it, far from its own time-out: a read looks at the flag every 50 ms,
    // and a read that ran out its time would have taken all of it.
    EXPECT_LT(returnedAt - stopped, 2s);
    EXPECT_LT(returnedAt - start, kTotal / 2);
}

TEST_F(PortTest, PulledCableDuringAReadIsARemoval)
{
    // Wine reports the pseudo-terminal's hang-up (EIO) through ReadFile as a failure whose code
    // the backend counts among the USB removal errors; a Windows driver answers with its own.
    ASSERT_EQ(LinkSetup::open(port, unit.com(), unit.portName(), kReadTimeoutMs).kind, ErrorKind::None);
    ASSERT_TRUE(unit.waitForStreaming(true, 10s));
    unit.unplug();
    Bytes buffer(16);
    int n = 0;
    // Bytes already queued before the pull still come; then the removal.
    ASSERT_TRUE(waitFor([&] {
        n = port.read(buffer.data(), 16);
        return n < 0;
    }, 10s));
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(port.isLost());
    EXPECT_EQ(port.write(buffer.data(), 1), -1);
    // Opening again (the cable back in) clears the flag: here the port itself is gone, so the
    // open fails and Lost stays as the link code left it.
}

TEST_F(PortTest, PulledCableSeenByTheReceiveThread)
{
    ReceiveThread reader(port, [](const LinkSnapshot&) {});
    ASSERT_EQ(LinkSetup::open(port, unit.com(), unit.portName(), kReadTimeoutMs).kind, ErrorKind::None);
    reader.setPaused(false);
    ASSERT_TRUE(waitFor([&] { return reader.linkState() == LinkState::Connected; }, 15s));
    unit.unplug();
    EXPECT_TRUE(waitFor([&] { return port.isLost(); }, 10s));
    EXPECT_TRUE(waitFor([&] { return reader.linkState() == LinkState::NoDevice; }, 10s));
}

struct ProbeCase {
    const char* name;
    ProbeReply reply;
    ProbeOutcome expected;
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {
protected:
    RemoteUnit unit;
};

TEST_P(ProbeTest, AnswerHoldsTheDash)
{
    unit.setProbeReply(GetParam().reply);
    const auto start = Clock::now();
    const ProbeResult r = PortProbe::probe(unit.com(), unit.portName(), kReadTimeoutMs);
    EXPECT_EQ(r.outcome, GetParam().expected) << comPortText(r.error);
    EXPECT_EQ(r.device, unit.portName());
    // A flooding port is given up after a second or so.
    EXPECT_LT(since(start), 10s);
    // The probe closed its port: the link can open it.
    SerialPort port;
    port.setPort(unit.com(), unit.portName());
    EXPECT_TRUE(port.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ProbeTest,
    ::testing::Values(ProbeCase{"answer", ProbeReply::Normal, ProbeOutcome::Answered},
                      ProbeCase{"answer_without_dash", ProbeReply::WithoutDash, ProbeOutcome::NotAnswered},
                      ProbeCase{"silent", ProbeReply::Silent, ProbeOutcome::NotAnswered},
                      ProbeCase{"flood", ProbeReply::Flood, ProbeOutcome::NotAnswered}),
    [](const ::testing::TestParamInfo<ProbeCase>& p) { return std::string(p.param.name); });

struct SaveCase {
    const char* name;
    UnitType type;
    int rxTxMode;
};

// Load and Save as the window does them: the link set up after a scan, the receive thread running,
// the record taken from it, changed, saved, and streamed back by the unit.
class LoadSaveTest : public ::testing::TestWithParam<SaveCase> {
protected:
    LoadSaveTest() : unit(GetParam().type) {}

    RemoteUnit unit;
    SerialPort port;
};

TEST_P(LoadSaveTest, UnitTakesEveryByte)
{
    const SaveCase& c = GetParam();
    const bool razo = c.type == UnitType::Razo;
    UnitRecord record = unit.record();
    record[92] = 9;
    record[151] = 0xFF;
    unit.setRecord(record);
    if (c.rxTxMode == 1) unit.setEchoHandshake(true);

    ReceiveThread reader(port, [](const LinkSnapshot&) {});
    ASSERT_EQ(LinkSetup::open(port, unit.com(), unit.portName(), kReadTimeoutMs).kind, ErrorKind::None);
    reader.setPaused(false);
    ASSERT_TRUE(waitFor([&] { return reader.linkState() == LinkState::Connected; }, 15s));

    // Load: the record as the unit holds it, byte for byte.
    UnitRecord edit = reader.deviceRecord();
    EXPECT_EQ(Bytes(edit.bytes.begin(), edit.bytes.end()), Bytes(record.bytes.begin(), record.bytes.end()));

    // Change every listed parameter, then save.
    const Bytes pairsBefore = ConfigTransfer::pairList(edit, razo);
    for (std::size_t i = 0; i < pairsBefore.size(); i += 2) edit[pairsBefore[i]] = static_cast<std::uint8_t>(edit[pairsBefore[i]] ^ 1);
    const Bytes pairs = ConfigTransfer::pairList(edit, razo);
    TransferHooks hooks;
    hooks.pause = [&] { reader.setPaused(true); };
    hooks.resume = [&] {
        reader.clearNotified();
        reader.setPaused(false);
    };
    TransferSettings settings;
    settings.rxTxMode = c.rxTxMode;
    settings.writeDelayMs = 1;
    ASSERT_EQ(ConfigTransfer(port, hooks).run(pairs, settings), TransferResult::Done);

    ASSERT_TRUE(unit.waitForSaves(1, 15s));
    const auto saves = unit.saves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_TRUE(saves[0].accepted);
    EXPECT_EQ(saves[0].bytes, ConfigTransfer::buildBlock(pairs));
    EXPECT_EQ(saves[0].bytes.size(), 1u + (razo ? 39u : 32u) * 4 + 4);

    // The handshake in the bytes the unit got: the stop byte before the block, three times blind
    // in mode 3, at least once otherwise.
    const Bytes got = unit.received();
    const auto block = std::search(got.begin(), got.end(), saves[0].bytes.begin(), saves[0].bytes.end());
    ASSERT_NE(block, got.end());
    auto stop = block;
    while (stop != got.begin() && *(stop - 1) == ConfigTransfer::kStop) --stop;
    const auto stops = block - stop;
    if (c.rxTxMode == 3) EXPECT_EQ(stops, 3);
    else EXPECT_GE(stops, 1);

    // The unit streams its new record, and the receive thread has it.
    const UnitRecord saved = unit.record();
    for (std::size_t i = 0; i < pairs.size(); i += 2) EXPECT_EQ(saved[pairs[i]], pairs[i + 1]) << "offset " << int(pairs[i]);
    EXPECT_TRUE(waitFor([&] {
        const UnitRecord now = reader.deviceRecord();
        for (std::size_t i = 0; i < pairs.size(); i += 2)
            if (now[pairs[i]] != pairs[i + 1]) return false;
        return true;
    }, 15s));
}

INSTANTIATE_TEST_SUITE_P(
    Handshakes, LoadSaveTest,
    ::testing::Values(SaveCase{"echo_3A", UnitType::Type3A, 1}, SaveCase{"silence_3A", UnitType::Type3A, 2},
                      SaveCase{"blind_3A", UnitType::Type3A, 3}, SaveCase{"echo_RAZO", UnitType::Razo, 1},
                      SaveCase{"silence_RAZO", UnitType::Razo, 2}, SaveCase{"blind_RAZO", UnitType::Razo, 3}),
    [](const ::testing::TestParamInfo<SaveCase>& p) { return std::string(p.param.name); });

} // namespace
