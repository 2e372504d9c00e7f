/*
 * Checks SerialPort against a PtyPair slave that stands in for the device. It covers opening by
 * port number and path, the error kind, errno and comPortText message of each failure, and the
 * settings cache that skips system calls. It also covers read and write time-outs, purge,
 * interruption by a stop flag, and loss of the device. ClosedPortTest runs each operation on a
 * port that was never opened. PortTest opens the slave with link-style time-outs. HeldLineTest
 * stops the slave's output with tcflow so that a write can never leave.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <thread>

#include <sys/ioctl.h>
#include <termios.h>

#include "link/ComPortText.h"
#include "link/SerialPort.h"
#include "link/PtyPair.h"

using namespace gyvar;
using namespace std::chrono_literals;

namespace {

// Each operation on a port that was never opened, with the failure it must report (reads and
// writes: kFailed, then lastError()) and the text the pilot reads for it.
struct ClosedCase {
    const char* name;
    // op returns the Error the operation produced; reads and writes report through a count, so
    // their helpers fetch lastError after the kFailed return.
    std::function<Error(SerialPort&)> op;
    const char* message;
};

class ClosedPortTest : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedPortTest, ReportsItsFailure)
{
    SerialPort port;
    const Error e = GetParam().op(port);
    EXPECT_TRUE(e);
    EXPECT_EQ(comPortText(e), GetParam().message);
    EXPECT_FALSE(e.code) << "a port that is not open has no system error behind it";
    EXPECT_FALSE(port.isOpen());
}

// A shared scratch byte for the read and write cases; only their return values and errors are
// checked, never its contents.
std::uint8_t g_byte = 0;

Error readFailure(SerialPort& p)
{
    EXPECT_EQ(p.read(&g_byte, 1), SerialPort::kFailed);
    return p.lastError();
}

Error writeFailure(SerialPort& p)
{
    EXPECT_EQ(p.write(&g_byte, 1), SerialPort::kFailed);
    return p.lastError();
}

// Port number 0 is refused before the path is tried, so it reports the same text as opening with
// no number set.
INSTANTIATE_TEST_SUITE_P(
    Messages, ClosedPortTest,
    ::testing::Values(
        ClosedCase{"OpenWithoutNumber", [](SerialPort& p) { return p.setOpen(true); }, "CComPort: no port index!"},
        ClosedCase{"SetPortZero", [](SerialPort& p) { return p.setPort(0, "/dev/gyvar-no-such-device"); },
                   "CComPort: no port index!"},
        ClosedCase{"Baudrate", [](SerialPort& p) { return p.setBaudRate(19200); }, "CComPort:not active,SetBaudrate failed!"},
        ClosedCase{"Binary", [](SerialPort& p) { return p.setBinary(true); }, "CComPort:not active,SetBinary failed!"},
        ClosedCase{"Parity", [](SerialPort& p) { return p.setParity(2); }, "CComPort:not active,SetParity failed!"},
        ClosedCase{"StopBits", [](SerialPort& p) { return p.setStopBits(2); }, "CComPort:not active,SetStopBits failed!"},
        ClosedCase{"ByteSize", [](SerialPort& p) { return p.setByteSize(8); }, "CComPort:not active,SetByteSize failed!"},
        ClosedCase{"ReadTimeouts", [](SerialPort& p) { return p.setReadTimeouts(1, 2, 3); },
                   "CComPort:not active,SetReadTimeouts failed!"},
        ClosedCase{"WriteTimeouts", [](SerialPort& p) { return p.setWriteTimeouts(0, 0); },
                   "CComPort:not active,SetWriteTimeouts failed!"},
        ClosedCase{"Purge", [](SerialPort& p) { return p.purge(); }, "CComPort:not active,Purge failed!"},
        ClosedCase{"Read", readFailure, "CComPort:not active,Read failed!"},
        ClosedCase{"Write", writeFailure, "CComPort:not active,Write failed!"}),
    [](const ::testing::TestParamInfo<ClosedCase>& c) { return std::string(c.param.name); });

class PortTest : public ::testing::Test {
protected:
    // As the tests below show, these time-outs make a read return whatever is buffered at once, or
    // 0 after `constant` milliseconds when nothing comes.
    void openLinkStyle(SerialPort& port, std::uint32_t constant = 100)
    {
        port.setPort(1, pty.slavePath());
        port.setReadTimeouts(kMaxTimeout, kMaxTimeout, constant);
        port.setWriteTimeouts(0, 0);
    }

    test::PtyPair pty;
};

TEST_F(PortTest, PortNumberWithoutDeviceFailsToOpen)
{
    SerialPort port;
    // An empty path with a valid number still tries the open and fails with ENOENT.
    const Error e = port.setPort(2, "");
    EXPECT_EQ(e.kind, ErrorKind::OpenFailed);
    EXPECT_EQ(comPortText(e), "CComPort: open failed!");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(e.errnoValue(), ENOENT);
}

TEST_F(PortTest, MissingDeviceKeepsTheReason)
{
    SerialPort port;
    const Error e = port.setPort(1, "/dev/gyvar-no-such-device");
    EXPECT_EQ(e.kind, ErrorKind::OpenFailed);
    EXPECT_EQ(e.errnoValue(), ENOENT);
    // device() keeps the path even though the open failed.
    EXPECT_EQ(port.device(), "/dev/gyvar-no-such-device");
}

TEST_F(PortTest, NotATerminalFailsReadingItsSettingsAndStaysClosed)
{
    SerialPort port;
    // /dev/null opens but has no terminal settings, so reading the line state fails and the port
    // is closed again.
    const Error e = port.setPort(1, "/dev/null");
    EXPECT_EQ(e.kind, ErrorKind::GetLineFailed);
    EXPECT_EQ(comPortText(e), "CComPort:SetActive.GetCommState failed!");
    EXPECT_NE(e.errnoValue(), 0);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(PortTest, SecondOpenOfTheSameDeviceIsBusy)
{
    SerialPort first;
    first.setPort(1, pty.slavePath());
    SerialPort second;
    // The first port holds the device's exclusive-use flag, which ClosingTest reads directly, so a
    // second open gets EBUSY until the first one closes.
    const Error busy = second.setPort(1, pty.slavePath());
    EXPECT_EQ(busy.kind, ErrorKind::OpenFailed);
    EXPECT_EQ(busy.errnoValue(), EBUSY);
    first.setOpen(false);
    EXPECT_FALSE(second.setPort(1, pty.slavePath()));
    EXPECT_TRUE(second.isOpen());
}

// The exclusive-use flag lives on the device, not on our handle: left set after a close it keeps
// every ordinary user (root is let through) out for as long as anyone else holds the device, and
// here the test's own end of the pseudo-terminal does. The flag is read back directly, so this
// fails as root too; the reopen is what an ordinary user would see.
struct CloseCase {
    const char* name;
    std::function<void(std::unique_ptr<SerialPort>&)> close;
};

class ClosingTest : public PortTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingTest, LeavesTheDeviceFreeForTheNextOpen)
{
    auto port = std::make_unique<SerialPort>();
    port->setPort(1, pty.slavePath());
    int exclusive = 0;
    // TIOCGEXCL on the test's own slave descriptor reads the flag from the device itself, not from
    // SerialPort's handle.
    ASSERT_EQ(::ioctl(pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_NE(exclusive, 0);  // held: nobody else gets in meanwhile
    GetParam().close(port);
    ASSERT_EQ(::ioctl(pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    SerialPort next;
    EXPECT_FALSE(next.setPort(1, pty.slavePath()));
    EXPECT_TRUE(next.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTest,
    ::testing::Values(CloseCase{"SetActiveOff", [](auto& p) { p->setOpen(false); }},
                      CloseCase{"Destroyed", [](auto& p) { p.reset(); }},
                      CloseCase{"SetPortElsewhere",
                                [](auto& p) {
                                    // Switching to another number closes the current device first,
                                    // so the flag is cleared even though the new open fails.
                                    EXPECT_EQ(p->setPort(2, "/dev/gyvar-no-such-device").kind,
                                              ErrorKind::OpenFailed);
                                }}),
    [](const ::testing::TestParamInfo<CloseCase>& c) { return std::string(c.param.name); });

TEST_F(PortTest, OpeningSwitchesFlowControlOff)
{
    // As another program may have left the line: waiting on the modem lines and on stop and go
    // characters.
    termios t{};
    // Flow control is switched on and read back first, so the later check shows SerialPort's work
    // rather than what the pseudo-terminal refused.
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    t.c_cflag |= CRTSCTS;
    t.c_iflag |= IXON | IXOFF | IXANY;
    ASSERT_EQ(::tcsetattr(pty.slaveFd(), TCSANOW, &t), 0);
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    ASSERT_NE(t.c_iflag & IXOFF, 0u);
    ASSERT_NE(t.c_cflag & CRTSCTS, 0u);

    SerialPort port;
    port.setPort(1, pty.slavePath());
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u);
}

TEST_F(PortTest, OpeningMakesTheLineRawAndFillsTheCache)
{
    SerialPort port;
    port.setPort(1, pty.slavePath());
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(port.isLost());
    EXPECT_EQ(port.byteSize(), 8);
    EXPECT_TRUE(port.binary());
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    // Canonical input and echo are both off after the open.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
}

// A pseudo-terminal keeps speed, stop bits and the parity-check flag (it has no parity generator and
// only eight data bits), so those are what can be seen arriving at the line.
TEST_F(PortTest, SettersReachTheLine)
{
    SerialPort port;
    port.setPort(1, pty.slavePath());
    port.setBaudRate(9600);
    port.setParity(2);
    port.setStopBits(2);
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_NE(t.c_iflag & INPCK, 0u);
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    // The parity value is cached as given, while only its INPCK bit is visible on the line.
    EXPECT_EQ(port.parity(), 2);

    port.setBaudRate(19200);
    port.setParity(0);
    // Stop bits 2 set CSTOPB and 0 clears it.
    port.setStopBits(0);
    port.setByteSize(8);
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(t.c_iflag & INPCK, 0u);
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

TEST_F(PortTest, RefusedSettingFailsAndKeepsTheCache)
{
    SerialPort port;
    port.setPort(1, pty.slavePath());
    const auto before = port.baudRate();
    // 12345 is no termios speed, so the line refuses it with EINVAL and the cached baud rate is
    // left as it was.
    const Error baud = port.setBaudRate(12345);
    EXPECT_EQ(baud.kind, ErrorKind::SetLineFailed);
    EXPECT_EQ(baud.errnoValue(), EINVAL);
    EXPECT_EQ(comPortText(baud), "CComPort:SetBaudrate.SetCommState failed!");
    EXPECT_EQ(port.baudRate(), before);
    // A byte size of 9 is refused the same way, with its own message.
    EXPECT_EQ(comPortText(port.setByteSize(9)), "CComPort:SetByteSize.SetCommState failed!");
    // Setting the cached value again succeeds without a call, even right after a refusal.
    EXPECT_FALSE(port.setBaudRate(before)) << "the cached value needs no call";
}

TEST_F(PortTest, CachedSettingMakesNoSystemCall)
{
    SerialPort port;
    port.setPort(1, pty.slavePath());
    port.setBaudRate(19200);
    port.setBinary(true);
    port.setParity(0);
    port.setStopBits(0);
    port.setByteSize(8);

    const std::function<void()> same[] = {
        [&] { port.setBaudRate(19200); }, [&] { port.setBinary(true); }, [&] { port.setParity(0); },
        [&] { port.setStopBits(0); },     [&] { port.setByteSize(8); },
    };
    for (const auto& set : same) {
        // The systemCalls counter is compared around each repeated setter; none of them may touch
        // the line.
        const auto calls = port.systemCalls();
        set();
        EXPECT_EQ(port.systemCalls(), calls);
    }
    const auto calls = port.systemCalls();
    port.setBaudRate(38400);
    // A real change makes at least one call, which shows the counter does move.
    EXPECT_GT(port.systemCalls(), calls);
}

TEST_F(PortTest, ReadTimeOutReturnsZero)
{
    SerialPort port;
    openLinkStyle(port, 50);
    std::uint8_t b = 0;
    // With nothing sent, the read ends after the 50 ms constant with 0 and does not mark the port
    // lost.
    EXPECT_EQ(port.read(&b, 1), 0);
    EXPECT_FALSE(port.isLost());
}

TEST_F(PortTest, ReadReturnsWhatIsBufferedAtOnce)
{
    SerialPort port;
    openLinkStyle(port, 5000);
    pty.write({1, 2, 3});
    // Waiting until the slave holds all three bytes makes sure the read starts with them already
    // buffered.
    ASSERT_TRUE(pty.waitPending(3, 5s));
    std::uint8_t buf[8] = {};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.read(buf, 8), 3);
    // Far below the 5 s constant: the read did not wait for the remaining five bytes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[2], 3);
}

TEST_F(PortTest, WriteReachesTheOtherEnd)
{
    SerialPort port;
    openLinkStyle(port);
    const std::uint8_t probe[] = {0xFA, 0x44};
    EXPECT_EQ(port.write(probe, 2), 2);
    EXPECT_EQ(pty.read(2, 5s), (std::vector<std::uint8_t>{0xFA, 0x44}));
}

TEST_F(PortTest, PurgeEmptiesTheInput)
{
    SerialPort port;
    openLinkStyle(port, 50);
    pty.write({7, 8, 9});
    ASSERT_TRUE(pty.waitPending(3, 5s));
    std::uint8_t b = 0;
    ASSERT_EQ(port.read(&b, 1), 1);  // the rest now waits inside the port
    port.purge();
    // After a purge, the mask is back at kPurgeAll.
    EXPECT_EQ(port.purgeMask(), kPurgeAll);
    EXPECT_EQ(port.read(&b, 1), 0);
}

TEST_F(PortTest, PurgeMaskFallsBackToAllActions)
{
    SerialPort port;
    openLinkStyle(port, 50);
    // A narrower mask applies to the next purge only; afterwards the mask falls back to kPurgeAll.
    port.setPurgeMask(kPurgeTxClear);
    pty.write({7});
    ASSERT_TRUE(pty.waitPending(1, 5s));
    port.purge();  // output only: the input byte stays
    EXPECT_EQ(port.purgeMask(), kPurgeAll);
    std::uint8_t b = 0;
    EXPECT_EQ(port.read(&b, 1), 1);
}

TEST_F(PortTest, RemovalDuringReadGivesMinusOneAndLost)
{
    SerialPort port;
    openLinkStyle(port, 20000);
    std::uint8_t b = 0;
    auto reader = std::async(std::launch::async, [&] { return port.read(&b, 1); });
    std::this_thread::sleep_for(100ms);  // give the read time to block; the result is the same if it did not
    // Closing both ends of the pair while the read waits makes it return -1 and marks the port
    // lost.
    pty.unplug();
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reader.get(), -1);
    EXPECT_TRUE(port.isLost());
}

TEST_F(PortTest, RemovalBeforeWriteGivesMinusOneAndLost)
{
    SerialPort port;
    openLinkStyle(port);
    pty.unplug();
    const std::uint8_t b = 0xF8;
    EXPECT_EQ(port.write(&b, 1), SerialPort::kGone);
    EXPECT_EQ(port.lastError().kind, ErrorKind::DeviceRemoved);
    EXPECT_TRUE(port.isLost());
}

TEST_F(PortTest, ReopeningClearsLost)
{
    // `other` is declared before `port`, so it is destroyed after it and the reopened device
    // outlives the port.
    test::PtyPair other;
    SerialPort port;
    openLinkStyle(port);
    pty.unplug();
    std::uint8_t b = 0;
    EXPECT_EQ(port.read(&b, 1), -1);
    ASSERT_TRUE(port.isLost());
    // Opening another device clears the lost flag.
    port.setPort(2, other.slavePath());
    EXPECT_FALSE(port.isLost());
}

TEST_F(PortTest, InterruptedReadReturnsEarly)
{
    SerialPort port;
    openLinkStyle(port, 20000);
    std::atomic<bool> stop{false};
    std::uint8_t b = 0;
    auto reader = std::async(std::launch::async, [&] { return port.read(&b, 1, stop); });
    // The stop flag may be set before or during the read; either way it returns 0 long before the
    // 20 s constant.
    stop = true;
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
}

// Output held by flow control (here stopped on the line itself, as a far end's stop would): the
// byte can never leave. The write must give up as a failure instead of blocking its caller for good.
class HeldLineTest : public PortTest {
protected:
    void TearDown() override
    {
        release();
        PortTest::TearDown();
    }
    // TCOOFF suspends output on the slave, so bytes the port writes never reach the master.
    void hold() { ASSERT_EQ(::tcflow(pty.slaveFd(), TCOOFF), 0); }
    // Lets a write that is still blocked go, so that a failing test does not hang.
    void release() { ::tcflow(pty.slaveFd(), TCOON); }
};

TEST_F(HeldLineTest, WriteThatCannotLeaveFails)
{
    SerialPort port;
    openLinkStyle(port);
    hold();
    const std::uint8_t b = 0xF8;
    // The write runs on its own thread so that a blocked write cannot hang the test thread.
    auto writer = std::async(std::launch::async, [&]() -> std::string {
        if (port.write(&b, 1) != SerialPort::kFailed) return "no failure";
        EXPECT_EQ(port.lastError().errnoValue(), ETIMEDOUT);
        return comPortText(port.lastError());
    });
    const bool ended = writer.wait_for(10s) == std::future_status::ready;
    // Output is resumed before the checks, so a write that is still blocked can finish; otherwise
    // the async future's destructor would wait for it.
    release();
    EXPECT_TRUE(ended) << "the write was still blocked after 10 s";
    EXPECT_EQ(writer.get(), "CComPort:Write.WriteFile failed!");
    // A write that timed out is a failure, not a lost device.
    EXPECT_FALSE(port.isLost());
}

TEST_F(HeldLineTest, InterruptedWriteReturnsEarly)
{
    SerialPort port;
    openLinkStyle(port);
    hold();
    std::atomic<bool> stop{false};
    const std::uint8_t b = 0xF8;
    auto writer = std::async(std::launch::async, [&] { return port.write(&b, 1, stop); });
    stop = true;
    ASSERT_EQ(writer.wait_for(10s), std::future_status::ready);
    // An interrupted write returns 0 rather than kFailed.
    EXPECT_EQ(writer.get(), 0);
}

} // namespace
