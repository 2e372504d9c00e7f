// Faults on the link as the pilot would meet them, through the real window against the virtual
// unit (or a unit played by the test on a pseudo-terminal): noise and zeros in the stream, records
// of the wrong length, a unit that dies or a cable that is pulled in the middle of a save, and
// ports that open but fail every call. After each the program is still usable, or has ended as a
// pulled cable ends it, no thread is left stuck, and the unit has been sent nothing but probes,
// the open command, stop bytes, keep-alives and the save frames the pilot asked for.

#include "window/WindowFixture.h"
#include "support/Watchdog.h"

#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include <sys/stat.h>

#include "record/ParamTable.h"
#include "link/LinkSetup.h"
#include "link/PtyPair.h"
#include "sim/VirtualUnit.h"

using namespace gyvar;
using namespace gyvar::testing;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {


// Watches the receive thread from the side, every millisecond: the lowest link state it passed
// through and whether deviceRecord was ever anything but the records allowed.
class LinkSampler {
public:
    LinkSampler(ReceiveThread& receiver, std::vector<UnitRecord> allowed)
        : receiver_(receiver), allowed_(std::move(allowed)), thread_([this] { run(); })
    {
    }
    ~LinkSampler() { stop(); }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    LinkState lowestState() const { return lowest_.load(); }
    bool onlyAllowedRecords() const { return !strange_.load(); }

private:
    void run()
    {
        while (!stop_) {
            lowest_ = std::min(lowest_.load(), receiver_.linkState());
            const UnitRecord d = receiver_.deviceRecord();
            if (std::find(allowed_.begin(), allowed_.end(), d) == allowed_.end()) strange_ = true;
            std::this_thread::sleep_for(1ms);
        }
    }

    ReceiveThread& receiver_;
    const std::vector<UnitRecord> allowed_;
    std::atomic<bool> stop_{false};
    std::atomic<LinkState> lowest_{LinkState::Connected};
    std::atomic<bool> strange_{false};
    std::thread thread_;
};

// The save frame for `record`, written out from the parameter list: 0xFA, offset, offset - 1,
// value, value + 1 per listed parameter, then the end bytes.
Bytes frameFor(const UnitRecord& record, bool razo)
{
    Bytes f{0xFA};
    for (const std::uint8_t offset : paramList(razo))
        f.insert(f.end(), {offset, static_cast<std::uint8_t>(offset - 1), record[offset],
                           static_cast<std::uint8_t>(record[offset] + 1)});
    f.insert(f.end(), {0x00, 0x00, 0x00, 0xF8});
    return f;
}

bool startsWith(const Bytes& all, std::size_t at, const Bytes& part, std::size_t n)
{
    return at + n <= all.size() && std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(n),
                                              all.begin() + static_cast<std::ptrdiff_t>(at));
}

// What the program sent to the unit, read as the unit reads it.
struct Traffic {
    bool clean = true;         // nothing but probes, open commands, stops, keep-alives and frames
    std::string why;           // where it was not clean
    std::size_t frames = 0;    // whole frames, each one the pilot asked for
    bool cutFrame = false;     // the traffic ends inside a frame the pilot asked for
};

Traffic readTraffic(const Bytes& sent, const std::vector<Bytes>& asked)
{
    Traffic t;
    std::size_t i = 0;
    while (i < sent.size()) {
        const std::uint8_t b = sent[i];
        if (b == 0xF7 || b == 0xF8) {
            ++i;
            continue;
        }
        if (b == 0xFA && i + 1 < sent.size() && (sent[i + 1] == 0x44 || sent[i + 1] == 0x41)) {
            i += 2;
            continue;
        }
        if (b == 0xFA) {
            const auto whole = std::find_if(asked.begin(), asked.end(),
                                            [&](const Bytes& f) { return startsWith(sent, i, f, f.size()); });
            if (whole != asked.end()) {
                ++t.frames;
                i += whole->size();
                continue;
            }
            const std::size_t rest = sent.size() - i;
            const bool prefix = std::any_of(asked.begin(), asked.end(), [&](const Bytes& f) {
                return rest < f.size() && startsWith(sent, i, f, rest);
            });
            if (prefix) {
                t.cutFrame = true;
                break;
            }
        }
        t.clean = false;
        t.why = "byte " + std::to_string(i) + " of " + std::to_string(sent.size()) + " is 0x" +
                ::testing::PrintToString(static_cast<int>(b));
        break;
    }
    return t;
}

// A record of a 3D unit with values of its own at two listed offsets.
UnitRecord unitRecord(std::uint8_t trimAil, std::uint8_t trimEle)
{
    UnitRecord r = kFactoryRecord;
    r[kUnitTypeOffset] = static_cast<std::uint8_t>(UnitType::Type3D);
    r[151] = trimAil;
    r[152] = trimEle;
    return r;
}

const UnitRecord kFirst = unitRecord(0x03, 0x07);
const UnitRecord kSecond = unitRecord(0xFE, 0x02);

class FaultsWindowTest : public WindowFixture {
protected:
    void SetUp() override
    {
        ::unsetenv("GYVAR_PORTS");
        settingsText = "[Com]\nReadTimeout=50\n[Cfg]\nWriteDelay=0\nRxTx=2\n";
    }

    void connectTo(const std::vector<std::string>& ports)
    {
        makeWindow(ports);
        ASSERT_TRUE(scanAndConnect());
        ASSERT_TRUE(pumpUntil([&] { return control<QPushButton>("sbLoad")->isEnabled(); }));
    }

    // The window goes away and its receive thread is joined, within a bound.
    void destroyWindow()
    {
        const Watchdog watch("destroying the window (joining the receive thread)", 30s);
        if (msgBox) msgBox->hide();
        window.reset();
    }
};

// ---- Noise and zeros in the stream ------------------------------------------------------------

struct NoiseCase {
    const char* name;
    Bytes bytes;
    bool pokesTheUnit;  // the program answers with a keep-alive
    bool noDevice;      // the link passes through state 1 ("No Device") on the way
};

void PrintTo(const NoiseCase& c, std::ostream* os) { *os << c.name << " (" << c.bytes.size() << " bytes)"; }

Bytes randomBytes(std::size_t n, std::uint32_t seed, const std::function<std::uint8_t(std::mt19937&)>& draw)
{
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = draw(rng);
    return out;
}

std::vector<NoiseCase> noiseCases()
{
    const auto any = [](std::mt19937& r) { return static_cast<std::uint8_t>(r() & 0xFF); };
    const auto halvesAndEnds = [](std::mt19937& r) {
        const std::uint8_t v = static_cast<std::uint8_t>(r() % 17);
        return v == 16 ? std::uint8_t{0xEE} : v;
    };
    const auto outside = [](std::mt19937& r) { return static_cast<std::uint8_t>(0x10 + r() % 0xDE); };
    Bytes zerosInsideRecords;
    for (int i = 0; i < 4; ++i) {
        zerosInsideRecords.insert(zerosInsideRecords.end(), 300, 0x00);
        zerosInsideRecords.push_back(0x05);
    }
    return {
        {"AnyBytes", randomBytes(600, 1, any), true, false},
        {"HalfBytesAndEndBytes", randomBytes(3000, 2, halvesAndEnds), false, false},
        {"BytesOutsideTheStream", randomBytes(200, 3, outside), true, false},
        // Right after the 257th zero the next record raises the state again within microseconds:
        // the keep-alive shows the run was seen. A longer run holds "No Device" while it lasts.
        {"ZeroRunOfTwoHundredFiftySeven", Bytes(257 + 8, 0x00), true, false},
        {"ZeroRunOfAQuarterSecond", Bytes(257 + 480, 0x00), true, true},
        {"LongZeroRun", Bytes(4000, 0x00), true, true},
        {"ZeroRunsBrokenByAHalfByte", zerosInsideRecords, true, true},
        {"EndBytesOnly", Bytes(300, 0xEE), false, false},
    };
}

class StreamNoise : public FaultsWindowTest, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(StreamNoise, LeavesTheRecordAloneAndTheLinkComesBack)
{
    VirtualUnit unit(UnitType::Type3D);
    unit.setRecord(kFirst);
    connectTo({unit.devicePath()});
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == kFirst; }));
    const std::uint64_t keepAlives = window->receiveThread().keepAliveCount();
    const std::size_t from = unit.received().size();
    const std::size_t records = unit.recordsSent();

    {
        LinkSampler sampler(window->receiveThread(), {kFirst});
        unit.injectBytes(GetParam().bytes);
        // The burst is through once two more whole records have gone out after it.
        ASSERT_TRUE(unit.waitForRecords(records + 3, 20000ms));
        ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().linkState() == LinkState::Connected; }, 15000));
        sampler.stop();
        EXPECT_TRUE(sampler.onlyAllowedRecords());
        if (GetParam().noDevice) {
            EXPECT_EQ(sampler.lowestState(), LinkState::NoDevice);
        }
        if (GetParam().pokesTheUnit) {
            EXPECT_GT(window->receiveThread().keepAliveCount(), keepAlives);
            const Bytes sent = unit.received();
            EXPECT_NE(std::find(sent.begin() + static_cast<std::ptrdiff_t>(from), sent.end(), 0xF8), sent.end());
        }
    }

    // The program is still the pilot's: the link timer says so and Load takes the unit's record.
    window->onLinkTick();
    EXPECT_EQ(control<QLabel>("StatusBarText1")->text(), window->statusText(LinkState::Connected));
    window->loadFromUnit();
    EXPECT_EQ(window->editRecord(), kFirst);
    const Traffic t = readTraffic(unit.received(), {});
    EXPECT_TRUE(t.clean) << t.why;
    EXPECT_TRUE(unit.saves().empty());
    destroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Bursts, StreamNoise, ::testing::ValuesIn(noiseCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Records of the wrong length ---------------------------------------------------------------

class WrongLengthRecords : public FaultsWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(WrongLengthRecords, NeverReachDeviceRecordNorLoad)
{
    VirtualUnit unit(UnitType::Type3D);
    unit.setRecord(kFirst);
    connectTo({unit.devicePath()});
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == kFirst; }));

    {
        LinkSampler sampler(window->receiveThread(), {kFirst});
        unit.setRecordDataBytes(GetParam());
        unit.setRecord(kSecond);
        ASSERT_TRUE(unit.waitForRecords(unit.recordsSent() + 4, 20000ms));
        pumpFor(100);
        sampler.stop();
        EXPECT_TRUE(sampler.onlyAllowedRecords());
    }
    // Load takes the last whole record, never a broken one.
    window->loadFromUnit();
    EXPECT_EQ(window->editRecord(), kFirst);

    unit.setRecordDataBytes(VirtualUnit::kRecordDataBytes);
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == kSecond; }, 15000));
    window->loadFromUnit();
    EXPECT_EQ(window->editRecord(), kSecond);
    destroyWindow();
}

INSTANTIATE_TEST_SUITE_P(HalfBytes, WrongLengthRecords, ::testing::Values(511, 513, 256, 1, 1024),
                         [](const auto& param) { return std::to_string(param.param); });

TEST_F(FaultsWindowTest, LoadTakesOneWholeRecordWhileTheUnitChangesItsRecordEveryTime)
{
    VirtualUnit unit(UnitType::Type3D);
    unit.setRecord(kFirst);
    unit.setBytesPerSecond(20000);
    connectTo({unit.devicePath()});

    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        for (std::size_t n = 0; !stop; ++n) {
            unit.setRecord(n % 2 == 0 ? kSecond : kFirst);
            unit.waitForRecords(unit.recordsSent() + 1, 1000ms);
        }
    });
    int seenFirst = 0;
    int seenSecond = 0;
    for (int i = 0; i < 300; ++i) {
        window->loadFromUnit();
        const UnitRecord e = window->editRecord();  // before any idle pass touches it
        if (e == kFirst) ++seenFirst;
        else if (e == kSecond) ++seenSecond;
        else ADD_FAILURE() << "Load " << i << " took a record the unit never sent";
        pumpFor(5);
    }
    stop = true;
    flipper.join();
    EXPECT_GT(seenFirst, 0);
    EXPECT_GT(seenSecond, 0);
    destroyWindow();
}

// ---- A save cut short ---------------------------------------------------------------------------

// Where in the save the cable goes: counted in bytes the unit has received since the press (three
// stop bytes, then the block of 1 + 4 x 32 + 4 bytes); 0 pulls it before anything is written.
struct CutCase {
    const char* name;
    std::size_t afterBytes;
};

class CablePulledDuringASave : public FaultsWindowTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CablePulledDuringASave, EndsTheSaveAndTheProgramAndTheUnitKeepsItsRecord)
{
    // Three blind stops and a pause before every byte give the puller time to act between bytes.
    settingsText = "[Com]\nReadTimeout=50\n[Cfg]\nWriteDelay=25\nRxTx=3\n";
    VirtualUnit unit(UnitType::Type3D);
    unit.setRecord(kFirst);
    connectTo({unit.devicePath()});
    window->loadFromUnit();
    control<QSlider>("TrimAil")->setValue(-1);
    ASSERT_TRUE(pumpUntil([&] { return window->editRecord()[151] == 0xFF; }));
    const UnitRecord edit = window->editRecord();
    const std::size_t from = unit.received().size();

    std::thread puller;
    if (GetParam().afterBytes == 0) {
        // The first message pumped by the save comes before its pause and its first stop byte.
        QTimer::singleShot(0, window.get(), [&] { unit.unplug(); });
    } else {
        puller = std::thread([&] {
            if (unit.waitForReceived(from + GetParam().afterBytes, 30000ms)) unit.unplug();
        });
    }
    {
        const Watchdog watch("a save whose cable is pulled", 60s);
        window->saveToUnit();
    }
    if (puller.joinable()) puller.join();

    EXPECT_TRUE(window->linkPort().isLost());
    EXPECT_FALSE(window->receiveThread().isPaused());
    EXPECT_FALSE(control<QWidget>("SaveProgressBar")->isVisible());
    // No error for the pilot to dismiss: the window is going away.
    EXPECT_FALSE(msgBox->isVisible()) << msgBox->label()->text().toStdString();
    // The window closes at the next tick of the link timer.
    EXPECT_TRUE(pumpUntil([&] { return !window->isVisible(); }, 15000));

    // The unit applied nothing: no whole frame reached it, and what it got is a clean beginning
    // of the frame the pilot saved.
    for (const auto& s : unit.saves()) EXPECT_FALSE(s.accepted);
    EXPECT_EQ(unit.record(), kFirst);
    const Bytes sent = unit.received();
    const Traffic t = readTraffic(sent, {frameFor(edit, false)});
    EXPECT_TRUE(t.clean) << t.why;
    EXPECT_EQ(t.frames, 0u);
    EXPECT_GE(sent.size(), from + GetParam().afterBytes);
    destroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Steps, CablePulledDuringASave,
                         ::testing::Values(CutCase{"BeforeTheHandshake", 0}, CutCase{"DuringTheHandshake", 1},
                                           CutCase{"AtTheFirstByteOfTheBlock", 3 + 1},
                                           CutCase{"InTheMiddleOfTheBlock", 3 + 1 + 64},
                                           CutCase{"AtTheLastParameterByte", 3 + 1 + 127},
                                           CutCase{"DuringTheEndBytes", 3 + 1 + 128 + 1}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- A unit played by the test -----------------------------------------------------------------

// A unit on a pseudo-terminal that answers the probe, streams `record` after the open command, and
// after the first stop byte goes silent until woken, then streams again after a keep-alive. What
// it receives is kept.
class SilentAfterStop {
public:
    explicit SilentAfterStop(const UnitRecord& record) : record_(record), thread_([this] { run(); }) {}
    ~SilentAfterStop()
    {
        stop_ = true;
        thread_.join();
    }
    const std::string& path() const { return pty_.slavePath(); }
    bool stopped() const { return stopped_.load(); }
    void wake(const UnitRecord& record)
    {
        const std::lock_guard lock(m_);
        record_ = record;
        awake_ = true;
    }
    Bytes received() const
    {
        const std::lock_guard lock(m_);
        return received_;
    }

private:
    void run()
    {
        bool streaming = false;
        while (!stop_) {
            const Bytes in = pty_.read(1, 20ms);
            UnitRecord record;
            {
                const std::lock_guard lock(m_);
                const bool fresh = !in.empty();
                received_.insert(received_.end(), in.begin(), in.end());
                const std::size_t n = received_.size();
                if (fresh && n >= 2 && received_[n - 2] == 0xFA && received_[n - 1] == 0x44) answer_ = true;
                if (fresh && n >= 2 && received_[n - 2] == 0xFA && received_[n - 1] == 0x41 && !stopped_)
                    streaming = true;
                if (fresh && in.back() == 0xF7) {
                    stopped_ = true;
                    streaming = false;
                }
                if (fresh && in.back() == 0xF8 && stopped_ && awake_) streaming = true;
                record = record_;
            }
            if (answer_.exchange(false)) pty_.write({'G', '-', '\r', '\n'});
            // Never more than a few records waiting: the program stops reading while it saves.
            if (streaming && pty_.pendingForSlave() < 1024) {
                std::vector<std::uint8_t> bytes(record.bytes.begin(), record.bytes.end());
                pty_.write(test::encodeRecord(bytes));
            }
        }
    }

    test::PtyPair pty_;
    mutable std::mutex m_;
    UnitRecord record_;
    Bytes received_;
    bool awake_ = false;
    std::atomic<bool> answer_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(FaultsWindowTest, UnitThatFallsSilentAfterTheHandshakeLeavesTheProgramWaitingForItsReturn)
{
    SilentAfterStop unit(kFirst);
    connectTo({unit.path()});
    window->loadFromUnit();
    control<QSlider>("TrimEle")->setValue(3);
    ASSERT_TRUE(pumpUntil([&] { return window->editRecord()[152] == 3; }));
    const UnitRecord edit = window->editRecord();

    {
        const Watchdog watch("a save to a unit that fell silent", 60s);
        window->saveToUnit();
    }
    EXPECT_TRUE(unit.stopped());
    EXPECT_FALSE(window->receiveThread().isPaused());

    // Nothing comes back: the link falls to "No Device", and Load and Save are off meanwhile.
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().linkState() == LinkState::NoDevice; }, 15000));
    window->onLinkTick();
    EXPECT_EQ(control<QLabel>("StatusBarText1")->text(), window->statusText(LinkState::NoDevice));
    EXPECT_FALSE(control<QPushButton>("sbLoad")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("sbSave")->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->receiveThread().deviceRecord(), kFirst);

    // The unit comes back with the saved values, woken by the keep-alives the program keeps sending.
    unit.wake(edit);
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().linkState() == LinkState::Connected; }, 15000));
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == edit; }, 15000));
    ASSERT_TRUE(pumpUntil([&] { return control<QPushButton>("sbLoad")->isEnabled(); }));
    window->loadFromUnit();
    EXPECT_EQ(window->editRecord(), edit);

    const Traffic t = readTraffic(unit.received(), {frameFor(edit, false)});
    EXPECT_TRUE(t.clean) << t.why;
    EXPECT_EQ(t.frames, 1u);
    EXPECT_FALSE(t.cutFrame);
    destroyWindow();
}

// ---- Ports that open but fail ------------------------------------------------------------------

// Device nodes that open but are no terminals: every line-setting call on them fails. The scan
// passes them over and finds the unit on the next slot.
class NotATerminal : public FaultsWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NotATerminal, IsSkippedByTheScan)
{
    std::string node = GetParam();
    if (node == "fifo") {
        node = dir.file("fifo").string();
        ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
    } else if (node == "file") {
        node = dir.write("plain-file", std::string(600, '-')).string();
    }
    VirtualUnit unit(UnitType::Type3D);
    unit.setRecord(kFirst);
    connectTo({node, unit.devicePath()});
    EXPECT_EQ(window->linkPort().port(), 2);
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == kFirst; }));
    window->loadFromUnit();
    EXPECT_EQ(window->editRecord(), kFirst);
    destroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Nodes, NotATerminal, ::testing::Values("/dev/null", "/dev/zero", "/dev/full", "fifo", "file"),
                         [](const auto& param) {
                             std::string n = std::filesystem::path(param.param).filename().string();
                             n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
                             return n;
                         });

TEST_F(FaultsWindowTest, NotATerminalAloneIsNotFoundAndRetryStillWorks)
{
    const std::string link = dir.file("link").string();
    std::filesystem::create_symlink("/dev/null", link);
    makeWindow({link});
    window->scanForCable();
    ASSERT_TRUE(msgBox->isVisible());
    EXPECT_EQ(msgBox->label()->text(), QStringLiteral("VOQ Link Line not found."));
    EXPECT_TRUE(control<QPushButton>("sbScanPort")->isEnabled());
    EXPECT_FALSE(window->linkPort().isOpen());

    VirtualUnit unit(UnitType::Type3D);
    std::filesystem::remove(link);
    std::filesystem::create_symlink(unit.devicePath(), link);
    ASSERT_TRUE(scanAndConnect());
    destroyWindow();
}

// The port answers the probe, but by the time the link port is opened on the same slot the device
// behind it is no terminal any more: the set-up fails, says so at the scan button, and a later scan
// finds the cable.
TEST_F(FaultsWindowTest, PortThatFailsItsSetUpAfterAnsweringLeavesRetry)
{
    test::PtyPair pty;
    const std::filesystem::path link = dir.file("link");
    std::filesystem::create_symlink(pty.slavePath(), link);
    std::thread answerer([&] {
        if (pty.read(2, 20000ms) != Bytes{0xFA, 0x44}) return;
        const std::filesystem::path next = dir.file("link.next");
        std::filesystem::create_symlink("/dev/null", next);
        std::filesystem::rename(next, link);
        pty.write({'-'});
    });
    makeWindow({link.string()});
    {
        const Watchdog watch("a scan whose link set-up fails", 60s);
        window->scanForCable();
    }
    answerer.join();

    ASSERT_TRUE(msgBox->isVisible());
    EXPECT_FALSE(msgBox->autoHideTimer()->isActive());
    EXPECT_TRUE(control<QPushButton>("sbScanPort")->isEnabled());
    EXPECT_FALSE(window->linkPort().isOpen());
    window->onLinkTick();
    EXPECT_EQ(control<QLabel>("StatusBarText1")->text(), window->statusText(LinkState::NoAdapter));
    EXPECT_TRUE(window->isVisible());

    VirtualUnit unit(UnitType::Type3D);
    std::filesystem::remove(link);
    std::filesystem::create_symlink(unit.devicePath(), link);
    ASSERT_TRUE(scanAndConnect());
    EXPECT_FALSE(msgBox->isVisible());
    destroyWindow();
}

// The set-up fails after the link port opened (a line setting the driver refuses): the port is
// closed again and the receive thread stays paused, so Retry can open the same device and does
// not find it "in use" by this very program.
TEST_F(FaultsWindowTest, SetUpThatFailsAfterThePortOpenedClosesItAndRetryConnects)
{
    int failures = 1;
    linkSetUp = [&](SerialPort& port, int number, const std::string& device, int readTimeoutMs) {
        if (failures > 0) {
            // Opened, and the first line setting is refused: the unit was sent nothing yet.
            --failures;
            port.setPort(number, device);
            return Error::fromErrno(ErrorKind::SetLineFailed, EINVAL, "SetActive");
        }
        return LinkSetup::open(port, number, device, readTimeoutMs);
    };
    VirtualUnit unit(UnitType::Type3D);
    makeWindow({unit.devicePath()});
    window->scanForCable();
    ASSERT_TRUE(msgBox->isVisible());
    EXPECT_EQ(msgBox->label()->text(), QStringLiteral("CComPort:SetActive.SetCommState failed!"));
    EXPECT_FALSE(window->linkPort().isOpen());
    EXPECT_TRUE(window->receiveThread().isPaused());
    EXPECT_TRUE(control<QPushButton>("sbScanPort")->isEnabled());

    ASSERT_TRUE(scanAndConnect());
    EXPECT_FALSE(msgBox->isVisible());
    EXPECT_TRUE(window->linkPort().isOpen());
    destroyWindow();
}

// A pseudo-terminal whose other side hangs up right after the open command: every later call on
// the port fails. The receive thread takes it as a pulled cable and the window closes.
TEST_F(FaultsWindowTest, PortWhoseOtherSideHangsUpRightAfterTheOpenClosesTheWindow)
{
    test::PtyPair pty;
    Bytes seen;
    std::thread unitSide([&] {
        seen = pty.read(2, 20000ms);
        if (seen != Bytes{0xFA, 0x44}) return;
        pty.write({'-'});
        const Bytes open = pty.read(2, 20000ms);
        seen.insert(seen.end(), open.begin(), open.end());
        pty.unplug();
    });
    makeWindow({pty.slavePath()});
    window->scanForCable();
    unitSide.join();
    EXPECT_EQ(seen, (Bytes{0xFA, 0x44, 0xFA, 0x41}));
    EXPECT_TRUE(pumpUntil([&] { return !window->isVisible(); }, 15000));
    EXPECT_TRUE(window->linkPort().isLost());
    destroyWindow();
}

} // namespace
