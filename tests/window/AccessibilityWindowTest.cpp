// The main window from the keyboard alone and through the accessibility interfaces a screen
// reader uses: every control named, reachable by Tab in reading order, the pages turned by keys,
// the transfers' shortcuts, the focus mark, and the announcements of the status line and popup.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "window/KeyboardNavigation.h"
#include "window/WindowFixture.h"
#include "window/skin/FocusFrame.h"
#include "window/skin/ImageControl.h"

using namespace gyvar;
using namespace gyvar::testing;

namespace {

QString nameOf(QObject* o)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(QAccessible::Name) : QString();
}

QAccessible::Role roleOf(QObject* o)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i ? i->role() : QAccessible::NoRole;
}

// The events the window sends to a screen reader, as the platform bridge would get them.
struct Announcements {
    struct Seen {
        QObject* object;
        QAccessible::Event type;
        QString name;
    };
    static std::vector<Seen>& list()
    {
        static std::vector<Seen> seen;
        return seen;
    }
    static void handler(QAccessibleEvent* e)
    {
        QAccessibleInterface* i = e->accessibleInterface();
        list().push_back({e->object(), e->type(), i ? i->text(QAccessible::Name) : QString()});
    }
    Announcements()
    {
        list().clear();
        // On a desktop with the accessibility bus the bridge comes up once the event loop has run.
        if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
            EXPECT_TRUE(pumpUntil([] { return QAccessible::isActive(); }, 5000)) << "the accessibility bridge never came up";
        }
        QAccessible::installUpdateHandler(&Announcements::handler);
    }
    ~Announcements()
    {
        QAccessible::installUpdateHandler(nullptr);
    }
    bool saw(const QObject* o, QAccessible::Event type) const
    {
        for (const Seen& s : list())
            if (s.object == o && s.type == type) return true;
        return false;
    }
};

class AccessibleWindow : public WindowFixture {
protected:
    // A RAZO unit, so that all six pages are there, loaded with the keyboard: Tab to "Load", Space.
    void connectAndLoadByKeyboard(UnitType type = UnitType::Razo)
    {
        unit = std::make_unique<VirtualUnit>(type);
        ASSERT_NO_FATAL_FAILURE(connectTo(*unit));
        ASSERT_TRUE(pumpUntil([&] { return control<QPushButton>("sbLoad")->isEnabled(); }));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        auto* load = control<QPushButton>("sbLoad");
        for (int i = 0; i < 10 && QApplication::focusWidget() != load; ++i) tab();
        ASSERT_EQ(QApplication::focusWidget(), load);
        QTest::keyClick(load, Qt::Key_Space);
        ASSERT_TRUE(pumpUntil([&] { return !window->awaitingLoad() && control<QWidget>("Configs")->isVisible(); }));
        pumpFor(50);
    }

    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(k), m);
    }
    void tab() { key(Qt::Key_Tab); }

    QTabWidget* pages() const { return control<QTabWidget>("Configs"); }

    std::unique_ptr<VirtualUnit> unit;
};

} // namespace


// ---- Every control of the form: role, name, reachable by Tab ----------------------------------

namespace {

struct ControlRow {
    const char* name;
    QAccessible::Role role;
};

constexpr auto B = QAccessible::Button;
constexpr auto R = QAccessible::RadioButton;
constexpr auto S = QAccessible::Slider;

// Per page, every control a pilot sets there.
const std::map<int, std::vector<ControlRow>> kPageControls = {
    {0, {{"OrientRight", R}, {"OrientLeft", R}, {"OrientFront", R}, {"OrientRear", R}, {"RotorRight", R},
         {"RotorLeft", R}, {"SwashCCPM", R}, {"SwashTri120", R}, {"SwashTri140", R}, {"SwashH4_90", R},
         {"SwashH4_90_45", R}}},
    {1, {{"SwashServo1", S}, {"SwashServo2", S}, {"SwashServo3", S}, {"SwashServo4", S}, {"SwashServo5", S},
         {"TrimAil", S}, {"TrimEle", S}, {"TravelPitoff", S}, {"Trim4", S}, {"TrimTail", S}}},
    {2, {{"StickRevAil", S}, {"StickRevEle", S}, {"StickRevPit", S}, {"StickRevYaw", S}, {"TravelAil", S},
         {"TravelEle", S}, {"TravelPit", S}}},
    {3, {{"GyroSense", S}, {"YawRate", S}, {"YawExpo", S}, {"PitchTailMix", S}, {"ServoLimit", S}, {"DiffGain", S},
         {"HaltDelay", S}, {"AngelRange", S}, {"AuxTailGyro", R}, {"AuxAutoTrim", R}, {"AuxSwitch", R}}},
    {4, {{"PilotChannel", S}, {"NeutralRoll", S}, {"TotalSensorGain", S}, {"StickGain", S}, {"PositionGain", S},
         {"FreeWheel", S}, {"Override", S}, {"EleGain", S}, {"StickResponse", S}, {"PositioningSpeed", S}}},
    {5, {{"RigOff", R}, {"RigNormal", R}, {"RigFader", R}, {"RigExtrem", R}, {"RigidAilGain", S},
         {"RigidEleGain", S}, {"RigidAgility", S}, {"RigidOvershoot", S}, {"RigidHoldingRange", S},
         {"RigidWithdraw", S}}},
};

// Outside the pages: the bar's buttons, the scan button, the tabs and the frame's buttons.
const std::vector<ControlRow> kWindowControls = {
    {"sbReset", B}, {"sbLoad", B},    {"sbSave", B},     {"sbImport", B},  {"sbExport", B},
    {"sbCopy", B},  {"sbPaste", B},   {"sbScanPort", B}, {"ButtonMin", B}, {"ButtonCls", B},
};

} // namespace

TEST_F(AccessibleWindow, EveryControlHasItsRoleAUniqueNameAndTakesTab)
{
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    std::set<QString> sliderNames;
    for (const auto& [page, rows] : kPageControls) {
        SCOPED_TRACE(page);
        std::set<QString> names;
        for (const ControlRow& row : rows) {
            SCOPED_TRACE(row.name);
            QWidget* w = control(row.name);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(pages()->widget(page)->isAncestorOf(w));
            EXPECT_EQ(roleOf(w), row.role);
            const QString name = nameOf(w);
            EXPECT_FALSE(name.isEmpty());
            EXPECT_TRUE(names.insert(name).second) << "shared on its page: " << name.toStdString();
            if (row.role == S) {
                EXPECT_TRUE(sliderNames.insert(name).second) << "shared by sliders: " << name.toStdString();
            }
            EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus);
        }
        // Nothing on the page that a pilot can set is missing from the table.
        for (QWidget* w : pages()->widget(page)->findChildren<QWidget*>()) {
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractSlider*>(w)) continue;
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const ControlRow& r) { return w->objectName() == r.name; }))
                << w->objectName().toStdString();
        }
    }
    std::set<QString> names;
    for (const ControlRow& row : kWindowControls) {
        SCOPED_TRACE(row.name);
        QWidget* w = control(row.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(roleOf(w), row.role);
        EXPECT_FALSE(nameOf(w).isEmpty());
        EXPECT_TRUE(names.insert(nameOf(w)).second) << nameOf(w).toStdString();
        EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus);
    }
    // The tab bar names the page it shows.
    EXPECT_EQ(roleOf(pages()->tabBar()), QAccessible::PageTabList);
    EXPECT_EQ(nameOf(pages()->tabBar()), QStringLiteral("Mounting"));
    pages()->setCurrentIndex(2);
    EXPECT_EQ(nameOf(pages()->tabBar()), QStringLiteral("Control"));
}

// The names say what a control sets, in the words of the page, and a language file translates
// them with the page.
struct NameCase {
    const char* name;
    const char* language;  // nullptr: the built-in English
    std::vector<std::pair<const char*, QString>> expected;
};

class ControlNames : public AccessibleWindow, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ControlNames, AreMadeFromThePageCaptions)
{
    if (GetParam().language) {
        std::ifstream in(GYVAR_LANG_SAMPLE, std::ios::binary);
        dir.write(GetParam().language, std::string(std::istreambuf_iterator<char>(in), {}));
        settingsText = std::string("[Gui]\nLanguage=") + GetParam().language + "\n";
    }
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    for (const auto& [object, name] : GetParam().expected) EXPECT_EQ(nameOf(control(object)), name) << object;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ControlNames,
    ::testing::Values(
        NameCase{"English",
                 nullptr,
                 {{"TrimAil", QStringLiteral("Neutral, Aileron")},
                  {"TrimTail", QStringLiteral("Neutral, Tail servo")},
                  {"SwashServo5", QStringLiteral("Reverse, Tail servo")},
                  {"StickRevYaw", QStringLiteral("Reverse, Yaw")},
                  {"TravelPit", QStringLiteral("Travel, Pitch")},
                  {"YawRate", QStringLiteral("Yaw rate")},
                  {"AngelRange", QStringLiteral("Heading hold angel range")},
                  {"NeutralRoll", QStringLiteral("Neutral roll attitude (attack angel)")},
                  {"EleGain", QStringLiteral("Elevator gain, Advance")},
                  {"RigidEleGain", QStringLiteral("Elevator gain, RAZO")},
                  {"RotorRight", QStringLiteral("Main rotor direction, Right")},
                  {"OrientRear", QStringLiteral("Mounting orientation, Right")},
                  {"SwashTri120", QStringLiteral("Swashplate, 3s 120\u00B0")},
                  {"AuxAutoTrim", QStringLiteral("Aux-channel setting, Aux for autotrim")},
                  {"RigFader", QStringLiteral("RAZO mode, Fader mode")},
                  {"sbLoad", QStringLiteral("Load, Device")},
                  {"sbSave", QStringLiteral("Save, Device")},
                  {"sbImport", QStringLiteral("Load, Cfg File")},
                  {"sbExport", QStringLiteral("Save, Cfg File")},
                  {"sbReset", QStringLiteral("Reset to factory")},
                  {"ButtonCls", QStringLiteral("Close")},
                  {"ButtonMin", QStringLiteral("Minimize")}}},
        NameCase{"German",
                 "gyvar-deu.lng",
                 {{"TrimAil", QStringLiteral("Mittelstellung, Rollen")},
                  {"TravelAil", QStringLiteral("Weg, Rollen")},
                  {"sbLoad", QStringLiteral("Lesen, Ger\u00E4t")},
                  {"ButtonMin", QStringLiteral("Minimieren")}}}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

TEST_F(AccessibleWindow, SlidersDescribeTheirValueAsThePageShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    auto* travel = control<QSlider>("TravelAil");
    travel->setValue(77);
    pumpFor(30);
    EXPECT_EQ(control<QLabel>("TravelAilText")->text(), QStringLiteral("77"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(travel)->text(QAccessible::Description), QStringLiteral("77"));
    auto* trim = control<QSlider>("TrimAil");
    trim->setValue(-12);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(trim)->text(QAccessible::Description), QStringLiteral("-12"));
    // A switch says its position in the page's words.
    auto* rev = control<QSlider>("SwashServo1");
    rev->setValue(1);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rev)->text(QAccessible::Description), QStringLiteral("Rev"));
    rev->setValue(0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rev)->text(QAccessible::Description), QStringLiteral("Nor"));
}

// ---- The Tab order after Load ---------------------------------------------------------------------

namespace {

// Tab from the first button of the bar round to it again, with the page shown; the radio groups
// are reached at their checked button (the arrow keys choose within a group).
const std::vector<std::vector<const char*>> kTabOrder = {
    {"OrientRight", "RotorRight", "SwashTri120"},
    {"SwashServo1", "SwashServo2", "SwashServo3", "SwashServo5", "TrimAil", "TrimEle", "TravelPitoff", "TrimTail"},
    {"StickRevAil", "StickRevEle", "StickRevPit", "StickRevYaw", "TravelAil", "TravelEle", "TravelPit"},
    {"GyroSense", "YawRate", "YawExpo", "PitchTailMix", "ServoLimit", "DiffGain", "HaltDelay", "AngelRange"},
    {"PilotChannel", "NeutralRoll", "TotalSensorGain", "StickGain", "PositionGain", "FreeWheel", "Override", "EleGain",
     "StickResponse", "PositioningSpeed"},
    {"RigOff", "RigidAilGain", "RigidEleGain", "RigidAgility", "RigidOvershoot", "RigidHoldingRange", "RigidWithdraw"},
};

} // namespace

TEST_F(AccessibleWindow, TabGoesThroughTheBarTheTabsAndThePageInReadingOrder)
{
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    for (std::size_t page = 0; page < kTabOrder.size(); ++page) {
        SCOPED_TRACE(page);
        if (page > 0) key(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(pages()->currentIndex(), static_cast<int>(page));
        QStringList expected{"sbReset", "sbLoad", "sbSave", "sbImport", "sbExport", "qt_tabwidget_tabbar"};
        for (const char* n : kTabOrder[page]) expected << n;
        expected << "ButtonMin" << "ButtonCls";

        control("sbReset")->setFocus(Qt::TabFocusReason);
        QStringList seen{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 60; ++i) {
            tab();
            if (QApplication::focusWidget() == control("sbReset")) break;
            seen << QApplication::focusWidget()->objectName();
        }
        EXPECT_EQ(seen.join(' ').toStdString(), expected.join(' ').toStdString());
        // Shift+Tab walks the same way back.
        QStringList back{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 60; ++i) {
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            if (QApplication::focusWidget() == control("sbReset")) break;
            back.prepend(QApplication::focusWidget()->objectName());
        }
        back.prepend("sbReset");
        back.removeLast();
        EXPECT_EQ(back.join(' ').toStdString(), expected.join(' ').toStdString());
    }
}

TEST_F(AccessibleWindow, ArrowsMoveWithinARadioGroupAndSpaceAndEnterPress)
{
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    auto* front = control<QRadioButton>("OrientRight");
    front->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), control("OrientLeft"));
    EXPECT_TRUE(control<QRadioButton>("OrientLeft")->isChecked());
    // Enter checks the radio button with the focus, as Space does.
    auto* left = control<QRadioButton>("OrientFront");
    left->setFocus(Qt::TabFocusReason);
    control<QRadioButton>("OrientRight")->setChecked(true);
    key(Qt::Key_Return);
    EXPECT_TRUE(left->isChecked());

    // A slider: arrows by one, PgUp/PgDn by a page, Home/End to the ends.
    pages()->setCurrentIndex(2);
    auto* travel = control<QSlider>("TravelAil");
    travel->setFocus(Qt::TabFocusReason);
    travel->setValue(100);
    key(Qt::Key_Right);
    EXPECT_EQ(travel->value(), 101);
    key(Qt::Key_PageDown);
    EXPECT_EQ(travel->value(), 101 - travel->pageStep());
    key(Qt::Key_Home);
    EXPECT_EQ(travel->value(), travel->minimum());
    key(Qt::Key_End);
    EXPECT_EQ(travel->value(), travel->maximum());

    // Enter on a button of the bar presses it: Reset sets the factory record.
    pumpFor(30);
    control("sbReset")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    EXPECT_EQ(window->editRecord(), kFactoryRecord);
}

struct PageKeyCase {
    const char* name;
    UnitType unit;
    int from;
    int key;
    Qt::KeyboardModifiers modifiers;
    int to;
};

class PageKeys : public AccessibleWindow, public ::testing::WithParamInterface<PageKeyCase> {};

TEST_P(PageKeys, TurnThePagesSkippingHiddenTabs)
{
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard(GetParam().unit));
    pages()->setCurrentIndex(GetParam().from);
    control(kTabOrder[static_cast<std::size_t>(GetParam().from)][0])->setFocus(Qt::TabFocusReason);
    key(GetParam().key, GetParam().modifiers);
    EXPECT_EQ(pages()->currentIndex(), GetParam().to);
    // The control that had the focus went with its page: the tabs have it now.
    EXPECT_EQ(QApplication::focusWidget(), pages()->tabBar());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PageKeys,
    ::testing::Values(PageKeyCase{"CtrlTab", UnitType::Razo, 0, Qt::Key_Tab, Qt::ControlModifier, 1},
                      PageKeyCase{"CtrlPgDn", UnitType::Razo, 4, Qt::Key_PageDown, Qt::ControlModifier, 5},
                      PageKeyCase{"CtrlTabWraps", UnitType::Razo, 5, Qt::Key_Tab, Qt::ControlModifier, 0},
                      PageKeyCase{"CtrlShiftTab", UnitType::Razo, 2, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
                      PageKeyCase{"CtrlPgUp", UnitType::Razo, 1, Qt::Key_PageUp, Qt::ControlModifier, 0},
                      PageKeyCase{"CtrlPgUpSkipsHiddenRazo", UnitType::Type3D, 0, Qt::Key_PageUp, Qt::ControlModifier, 4},
                      PageKeyCase{"CtrlTabSkipsHiddenRazo", UnitType::Type3A, 4, Qt::Key_Tab, Qt::ControlModifier, 0}),
    [](const ::testing::TestParamInfo<PageKeyCase>& i) { return std::string(i.param.name); });

// ---- Shortcuts ------------------------------------------------------------------------------------

TEST_F(AccessibleWindow, TransferShortcutsAreInTheTooltips)
{
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    const std::pair<const char*, QKeySequence> keys[] = {
        {"sbLoad", KeyboardNavigation::loadFromUnitKey()},
        {"sbSave", KeyboardNavigation::saveToUnitKey()},
        {"sbImport", KeyboardNavigation::importKey()},
        {"sbExport", KeyboardNavigation::exportKey()},
    };
    for (const auto& [button, seq] : keys) {
        QWidget* w = control(button);
        // Shown when the pointer rests on the button, and read as its description.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &help);
        EXPECT_TRUE(QToolTip::text().contains(seq.toString(QKeySequence::NativeText))) << button;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description), QToolTip::text()) << button;
        QToolTip::hideText();
    }
    EXPECT_EQ(KeyboardNavigation::keyTip(control("sbSave")), QStringLiteral("Save, Device (Ctrl+Shift+Return)"));
    // The hint a language file translates stays the button's own.
    EXPECT_TRUE(control("sbSave")->toolTip().isEmpty());
    // No key a pilot presses out of habit writes to the unit.
    for (const QKeySequence& habit : {QKeySequence(QKeySequence::Save), QKeySequence(QKeySequence::SaveAs),
                                       QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Return)})
        EXPECT_NE(KeyboardNavigation::saveToUnitKey(), habit) << habit.toString().toStdString();
}

TEST_F(AccessibleWindow, CtrlSSavesToAFileAndOnlyTheDeliberateKeyWritesToTheUnit)
{
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    control<QSlider>("TravelAil")->setValue(77);
    pumpFor(30);
    const UnitRecord before = unit->record();
    control("TravelAil")->setFocus(Qt::TabFocusReason);

    // Ctrl+S asks for a file; the dialog is cancelled.
    bool dialogSeen = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialogSeen = true;
            d->reject();
        }
    });
    closer.start(20);
    key(Qt::Key_S, Qt::ControlModifier);
    closer.stop();
    EXPECT_TRUE(dialogSeen);
    QApplication::setActiveWindow(window.get());
    pumpFor(300);
    EXPECT_FALSE(window->checkingSave());
    EXPECT_EQ(unit->record(), before);

    key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pumpUntil([&] { return unit->record()[110] == 77; }, 15000));
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord()[110] == 77; }, 15000));
    // The check after the save speaks in the popup, which has the keys now: Escape, and back.
    ASSERT_TRUE(pumpUntil([&] { return msgBox->isVisible(); }, 15000));
    QTest::keyClick(msgBox.get(), Qt::Key_Escape);
    EXPECT_FALSE(msgBox->isVisible());
    QApplication::setActiveWindow(window.get());

    // Ctrl+L loads the unit's record again over an edit. Like a click, the key does nothing while
    // Load is greyed out: on a slow machine the link may still be coming back from the save.
    control<QSlider>("TravelAil")->setValue(90);
    pumpFor(30);
    // The key goes to the window only while it is the active one (the popup had the keys, and a
    // busy machine may hand them back to it late): the pilot clicks the window again.
    ASSERT_TRUE(pumpUntil(
        [&] {
            if (QApplication::activeWindow() != window.get()) QApplication::setActiveWindow(window.get());
            return QApplication::activeWindow() == window.get();
        },
        5000))
        << "active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    ASSERT_TRUE(pumpUntil([&] { return control("sbLoad")->isEnabled(); }, 15000));
    key(Qt::Key_L, Qt::ControlModifier);
    // The load finishes through the event loop: waited for, not given a fixed time.
    EXPECT_TRUE(pumpUntil([&] { return control<QSlider>("TravelAil")->value() == 77; }, 15000))
        << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing")
        << ", Load " << (control("sbLoad")->isEnabled() ? "available" : "greyed out");
    EXPECT_EQ(control<QSlider>("TravelAil")->value(), 77);
}

// ---- What a screen reader hears -----------------------------------------------------------------

TEST_F(AccessibleWindow, TheUnsavedSignAndWhatDiffersCanBeReadWithoutAMouse)
{
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    auto* sign = control("EqualDevice");
    control<QSlider>("TravelAil")->setValue(77);
    ASSERT_TRUE(pumpUntil([&] { return sign->isVisible(); }));
    pumpFor(30);
    const QString list = QStringLiteral("Control / Travel / Aileron: 100 \u2192 77");
    EXPECT_EQ(nameOf(sign), QStringLiteral("Device"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sign)->text(QAccessible::Description), list);
    // "Save" to the unit, reached by Tab, says it too.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(control("sbSave"))->text(QAccessible::Description).contains(list));

    control<QSlider>("TravelAil")->setValue(100);
    ASSERT_TRUE(pumpUntil([&] { return sign->isHidden(); }));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(control("sbSave"))->text(QAccessible::Description).contains(QStringLiteral("Aileron")));
}

TEST_F(AccessibleWindow, IllustrativePicturesAreLeftOutOfTheTree)
{
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    QSet<QObject*> reached;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* i) {
        if (!i || !i->object() || reached.contains(i->object())) return;
        reached.insert(i->object());
        for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
    };
    walk(QAccessible::queryAccessibleInterface(window.get()));

    for (const char* picture : {"Image1", "ImageT", "Image9", "Image8", "Image11", "OrientFrontImg", "RotorRightImg",
                                "swash3s120", "Image12", "ImageSwash", "Image6"})
        EXPECT_FALSE(reached.contains(control(picture))) << picture;
    for (const char* kept : {"ButtonCls", "ButtonMin", "EqualDevice", "TrimAil", "OrientRight", "sbLoad", "StatusBarText1"})
        EXPECT_TRUE(reached.contains(control(kept))) << kept;
    for (QObject* o : reached) {
        auto* i = QAccessible::queryAccessibleInterface(o);
        if (i->role() == QAccessible::Graphic) {
            EXPECT_FALSE(i->text(QAccessible::Name).isEmpty()) << o->objectName().toStdString();
        }
    }
}

TEST_F(AccessibleWindow, LinkStateAndUnitTypeAreAnnouncedWhenTheyChange)
{
    Announcements heard;
    if (!QAccessible::isActive()) GTEST_SKIP() << "no accessibility bridge here: run by the bus test";
    unit = std::make_unique<VirtualUnit>(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(*unit));
    auto* state = control<QLabel>("StatusBarText1");
    auto* type = control<QLabel>("Type");
    EXPECT_EQ(roleOf(state), QAccessible::StatusBar);
    EXPECT_EQ(roleOf(type), QAccessible::StatusBar);
    EXPECT_EQ(nameOf(state), QStringLiteral("Connected"));
    EXPECT_EQ(nameOf(type), QStringLiteral("RAZO"));
    EXPECT_TRUE(heard.saw(state, QAccessible::NameChanged));
    EXPECT_TRUE(heard.saw(type, QAccessible::NameChanged));
}

TEST_F(AccessibleWindow, EveryMessagePopupIsAnnouncedAndDismissedByKeys)
{
    Announcements heard;
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    const bool bridge = QAccessible::isActive();
    dir.write("short.cfg", std::string(10, '\0'));
    control("sbImport")->setFocus(Qt::TabFocusReason);
    window->importFrom(QString::fromStdString(dir.file("short.cfg").string()));
    ASSERT_TRUE(msgBox->isVisible());
    EXPECT_EQ(roleOf(msgBox.get()), QAccessible::AlertMessage);
    EXPECT_EQ(nameOf(msgBox.get()), QStringLiteral("File format error!"));
    if (bridge) {
        EXPECT_TRUE(heard.saw(msgBox.get(), QAccessible::Alert));
    }
    // OK is a button the keyboard reaches; Escape dismisses the popup and the focus goes back.
    auto* ok = msgBox->imageOK();
    EXPECT_EQ(roleOf(ok), QAccessible::Button);
    EXPECT_EQ(nameOf(ok), QStringLiteral("OK"));
    EXPECT_TRUE(ok->focusPolicy() & Qt::TabFocus);
    msgBox->activateWindow();
    QApplication::setActiveWindow(msgBox.get());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : msgBox.get(), Qt::Key_Escape);
    EXPECT_FALSE(msgBox->isVisible());
    EXPECT_EQ(window->focusWidget(), control("sbImport"));

    // Enter on OK dismisses it too.
    window->importFrom(QString::fromStdString(dir.file("short.cfg").string()));
    ASSERT_TRUE(msgBox->isVisible());
    ok->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_FALSE(msgBox->isVisible());
}

// ---- The focus mark ------------------------------------------------------------------------------

TEST_F(AccessibleWindow, TheFocusMarkShowsOnlyWhileTheKeyboardIsUsed)
{
    ASSERT_NO_FATAL_FAILURE(connectAndLoadByKeyboard());
    auto* mark = window->findChild<FocusFrame*>();
    ASSERT_NE(mark, nullptr);
    // Tab to the first radio button of the page: the mark surrounds it.
    control("qt_tabwidget_tabbar")->setFocus(Qt::TabFocusReason);
    tab();
    auto* radio = control("OrientRight");
    ASSERT_EQ(QApplication::focusWidget(), radio);
    pumpFor(20);
    EXPECT_TRUE(mark->isVisible());
    const QRect r(radio->mapTo(window.get(), QPoint(0, 0)), radio->size());
    EXPECT_TRUE(mark->geometry().contains(r));
    EXPECT_EQ(mark->geometry(), r.adjusted(-3, -3, 3, 3));
    // The tab bar: around the chosen tab.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    auto* bar = pages()->tabBar();
    const QRect tabRect(bar->mapTo(window.get(), bar->tabRect(0).topLeft()), bar->tabRect(0).size());
    EXPECT_EQ(mark->geometry(), tabRect.adjusted(-3, -3, 3, 3));
    // A mouse press hides it, and the mouse alone never shows it.
    QTest::mouseClick(control("RotorLeft"), Qt::LeftButton);
    EXPECT_FALSE(mark->isVisible());
    QTest::mouseClick(control("SwashTri140"), Qt::LeftButton);
    EXPECT_FALSE(mark->isVisible());
    // The frame's buttons carry it inside the window.
    control("ButtonCls")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_TRUE(window->rect().contains(mark->geometry()));
}
