#include <gtest/gtest.h>

#include <future>
#include <memory>

#include <termios.h>

#include "link/PtyPair.h"
#include "link/ReceiveThread.h"
#include "link/WaitFor.h"

using namespace gyvar;
using namespace std::chrono_literals;
using test::waitFor;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes recordWith(std::uint8_t first)
{
    Bytes r(256, 0x11);
    r[0] = first;
    return r;
}

Bytes keepAliveBytes() { return Bytes(ReceiveThread::kKeepAliveBytes, ReceiveThread::kKeepAliveByte); }

class ReceiveThreadTest : public ::testing::Test {
protected:
    // `readTimeoutMs` is long by default so that a time-out never mixes into what a test looks at.
    void start(std::uint32_t readTimeoutMs = 20000, std::function<void()> tick = {})
    {
        port.setPort(1, pty.slavePath());
        port.setReadTimeouts(kMaxTimeout, kMaxTimeout, readTimeoutMs);
        port.setWriteTimeouts(0, 0);
        if (!tick) tick = [this] { ticks.fetch_add(1); };
        reader = std::make_unique<ReceiveThread>(port, [tick](const LinkSnapshot&) { tick(); });
        reader->setPaused(false);
    }
    void TearDown() override
    {
        reader.reset();
    }

    // Sends a record and waits until the thread holds it.
    void deliver(const Bytes& record)
    {
        pty.write(test::encodeRecord(record));
        ASSERT_TRUE(waitFor([&] { return reader->deviceRecord()[0] == record[0]; }))
            << "record " << int{record[0]} << " not taken; the thread holds " << int{reader->deviceRecord()[0]}
            << " after " << reader->keepAliveCount() << " keep-alives";
    }

    test::PtyPair pty;
    SerialPort port;
    std::atomic<int> ticks{0};
    std::unique_ptr<ReceiveThread> reader;
};

TEST_F(ReceiveThreadTest, StartsPausedWithNoAdapter)
{
    SerialPort closed;
    ReceiveThread r(closed, {});
    EXPECT_TRUE(r.isPaused());
    EXPECT_EQ(r.linkState(), LinkState::NoAdapter);
    EXPECT_EQ(r.statusText(), "--------");
    r.setPaused(false);
    EXPECT_TRUE(waitFor([&] { return r.linkState() == LinkState::NoAdapter; }));
}

TEST_F(ReceiveThreadTest, RecordArrivesAndConnects)
{
    start();
    pty.write({0xEE});
    deliver(recordWith(0x21));
    EXPECT_EQ(reader->linkState(), LinkState::Connected);
    EXPECT_EQ(reader->deviceRecord()[1], 0x11);
}

TEST_F(ReceiveThreadTest, DataBeforeARecordMeansConnecting)
{
    start();
    pty.write({0xEE, 0x1, 0x2});
    EXPECT_TRUE(waitFor([&] { return reader->linkState() == LinkState::Connecting; }));
}

TEST_F(ReceiveThreadTest, TickRunsOnceUntilNotifiedIsCleared)
{
    start();
    pty.write({0xEE});
    deliver(recordWith(1));
    EXPECT_EQ(ticks.load(), 1);
    EXPECT_TRUE(reader->isNotified());
    deliver(recordWith(2));
    deliver(recordWith(3));
    EXPECT_EQ(ticks.load(), 1);
    reader->clearNotified();
    deliver(recordWith(4));
    EXPECT_TRUE(waitFor([&] { return ticks.load() == 2; }));
    deliver(recordWith(5));
    EXPECT_EQ(ticks.load(), 2);
}

class WrongLengthTest : public ReceiveThreadTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(WrongLengthTest, LeavesDeviceRecordUnchanged)
{
    start();
    pty.write({0xEE});
    deliver(recordWith(0x42));
    reader->clearNotified();
    pty.write(test::encodeRecord(recordWith(0x99), GetParam()));
    // A junk byte behind the record: its keep-alive shows that the record's end byte was handled.
    pty.write({0x55});
    EXPECT_EQ(pty.read(keepAliveBytes().size(), 10s), keepAliveBytes());
    EXPECT_EQ(reader->deviceRecord()[0], 0x42);
    EXPECT_EQ(ticks.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, WrongLengthTest, ::testing::Values(511u, 513u));

TEST_F(ReceiveThreadTest, JunkByteSendsAKeepAlive)
{
    start();
    pty.write({0x10});
    EXPECT_EQ(pty.read(keepAliveBytes().size(), 10s), keepAliveBytes());
    EXPECT_EQ(reader->keepAliveCount(), 1u);
}

TEST_F(ReceiveThreadTest, ZeroRunBreaksTheLinkWhileRecordsArrive)
{
    start();
    pty.write({0xEE});
    deliver(recordWith(1));
    ASSERT_EQ(reader->linkState(), LinkState::Connected);
    pty.write(Bytes(257, 0));
    EXPECT_EQ(pty.read(keepAliveBytes().size(), 10s), keepAliveBytes());
    EXPECT_EQ(reader->linkState(), LinkState::NoDevice);  // long before the 20 s read time-out
    EXPECT_EQ(reader->statusText(), "--------");
    pty.write({0xEE});
    deliver(recordWith(2));
    EXPECT_EQ(reader->linkState(), LinkState::Connected);
}

TEST_F(ReceiveThreadTest, ABrokenStreamBeginsANewOneAtItsNextRecordAndAPauseDoesNot)
{
    start();
    EXPECT_EQ(reader->streamCount(), 0u);
    pty.write({0xEE});
    deliver(recordWith(1));
    deliver(recordWith(2));
    EXPECT_EQ(reader->streamCount(), 1u);
    // A pause (a save) is no break: the unit on the cable is the same.
    reader->setPaused(true);
    reader->setPaused(false);
    pty.write({0xEE});
    deliver(recordWith(3));
    EXPECT_EQ(reader->streamCount(), 1u);
    // Silence long enough to break the stream, as when a unit is taken off the cable.
    pty.write(Bytes(257, 0));
    EXPECT_EQ(pty.read(keepAliveBytes().size(), 10s), keepAliveBytes());
    EXPECT_EQ(reader->streamCount(), 1u);
    pty.write({0xEE});
    deliver(recordWith(4));
    EXPECT_EQ(reader->streamCount(), 2u);
    deliver(recordWith(5));
    EXPECT_EQ(reader->streamCount(), 2u);
}

TEST_F(ReceiveThreadTest, TimeOutMeansNoDeviceAndSendsAKeepAlive)
{
    start(100);
    EXPECT_EQ(pty.read(keepAliveBytes().size(), 10s), keepAliveBytes());
    EXPECT_TRUE(waitFor([&] { return reader->linkState() == LinkState::NoDevice; }));
}

TEST_F(ReceiveThreadTest, PausedThreadNeitherReadsNorWrites)
{
    start(100);
    reader->setPaused(true);
    EXPECT_TRUE(reader->isPaused());
    pty.read(1000, 300ms);  // whatever the thread sent before the pause
    pty.write({0x10, 0x20, 0x30});
    ASSERT_TRUE(pty.waitPending(3, 5s));
    // Nothing to wait for: the check is that nothing happens while paused.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(pty.pendingForSlave(), 3);
    EXPECT_TRUE(pty.read(1, 100ms).empty());
    const auto keepAlives = reader->keepAliveCount();
    reader->setPaused(false);
    EXPECT_EQ(pty.read(keepAliveBytes().size(), 10s), keepAliveBytes());
    EXPECT_GT(reader->keepAliveCount(), keepAlives);
}

TEST_F(ReceiveThreadTest, PauseIsQuickWhileAReadWaits)
{
    start();
    std::this_thread::sleep_for(100ms);  // let the thread settle into its 20 s read
    auto pause = std::async(std::launch::async, [&] { reader->setPaused(true); });
    EXPECT_EQ(pause.wait_for(10s), std::future_status::ready);
}

TEST_F(ReceiveThreadTest, PauseNeverDeadlocksAgainstAWaitingTick)
{
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> first{true};
    start(20000, [&] {
        if (first.exchange(false)) {
            entered.set_value();
            released.wait();  // like a blocking call onto a window thread that is busy pausing
        }
    });
    pty.write({0xEE});
    pty.write(test::encodeRecord(recordWith(7)));
    ASSERT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);
    auto pause = std::async(std::launch::async, [&] { reader->setPaused(true); });
    EXPECT_EQ(pause.wait_for(10s), std::future_status::ready);
    release.set_value();
    pause.wait();
    EXPECT_TRUE(reader->isPaused());
    reader.reset();  // joined before the promises the tick waits on go away
}

// Half a record, then something that loses bytes in between (a pause while the window used and
// purged the port, or a keep-alive's own purge), then the other half of some record. Counting on
// would join the halves into a record that passes; the decoder must start afresh instead.
class BrokenRecordTest;

struct BreakCase {
    const char* name;
    std::function<void(BrokenRecordTest&)> lose;
};

class BrokenRecordTest : public ReceiveThreadTest, public ::testing::WithParamInterface<BreakCase> {
public:
    void pauseAndResume()
    {
        reader->setPaused(true);
        reader->setPaused(false);
    }
    void pokeWithJunk()
    {
        pty.write({0x10});
        EXPECT_EQ(pty.read(keepAliveBytes().size(), 10s), keepAliveBytes());
    }
};

TEST_P(BrokenRecordTest, HalvesOfTwoRecordsNeverMakeOne)
{
    start();
    pty.write({0xEE});
    deliver(recordWith(0x42));
    const Bytes other = test::encodeRecord(recordWith(0x99));
    pty.write(Bytes(other.begin(), other.begin() + 256));
    ASSERT_TRUE(waitFor([&] { return pty.pendingForSlave() == 0; }));
    std::this_thread::sleep_for(200ms);  // the half is decoded; the result is the same if it was not
    GetParam().lose(*this);
    const auto keepAlives = reader->keepAliveCount();
    pty.write(Bytes(other.begin() + 256, other.end()));
    // A junk byte behind it: its keep-alive shows that the end byte was handled.
    pty.write({0x55});
    EXPECT_EQ(pty.read(keepAliveBytes().size(), 10s), keepAliveBytes());
    EXPECT_EQ(reader->deviceRecord()[0], 0x42);
    // And the next whole record is taken as usual.
    pty.write({0xEE});
    deliver(recordWith(0x77));
    // The junk byte's keep-alive was the only one: a read that the pause cut short is no time-out,
    // whose keep-alive would purge the port while the next record comes in.
    EXPECT_EQ(reader->keepAliveCount(), keepAlives + 1);
}

INSTANTIATE_TEST_SUITE_P(Losses, BrokenRecordTest,
                         ::testing::Values(BreakCase{"PauseAndResume", &BrokenRecordTest::pauseAndResume},
                                           BreakCase{"KeepAlivePurge", &BrokenRecordTest::pokeWithJunk}),
                         [](const ::testing::TestParamInfo<BreakCase>& c) { return std::string(c.param.name); });

// A "ReadTimeout" of a millisecond makes every read come back almost at once. The loop must not
// turn that into a spin of keep-alives: it may not come round faster than once a batch.
TEST_F(ReceiveThreadTest, TinyReadTimeoutDoesNotSpin)
{
    start(1);
    ASSERT_FALSE(pty.read(keepAliveBytes().size(), 10s).empty());
    const auto before = reader->keepAliveCount();
    const auto from = std::chrono::steady_clock::now();
    pty.read(1000000, 1s);  // drained meanwhile, so that no write ever waits
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    const double perSecond = static_cast<double>(reader->keepAliveCount() - before) / seconds;
    // At most one a batch (20 a second); a load on the machine only makes it fewer.
    EXPECT_LE(perSecond, 1000.0 / static_cast<double>(ReceiveThread::kBatchRest.count()) * 1.5);
    EXPECT_EQ(reader->linkState(), LinkState::NoDevice);
}

// A keep-alive whose bytes cannot leave (output held, as flow control from the far end would):
// it ends as a broken stream instead of blocking the thread for good, and a pause meanwhile is
// not held up by it.
class HeldKeepAliveTest : public ReceiveThreadTest {
protected:
    void TearDown() override
    {
        release();
        ReceiveThreadTest::TearDown();
    }
    void hold() { ASSERT_EQ(::tcflow(pty.slaveFd(), TCOOFF), 0); }
    void release() { ::tcflow(pty.slaveFd(), TCOON); }
};

TEST_F(HeldKeepAliveTest, FailsAsABrokenStream)
{
    start();
    pty.write({0xEE});
    deliver(recordWith(1));
    ASSERT_EQ(reader->linkState(), LinkState::Connected);
    hold();
    pty.write({0x10});
    const bool broken = waitFor([&] { return reader->linkState() == LinkState::NoDevice; }, 10s);
    release();
    EXPECT_TRUE(broken) << "the keep-alive was still blocked after 10 s";
    EXPECT_EQ(reader->statusText(), "--------");
    EXPECT_EQ(reader->keepAliveCount(), 1u);
}

TEST_F(HeldKeepAliveTest, PauseIsNotHeldUp)
{
    start();
    hold();
    pty.write({0x10});
    ASSERT_TRUE(waitFor([&] { return reader->keepAliveCount() == 1; }));
    std::this_thread::sleep_for(100ms);  // let it block in its write; the result is the same if it did not
    auto pause = std::async(std::launch::async, [&] { reader->setPaused(true); });
    const bool paused = pause.wait_for(10s) == std::future_status::ready;
    release();
    EXPECT_TRUE(paused) << "the pause waited more than 10 s";
    pause.wait();
    EXPECT_TRUE(reader->isPaused());
}

TEST_F(ReceiveThreadTest, RemovalMeansNoDeviceAndLost)
{
    start();
    pty.write({0xEE});
    deliver(recordWith(1));
    pty.unplug();
    EXPECT_TRUE(waitFor([&] { return port.isLost() && reader->linkState() == LinkState::NoDevice; }));
    // The thread keeps running (and stops cleanly in the destructor).
}

TEST_F(ReceiveThreadTest, DestructorStopsAThreadInARead)
{
    start();
    std::this_thread::sleep_for(100ms);
    auto stop = std::async(std::launch::async, [&] { reader.reset(); });
    EXPECT_EQ(stop.wait_for(10s), std::future_status::ready);
}

} // namespace
