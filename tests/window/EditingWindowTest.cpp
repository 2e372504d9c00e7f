// The live editing rules through the real window: the idle pass, the buttons and the "Device"
// indicator, the dependent controls and pictures, factory reset, clamping of loaded bytes, and
// Save and Export taking the controls as they are at the click.

#include <QAbstractEventDispatcher>
#include <QAbstractSlider>
#include <QEventLoop>
#include <QGroupBox>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <string_view>

#include "record/ConfigFile.h"
#include "record/UnitRecord.h"
#include "record/ParamTable.h"
#include "support/FileBytes.h"
#include "sim/VirtualUnit.h"
#include "window/skin/ImageControl.h"
#include "window/WindowFixture.h"

using namespace gyvar;
using namespace gyvar::testing;

namespace {

// Everything a pilot could see or a later pass could depend on, one line per widget, in the
// window's own child order. Pixmap cache keys change whenever a picture is drawn or copied anew.
QStringList snapshot(MainWindow& window)
{
    QStringList out;
    // findChildren lists only descendants, so the window itself is put first and its own state and
    // geometry are compared too.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (const QWidget* w : widgets) {
        const QRect g = w->geometry();
        // One line per widget, keyed by object name and class. Any change in visibility,
        // enablement or geometry between two snapshots then shows up as a differing line.
        QString s = QStringLiteral("%1:%2 hidden=%3 enabled=%4 geom=%5,%6,%7x%8")
                        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                        .arg(w->isHidden())
                        .arg(w->isEnabled())
                        .arg(g.x())
                        .arg(g.y())
                        .arg(g.width())
                        .arg(g.height());
        // Each widget kind adds what the pilot reads from it. A widget that is several kinds at
        // once gets each part in turn.
        if (const auto* l = qobject_cast<const QLabel*>(w)) s += QStringLiteral(" text=") + l->text();
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            s += QStringLiteral(" text=%1 checked=%2").arg(b->text()).arg(b->isChecked());
        if (const auto* sl = qobject_cast<const QAbstractSlider*>(w))
            s += QStringLiteral(" value=%1 range=%2..%3").arg(sl->value()).arg(sl->minimum()).arg(sl->maximum());
        // The pixmap cache key changes whenever a picture is drawn or copied anew. A pass that
        // copies the same image again therefore still differs here.
        if (const auto* img = qobject_cast<const ImageControl*>(w))
            s += QStringLiteral(" picture=%1 tag=%2 pixmap=%3").arg(img->picture()).arg(img->tag()).arg(img->pixmap().cacheKey());
        if (const auto* box = qobject_cast<const QGroupBox*>(w)) s += QStringLiteral(" title=") + box->title();
        if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            s += QStringLiteral(" current=%1 tabs=").arg(tabs->currentIndex());
            // Tab visibility is written as one digit per tab. For example, "110111" means the
            // third of six tabs is hidden.
            for (int i = 0; i < tabs->count(); ++i) s += tabs->isTabVisible(i) ? QLatin1Char('1') : QLatin1Char('0');
        }
        out << s;
    }
    // The edit record goes in as hex, so a pass that rewrites a byte differs even when every
    // control looks the same.
    const UnitRecord edit = window.editRecord();
    out << QStringLiteral("EditData=") +
               QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(edit.bytes.data()), kUnitRecordSize).toHex());
    // These two flags steer what the pages show, but no widget displays them directly.
    out << QStringLiteral("AwaitingLoad=%1 RazoMode=%2").arg(window.awaitingLoad()).arg(window.razoMode());
    return out;
}

// Runs the real event loop (which blocks, so the idle pass runs on its own) until `done` holds.
bool runLoopUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    // Polls `done` between short runs of a real event loop. The window's timers and its idle
    // handling then fire as they do in the running program.
    while (!done()) {
        // Past the limit (ten seconds by default) it returns false, so the caller's assertion
        // fails instead of the test hanging.
        if (t.elapsed() > ms) return false;
        QEventLoop loop;
        // Each round quits after 30 ms, so `done` is checked again at least that often.
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The controls of the fourth servo's row, enabled only while a four-servo swashplate is chosen.
const char* const kServo4Rows[] = {"Label21", "Trim4", "Trim4Text", "Label38", "Label34", "Label35", "SwashServo4"};

} // namespace

class EditingWindow : public WindowFixture {
protected:
    // The pass is called directly, so each test decides exactly when the rules run.
    void idle() { window->onIdle(); }

    // The unit takes `rec` (its type byte kept) and the pilot presses "Load ".
    void loadFrom(VirtualUnit& unit, UnitRecord rec)
    {
        // rec's type byte is replaced by the unit's own. The record the window later receives then
        // equals rec as changed here, and the wait below can end.
        rec[kUnitTypeOffset] = static_cast<std::uint8_t>(unit.type());
        unit.setRecord(rec);
        // Load must not run before the receive thread holds this record, or it would take bytes
        // received earlier.
        ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == rec; }));
        control<QPushButton>("sbLoad")->click();
    }

    bool shown(const char* name) const
    {
        // control() can give null; a missing widget then counts as not shown instead of being
        // dereferenced.
        const QWidget* w = control(name);
        return w && !w->isHidden();
    }

    // The indicator is visible while the edit record differs from what the unit holds, as the
    // tests below move controls away and back to show.
    bool equalDeviceShown() const { return shown("EqualDevice"); }
};

TEST_F(EditingWindow, ServoFourRowsAndSwashPictureFollowTheSwashplate)
{
    // No unit is needed; the swashplate rules act on a window with no link.
    makeWindow({});
    struct Step {
        const char* radio;
        bool fourServo;
        int tag;              // ImageSwash tag afterwards
        const char* picture;  // the image whose picture ImageSwash shows afterwards
    };
    // In this order: "1s Normal" keeps whatever picture was there before.
    const Step steps[] = {
        {"SwashTri120", false, 1, "swash3s120"},  {"SwashH4_90", true, 3, "swash4s90"},
        {"SwashH4_90_45", true, 4, "swash4s9045"}, {"SwashTri140", false, 2, "swash3s140"},
        {"SwashCCPM", false, 2, "swash3s140"},    {"SwashH4_90", true, 3, "swash4s90"},
    };
    // Each step starts from the state the step before left, so the single-servo step sees the
    // three-servo picture with tag 2 still in place.
    auto* swash = control<ImageControl>("ImageSwash");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.radio);
        control<QRadioButton>(s.radio)->setChecked(true);
        idle();
        for (const char* name : kServo4Rows) EXPECT_EQ(control(name)->isEnabled(), s.fourServo) << name;
        EXPECT_EQ(swash->tag(), s.tag);
        EXPECT_EQ(swash->picture(), control<ImageControl>(s.picture)->picture());
        // Copied once: a second pass leaves the very same pixmap in place.
        const qint64 copied = swash->pixmap().cacheKey();
        // A null pixmap would make the cache-key check below prove nothing about copying.
        EXPECT_FALSE(swash->pixmap().isNull());
        idle();
        // An equal key shows the second pass left the picture alone instead of copying it again.
        EXPECT_EQ(swash->pixmap().cacheKey(), copied);
    }
}

TEST_F(EditingWindow, EveryControlShowsItsValueAndTheDeviceIndicatorFollowsTheUnit)
{
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    // Loading the factory record makes the window and the unit agree, so the indicator must start
    // hidden.
    ASSERT_NO_FATAL_FAILURE(loadFrom(unit, kFactoryRecord));
    idle();
    ASSERT_FALSE(equalDeviceShown());

    // Every parameter's control is moved away from the loaded value and back. The indicator must
    // appear after the move and vanish once the value matches the unit again.
    for (const ParamSpec& p : kParams) {
        SCOPED_TRACE(std::string(p.controls[0]));
        if (p.kind == Kind::Track || p.kind == Kind::Reversed) {
            auto* bar = control<QSlider>(std::string(p.controls[0]).c_str());
            auto* label = control<QLabel>((std::string(p.controls[0]) + "Text").c_str());
            const int before = bar->value();
            // The far end, the negative one where there is one, so the minus sign is seen too.
            const int moved = p.min < 0 ? p.min : (before != p.max ? p.max : p.min);
            bar->setValue(moved);
            idle();
            EXPECT_EQ(label->text(), QString::number(moved));
            EXPECT_TRUE(equalDeviceShown());
            bar->setValue(before);
            idle();
            EXPECT_EQ(label->text(), QString::number(before));
            EXPECT_FALSE(equalDeviceShown());
        } else if (p.kind == Kind::Bits) {
            for (std::size_t i = 0; i < p.controlCount(); ++i) {
                auto* bar = control<QSlider>(std::string(p.controls[i]).c_str());
                const int before = bar->value();
                // A bit slider holds 0 or 1, so 1 - before flips it.
                bar->setValue(1 - before);
                idle();
                EXPECT_TRUE(equalDeviceShown()) << p.controls[i];
                bar->setValue(before);
                idle();
                EXPECT_FALSE(equalDeviceShown()) << p.controls[i];
            }
        } else {
            // Finds which radio of the group is checked; if none is, index 0 is taken as the one
            // to restore.
            std::size_t was = 0;
            for (std::size_t i = 0; i < p.controlCount(); ++i)
                if (control<QRadioButton>(std::string(p.controls[i]).c_str())->isChecked()) was = i;
            // Each other radio in turn is checked, then the original one is checked again.
            for (std::size_t i = 0; i < p.controlCount(); ++i) {
                if (i == was) continue;
                control<QRadioButton>(std::string(p.controls[i]).c_str())->setChecked(true);
                idle();
                EXPECT_TRUE(equalDeviceShown()) << p.controls[i];
                control<QRadioButton>(std::string(p.controls[was]).c_str())->setChecked(true);
                idle();
                EXPECT_FALSE(equalDeviceShown()) << p.controls[i];
            }
        }
    }
}

class RazoBytes : public EditingWindow, public ::testing::WithParamInterface<UnitType> {};

TEST_P(RazoBytes, CountOnlyWithARazoUnit)
{
    VirtualUnit unit(GetParam());
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    ASSERT_NO_FATAL_FAILURE(loadFrom(unit, kFactoryRecord));
    // Only a RAZO unit switches razo mode on and shows TabSheet6.
    const bool razo = GetParam() == UnitType::Razo;
    EXPECT_EQ(window->razoMode(), razo);
    auto* configs = control<QTabWidget>("Configs");
    EXPECT_EQ(configs->isTabVisible(configs->indexOf(control("TabSheet6"))), razo);

    for (const ParamSpec& p : kParams) {
        // Only parameters marked razoOnly are tried here.
        if (!p.razoOnly) continue;
        SCOPED_TRACE(std::string(p.controls[0]));
        if (p.kind == Kind::Radio) {
            // RigOff is what the loaded factory record selects, so checking RigExtrem is a change
            // and checking RigOff again undoes it.
            control<QRadioButton>("RigExtrem")->setChecked(true);
            idle();
            // With any other unit type, a change to a RAZO-only byte must not count as differing
            // from the unit.
            EXPECT_EQ(equalDeviceShown(), razo);
            control<QRadioButton>("RigOff")->setChecked(true);
        } else {
            auto* bar = control<QSlider>(std::string(p.controls[0]).c_str());
            const int before = bar->value();
            // The bar moves to the high end, or to the low end if it already sits at the high end.
            bar->setValue(before != p.max ? p.max : p.min);
            idle();
            EXPECT_EQ(equalDeviceShown(), razo);
            bar->setValue(before);
        }
        // After the value is put back, the indicator must be hidden again for every unit type.
        idle();
        EXPECT_FALSE(equalDeviceShown());
    }
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, RazoBytes, ::testing::Values(UnitType::Type3A, UnitType::Type3D, UnitType::Razo),
                         [](const ::testing::TestParamInfo<UnitType>& i) { return unitName(i.param); });

TEST_F(EditingWindow, ResetBeforeTheFirstLoadShowsTheFactoryValues)
{
    UnitRecord other = kFactoryRecord;
    other[122] = 3;   // 4s 90°
    other[125] = 2;   // "Rear"
    other[126] = 1;   // rotor left
    other[123] = 0;   // no servo reversed
    other[92] = 9;    // aileron and yaw stick reversed
    other[110] = 77;
    struct Case {
        const char* name;
        UnitRecord unitHolds;
        bool indicator;
    };
    // In one case the unit holds a record that differs in the bytes set above; in the other it
    // holds the factory record itself.
    const Case cases[] = {{"unit holds other values", other, true}, {"unit holds the factory values", kFactoryRecord, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualUnit unit(UnitType::Razo);
        UnitRecord rec = c.unitHolds;
        rec[kUnitTypeOffset] = static_cast<std::uint8_t>(UnitType::Razo);
        unit.setRecord(rec);
        ASSERT_NO_FATAL_FAILURE(connectTo(unit));
        // Connected but not yet loaded: the pages are hidden and the window is waiting for a load.
        idle();
        auto* configs = control<QTabWidget>("Configs");
        ASSERT_TRUE(configs->isHidden());
        ASSERT_TRUE(window->awaitingLoad());
        // The pages' position is taken before Reset, so the check after it shows any slide has
        // ended where it began.
        const QPoint home = configs->pos();

        // Reset needs no earlier load. It fills the edit record with the factory bytes and ends
        // the wait at once.
        control<QPushButton>("sbReset")->click();
        EXPECT_FALSE(window->awaitingLoad());
        EXPECT_EQ(window->editRecord(), kFactoryRecord);
        idle();
        EXPECT_FALSE(configs->isHidden());
        EXPECT_EQ(configs->pos(), home);  // the slide ends where it started
        // After the pass the controls show the factory choices: three servos at 120°, OrientRight
        // with the caption "Front", the right rotor, only servo 5 reversed, and the elevator and
        // pitch sticks reversed.
        EXPECT_TRUE(control<QRadioButton>("SwashTri120")->isChecked());
        EXPECT_TRUE(control<QRadioButton>("OrientRight")->isChecked());
        EXPECT_EQ(control<QRadioButton>("OrientRight")->text(), QStringLiteral("Front"));
        EXPECT_TRUE(control<QRadioButton>("RotorRight")->isChecked());
        EXPECT_EQ(control<QSlider>("SwashServo5")->value(), 1);
        for (const char* servo : {"SwashServo1", "SwashServo2", "SwashServo3", "SwashServo4"})
            EXPECT_EQ(control<QSlider>(servo)->value(), 0) << servo;
        EXPECT_EQ(control<QSlider>("StickRevAil")->value(), 0);
        EXPECT_EQ(control<QSlider>("StickRevEle")->value(), 1);
        EXPECT_EQ(control<QSlider>("StickRevPit")->value(), 1);
        EXPECT_EQ(control<QSlider>("StickRevYaw")->value(), 0);
        EXPECT_EQ(control<QLabel>("TravelAilText")->text(), QStringLiteral("100"));
        // The pass reads the controls back into the record, so this equality shows that controls
        // and bytes round-trip.
        EXPECT_EQ(window->editRecord(), kFactoryRecord);  // the pass wrote back exactly the factory bytes
        // The indicator appears only when the unit holds something other than the factory record.
        EXPECT_EQ(equalDeviceShown(), c.indicator);
        // Nothing went to the unit.
        EXPECT_EQ(window->receiveThread().deviceRecord(), rec);
        EXPECT_TRUE(unit.saves().empty());
    }
}

TEST_F(EditingWindow, ButtonsFollowTheLinkAndTheFirstLoad)
{
    struct Expect {
        bool reset, load, save, import, exportFile;
    };
    auto check = [&](const Expect& e) {
        EXPECT_EQ(control("sbReset")->isEnabled(), e.reset);
        EXPECT_EQ(control("sbLoad")->isEnabled(), e.load);
        EXPECT_EQ(control("sbSave")->isEnabled(), e.save);
        EXPECT_EQ(control("sbImport")->isEnabled(), e.import);
        EXPECT_EQ(control("sbExport")->isEnabled(), e.exportFile);
    };
    VirtualUnit unit(UnitType::Type3D);
    UnitRecord other = kFactoryRecord;
    // A distinct yaw rate in the unit's record makes the load visible in YawRate afterwards.
    other[191] = 4;
    other[kUnitTypeOffset] = static_cast<std::uint8_t>(UnitType::Type3D);
    unit.setRecord(other);
    // The window knows the unit's path but has no link until the scan below.
    makeWindow({unit.devicePath()});
    idle();
    {
        SCOPED_TRACE("no link");
        // With no link, every button is disabled.
        check({false, false, false, false, false});
        EXPECT_FALSE(equalDeviceShown());
    }
    ASSERT_TRUE(scanAndConnect());
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == other; }));
    idle();
    {
        SCOPED_TRACE("connected, nothing loaded yet");
        // Once connected, Reset, Load and Import are enabled. Save and Export stay disabled until
        // a record has been loaded.
        check({true, true, false, true, false});
        EXPECT_FALSE(equalDeviceShown());  // editRecord_ differs, but nothing has been loaded
    }
    control<QPushButton>("sbLoad")->click();
    idle();
    {
        SCOPED_TRACE("loaded");
        check({true, true, true, true, true});
        // Right after a load, the window and the unit agree.
        EXPECT_FALSE(equalDeviceShown());
        EXPECT_EQ(control<QSlider>("YawRate")->value(), 4);
    }
}

TEST_F(EditingWindow, OutOfRangeBytesAreClampedAndWrittenBackWithinOneIdlePass)
{
    struct Case {
        std::uint8_t offset;
        std::uint8_t raw;
        std::uint8_t stored;
        const char* control;  // a track bar (its position) or a radio button (checked)
        int shown;
    };
    // Each row gives the raw byte written, the byte the pass must store, and what the control
    // shows. For example, 20 for TravelAil is raised to 30, and 0x80 (-128 as a signed byte) for
    // GyroSense is raised to 0x9C (-100). An in-range TrimAil byte stays as it is.
    const Case cases[] = {
        {110, 20, 30, "TravelAil", 30},         {191, 0, 3, "YawRate", 3},
        {187, 0x80, 0x9C, "GyroSense", -100},   {188, 0, 2, "HaltDelay", 10},
        {151, 0xF6, 0xF6, "TrimAil", -10},
        {130, 2, 0, "AuxTailGyro", 1},          {233, 7, 0, "RigOff", 1},
        {239, 0xFF, 2, "RigidWithdraw", 2},     {236, 100, 22, "RigidAgility", 22},
    };
    UnitRecord rec = kFactoryRecord;
    for (const Case& c : cases) rec[c.offset] = c.raw;
    rec[123] = 0xFF;  // every servo reversed, unused bits set
    rec[92] = 0xF0;   // only unused bits set
    rec[40] = 0xA5;   // a byte outside the table rides along untouched

    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    ASSERT_NO_FATAL_FAILURE(loadFrom(unit, rec));
    // loadFrom changed the type byte in its own copy, so the same change is made here before
    // comparing.
    rec[kUnitTypeOffset] = static_cast<std::uint8_t>(UnitType::Razo);
    EXPECT_EQ(window->editRecord(), rec);  // before the pass: the bytes as loaded

    // One idle pass must clamp every byte and write it back.
    idle();
    const UnitRecord after = window->editRecord();
    UnitRecord expected = rec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        expected[c.offset] = c.stored;
        const QString name = QString::fromLatin1(c.control);
        // A case names either a slider or a radio button, so both kinds are looked up.
        if (auto* bar = window->findChild<QSlider*>(name)) EXPECT_EQ(bar->value(), c.shown);
        else if (auto* radio = window->findChild<QRadioButton*>(name)) EXPECT_EQ(radio->isChecked(), c.shown == 1);
        else ADD_FAILURE() << "no control " << c.control;
        // The label shows the position, not the stored byte.
        if (auto* label = window->findChild<QLabel*>(name + QStringLiteral("Text"))) {
            EXPECT_EQ(label->text(), QString::number(c.shown));
        }
    }
    // 0xFF sets every servo's reverse bit, so all five sliders show reversed.
    for (const char* servo : {"SwashServo1", "SwashServo2", "SwashServo3", "SwashServo4", "SwashServo5"})
        EXPECT_EQ(control<QSlider>(servo)->value(), 1) << servo;
    // Only the five bits 0x2F has set (0–3 and 5) survive from 0xFF; the others are cleared.
    expected[123] = 0x2F;
    // This byte held only unused bits, so it becomes zero.
    expected[92] = 0;
    EXPECT_EQ(after, expected);
    // The unit still holds the raw bytes, so the pilot is told the window differs from it.
    EXPECT_TRUE(equalDeviceShown());
}

TEST_F(EditingWindow, OrientationAndRotorPicturesFollowTheRadios)
{
    makeWindow({});
    struct Group {
        std::vector<std::pair<const char*, const char*>> radioToImage;
    };
    // Each pair maps a radio to the one image that must then be shown. The orientation group ends
    // on OrientRight again, so the pictures must also follow a return to the first choice.
    const Group groups[] = {
        {{{"OrientRight", "OrientFrontImg"}, {"OrientFront", "OrientLeftImg"}, {"OrientLeft", "OrientRearImg"},
          {"OrientRear", "OrientRightImg"}, {"OrientRight", "OrientFrontImg"}}},
        {{{"RotorLeft", "RotorLeftImg"}, {"RotorRight", "RotorRightImg"}}},
    };
    for (const Group& g : groups) {
        for (const auto& [radio, image] : g.radioToImage) {
            SCOPED_TRACE(radio);
            control<QRadioButton>(radio)->setChecked(true);
            idle();
            // Exactly one image of the group is shown, the one paired with the radio just checked.
            for (const auto& [otherRadio, otherImage] : g.radioToImage)
                EXPECT_EQ(shown(otherImage), std::string_view(otherImage) == image) << otherImage;
        }
    }
}

TEST_F(EditingWindow, CopyAndPasteStayHiddenAndTheBufferKeepsTheFactoryRecord)
{
    VirtualUnit unit(UnitType::Razo);
    UnitRecord other = kFactoryRecord;
    other[229] = 4;
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    // Before the load, the copy and paste controls and their indicator are hidden.
    for (const char* name : {"sbCopy", "sbPaste", "Label50", "Image10", "EqualBuffer"}) EXPECT_FALSE(shown(name)) << name;
    ASSERT_NO_FATAL_FAILURE(loadFrom(unit, other));
    control<QSlider>("TrimEle")->setValue(-40);
    idle();
    const UnitRecord edited = window->editRecord();
    // Clicking the hidden buttons from code must neither change the edit record nor move it into
    // the buffer.
    control<QPushButton>("sbCopy")->click();
    control<QPushButton>("sbPaste")->click();
    idle();
    EXPECT_EQ(window->editRecord(), edited);
    EXPECT_EQ(window->bufferRecord(), kFactoryRecord);
    // Reset leaves the buffer at the factory record as well.
    control<QPushButton>("sbReset")->click();
    idle();
    EXPECT_EQ(window->bufferRecord(), kFactoryRecord);
    for (const char* name : {"sbCopy", "sbPaste", "Label50", "Image10", "EqualBuffer"}) EXPECT_FALSE(shown(name)) << name;
}

TEST_F(EditingWindow, AnIdlePassOverAnUpToDateWindowChangesNothing)
{
    VirtualUnit unit(UnitType::Razo);
    // The window knows the unit's path, but the link is made only in the second step.
    makeWindow({unit.devicePath()});
    // Each step brings the window into another state; in every one, the first pass brings it up to
    // date and a second pass must leave every widget exactly as it was.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"fresh window, no link", [] {}},
        {"connected", [&] {
             ASSERT_TRUE(scanAndConnect());
             ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == unit.record(); }));
             // Calls the link tick directly, so the connected state reaches the window without
             // waiting for it to run.
             window->onLinkTick();
         }},
        {"loaded, pages shown", [&] { control<QPushButton>("sbLoad")->click(); }},
        {"edited", [&] {
             control<QRadioButton>("SwashH4_90_45")->setChecked(true);
             control<QRadioButton>("OrientRear")->setChecked(true);
             control<QRadioButton>("RotorLeft")->setChecked(true);
             control<QSlider>("Trim4")->setValue(-77);
             control<QSlider>("RigidAgility")->setValue(17);
         }},
        {"reset", [&] { control<QPushButton>("sbReset")->click(); }},
    };
    // The steps build on each other. After each, one pass brings the window up to date, and a
    // second pass must leave every snapshot line as it was.
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(step());
        idle();
        const QStringList before = snapshot(*window);
        idle();
        const QStringList after = snapshot(*window);
        ASSERT_EQ(before.size(), after.size());
        // Comparing line by line names the widget that changed, not just the fact that something
        // did.
        for (qsizetype i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], after[i]);
    }
}

TEST_F(EditingWindow, TheIdlePassRunsFromTheEventLoopAndAQuietWindowStaysQuiet)
{
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    // From here on no test code calls the pass; only the event loop can run it.
    control<QPushButton>("sbLoad")->click();
    // No direct calls from here on: only the event loop runs the pass.
    ASSERT_TRUE(runLoopUntil([&] { return !control("Configs")->isHidden(); }));
    control<QSlider>("TravelPit")->setValue(111);
    // The new position must reach the label, the indicator and the edit record, all through passes
    // the loop runs on its own.
    ASSERT_TRUE(runLoopUntil([&] { return control<QLabel>("TravelPitText")->text() == QStringLiteral("111"); }));
    ASSERT_TRUE(runLoopUntil([&] { return equalDeviceShown(); }));
    EXPECT_EQ(window->editRecord()[109], 111);

    // A quiet, connected window with its pages shown: the loop wakes for the link timer and little
    // else. A pass that kept waking it would spin thousands of times in two seconds.
    int wakes = 0;
    // aboutToBlock is emitted each time the dispatcher is about to sleep, so the count is the
    // number of times the loop woke and settled again.
    const auto counter = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                          [&] { ++wakes; });
    const QStringList before = snapshot(*window);
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counter);
    // The count is written to the test report to help tune the limit.
    RecordProperty("wakes_in_2s", wakes);
    // Fewer than 400 wakes in two seconds averages at most one every 5 ms. A pass that kept
    // rescheduling itself would go far past that.
    EXPECT_LT(wakes, 400);
    // A quiet window must also look exactly as it did before the two seconds.
    EXPECT_EQ(snapshot(*window), before);
}

struct ClickCase {
    const char* name;
    bool save;  // "Save ", else Export
};

class TakenAtTheClick : public EditingWindow, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(TakenAtTheClick, AChangeHandledInTheSameEventBatchIsIncluded)
{
    VirtualUnit unit(UnitType::Type3D);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    control<QPushButton>("sbLoad")->click();
    pumpFor(50);
    // The value must differ from 77 beforehand, or the final check could pass without the change
    // arriving.
    ASSERT_NE(control<QSlider>("TravelAil")->value(), 77);

    // The change and the click are handled one after the other, with no idle pass between them.
    TempDir files;
    const std::filesystem::path file = files.file("click.cfg");
    auto* bar = control<QSlider>("TravelAil");
    // The change and the click are both posted, and sendPostedEvents delivers them in order in one
    // batch with no idle pass between. The click must therefore take the slider's value itself,
    // since no pass has copied it into the edit record.
    QMetaObject::invokeMethod(bar, [bar] { bar->setValue(77); }, Qt::QueuedConnection);
    if (GetParam().save) {
        auto* save = control<QPushButton>("sbSave");
        QMetaObject::invokeMethod(save, [save] { save->click(); }, Qt::QueuedConnection);
    } else {
        MainWindow* w = window.get();
        const QString path = QString::fromStdString(file.string());
        // Export is called with the temporary path.
        QMetaObject::invokeMethod(w, [w, path] { w->exportTo(path); }, Qt::QueuedConnection);
    }
    QCoreApplication::sendPostedEvents();

    if (GetParam().save) {
        // The save reaches the unit asynchronously, so the test waits up to ten seconds for the
        // first one.
        ASSERT_TRUE(unit.waitForSaves(1, std::chrono::seconds(10)));
        ASSERT_TRUE(unit.saves()[0].accepted);
        // Byte 110 is TravelAil's, as in the clamping cases above.
        EXPECT_EQ(unit.record()[110], 77);
    } else {
        UnitRecord written{};
        ASSERT_FALSE(ConfigFile::read(file, written));
        EXPECT_EQ(written[110], 77);
    }
}

// The same test runs once for Save and once for Export.
INSTANTIATE_TEST_SUITE_P(Clicks, TakenAtTheClick,
                         ::testing::Values(ClickCase{"Save", true}, ClickCase{"Export", false}),
                         [](const ::testing::TestParamInfo<ClickCase>& i) { return std::string(i.param.name); });
