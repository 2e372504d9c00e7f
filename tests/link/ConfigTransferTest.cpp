#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>

#include <termios.h>

#include "link/ConfigTransfer.h"
#include "link/LinkSetup.h"
#include "link/PtyPair.h"
#include "link/ReceiveThread.h"
#include "sim/VirtualUnit.h"

using namespace gyvar;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr int kReadTimeoutMs = 200;
// For a unit that must never look silent: a busy machine (or a sanitizer) can hold the unit's thread
// off the processor for longer than kReadTimeoutMs, which would end the handshake as if the unit
// had fallen silent. The handshake's own bound is still hit first.
constexpr int kPatientReadTimeoutMs = 1500;

TEST(ConfigTransferBlockTest, FactoryRecordOfABaseUnit)
{
    const Bytes block = ConfigTransfer::buildBlock(ConfigTransfer::pairList(kFactoryRecord, false));
    ASSERT_EQ(block.size(), 1u + 32 * 4 + 4);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 5), (Bytes{0xFA, 0x5C, 0x5B, 0x06, 0x07}));
    EXPECT_EQ(Bytes(block.end() - 4, block.end()), (Bytes{0x00, 0x00, 0x00, 0xF8}));
}

TEST(ConfigTransferBlockTest, CheckBytesWrapAround)
{
    // An offset 0 goes with 0xFF, a value 0xFF with 0x00.
    EXPECT_EQ(ConfigTransfer::buildBlock({0x00, 0xFF}), (Bytes{0xFA, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xF8}));
}

TEST(ConfigTransferBlockTest, RazoListHoldsThirtyNineEndingWith239)
{
    const Bytes pairs = ConfigTransfer::pairList(kFactoryRecord, true);
    ASSERT_EQ(pairs.size(), 78u);
    EXPECT_EQ(pairs[76], 239);
    const Bytes block = ConfigTransfer::buildBlock(pairs);
    EXPECT_EQ(block.size(), 1u + 39 * 4 + 4);
    EXPECT_EQ(block[1 + 38 * 4], 239);
}

// A link as the window has it after a scan: port set up, receive thread running, a virtual unit.
class TransferTest : public ::testing::Test {
protected:
    explicit TransferTest(UnitType type = UnitType::Type3A) : unit(type) {}

    void SetUp() override
    {
        reader = std::make_unique<ReceiveThread>(port, [](const LinkSnapshot&) {});
        ASSERT_TRUE(LinkSetup::open(port, 1, unit.devicePath(), kReadTimeoutMs));
        reader->setPaused(false);
        ASSERT_TRUE(unit.waitForRecords(1, 10s));
        hooks.busy = [this](bool on) { busyLog.push_back(on); };
        hooks.progress = [this](const TransferProgress& p) { steps.push_back(p); };
        hooks.pump = [this] { ++pumps; };
        hooks.pause = [this] { reader->setPaused(true); };
        hooks.resume = [this] {
            reader->clearNotified();
            reader->setPaused(false);
            ++resumes;
        };
        settings.writeDelayMs = 1;
    }
    void TearDown() override
    {
        reader.reset();
    }

    TransferResult save(const Bytes& pairs) { return ConfigTransfer(port, hooks).run(pairs, settings); }

    // The bytes the unit saw after the open command, from the first 0xFA on.
    Bytes sentAfterHandshake() const
    {
        const Bytes all = unit.received();
        const auto start = std::find(all.begin() + 2, all.end(), 0xFA);
        return Bytes(start, all.end());
    }

    VirtualUnit unit;
    SerialPort port;
    std::unique_ptr<ReceiveThread> reader;
    TransferHooks hooks;
    TransferSettings settings;
    std::vector<bool> busyLog;
    std::vector<TransferProgress> steps;
    int pumps = 0;
    int resumes = 0;
    bool unplugged = false;
};

TEST_F(TransferTest, FrameByteForByte)
{
    UnitRecord edit = kFactoryRecord;
    edit[151] = 0xFF;
    const Bytes pairs = ConfigTransfer::pairList(edit, false);
    ASSERT_EQ(save(pairs), TransferResult::Done);
    ASSERT_TRUE(unit.waitForSaves(1, 10s));
    const SaveFrame frame = unit.saves()[0];
    EXPECT_TRUE(frame.accepted);
    EXPECT_EQ(frame.bytes, ConfigTransfer::buildBlock(pairs));
    EXPECT_EQ(Bytes(frame.bytes.begin(), frame.bytes.begin() + 5), (Bytes{0xFA, 0x5C, 0x5B, 0x06, 0x07}));
    EXPECT_EQ(Bytes(frame.bytes.begin() + 5, frame.bytes.begin() + 9), (Bytes{151, 150, 0xFF, 0x00}));
    EXPECT_EQ(unit.record()[151], 0xFF);

    EXPECT_EQ(busyLog, (std::vector<bool>{true, false}));
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(reader->isPaused());
    // The four steps once each, in order, then every pair byte counted up to the list's length.
    ASSERT_EQ(steps.size(), 4u + pairs.size());
    const TransferStep order[] = {TransferStep::Started, TransferStep::Settled, TransferStep::StreamStopped,
                                  TransferStep::BlockStarted};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(steps[k].step, order[k]) << k;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const TransferProgress& p = steps[4 + i];
        EXPECT_EQ(p.step, TransferStep::PairByteWritten) << i;
        EXPECT_EQ(p.written, i + 1) << i;
        EXPECT_EQ(p.total, pairs.size()) << i;
    }
    EXPECT_GE(pumps, static_cast<int>(steps.size()));
}

TEST_F(TransferTest, NewRecordComesBackAfterTheSave)
{
    UnitRecord edit = kFactoryRecord;
    edit[187] = 55;
    ASSERT_EQ(save(ConfigTransfer::pairList(edit, false)), TransferResult::Done);
    EXPECT_TRUE(unit.waitForStreaming(true, 10s));
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (reader->deviceRecord()[187] != 55 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(reader->deviceRecord()[187], 55);
}

struct ModeCase {
    const char* name;
    int mode;
    bool echo;
    bool chatter;
    int writeDelayMs;
    TransferResult expected;
    int readTimeoutMs = kReadTimeoutMs;
};

class HandshakeTest : public TransferTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(HandshakeTest, EndsAsExpected)
{
    const ModeCase& c = GetParam();
    unit.setEchoHandshake(c.echo);
    unit.setChatterAfterStop(c.chatter);
    settings.rxTxMode = c.mode;
    settings.writeDelayMs = c.writeDelayMs;
    reader->setPaused(true);  // the port is the receive thread's while it runs
    port.setReadTimeouts(kMaxTimeout, kMaxTimeout, static_cast<std::uint32_t>(c.readTimeoutMs));
    reader->setPaused(false);
    ASSERT_LT(std::chrono::milliseconds(c.readTimeoutMs), settings.handshakeLimit);
    const Bytes pairs = ConfigTransfer::pairList(kFactoryRecord, false);
    EXPECT_EQ(save(pairs), c.expected);
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(reader->isPaused());
    if (c.expected == TransferResult::Done) {
        ASSERT_TRUE(unit.waitForSaves(1, 10s));
        EXPECT_TRUE(unit.saves()[0].accepted);
        EXPECT_EQ(unit.saves()[0].bytes, ConfigTransfer::buildBlock(pairs));
    } else {
        // Nothing past the handshake: no start byte ever reached the unit.
        EXPECT_TRUE(sentAfterHandshake().empty());
        EXPECT_TRUE(unit.saves().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HandshakeTest,
    ::testing::Values(ModeCase{"EchoMode", 1, true, false, 1, TransferResult::Done},
                      ModeCase{"SilenceMode", 2, false, false, 1, TransferResult::Done},
                      ModeCase{"BlindMode", 3, false, false, 1, TransferResult::Done},
                      ModeCase{"NoWriteDelay", 2, false, false, 0, TransferResult::Done},
                      ModeCase{"NeverEchoes", 1, false, false, 1, TransferResult::NoAnswer},
                      ModeCase{"NeverFallsSilent", 2, false, true, 1, TransferResult::NoAnswer,
                               kPatientReadTimeoutMs}),
    [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

TEST_F(TransferTest, CablePulledMidSave)
{
    hooks.progress = [this](const TransferProgress& p) {
        steps.push_back(p);
        if (p.step == TransferStep::PairByteWritten && p.written >= p.total / 4 && !unplugged) {
            unplugged = true;
            unit.unplug();
        }
    };
    EXPECT_EQ(save(ConfigTransfer::pairList(kFactoryRecord, false)), TransferResult::CableRemoved);
    EXPECT_TRUE(port.isLost());
    EXPECT_EQ(resumes, 1);
    EXPECT_LT(steps.back().written, steps.back().total);
}

TEST_F(TransferTest, SerialFailureReachesTheCallerAfterTheCleanUp)
{
    hooks.pause = [this] {
        reader->setPaused(true);
        port.setOpen(false);  // the port goes away under the transfer
    };
    try {
        save(ConfigTransfer::pairList(kFactoryRecord, false));
        FAIL() << "no exception";
    } catch (const SerialPortError& e) {
        EXPECT_STREQ(e.what(), "CComPort:not active,Purge failed!");
    }
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(busyLog, (std::vector<bool>{true, false}));
}

// A line whose output is held (flow control from a far end that says stop and never go): the save's
// bytes cannot leave. The save must end with the serial layer's failure, after its clean-up,
// instead of hanging the window.
TEST(HeldLineTransferTest, SaveFailsInsteadOfBlocking)
{
    test::PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(LinkSetup::open(port, 1, pty.slavePath(), kReadTimeoutMs));
    ASSERT_EQ(pty.read(2, 10s).size(), 2u);  // the open command
    int resumes = 0;
    TransferHooks hooks;
    hooks.resume = [&] { ++resumes; };
    TransferSettings settings;
    settings.rxTxMode = 3;
    settings.settle = 0ms;
    ASSERT_EQ(::tcflow(pty.slaveFd(), TCOOFF), 0);
    auto run = std::async(std::launch::async, [&]() -> std::string {
        try {
            ConfigTransfer(port, hooks).run(ConfigTransfer::pairList(kFactoryRecord, false), settings);
            return "no exception";
        } catch (const SerialPortError& e) {
            return e.what();
        }
    });
    const bool ended = run.wait_for(20s) == std::future_status::ready;
    ::tcflow(pty.slaveFd(), TCOON);  // lets a save that is still blocked go on, so nothing hangs
    EXPECT_TRUE(ended) << "the save was still blocked after 20 s";
    EXPECT_EQ(run.get(), "CComPort:Write.WriteFile failed!");
    EXPECT_EQ(resumes, 1);
}

class RazoTransferTest : public TransferTest {
protected:
    RazoTransferTest() : TransferTest(UnitType::Razo) {}
};

TEST_F(RazoTransferTest, SendsThirtyNineParameters)
{
    UnitRecord edit = kFactoryRecord;
    edit[239] = 9;
    ASSERT_EQ(save(ConfigTransfer::pairList(edit, true)), TransferResult::Done);
    ASSERT_TRUE(unit.waitForSaves(1, 10s));
    const SaveFrame frame = unit.saves()[0];
    ASSERT_EQ(frame.bytes.size(), 1u + 39 * 4 + 4);
    EXPECT_EQ(frame.bytes[1 + 38 * 4], 239);
    EXPECT_TRUE(frame.accepted);
    EXPECT_EQ(unit.record()[239], 9);
}

} // namespace
