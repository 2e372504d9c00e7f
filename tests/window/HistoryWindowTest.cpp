// Undo and redo through the real window: the keys step through whole-record snapshots, a drag of a
// track bar is one step, Load, Reset and Import are steps, undo stops at the first of them, and
// nothing reaches the unit.

#include <QSlider>
#include <QTest>
#include <algorithm>

#include "record/UnitRecord.h"
#include "support/FileBytes.h"
#include "window/WindowFixture.h"

using namespace gyvar;
using namespace gyvar::testing;

namespace {

UnitRecord withTravelAil(UnitRecord d, std::uint8_t v)
{
    d[110] = v;
    return d;
}

} // namespace

class HistoryWindow : public WindowFixture {
protected:
    void key(Qt::Key k, Qt::KeyboardModifiers mods)
    {
        QTest::keyClick(control("TravelAil"), k, mods);
        pumpFor(20);
    }
    void undo() { key(Qt::Key_Z, Qt::ControlModifier); }
    int travelAil() const { return control<QSlider>("TravelAil")->value(); }
};

TEST_F(HistoryWindow, UndoAndRedoStepThroughDragsLoadResetAndImport)
{
    VirtualUnit unit(UnitType::Razo);
    UnitRecord unitRecord = withTravelAil(kFactoryRecord, 90);
    unitRecord[kUnitTypeOffset] = static_cast<std::uint8_t>(UnitType::Razo);
    unit.setRecord(unitRecord);
    makeWindow({unit.devicePath()});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(scanAndConnect());
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == unitRecord; }));
    // The link timer's tick enables "Load " at once; the test does not wait for its second.
    window->onLinkTick();
    ASSERT_TRUE(control<QPushButton>("sbLoad")->isEnabled());
    const std::size_t sentBefore = unit.received().size();

    // Load, then one drag of the aileron travel through several positions, with idle passes between.
    control<QPushButton>("sbLoad")->click();
    pumpFor(50);
    auto* bar = control<QSlider>("TravelAil");
    bar->setFocus();
    bar->setSliderDown(true);
    for (int v = 92; v <= 120; v += 4) {
        bar->setSliderPosition(v);
        pumpFor(15);
    }
    bar->setSliderDown(false);
    pumpFor(50);
    ASSERT_EQ(travelAil(), 120);
    // A single click on a switch is a step of its own.
    control<QSlider>("StickRevAil")->setValue(1);
    pumpFor(50);

    control<QPushButton>("sbReset")->click();
    pumpFor(50);
    TempDir files;
    window->importFrom(QString::fromStdString(files.write("a.cfg", bytesOf(withTravelAil(kFactoryRecord, 40))).string()));
    pumpFor(50);
    ASSERT_EQ(travelAil(), 40);

    UnitRecord dragged = withTravelAil(unitRecord, 120);
    UnitRecord switched = dragged;
    switched[92] = static_cast<std::uint8_t>(switched[92] | 1);
    // The first Load is where undo stops: the factory record before it only filled hidden pages.
    const UnitRecord expected[] = {unitRecord, dragged, switched, kFactoryRecord, withTravelAil(kFactoryRecord, 40)};
    const int last = static_cast<int>(std::size(expected)) - 1;

    // Back to the first Load, one step a key press; one more press changes nothing.
    for (int i = last - 1; i >= -1; --i) {
        undo();
        SCOPED_TRACE(i);
        EXPECT_EQ(window->editRecord(), expected[std::max(i, 0)]);
        EXPECT_EQ(travelAil(), expected[std::max(i, 0)][110]);
    }
    // Forward again with both redo keys.
    for (int i = 1; i <= last + 1; ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 0) key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(window->editRecord(), expected[std::min(i, last)]);
    }

    // A new edit after an undo drops the steps that could have been redone.
    undo();
    undo();
    bar->setValue(77);
    pumpFor(50);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(travelAil(), 77);
    undo();
    EXPECT_EQ(window->editRecord(), switched);

    // Undo and redo never talk to the unit.
    EXPECT_TRUE(unit.saves().empty());
    const std::vector<std::uint8_t> received = unit.received();
    EXPECT_EQ(std::count(received.begin() + static_cast<std::ptrdiff_t>(sentBefore), received.end(), std::uint8_t{0xF7}), 0);
    EXPECT_EQ(std::count(received.begin() + static_cast<std::ptrdiff_t>(sentBefore), received.end(), std::uint8_t{0xFA}), 0);
}

struct FirstRecordCase {
    const char* name;
    int how;  // 0 Load, 1 Reset, 2 Import
};

class UndoStopsAtTheFirstRecord : public HistoryWindow, public ::testing::WithParamInterface<FirstRecordCase> {};

TEST_P(UndoStopsAtTheFirstRecord, FiveUndosAndSaveSendTheRecordTaken)
{
    // A unit whose record differs from the factory values on a page that stays hidden before the
    // first record is taken: swashplate type and a servo reversal.
    VirtualUnit unit(UnitType::Type3D);
    UnitRecord unitRecord = withTravelAil(kFactoryRecord, 90);
    unitRecord[kUnitTypeOffset] = static_cast<std::uint8_t>(UnitType::Type3D);
    unit.setRecord(unitRecord);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));

    TempDir files;
    const UnitRecord fileRecord = withTravelAil(kFactoryRecord, 60);
    UnitRecord taken{};
    switch (GetParam().how) {
    case 0: control<QPushButton>("sbLoad")->click(); taken = unitRecord; break;
    case 1: control<QPushButton>("sbReset")->click(); taken = kFactoryRecord; break;
    default:
        window->importFrom(QString::fromStdString(files.write("a.cfg", bytesOf(fileRecord)).string()));
        taken = fileRecord;
        break;
    }
    pumpFor(50);
    for (int i = 0; i < 5; ++i) undo();
    EXPECT_EQ(window->editRecord()[110], taken[110]);
    EXPECT_FALSE(window->awaitingLoad());

    control<QPushButton>("sbSave")->click();
    ASSERT_TRUE(unit.waitForSaves(1, std::chrono::seconds(10)));
    ASSERT_TRUE(unit.saves()[0].accepted);
    // Every value sent is the one taken, at every offset of the list in force.
    for (const std::uint8_t offset : BaseParamList) {
        SCOPED_TRACE(static_cast<int>(offset));
        EXPECT_EQ(unit.record()[offset], taken[offset]);
    }
}

INSTANTIATE_TEST_SUITE_P(Takes, UndoStopsAtTheFirstRecord,
                         ::testing::Values(FirstRecordCase{"Load", 0}, FirstRecordCase{"Reset", 1},
                                           FirstRecordCase{"Import", 2}),
                         [](const ::testing::TestParamInfo<FirstRecordCase>& i) { return std::string(i.param.name); });
