/*
 * Checks CComPort, a serial port opened by slot number, against pseudo-terminal pairs whose slave
 * paths PortSlots maps to numbers. SetPort both selects and opens a slot, so every other call in
 * these tests comes after it. The tests check several things: the exact exception texts, the errno
 * kept in LastOpenError, the device-wide exclusive flag, the raw line with flow control off,
 * setters reaching the termios settings and skipping system calls when the value is cached,
 * timeouts, purging, and -1 plus Lost when the device goes away. PortSlots is a shared table, so
 * fixtures set it up and clear it around each test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <thread>

#include <sys/ioctl.h>
#include <termios.h>

#include "link/CComPort.h"
#include "link/PortSlots.h"
#include "link/PtyPair.h"

using namespace gyvar;
using namespace std::chrono_literals;

namespace {

// Each operation on a port that was never opened, with the message it must throw.
struct ClosedCase {
    // Becomes the test name suffix through the naming lambda of the instantiation.
    const char* name;
    // Receives a port that has never been opened; no PortSlots table is set up for this suite.
    std::function<void(CComPort&)> op;
    // Compared with e.what() character for character, so a changed text fails here.
    const char* message;
};

class ClosedPortTest : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedPortTest, ThrowsItsMessage)
{
    CComPort port;
    try {
        GetParam().op(port);
        FAIL() << "no exception";
    } catch (const CComPortError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    // A call that throws must not leave the port open as a side effect.
    EXPECT_FALSE(port.Active());
}

// Lives at file scope so the capture-less lambdas in the value list can hand Read and Write a
// valid one-byte buffer.
std::uint8_t g_byte = 0;

INSTANTIATE_TEST_SUITE_P(
    Messages, ClosedPortTest,
    ::testing::Values(
        ClosedCase{"OpenWithoutNumber", [](CComPort& p) { p.SetActive(true); }, "CComPort: no port index!"},
        ClosedCase{"SetPortZero", [](CComPort& p) { p.SetPort(0); }, "CComPort: no port index!"},
        ClosedCase{"Baudrate", [](CComPort& p) { p.SetBaudrate(19200); }, "CComPort:not active,SetBaudrate failed!"},
        ClosedCase{"Binary", [](CComPort& p) { p.SetBinary(true); }, "CComPort:not active,SetBinary failed!"},
        ClosedCase{"Parity", [](CComPort& p) { p.SetParity(2); }, "CComPort:not active,SetParity failed!"},
        ClosedCase{"StopBits", [](CComPort& p) { p.SetStopBits(2); }, "CComPort:not active,SetStopBits failed!"},
        ClosedCase{"ByteSize", [](CComPort& p) { p.SetByteSize(8); }, "CComPort:not active,SetByteSize failed!"},
        ClosedCase{"ReadTimeouts", [](CComPort& p) { p.SetReadTimeouts(1, 2, 3); },
                   "CComPort:not active,SetReadTimeouts failed!"},
        ClosedCase{"WriteTimeouts", [](CComPort& p) { p.SetWriteTimeouts(0, 0); },
                   "CComPort:not active,SetWriteTimeouts failed!"},
        ClosedCase{"Purge", [](CComPort& p) { p.Purge(); }, "CComPort:not active,Purge failed!"},
        ClosedCase{"Read", [](CComPort& p) { p.Read(&g_byte, 1); }, "CComPort:not active,Read failed!"},
        ClosedCase{"Write", [](CComPort& p) { p.Write(&g_byte, 1); }, "CComPort:not active,Write failed!"}),
    [](const ::testing::TestParamInfo<ClosedCase>& c) { return std::string(c.param.name); });

class PortTest : public ::testing::Test {
protected:
    // Runs after the pty member is built, so its slave path exists and becomes slot 1, the only
    // slot.
    void SetUp() override { PortSlots::set({pty.slavePath()}); }
    // Empties the global table so no later test finds this test's device, which is destroyed with
    // the fixture.
    void TearDown() override { PortSlots::set({}); }

    // Opens slot 1 first, because the timeout setters throw on a closed port. As the read tests
    // below show, with both maximum values a read returns what is already buffered at once and
    // waits up to `constant` ms only when nothing is there.
    void openLinkStyle(CComPort& port, std::uint32_t constant = 100)
    {
        port.SetPort(1);
        port.SetReadTimeouts(kMaxTimeout, kMaxTimeout, constant);
        port.SetWriteTimeouts(0, 0);
    }

    test::PtyPair pty;
};

TEST_F(PortTest, SlotWithoutDeviceFailsToOpen)
{
    CComPort port;
    try {
        port.SetPort(2);
        FAIL() << "no exception";
    } catch (const CComPortError& e) {
        EXPECT_STREQ(e.what(), "CComPort: open failed!");
    }
    EXPECT_FALSE(port.Active());
    // The table holds only slot 1, so slot 2 has no device and the open fails with ENOENT.
    EXPECT_EQ(port.LastOpenError(), ENOENT);
}

TEST_F(PortTest, MissingDeviceKeepsTheReason)
{
    // Replaces the fixture's table for this test only; TearDown still clears it.
    PortSlots::set({"/dev/gyvar-no-such-device"});
    CComPort port;
    EXPECT_THROW(port.SetPort(1), CComPortError);
    EXPECT_EQ(port.LastOpenError(), ENOENT);
    EXPECT_EQ(port.Device(), "/dev/gyvar-no-such-device");
}

TEST_F(PortTest, NotATerminalFailsReadingItsSettingsAndStaysClosed)
{
    // /dev/null opens but is not a terminal, so reading its line settings fails and the port must
    // close again.
    PortSlots::set({"/dev/null"});
    CComPort port;
    try {
        port.SetPort(1);
        FAIL() << "no exception";
    } catch (const CComPortError& e) {
        EXPECT_STREQ(e.what(), "CComPort:SetActive.GetCommState failed!");
    }
    EXPECT_FALSE(port.Active());
}

TEST_F(PortTest, SecondOpenOfTheSameDeviceIsBusy)
{
    CComPort first;
    first.SetPort(1);
    CComPort second;
    EXPECT_THROW(second.SetPort(1), CComPortError);
    // The first port still holds the device, so the second open fails with EBUSY.
    EXPECT_EQ(second.LastOpenError(), EBUSY);
    first.SetActive(false);
    // Once the first port is closed the same object can open, and a successful open resets
    // LastOpenError to 0.
    EXPECT_NO_THROW(second.SetPort(1));
    EXPECT_EQ(second.LastOpenError(), 0);
}

// The exclusive-use flag lives on the device, not on our handle: left set after a close it keeps
// every ordinary user (root is let through) out for as long as anyone else holds the device, and
// here the test's own end of the pseudo-terminal does. The flag is read back directly, so this
// fails as root too; the reopen is what an ordinary user would see.
struct CloseCase {
    const char* name;
    // Takes the owning pointer so that the Destroyed case can delete the port.
    std::function<void(std::unique_ptr<CComPort>&)> close;
};

// Adds parameters to PortTest so each close case gets its own pty and slot table.
class ClosingTest : public PortTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingTest, LeavesTheDeviceFreeForTheNextOpen)
{
    auto port = std::make_unique<CComPort>();
    port->SetPort(1);
    int exclusive = 0;
    // TIOCGEXCL reads the flag through the test's own slave descriptor; it sees CComPort's setting
    // because the flag belongs to the device.
    ASSERT_EQ(::ioctl(pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_NE(exclusive, 0);  // held: nobody else gets in meanwhile
    GetParam().close(port);
    ASSERT_EQ(::ioctl(pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    CComPort next;
    EXPECT_NO_THROW(next.SetPort(1));
    EXPECT_EQ(next.LastOpenError(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTest,
    ::testing::Values(CloseCase{"SetActiveOff", [](auto& p) { p->SetActive(false); }},
                      CloseCase{"Destroyed", [](auto& p) { p.reset(); }},
                      CloseCase{"SetPortElsewhere",
                                [](auto& p) {
                                    // Slot 1 keeps the open pty and slot 2 is missing. Switching
                                    // must release slot 1 even though the new open then throws.
                                    PortSlots::set({PortSlots::device(1), "/dev/gyvar-no-such-device"});
                                    EXPECT_THROW(p->SetPort(2), CComPortError);
                                }}),
    [](const ::testing::TestParamInfo<CloseCase>& c) { return std::string(c.param.name); });

TEST_F(PortTest, OpeningSwitchesFlowControlOff)
{
    // As another program may have left the line: waiting on the modem lines and on stop and go
    // characters.
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    t.c_cflag |= CRTSCTS;
    t.c_iflag |= IXON | IXOFF | IXANY;
    // Sets the flags on the slave before CComPort opens it.
    ASSERT_EQ(::tcsetattr(pty.slaveFd(), TCSANOW, &t), 0);
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    ASSERT_NE(t.c_iflag & IXOFF, 0u);
    // Confirms the pty kept the flags, so the checks after opening prove CComPort cleared them.
    ASSERT_NE(t.c_cflag & CRTSCTS, 0u);

    CComPort port;
    port.SetPort(1);
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u);
}

TEST_F(PortTest, OpeningMakesTheLineRawAndFillsTheCache)
{
    CComPort port;
    port.SetPort(1);
    EXPECT_TRUE(port.Active());
    EXPECT_FALSE(port.Lost());
    EXPECT_EQ(port.ByteSize(), 8);
    EXPECT_TRUE(port.Binary());
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    // Raw means canonical line editing and echo are both off.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
}

// A pseudo-terminal keeps speed, stop bits and the parity-check flag (it has no parity generator and
// only eight data bits), so those are what can be seen arriving at the line.
TEST_F(PortTest, SettersReachTheLine)
{
    CComPort port;
    port.SetPort(1);
    port.SetBaudrate(9600);
    port.SetParity(2);
    port.SetStopBits(2);
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_NE(t.c_iflag & INPCK, 0u);
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    // Parity comes from the cache, since the pty itself does not generate parity.
    EXPECT_EQ(port.Parity(), 2);

    port.SetBaudrate(19200);
    port.SetParity(0);
    port.SetStopBits(0);
    port.SetByteSize(8);
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(t.c_iflag & INPCK, 0u);
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
    // CS8 is the only size a pty holds, so only eight bits can be checked on the line.
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

TEST_F(PortTest, RefusedSettingThrowsAndKeepsTheCache)
{
    CComPort port;
    port.SetPort(1);
    const auto before = port.Baudrate();
    try {
        // 12345 has no termios speed constant, so applying the setting fails.
        port.SetBaudrate(12345);
        FAIL() << "no exception";
    } catch (const CComPortError& e) {
        EXPECT_STREQ(e.what(), "CComPort:SetBaudrate.SetCommState failed!");
    }
    // A failed setter leaves the cached value as it was before the call.
    EXPECT_EQ(port.Baudrate(), before);
    try {
        // Nine data bits has no CSIZE value either.
        port.SetByteSize(9);
        FAIL() << "no exception";
    } catch (const CComPortError& e) {
        EXPECT_STREQ(e.what(), "CComPort:SetByteSize.SetCommState failed!");
    }
}

TEST_F(PortTest, CachedSettingMakesNoSystemCall)
{
    CComPort port;
    port.SetPort(1);
    port.SetBaudrate(19200);
    port.SetBinary(true);
    port.SetParity(0);
    port.SetStopBits(0);
    // Puts every setting in the cache so the repeats below find equal values.
    port.SetByteSize(8);

    const std::function<void()> same[] = {
        [&] { port.SetBaudrate(19200); }, [&] { port.SetBinary(true); }, [&] { port.SetParity(0); },
        [&] { port.SetStopBits(0); },     [&] { port.SetByteSize(8); },
    };
    for (const auto& set : same) {
        const auto calls = port.SystemCalls();
        set();
        // An equal value must return without any system call, so the counter stays unchanged.
        EXPECT_EQ(port.SystemCalls(), calls);
    }
    const auto calls = port.SystemCalls();
    port.SetBaudrate(38400);
    // A new value must reach the line, which costs at least one call.
    EXPECT_GT(port.SystemCalls(), calls);
}

TEST_F(PortTest, ReadTimeOutReturnsZero)
{
    CComPort port;
    // With nothing buffered, the read waits the 50 ms constant and returns 0, a timeout rather
    // than a lost device.
    openLinkStyle(port, 50);
    std::uint8_t b = 0;
    EXPECT_EQ(port.Read(&b, 1), 0);
    EXPECT_FALSE(port.Lost());
}

TEST_F(PortTest, ReadReturnsWhatIsBufferedAtOnce)
{
    CComPort port;
    openLinkStyle(port, 5000);
    pty.write({1, 2, 3});
    // Waits until the bytes are pending on the port side, so the read's result does not depend on
    // timing.
    ASSERT_TRUE(pty.waitPending(3, 5s));
    std::uint8_t buf[8] = {};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buf, 8), 3);
    // Far below the 5 s constant: the read did not wait for the remaining five bytes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[2], 3);
}

TEST_F(PortTest, WriteReachesTheOtherEnd)
{
    CComPort port;
    openLinkStyle(port);
    const std::uint8_t probe[] = {0xFA, 0x44};
    EXPECT_EQ(port.Write(probe, 2), 2);
    EXPECT_EQ(pty.read(2, 5s), (std::vector<std::uint8_t>{0xFA, 0x44}));
}

TEST_F(PortTest, PurgeEmptiesTheInput)
{
    CComPort port;
    openLinkStyle(port, 50);
    pty.write({7, 8, 9});
    ASSERT_TRUE(pty.waitPending(3, 5s));
    std::uint8_t b = 0;
    ASSERT_EQ(port.Read(&b, 1), 1);  // the rest now waits inside the port
    port.Purge();
    EXPECT_EQ(port.PurgeMask(), kPurgeAll);
    // After the purge nothing is buffered, so this read times out with 0.
    EXPECT_EQ(port.Read(&b, 1), 0);
}

TEST_F(PortTest, PurgeMaskFallsBackToAllActions)
{
    CComPort port;
    openLinkStyle(port, 50);
    // The mask applies to the next Purge only; afterwards PurgeMask is back to kPurgeAll.
    port.SetPurgeMask(kPurgeTxClear);
    pty.write({7});
    ASSERT_TRUE(pty.waitPending(1, 5s));
    port.Purge();  // output only: the input byte stays
    EXPECT_EQ(port.PurgeMask(), kPurgeAll);
    std::uint8_t b = 0;
    EXPECT_EQ(port.Read(&b, 1), 1);
}

TEST_F(PortTest, RemovalDuringReadGivesMinusOneAndLost)
{
    CComPort port;
    openLinkStyle(port, 20000);
    std::uint8_t b = 0;
    // The 20 s constant means only the unplug can end this read within the 10 s wait below.
    auto reader = std::async(std::launch::async, [&] { return port.Read(&b, 1); });
    std::this_thread::sleep_for(100ms);  // give the read time to block; the result is the same if it did not
    pty.unplug();
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reader.get(), -1);
    EXPECT_TRUE(port.Lost());
}

TEST_F(PortTest, RemovalBeforeWriteGivesMinusOneAndLost)
{
    CComPort port;
    openLinkStyle(port);
    pty.unplug();
    const std::uint8_t b = 0xF8;
    EXPECT_EQ(port.Write(&b, 1), -1);
    EXPECT_TRUE(port.Lost());
}

TEST_F(PortTest, ReopeningClearsLost)
{
    // A second pty gives slot 2 a live device to reopen onto after slot 1 is lost.
    test::PtyPair other;
    PortSlots::set({pty.slavePath(), other.slavePath()});
    CComPort port;
    openLinkStyle(port);
    pty.unplug();
    std::uint8_t b = 0;
    EXPECT_EQ(port.Read(&b, 1), -1);
    ASSERT_TRUE(port.Lost());
    // Opening another slot resets Lost.
    port.SetPort(2);
    EXPECT_FALSE(port.Lost());
}

TEST_F(PortTest, InterruptedReadReturnsEarly)
{
    CComPort port;
    openLinkStyle(port, 20000);
    std::atomic<bool> stop{false};
    std::uint8_t b = 0;
    // The stop flag may be set before or during the read; in both cases the read must return 0
    // well before its 20 s constant.
    auto reader = std::async(std::launch::async, [&] { return port.Read(&b, 1, stop); });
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
        // Releases the line before the slot table is cleared, so a writer still blocked after a
        // failure can finish.
        release();
        PortTest::TearDown();
    }
    // TCOOFF suspends output on the slave, so written bytes cannot leave the port.
    void hold() { ASSERT_EQ(::tcflow(pty.slaveFd(), TCOOFF), 0); }
    // Lets a write that is still blocked go, so that a failing test does not hang.
    void release() { ::tcflow(pty.slaveFd(), TCOON); }
};

TEST_F(HeldLineTest, WriteThatCannotLeaveFails)
{
    CComPort port;
    openLinkStyle(port);
    hold();
    const std::uint8_t b = 0xF8;
    // The thread returns the exception text, so the check happens in the test thread.
    auto writer = std::async(std::launch::async, [&]() -> std::string {
        try {
            port.Write(&b, 1);
            return "no exception";
        } catch (const CComPortError& e) {
            return e.what();
        }
    });
    const bool ended = writer.wait_for(10s) == std::future_status::ready;
    // Releases the line before get(), because get() would block for as long as the write stays
    // stuck.
    release();
    EXPECT_TRUE(ended) << "the write was still blocked after 10 s";
    EXPECT_EQ(writer.get(), "CComPort:Write.WriteFile failed!");
    // A write that cannot leave is an error, not a removed device, so Lost stays false.
    EXPECT_FALSE(port.Lost());
}

TEST_F(HeldLineTest, InterruptedWriteReturnsEarly)
{
    CComPort port;
    openLinkStyle(port);
    hold();
    std::atomic<bool> stop{false};
    const std::uint8_t b = 0xF8;
    auto writer = std::async(std::launch::async, [&] { return port.Write(&b, 1, stop); });
    stop = true;
    ASSERT_EQ(writer.wait_for(10s), std::future_status::ready);
    // An interrupted write reports 0 bytes written instead of throwing.
    EXPECT_EQ(writer.get(), 0);
}

} // namespace
