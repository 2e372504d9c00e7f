// The link as the pilot meets it: the real window finds the cable among the ports, follows the
// link state on its timer, loads the unit's record and saves to it, all against the virtual unit
// on pseudo-terminals. Short read time-outs keep every silent port quick.

#include "window/WindowFixture.h"
#include "support/Watchdog.h"

#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QPointer>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <map>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "record/ParamTable.h"
#include "link/SerialPort.h"
#include "link/PtyPair.h"
#include "sim/VirtualUnit.h"

using namespace gyvar;
using namespace gyvar::testing;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr const char* kQuickSettings = "[Com]\nReadTimeout=50\n[Cfg]\nWriteDelay=0\nRxTx=2\n";

// Every width a widget takes, with a note taken at that moment.
class WidthLog : public QObject {
public:
    WidthLog(QWidget* watched, std::function<std::size_t()> note) : watched_(watched), note_(std::move(note))
    {
        watched_->installEventFilter(this);
    }
    ~WidthLog() override { watched_->removeEventFilter(this); }

    struct Entry {
        int width;
        std::size_t note;
    };
    std::vector<Entry> entries;

    std::vector<int> widths() const
    {
        std::vector<int> w;
        for (const auto& e : entries) w.push_back(e.width);
        return w;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == watched_ && e->type() == QEvent::Resize) {
            const int w = watched_->width();
            if (entries.empty() || entries.back().width != w) entries.push_back({w, note_ ? note_() : 0});
        }
        return false;
    }

private:
    QWidget* watched_;
    std::function<std::size_t()> note_;
};

// Counts close events of a window.
class CloseWatch : public QObject {
public:
    explicit CloseWatch(QWidget* w) { w->installEventFilter(this); }
    std::atomic<int> closes{0};

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close) ++closes;
        return false;
    }
};


// The block a save must put on the line after the handshake, written out from the parameter list.
Bytes expectedBlock(const UnitRecord& record, bool razo)
{
    Bytes block{0xFA};
    for (const std::uint8_t offset : paramList(razo)) {
        block.push_back(offset);
        block.push_back(static_cast<std::uint8_t>(offset - 1));
        block.push_back(record[offset]);
        block.push_back(static_cast<std::uint8_t>(record[offset] + 1));
    }
    block.insert(block.end(), {0x00, 0x00, 0x00, 0xF8});
    return block;
}

Bytes sentSince(const VirtualUnit& unit, std::size_t from)
{
    const Bytes all = unit.received();
    return from < all.size() ? Bytes(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()) : Bytes{};
}

// The run of 0xF7 that opens a save, and what follows it.
std::size_t leadingStops(const Bytes& sent)
{
    std::size_t n = 0;
    while (n < sent.size() && sent[n] == 0xF7) ++n;
    return n;
}

bool equalAtListed(const UnitRecord& a, const UnitRecord& b, bool razo)
{
    return !recordsDiffer(a, b, razo);
}

class LinkWindowTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // Ports named in the environment would join every scan.
        ::unsetenv("GYVAR_PORTS");
        settingsText = kQuickSettings;
    }

    void writeSettings(const std::string& text) { dir.write("gyvar.INI", text); }

    // The window on `unit` alone, scanned, connected and with its buttons up to date.
    void connectTo(const VirtualUnit& unit)
    {
        makeWindow({unit.devicePath()});
        ASSERT_TRUE(scanAndConnect());
        ASSERT_TRUE(pumpUntil([&] { return control<QPushButton>("sbLoad")->isEnabled(); }));
    }

    void loadAndSettle()
    {
        window->loadFromUnit();
        ASSERT_TRUE(pumpUntil([&] { return control<QWidget>("Configs")->isVisible(); }));
        pumpFor(50);
    }

    // Where the popup stands when it points at `at` with `text`.
    QPoint popupPlaceFor(const QString& text, QWidget* at)
    {
        MessagePopup reference;
        reference.showText(text);
        reference.pointAt(at);
        return reference.pos();
    }

    QString common(CommonString id) { return QString::fromStdString(window->language().commonString(id)); }
};

// ---- Scan -------------------------------------------------------------------------------------

TEST_F(LinkWindowTest, CableOnTheFirstSlotIsFoundWithTheBarAtOneThirtySecond)
{
    VirtualUnit unit(UnitType::Type3D);
    makeWindow({unit.devicePath()});
    auto* bar = control<QFrame>("ScanProgressBar");
    WidthLog log(control<QWidget>("ScanProgress"), [&] { return unit.received().size(); });

    ASSERT_TRUE(scanAndConnect());

    // The bar stood at 1/32 while the first probe went out, and nothing had reached the unit yet.
    const std::vector<int> widths = log.widths();
    const auto first = std::find(widths.begin(), widths.end(), bar->width() / 32);
    ASSERT_NE(first, widths.end()) << ::testing::PrintToString(widths);
    const auto i = static_cast<std::size_t>(first - widths.begin());
    EXPECT_EQ(log.entries[i].note, 0u);
    // The next width is the end of the scan, taken once the probe had gone out and been answered.
    ASSERT_EQ(i + 2, log.entries.size()) << ::testing::PrintToString(widths);
    EXPECT_EQ(log.entries[i + 1].width, bar->width() - 2);
    EXPECT_GE(log.entries[i + 1].note, 2u);
    const Bytes sent = unit.received();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), (Bytes{0xFA, 0x44, 0xFA, 0x41}));
    EXPECT_EQ(control<QWidget>("ScanProgress")->width(), bar->width() - 2);

    EXPECT_TRUE(window->linkPort().isOpen());
    EXPECT_EQ(window->linkPort().port(), 1);
    EXPECT_EQ(window->linkPort().baudRate(), 19200u);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(control<QWidget>("LabelScan")->isVisible());
    EXPECT_FALSE(control<QWidget>("sbScanPort")->isVisible());
    // The first whole record runs the link timer at once.
    EXPECT_TRUE(pumpUntil([&] { return control<QLabel>("StatusBarText1")->text() == common(CommonString::Connected); }));
}

TEST_F(LinkWindowTest, CableOnTheLastSlotIsFoundAfterThirtyPortsThatDoNotAnswer)
{
    std::vector<std::unique_ptr<test::PtyPair>> silent;
    std::vector<std::string> ports;
    for (int n = 1; n <= 30; ++n) {
        if (n % 2 == 0) {
            silent.push_back(std::make_unique<test::PtyPair>());
            ports.push_back(silent.back()->slavePath());
        } else {
            ports.push_back("/nonexistent/gyvar-port-" + std::to_string(n));
        }
    }
    VirtualUnit unit(UnitType::Type3A);
    ports.push_back(unit.devicePath());
    makeWindow(ports);

    ASSERT_TRUE(scanAndConnect());
    EXPECT_EQ(window->linkPort().port(), 31);
    ASSERT_TRUE(pumpUntil([&] { return control<QLabel>("Type")->text() == QStringLiteral("3A"); }));
    // Every silent port was really probed on the way.
    for (auto& pty : silent) EXPECT_EQ(pty->read(2, 2000ms), (Bytes{0xFA, 0x44})) << pty->slavePath();
    EXPECT_EQ(control<QLabel>("Type")->text(), QStringLiteral("3A"));
}

TEST_F(LinkWindowTest, NoCableTriesAllSlotsAndSaysSoAtRetry)
{
    // Two silent ports and a missing one; the other slots hold nothing.
    test::PtyPair silentA;
    test::PtyPair silentB;
    makeWindow({silentA.slavePath(), "/nonexistent/gyvar-port", silentB.slavePath()});
    auto* bar = control<QFrame>("ScanProgressBar");
    auto* retry = control<QPushButton>("sbScanPort");
    WidthLog log(control<QWidget>("ScanProgress"), nullptr);

    window->scanForCable();

    std::vector<int> expected;
    for (int n = 1; n <= 31; ++n) expected.push_back(bar->width() * n / 32);
    expected.push_back(bar->width() - 2);
    std::vector<int> widths = log.widths();
    if (!widths.empty() && widths.front() == 0) widths.erase(widths.begin());
    EXPECT_EQ(widths, expected);
    EXPECT_EQ(control<QWidget>("ScanProgress")->width(), bar->width() - 2);

    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(retry->isVisible());
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_EQ(retry->text(), QStringLiteral("Retry"));
    EXPECT_FALSE(window->linkPort().isOpen());

    ASSERT_TRUE(msgBox->isVisible());
    EXPECT_EQ(msgBox->label()->text(), QStringLiteral("VOQ Link Line not found."));
    EXPECT_TRUE(msgBox->autoHideTimer()->isActive());
    EXPECT_EQ(msgBox->autoHideTimer()->interval(), 3000);
    EXPECT_EQ(msgBox->pos(), popupPlaceFor(msgBox->label()->text(), retry));

    window->onLinkTick();
    EXPECT_EQ(control<QLabel>("StatusBarText1")->text(), common(CommonString::NoAdapter));
    EXPECT_FALSE(control<QPushButton>("sbLoad")->isEnabled());
}

TEST_F(LinkWindowTest, RetryAfterAFailedScanFindsACableSinceAdded)
{
    // The port list is taken afresh at every scan; the named device appears between the two.
    const std::string link = dir.file("link").string();
    makeWindow({link});
    window->scanForCable();
    ASSERT_TRUE(msgBox->isVisible());

    VirtualUnit unit(UnitType::Type3D);
    std::filesystem::create_symlink(unit.devicePath(), link);
    window->scanForCable();
    EXPECT_FALSE(msgBox->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().linkState() == LinkState::Connected; }));
    EXPECT_EQ(window->linkPort().port(), 1);
    EXPECT_FALSE(control<QWidget>("sbScanPort")->isVisible());
}

// Ports that talk but are not the cable are passed over and the scan goes on to the next slot.
class NotTheCable : public LinkWindowTest, public ::testing::WithParamInterface<ProbeReply> {};

TEST_P(NotTheCable, IsPassedOver)
{
    VirtualUnit impostor(UnitType::Type3D);
    impostor.setProbeReply(GetParam());
    VirtualUnit unit(UnitType::Type3A);
    makeWindow({impostor.devicePath(), unit.devicePath()});

    ASSERT_TRUE(scanAndConnect());
    EXPECT_EQ(impostor.probesAnswered(), 1u);
    EXPECT_EQ(window->linkPort().port(), 2);
    EXPECT_EQ(unit.probesAnswered(), 1u);
    EXPECT_FALSE(impostor.isStreaming());
}

INSTANTIATE_TEST_SUITE_P(Replies, NotTheCable,
                         ::testing::Values(ProbeReply::WithoutDash, ProbeReply::Silent, ProbeReply::Flood),
                         [](const auto& param) {
                             switch (param.param) {
                             case ProbeReply::WithoutDash: return std::string("AnswerWithoutDash");
                             case ProbeReply::Silent: return std::string("Silent");
                             case ProbeReply::Flood: return std::string("Flood");
                             default: return std::string("Normal");
                             }
                         });

TEST_F(LinkWindowTest, PortHeldByAnotherProgramIsNamedInTheNotFoundMessage)
{
    test::PtyPair pty;
    SerialPort holder;
    holder.setPort(1, pty.slavePath());
    ASSERT_TRUE(holder.isOpen());

    makeWindow({pty.slavePath()});
    window->scanForCable();

    ASSERT_TRUE(msgBox->isVisible());
    const QString text = msgBox->label()->text();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("VOQ Link Line not found."));
    EXPECT_TRUE(lines[1].contains(QString::fromStdString(pty.slavePath()))) << text.toStdString();
    EXPECT_TRUE(control<QPushButton>("sbScanPort")->isEnabled());
    // The holder keeps its port.
    EXPECT_TRUE(holder.isOpen());
    EXPECT_FALSE(holder.isLost());
}

// ---- Link timer -------------------------------------------------------------------------------

TEST_F(LinkWindowTest, UnitTypeDrivesTypeTextRazoModeAndTheRazoTab)
{
    VirtualUnit unit(UnitType::Razo);
    connectTo(unit);
    auto* type = control<QLabel>("Type");
    auto* configs = control<QTabWidget>("Configs");
    const int razoTab = configs->indexOf(control<QWidget>("TabSheet6"));

    // The first record's own tick already showed it.
    EXPECT_EQ(type->text(), QStringLiteral("RAZO"));
    EXPECT_TRUE(type->isVisible());
    EXPECT_TRUE(window->razoMode());
    EXPECT_TRUE(configs->isTabVisible(razoTab));

    const struct {
        std::uint8_t type;
        const char* text;
    } cases[] = {{2, "3A"}, {4, "RAZO"}, {3, "3D"}, {0, "?"}, {7, "?"}, {2, "3A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UnitRecord record = unit.record();
        record[kUnitTypeOffset] = c.type;
        unit.setRecord(record);
        ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord()[kUnitTypeOffset] == c.type; }));
        window->onLinkTick();
        EXPECT_EQ(type->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(window->razoMode(), c.type == 4);
        EXPECT_EQ(configs->isTabVisible(razoTab), c.type == 4);
    }
}

TEST_F(LinkWindowTest, StatusLineFollowsTheStreamAndItsBreak)
{
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    auto* status = control<QLabel>("StatusBarText1");
    EXPECT_EQ(status->text(), common(CommonString::Connected));

    // Records that are one half-byte short never complete: the unit is there but not connected.
    unit.setRecordDataBytes(511);
    unit.injectBytes(Bytes(300, 0x00));
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().linkState() != LinkState::Connected; }));
    window->onLinkTick();
    EXPECT_NE(status->text(), common(CommonString::Connected));
    EXPECT_FALSE(control<QLabel>("Type")->isVisible());
    EXPECT_FALSE(control<QPushButton>("sbLoad")->isEnabled());
    EXPECT_EQ(control<QLabel>("StatusBarText2")->text(), QStringLiteral("--------"));

    unit.setRecordDataBytes(512);
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().linkState() == LinkState::Connected; }));
    window->onLinkTick();
    EXPECT_EQ(status->text(), common(CommonString::Connected));
    EXPECT_TRUE(control<QPushButton>("sbLoad")->isEnabled());
}

// ---- Load -------------------------------------------------------------------------------------

TEST_F(LinkWindowTest, LoadCopiesTheUnitsRecordAndSlidesThePagesIn)
{
    VirtualUnit unit(UnitType::Type3D);
    UnitRecord record = unit.record();
    record[151] = 0x05;  // TrimAil 5
    record[187] = 0xF6;  // GyroSense -10
    record[125] = 2;     // OrientLeft
    unit.setRecord(record);
    connectTo(unit);
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == record; }));

    auto* configs = control<QWidget>("Configs");
    const QPoint home = configs->pos();
    EXPECT_FALSE(configs->isVisible());
    EXPECT_FALSE(control<QPushButton>("sbSave")->isEnabled());

    window->loadFromUnit();
    EXPECT_EQ(window->editRecord(), record);
    EXPECT_FALSE(window->awaitingLoad());
    ASSERT_TRUE(pumpUntil([&] { return configs->isVisible(); }));
    pumpFor(100);
    EXPECT_EQ(configs->pos(), home);
    EXPECT_EQ(control<QSlider>("TrimAil")->value(), 5);
    EXPECT_EQ(control<QSlider>("GyroSense")->value(), -10);
    // The idle pass wrote the controls back without changing a byte.
    EXPECT_EQ(window->editRecord(), record);
    EXPECT_FALSE(control<QWidget>("EqualDevice")->isVisible());
    EXPECT_TRUE(control<QPushButton>("sbSave")->isEnabled());
}

// ---- Save -------------------------------------------------------------------------------------

struct HandshakeCase {
    int mode;
    bool echo;
    std::size_t minStops;
    std::size_t maxStops;
};

TEST_F(LinkWindowTest, FactoryRecordReachesTheUnitByteForByteInEveryHandshakeMode)
{
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    window->resetToFactory();
    pumpFor(50);
    const UnitRecord edit = window->editRecord();
    EXPECT_TRUE(equalAtListed(edit, kFactoryRecord, false));

    const HandshakeCase cases[] = {
        {1, true, 1, 1000}, {2, false, 1, 1000}, {3, false, 3, 3}, {0, false, 3, 3}, {-1, false, 3, 3}};
    std::size_t saves = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("RxTx=" + std::to_string(c.mode));
        writeSettings("[Com]\nReadTimeout=50\n[Cfg]\nWriteDelay=0\nRxTx=" + std::to_string(c.mode) + "\n");
        unit.setEchoHandshake(c.echo);
        ASSERT_TRUE(pumpUntil([&] { return control<QPushButton>("sbSave")->isEnabled(); }));
        const std::size_t from = unit.received().size();

        window->saveToUnit();

        ASSERT_TRUE(unit.waitForSaves(++saves, 5000ms));
        const SaveFrame frame = unit.saves().back();
        EXPECT_TRUE(frame.accepted);
        EXPECT_EQ(frame.bytes, expectedBlock(edit, false));
        ASSERT_GE(frame.bytes.size(), 5u);
        EXPECT_EQ(Bytes(frame.bytes.begin(), frame.bytes.begin() + 5), (Bytes{0xFA, 0x5C, 0x5B, 0x06, 0x07}));

        const Bytes sent = sentSince(unit, from);
        const std::size_t stops = leadingStops(sent);
        EXPECT_GE(stops, c.minStops);
        EXPECT_LE(stops, c.maxStops);
        ASSERT_GE(sent.size(), stops + frame.bytes.size());
        EXPECT_EQ(Bytes(sent.begin() + static_cast<std::ptrdiff_t>(stops),
                        sent.begin() + static_cast<std::ptrdiff_t>(stops + frame.bytes.size())),
                  frame.bytes);
        EXPECT_FALSE(msgBox->isVisible());
        EXPECT_FALSE(window->receiveThread().isPaused());
    }
}

TEST_F(LinkWindowTest, ChangedValueIsSavedWithItsCheckByteAndComesBackFromTheUnit)
{
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    loadAndSettle();
    auto* equal = control<QWidget>("EqualDevice");
    EXPECT_FALSE(equal->isVisible());

    // -1 on a signed track bar is the byte 0xFF, whose check byte wraps to 0x00.
    control<QSlider>("TrimAil")->setValue(-1);
    ASSERT_TRUE(pumpUntil([&] { return window->editRecord()[151] == 0xFF; }));
    ASSERT_TRUE(pumpUntil([&] { return equal->isVisible(); }));
    auto* saveBar = control<QWidget>("SaveProgressBar");
    WidthLog progress(control<QWidget>("SaveProgress"), nullptr);

    window->saveToUnit();

    ASSERT_TRUE(unit.waitForSaves(1, 5000ms));
    const SaveFrame frame = unit.saves().front();
    EXPECT_TRUE(frame.accepted);
    const UnitRecord edit = window->editRecord();
    EXPECT_EQ(frame.bytes, expectedBlock(edit, false));
    const Bytes group{151, 150, 0xFF, 0x00};
    EXPECT_NE(std::search(frame.bytes.begin(), frame.bytes.end(), group.begin(), group.end()), frame.bytes.end());
    EXPECT_EQ(unit.record()[151], 0xFF);

    // The bar went through its steps: settle, handshake, start byte, then one step per pair byte.
    std::vector<int> expected{1, 5, 9, 10};
    for (int i = 0; i < 64; ++i)
        if (const int w = i * 122 / 64 + 10; w != expected.back()) expected.push_back(w);
    std::vector<int> widths = progress.widths();
    widths.erase(widths.begin(), std::find(widths.begin(), widths.end(), 1));
    EXPECT_EQ(widths, expected);
    EXPECT_FALSE(saveBar->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The unit streams the saved values back and the indicator goes.
    ASSERT_TRUE(pumpUntil([&] { return equalAtListed(window->receiveThread().deviceRecord(), edit, false); }));
    ASSERT_TRUE(pumpUntil([&] { return !equal->isVisible(); }));
    EXPECT_TRUE(control<QPushButton>("sbSave")->isEnabled());
}

TEST_F(LinkWindowTest, RazoModeSavesAllThirtyNineParameters)
{
    VirtualUnit unit(UnitType::Razo);
    UnitRecord record = unit.record();
    record[239] = 9;  // RigidWithdraw
    unit.setRecord(record);
    connectTo(unit);
    ASSERT_TRUE(window->razoMode());
    loadAndSettle();
    control<QSlider>("RigidWithdraw")->setValue(4);
    ASSERT_TRUE(pumpUntil([&] { return window->editRecord()[239] == 4; }));
    ASSERT_TRUE(pumpUntil([&] { return control<QWidget>("EqualDevice")->isVisible(); }));

    window->saveToUnit();

    ASSERT_TRUE(unit.waitForSaves(1, 5000ms));
    const SaveFrame frame = unit.saves().front();
    EXPECT_TRUE(frame.accepted);
    ASSERT_EQ(frame.bytes.size(), 1u + 39 * 4 + 4);
    EXPECT_EQ(frame.bytes, expectedBlock(window->editRecord(), true));
    EXPECT_EQ(frame.bytes[1 + 38 * 4], 239);
    EXPECT_EQ(frame.bytes[2 + 38 * 4], 238);
    EXPECT_EQ(frame.bytes[3 + 38 * 4], 4);
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord()[239] == 4; }));
    ASSERT_TRUE(pumpUntil([&] { return !control<QWidget>("EqualDevice")->isVisible(); }));
}

TEST_F(LinkWindowTest, WriteDelayIsReadAtEverySave)
{
    settingsText = "[Com]\nReadTimeout=50\n[Cfg]\nWriteDelay=0\nRxTx=3\n";
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    loadAndSettle();
    const UnitRecord edit = window->editRecord();

    window->saveToUnit();
    ASSERT_TRUE(unit.waitForSaves(1, 5000ms));
    EXPECT_EQ(unit.saves()[0].bytes, expectedBlock(edit, false));
    EXPECT_TRUE(unit.saves()[0].accepted);

    // Changed between two saves: the second one pauses before every byte after the handshake
    // (and after each of the three stop bytes), which no save can do in less time.
    constexpr int kDelay = 8;
    writeSettings("[Com]\nReadTimeout=50\n[Cfg]\nWriteDelay=8\nRxTx=3\n");
    ASSERT_TRUE(pumpUntil([&] { return control<QPushButton>("sbSave")->isEnabled(); }));
    QElapsedTimer clock;
    clock.start();
    window->saveToUnit();
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(unit.waitForSaves(2, 5000ms));
    EXPECT_EQ(unit.saves()[1].bytes, expectedBlock(edit, false));
    const std::size_t written = expectedBlock(edit, false).size();
    EXPECT_GE(took, 500 + kDelay * static_cast<qint64>(3 + written));
}

// A unit that never lets the handshake end: no echo in mode 1, never silent in mode 2.
struct StuckCase {
    const char* name;
    int mode;
    bool chatter;
    int readTimeoutMs;
};

class StuckHandshake : public LinkWindowTest, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(StuckHandshake, EndsInAMessageAndLeavesTheProgramUsable)
{
    settingsText = "[Com]\nReadTimeout=" + std::to_string(GetParam().readTimeoutMs) +
                   "\n[Cfg]\nWriteDelay=0\nRxTx=" + std::to_string(GetParam().mode) + "\n";
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    loadAndSettle();
    unit.setEchoHandshake(false);
    unit.setChatterAfterStop(GetParam().chatter);
    const std::size_t from = unit.received().size();
    auto* save = control<QPushButton>("sbSave");

    {
        const Watchdog watch("a save whose handshake never ends", 60s);
        window->saveToUnit();
    }

    ASSERT_TRUE(msgBox->isVisible());
    EXPECT_EQ(msgBox->label()->text(), common(CommonString::UnitDidNotAnswer));
    EXPECT_FALSE(msgBox->autoHideTimer()->isActive());
    EXPECT_EQ(msgBox->pos(), popupPlaceFor(msgBox->label()->text(), save));
    // Only stop bytes went out (keep-alives may follow once the receive thread is back).
    const Bytes sent = sentSince(unit, from);
    EXPECT_GE(leadingStops(sent), 1u);
    EXPECT_EQ(std::find(sent.begin(), sent.end(), 0xFA), sent.end());
    EXPECT_TRUE(unit.saves().empty());
    EXPECT_FALSE(window->receiveThread().isPaused());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(control<QWidget>("SaveProgressBar")->isVisible());

    // The unit comes back (the keep-alive restarts its stream) and the program goes on.
    unit.setChatterAfterStop(false);
    ASSERT_TRUE(pumpUntil([&] { return save->isEnabled(); }));
    UnitRecord changed = unit.record();
    changed[152] = 0x07;  // TrimEle 7
    unit.setRecord(changed);
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == changed; }));
    window->loadFromUnit();
    EXPECT_EQ(window->editRecord(), changed);
}

INSTANTIATE_TEST_SUITE_P(Units, StuckHandshake,
                         // The chattering unit must never look silent for a whole "ReadTimeout": a busy
                         // machine can hold its thread off longer than 50 ms, so it gets a second,
                         // still well inside the handshake's own bound.
                         ::testing::Values(StuckCase{"NeverEchoes", 1, false, 50},
                                           StuckCase{"NeverSilent", 2, true, 1000}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LinkWindowTest, TickWaitingOnTheWindowDoesNotBlockAPauseOrASave)
{
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    loadAndSettle();
    const Watchdog watch("pause or save while the receive thread waits for its tick", 60s);

    // Park the receive thread in its synchronous tick: the window thread is not serving events.
    const auto parkTick = [&] {
        window->receiveThread().clearNotified();
        for (int i = 0; i < 2000 && !window->receiveThread().isNotified(); ++i) std::this_thread::sleep_for(5ms);
        return window->receiveThread().isNotified();
    };
    ASSERT_TRUE(parkTick());
    window->receiveThread().setPaused(true);
    window->receiveThread().setPaused(false);
    pumpFor(50);

    ASSERT_TRUE(parkTick());
    window->saveToUnit();
    ASSERT_TRUE(unit.waitForSaves(1, 5000ms));
    EXPECT_TRUE(unit.saves()[0].accepted);
    ASSERT_TRUE(pumpUntil([&] { return control<QPushButton>("sbSave")->isEnabled(); }));
}

TEST_F(LinkWindowTest, WindowGoesAwayWhileTheReceiveThreadWaitsForItsTick)
{
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    const Watchdog watch("destroying the window while a tick waits", 60s);
    window->receiveThread().clearNotified();
    for (int i = 0; i < 2000 && !window->receiveThread().isNotified(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(window->receiveThread().isNotified());
    window.reset();
}

// ---- Pulled cable -----------------------------------------------------------------------------

TEST_F(LinkWindowTest, CablePulledWhileIdleClosesTheWindowAtTheNextTick)
{
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    CloseWatch watch(window.get());

    unit.unplug();

    ASSERT_TRUE(pumpUntil([&] { return watch.closes > 0; }, 15000));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->linkPort().isLost());
}

TEST_F(LinkWindowTest, CablePulledDuringASaveEndsItAndClosesTheWindow)
{
    settingsText = "[Com]\nReadTimeout=50\n[Cfg]\nWriteDelay=5\nRxTx=3\n";
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    loadAndSettle();
    CloseWatch watch(window.get());
    const std::size_t from = unit.received().size();

    // Pulled once the block is on its way.
    std::thread puller([&] {
        if (unit.waitForReceived(from + 12, 20000ms)) unit.unplug();
    });
    {
        const Watchdog dog("a save whose cable is pulled", 60s);
        window->saveToUnit();
    }
    puller.join();

    EXPECT_TRUE(window->linkPort().isLost());
    EXPECT_FALSE(window->receiveThread().isPaused());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(control<QWidget>("SaveProgressBar")->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return watch.closes > 0; }, 15000));
    EXPECT_FALSE(window->isVisible());
    // No message: the window is going away.
    EXPECT_FALSE(msgBox->isVisible());
    // The unit never saw a whole frame.
    for (const auto& s : unit.saves()) EXPECT_FALSE(s.accepted);
}

// The program's window deletes itself when it closes. A lost port seen by a tick that runs inside
// the window's own message pumping (a save, the pages sliding in) must not delete the window under
// that operation; it closes once the operation is over.
class LostPortMidOperation : public LinkWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LostPortMidOperation, ClosesTheSelfDeletingWindowOnlyAfterIt)
{
    settingsText = "[Com]\nReadTimeout=50\n[Cfg]\nWriteDelay=0\nRxTx=3\n";
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    MainWindow* w = window.release();
    const QPointer<MainWindow> alive(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Every pass through the event loop runs the link timer, so it runs inside the operation.
    auto* timer = w->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    timer->setInterval(0);

    unit.unplug();
    for (int i = 0; i < 2000 && !w->linkPort().isLost(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(w->linkPort().isLost());

    if (std::string(GetParam()) == "Save")
        w->saveToUnit();
    else
        w->loadFromUnit();  // the pages slide in at the next idle pass
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(pumpUntil([&] { return alive.isNull(); }, 15000));
}

INSTANTIATE_TEST_SUITE_P(Operations, LostPortMidOperation, ::testing::Values("Save", "SlideIn"),
                         [](const auto& param) { return std::string(param.param); });

// A save pumps messages, so clicks reach the window while the frame is on the line. Whatever would
// start another operation is greyed out and refused until the save has ended: no file dialog opens
// halfway through the parameter block, no scan probes the ports, and the edited record stays the
// one being saved.
TEST_F(LinkWindowTest, EveryOtherOperationIsRefusedWhileASaveRuns)
{
    settingsText = "[Com]\nReadTimeout=50\n[Cfg]\nWriteDelay=8\nRxTx=3\n";
    VirtualUnit unit(UnitType::Type3D);
    connectTo(unit);
    loadAndSettle();
    const UnitRecord edit = window->editRecord();
    UnitRecord other = unit.record();
    other[152] = 0x09;  // what a Load during the save would take
    unit.setRecord(other);
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == other; }));
    ASSERT_TRUE(window->editRecord() == edit);

    const char* const buttons[] = {"sbLoad", "sbReset", "sbImport", "sbExport", "sbSave"};
    std::map<std::string, bool> enabledDuring;
    bool inSave = false;
    bool dialogOpened = false;
    UnitRecord editDuring{};
    const std::size_t probesBefore = unit.received().size();
    QTimer dialogWatch;
    dialogWatch.setInterval(20);
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogOpened = true;
            d->reject();
        }
    });
    dialogWatch.start();
    QTimer::singleShot(300, window.get(), [&] {
        inSave = control<QWidget>("SaveProgressBar")->isVisible();
        for (const char* b : buttons) enabledDuring[b] = control<QPushButton>(b)->isEnabled();
        // Clicks queued before the buttons went grey still arrive.
        window->loadFromUnit();
        window->resetToFactory();
        window->importFromFile();
        window->exportToFile();
        window->scanForCable();
        editDuring = window->editRecord();
    });
    {
        const Watchdog watch("a save with clicks in between", 60s);
        window->saveToUnit();
    }
    dialogWatch.stop();

    ASSERT_TRUE(inSave);
    for (const char* b : buttons) EXPECT_FALSE(enabledDuring[b]) << b;
    EXPECT_FALSE(dialogOpened);
    EXPECT_TRUE(editDuring == edit);
    EXPECT_TRUE(window->editRecord() == edit);
    EXPECT_TRUE(window->linkPort().isOpen());
    EXPECT_FALSE(control<QPushButton>("sbScanPort")->isVisible());
    ASSERT_TRUE(unit.waitForSaves(1, 5000ms));
    EXPECT_EQ(unit.saves()[0].bytes, expectedBlock(edit, false));
    const Bytes sent = sentSince(unit, probesBefore);
    const Bytes probe{0xFA, 0x44};
    EXPECT_EQ(std::search(sent.begin(), sent.end(), probe.begin(), probe.end()), sent.end());
    // Afterwards the buttons come back.
    ASSERT_TRUE(pumpUntil([&] { return control<QPushButton>("sbLoad")->isEnabled(); }));
    EXPECT_TRUE(control<QPushButton>("sbExport")->isEnabled());
}

// The pilot closes the self-deleting window while a scan or a save pumps messages: the operation
// ends (the scan at its next port, the save whole) and the window goes right after it.
class CloseMidOperation : public LinkWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CloseMidOperation, WindowGoesOnlyAfterIt)
{
    const bool scan = std::string(GetParam()) == "Scan";
    settingsText = "[Com]\nReadTimeout=50\n[Cfg]\nWriteDelay=1\nRxTx=3\n";
    VirtualUnit unit(UnitType::Type3D);
    std::vector<std::unique_ptr<test::PtyPair>> silent(scan ? 10 : 0);
    std::vector<std::string> ports;
    for (auto& p : silent) {
        p = std::make_unique<test::PtyPair>();
        ports.push_back(p->slavePath());
    }
    ports.push_back(unit.devicePath());
    if (scan) {
        makeWindow(ports);
    } else {
        connectTo(unit);
    }
    MainWindow* w = window.release();
    const QPointer<MainWindow> alive(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(scan ? 120 : 0, w, &QWidget::close);

    if (scan)
        w->scanForCable();
    else
        w->saveToUnit();

    ASSERT_FALSE(alive.isNull());
    if (scan) {
        EXPECT_FALSE(w->linkPort().isOpen());  // stopped before the cable's slot
        EXPECT_FALSE(msgBox->isVisible());
    } else {
        ASSERT_TRUE(unit.waitForSaves(1, 5000ms));
        EXPECT_TRUE(unit.saves()[0].accepted);
    }
    EXPECT_TRUE(pumpUntil([&] { return alive.isNull(); }, 15000));
}

INSTANTIATE_TEST_SUITE_P(Operations, CloseMidOperation, ::testing::Values("Scan", "Save"),
                         [](const auto& param) { return std::string(param.param); });

} // namespace
