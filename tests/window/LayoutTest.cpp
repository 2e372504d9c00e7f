// The main window's form checked against the parameter table and the written layout: classes,
// ranges, initial positions and states, captions, places and the radio groups.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "record/ParamCaptions.h"
#include "record/ParamTable.h"
#include "window/skin/ImageControl.h"
#include "window/MainFormFixture.h"
#include "window/TextFit.h"

namespace gyvar {
namespace {

using test::MainForm;

// Converts through the pointer and explicit length because a std::string_view need not end in a
// null byte, so the text is taken by size rather than up to the first zero.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Google Test builds a fresh fixture for each TEST_F, so every test gets its own MainForm; the
// checking, showing and hiding done by one test never carries into the next.
class Layout : public ::testing::Test {
protected:
    // The form under test, reached through f.form, f.ui and f.get in the tests below.
    MainForm f;

    // Searches all descendants of the form, not only direct children, and yields nullptr when no
    // widget has that object name; callers assert on the result before using it.
    QWidget* w(const QString& name) const { return f.form.findChild<QWidget*>(name); }
};

TEST_F(Layout, TopLevelWindow)
{
    // The top-level object name is also the parent name that the WrittenPlaces table expects for
    // widgets placed directly on the window.
    EXPECT_EQ(f.form.objectName(), "VOQ_GYVAR_CFG_APP");
    // Size, minimum and maximum are all 784 by 576, which fixes the window at one size; the frame
    // piece geometries in WrittenPlaces are worked out from exactly this size.
    EXPECT_EQ(f.form.size(), QSize(784, 576));
    EXPECT_EQ(f.form.minimumSize(), QSize(784, 576));
    EXPECT_EQ(f.form.maximumSize(), QSize(784, 576));
    EXPECT_EQ(f.form.windowTitle(), "Gyvar");
    EXPECT_EQ(f.form.font().family(), "Arial");
    // The window colour only shows when autoFillBackground is on, so both are checked together.
    EXPECT_TRUE(f.form.autoFillBackground());
    EXPECT_EQ(f.form.palette().color(QPalette::Window), QColor(223, 238, 251));
}

TEST_F(Layout, ObjectNamesAreUnique)
{
    // Counts each object name so that a duplicate turns up as a count above one; w() and findChild
    // would otherwise quietly return just one of the two widgets.
    std::map<QString, int> count;
    for (const QObject* o : f.form.findChildren<QObject*>()) {
        // Empty names and names starting with "qt_" are left out, since those belong to objects Qt
        // creates itself and may repeat.
        if (!o->objectName().isEmpty() && !o->objectName().startsWith("qt_")) ++count[o->objectName()];
    }
    // The name is streamed into the failure message so that the report shows which name is
    // duplicated.
    for (const auto& [name, n] : count) EXPECT_EQ(n, 1) << name.toStdString();
}

TEST_F(Layout, EveryParameterControlHasItsClassRangeAndInitialPosition)
{
    // Each control of each row of kParams must exist; an ASSERT here ends the whole test at the
    // first missing control rather than skipping only that one.
    for (const ParamSpec& p : kParams) {
        for (std::size_t i = 0; i < p.controlCount(); ++i) {
            const QString name = qs(p.controls[i]);
            SCOPED_TRACE(name.toStdString());
            QWidget* c = w(name);
            ASSERT_NE(c, nullptr);
            // Radio parameters only have their class checked; range and value labels apply to
            // track bars only.
            if (p.kind == Kind::Radio) {
                EXPECT_STREQ(c->metaObject()->className(), "QRadioButton");
                continue;
            }
            auto* s = qobject_cast<QSlider*>(c);
            // qobject_cast also accepts subclasses of QSlider, unlike the exact class name check
            // used for radios; the actual class goes into the message when it fails.
            ASSERT_NE(s, nullptr) << c->metaObject()->className();
            EXPECT_EQ(s->orientation(), Qt::Horizontal);
            EXPECT_EQ(s->minimum(), p.min);
            EXPECT_EQ(s->maximum(), p.max);
            // The slider's starting value must equal the table's initial, which need not be min;
            // for example a row with min 0, max 100 and initial 50 must show the handle at 50.
            EXPECT_EQ(s->value(), p.initial);
            // Bits rows are track bars used as switches, so they have no value label.
            if (p.kind == Kind::Bits) continue;
            // Every positional track bar has a value label that starts at "0".
            auto* text = f.form.findChild<QLabel*>(name + "Text");
            // The value label is found by appending "Text" to the slider's object name, for
            // example "TrimAil" gives "TrimAilText".
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), "0");
            // Requiring the same parent keeps the label moving with its slider and lets rowLabels
            // and the overlap test treat the two as siblings.
            EXPECT_EQ(text->parentWidget(), s->parentWidget());
            EXPECT_FALSE(text->isHidden());
        }
    }
}

TEST_F(Layout, ControlClasses)
{
    // Keys are exact meta-object class names; for ImageControl this is the namespaced name
    // "gyvar::ImageControl", as Q_OBJECT reports it.
    const std::map<std::string, std::vector<const char*>> byClass = {
        {"gyvar::ImageControl",
         {"Image1", "ImageT", "ImageTr", "ImageL", "ImageR", "ImageBl", "ImageB", "ImageBr", "ButtonCls", "ButtonMin",
          "Image9", "Image7", "Image6", "ScanProgress", "Image8", "Image11", "Image10", "EqualDevice", "EqualBuffer",
          "SaveProgress", "OrientLeftImg", "OrientFrontImg", "OrientRightImg", "OrientRearImg", "RotorLeftImg",
          "RotorRightImg", "swash3s120", "swash3s140", "swash4s90", "swash4s9045", "Image12", "ImageSwash"}},
        {"QLabel",
         {"Label24", "StatusBarText1", "StatusBarText2", "Label1", "Type", "Label25", "Label14", "Label66", "Label68",
          "Label53", "BuildDate", "Label67", "Label43", "Label52", "Label50", "Label21", "Label38", "Label34",
          "Label35", "Label51", "LabelAuxWarning"}},
        {"QPushButton",
         {"SpeedButton1", "sbScanPort", "sbReset", "sbLoad", "sbSave", "sbImport", "sbExport", "sbCopy", "sbPaste"}},
        {"QFrame", {"Panel1", "Panel2", "ScanProgressBar", "SaveProgressBar"}},
        {"QGroupBox",
         {"LabelScan", "GroupBox3", "GroupBox4", "GroupBox6", "ServoReverse", "ServoNeutral", "StickReverse",
          "StickTravel", "GroupBox8", "GroupBox11", "GroupBox12", "GroupBox9", "GroupBox1", "GroupBox2"}},
        {"QTabWidget", {"Configs"}},
        {"QWidget", {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5", "TabSheet6"}},
    };
    for (const auto& [cls, names] : byClass) {
        for (const char* n : names) {
            QWidget* c = w(n);
            ASSERT_NE(c, nullptr) << n;
            // Compares the exact class name, so a subclass of the listed class fails here, even
            // though qobject_cast would accept it.
            EXPECT_EQ(c->metaObject()->className(), cls) << n;
        }
    }
    // Every QPushButton in the table must be flat and show a pointing hand, like a link.
    for (const char* n : byClass.at("QPushButton")) {
        auto* b = f.get<QPushButton>(n);
        EXPECT_TRUE(b->isFlat()) << n;
        EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor) << n;
    }
    // Label25 is a QLabel, yet it still has to show the pointing-hand cursor that the push buttons
    // have.
    EXPECT_EQ(w("Label25")->cursor().shape(), Qt::PointingHandCursor);
}

// Places and sizes as written, each relative to its parent.
TEST_F(Layout, WrittenPlaces)
{
    // One written place, with coordinates in the parent's own coordinate system, as pos() reports
    // them.
    struct Place {
        const char* name;
        const char* parent;
        // A size of -1 skips that check; any value of zero or more, zero included, is compared.
        int x, y, width, height;  // width / height -1: not fixed by the layout
    };
    // Several images share one place, such as the four orientation images at 112,32 with size 125
    // by 175, so they stack on top of each other.
    const Place places[] = {
        {"ButtonCls", "VOQ_GYVAR_CFG_APP", 733, 0, 43, 22},
        {"ButtonMin", "VOQ_GYVAR_CFG_APP", 707, 0, 26, 22},
        {"Image9", "VOQ_GYVAR_CFG_APP", 3, 5, 46, 37},
        {"Label24", "VOQ_GYVAR_CFG_APP", 56, 16, -1, -1},
        {"StatusBarText1", "VOQ_GYVAR_CFG_APP", 24, 552, -1, -1},
        {"StatusBarText2", "VOQ_GYVAR_CFG_APP", 312, 552, -1, -1},
        {"Image7", "VOQ_GYVAR_CFG_APP", 228, 552, -1, -1},
        {"Label1", "VOQ_GYVAR_CFG_APP", 248, 552, -1, -1},
        {"Type", "VOQ_GYVAR_CFG_APP", 440, 552, -1, -1},
        {"Label25", "VOQ_GYVAR_CFG_APP", 586, 550, -1, -1},
        {"SpeedButton1", "VOQ_GYVAR_CFG_APP", 672, 8, 23, 22},
        {"Panel2", "VOQ_GYVAR_CFG_APP", 176, 48, 601, 489},
        {"Label14", "Panel2", 81, 56, -1, -1},
        {"Label66", "Panel2", 81, 128, -1, -1},
        {"Label68", "Panel2", 81, 182, -1, -1},
        {"Label53", "Panel2", 81, 206, -1, -1},
        {"BuildDate", "Panel2", 145, 206, -1, -1},
        {"Label67", "Panel2", 81, 238, -1, -1},
        {"Image6", "Panel2", 361, 88, 200, 145},
        {"LabelScan", "Panel2", 88, 288, 393, 105},
        {"sbScanPort", "LabelScan", 272, 72, 89, 22},
        {"ScanProgressBar", "LabelScan", 24, 53, 337, 12},
        {"ScanProgress", "ScanProgressBar", 1, 1, 60, 9},
        {"Panel1", "VOQ_GYVAR_CFG_APP", 6, 48, 171, 497},
        {"sbReset", "Panel1", 16, 32, 137, 33},
        {"sbLoad", "Panel1", 88, 128, 65, 33},
        {"sbSave", "Panel1", 88, 162, 65, 33},
        {"sbImport", "Panel1", 88, 278, 65, 33},
        {"sbExport", "Panel1", 88, 312, 65, 33},
        {"sbCopy", "Panel1", 88, 432, 65, 33},
        {"sbPaste", "Panel1", 88, 466, 65, 33},
        {"Label43", "Panel1", 24, 172, -1, -1},
        {"Image8", "Panel1", 32, 136, 32, 32},
        {"Label52", "Panel1", 22, 322, -1, -1},
        {"Image11", "Panel1", 32, 280, -1, -1},
        {"EqualDevice", "Panel1", 59, 128, 16, 16},
        {"EqualBuffer", "Panel1", 67, 424, -1, -1},
        {"SaveProgressBar", "Panel1", 27, 201, 126, 12},
        {"SaveProgress", "SaveProgressBar", 1, 1, 60, 9},
        {"Configs", "VOQ_GYVAR_CFG_APP", 177, 49, 600, 485},
        {"GroupBox3", "TabSheet1", 32, 16, 281, 225},
        {"OrientRight", "GroupBox3", 24, 64, -1, -1},
        {"OrientLeft", "GroupBox3", 24, 96, -1, -1},
        {"OrientFront", "GroupBox3", 24, 128, -1, -1},
        {"OrientRear", "GroupBox3", 24, 160, -1, -1},
        {"OrientLeftImg", "GroupBox3", 112, 32, 125, 175},
        {"OrientFrontImg", "GroupBox3", 112, 32, 125, 175},
        {"OrientRightImg", "GroupBox3", 112, 32, 125, 175},
        {"OrientRearImg", "GroupBox3", 112, 32, 125, 175},
        {"GroupBox4", "TabSheet1", 328, 16, 233, 225},
        {"RotorRight", "GroupBox4", 36, 72, -1, -1},
        {"RotorLeft", "GroupBox4", 37, 135, -1, -1},
        {"RotorLeftImg", "GroupBox4", 120, 77, 64, 80},
        {"RotorRightImg", "GroupBox4", 120, 77, 64, 80},
        {"GroupBox6", "TabSheet1", 32, 264, 529, 153},
        {"SwashCCPM", "GroupBox6", 16, 40, -1, -1},
        {"SwashTri120", "GroupBox6", 120, 40, -1, -1},
        {"SwashTri140", "GroupBox6", 216, 40, -1, -1},
        {"SwashH4_90", "GroupBox6", 312, 40, -1, -1},
        {"SwashH4_90_45", "GroupBox6", 407, 40, -1, -1},
        {"swash3s120", "GroupBox6", 125, 63, 64, 64},
        {"swash3s140", "GroupBox6", 221, 63, 64, 64},
        {"swash4s90", "GroupBox6", 317, 63, 64, 64},
        {"swash4s9045", "GroupBox6", 413, 63, 64, 64},
        {"Image12", "TabSheet2", 336, 0, 178, 229},
        {"ImageSwash", "TabSheet2", 392, 72, 64, 64},
        {"ServoReverse", "TabSheet2", 24, 16, 233, 209},
        {"SwashServo1", "ServoReverse", 120, 29, 49, 36},
        {"SwashServo2", "ServoReverse", 120, 61, 49, 36},
        {"SwashServo3", "ServoReverse", 120, 93, 49, 36},
        {"SwashServo4", "ServoReverse", 120, 125, 49, 36},
        {"SwashServo5", "ServoReverse", 120, 157, 49, 36},
        {"ServoNeutral", "TabSheet2", 24, 240, 537, 209},
        {"TrimAil", "ServoNeutral", 116, 37, 349, 23},
        {"TrimEle", "ServoNeutral", 116, 69, 349, 23},
        {"TravelPitoff", "ServoNeutral", 116, 101, 349, 23},
        {"Trim4", "ServoNeutral", 116, 133, 349, 23},
        {"TrimTail", "ServoNeutral", 116, 165, 349, 23},
        {"StickReverse", "TabSheet3", 112, 32, 137, 233},
        {"StickTravel", "TabSheet3", 264, 32, 297, 233},
        {"GroupBox8", "TabSheet4", 32, 216, 529, 201},
        {"GroupBox11", "TabSheet5", 8, 120, 265, 113},
        {"GroupBox12", "TabSheet5", 288, 120, 289, 113},
        {"GroupBox9", "TabSheet5", 8, 248, 569, 193},
        {"GroupBox1", "TabSheet6", 32, 16, 537, 65},
        {"GroupBox2", "TabSheet6", 32, 120, 537, 281},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        QWidget* c = w(p.name);
        ASSERT_NE(c, nullptr);
        // A widget without a parent would be a window of its own; the ASSERT stops the test before
        // objectName() is called on nullptr.
        ASSERT_NE(c->parentWidget(), nullptr);
        EXPECT_EQ(c->parentWidget()->objectName(), p.parent);
        // pos() is relative to the parent, so a move of the parent does not change these values,
        // but moving the widget to another parent does.
        EXPECT_EQ(c->pos(), QPoint(p.x, p.y));
        if (p.width >= 0) {
            EXPECT_EQ(c->width(), p.width);
        }
        if (p.height >= 0) {
            EXPECT_EQ(c->height(), p.height);
        }
    }
    // The frame pieces sit where the window's resize rule puts them at the designed size.
    EXPECT_EQ(w("ImageT")->geometry(), QRect(8, 0, 768, 70));
    EXPECT_EQ(w("ImageB")->geometry(), QRect(8, 544, 768, 32));
    // The sides run from the bottom of the top piece at y 70 to the top of the bottom piece at y
    // 544, so they are 544 - 70 = 474 high; the right side starts at 784 - 8 = 776.
    EXPECT_EQ(w("ImageL")->geometry(), QRect(0, 70, 8, 474));
    EXPECT_EQ(w("ImageR")->geometry(), QRect(776, 70, 8, 474));
}

TEST_F(Layout, TrackBarRowsOfTheRazoPage)
{
    // Listed top to bottom; the index gives each row's place on the page.
    const char* order[] = {"RigidAilGain", "RigidEleGain", "RigidAgility", "RigidOvershoot", "RigidHoldingRange",
                           "RigidWithdraw"};
    for (int i = 0; i < 6; ++i) {
        QWidget* s = w(order[i]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->parentWidget()->objectName(), "GroupBox2");
        // Rows sit 40 pixels apart starting at y 37, so y is 37, 77, 117, 157, 197 and 237 for
        // indexes 0 to 5.
        EXPECT_EQ(s->y(), 37 + 40 * i) << order[i];
    }
    // The four modes left to right.
    const char* modes[] = {"RigOff", "RigNormal", "RigFader", "RigExtrem"};
    // Only the order from left to right is checked, not the x values, so the spacing between the
    // buttons may change freely.
    for (int i = 1; i < 4; ++i) EXPECT_GT(w(modes[i])->x(), w(modes[i - 1])->x());
}

TEST_F(Layout, PagesAndTheirCaptions)
{
    // Object name and tab caption for each page index, in tab order.
    const char* pages[][2] = {{"TabSheet1", "Mounting"}, {"TabSheet2", "Servo"},    {"TabSheet3", "Control"},
                              {"TabSheet4", "Tail Gyro"}, {"TabSheet5", "Advance"}, {"TabSheet6", "RAZO"}};
    auto* configs = f.get<QTabWidget>("Configs");
    // This ASSERT guards the loop below, because QTabWidget::widget returns nullptr for an index
    // past the last page and would then be dereferenced.
    ASSERT_EQ(configs->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(configs->widget(i)->objectName(), pages[i][0]);
        EXPECT_EQ(configs->tabText(i), pages[i][1]);
    }
}

// The captions other programs name parameters by are the form's own: each component exists, shows
// that text, and sits where the table says (on its page, in its group).
TEST_F(Layout, ParameterCaptionsAreTheFormsTexts)
{
    // Used by the text lambda to tell whether an object is one of the pages.
    auto* configs = f.get<QTabWidget>("Configs");
    // Gives back the text the user sees for an object: a page's tab caption, a group box's title,
    // or a label's or button's text; the marker strings make failures readable.
    const auto text = [&](const UiText& t) -> QString {
        QObject* o = f.form.findChild<QObject*>(qs(t.object));
        if (!o) return QStringLiteral("<missing>");
        // Pages are tested first, since a page is also a plain QWidget and its caption sits on the
        // tab, not on the page itself.
        if (auto* page = qobject_cast<QWidget*>(o); page && configs->indexOf(page) >= 0)
            return configs->tabText(configs->indexOf(page));
        if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
        if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
        return QStringLiteral("<no text>");
    };
    // True only when both widgets exist and outer contains inner at any depth; a missing widget
    // gives false, so it shows up as a failed expectation.
    const auto within = [&](const UiText& inner, const UiText& outer) {
        auto* a = f.form.findChild<QWidget*>(qs(inner.object));
        auto* b = f.form.findChild<QWidget*>(qs(outer.object));
        return a && b && b->isAncestorOf(a);
    };
    for (const ParamCaption& c : kParamCaptions) {
        SCOPED_TRACE(c.offset);
        // Dereferences the lookup at once, so every caption offset has to name a row of kParams.
        const ParamSpec& p = *findParamByOffset(c.offset);
        // Gathers every text this caption row names, whether page, group, row labels, choices or
        // the off and on ends, so that one loop checks them all.
        std::vector<UiText> all{c.page, c.group, c.label[0], c.label[1]};
        all.insert(all.end(), c.choices.begin(), c.choices.end());
        all.insert(all.end(), c.off.begin(), c.off.end());
        all.insert(all.end(), c.on.begin(), c.on.end());
        for (const UiText& t : all) {
            // Empty entries stand for texts this parameter does not have and are skipped.
            if (!t.empty()) {
                EXPECT_EQ(text(t), qs(t.text)) << t.object;
            }
        }
        for (std::size_t i = 0; i < p.controlCount(); ++i)
            EXPECT_TRUE(within(UiText{p.controls[i], {}}, c.page)) << p.controls[i];
        if (!c.group.empty()) {
            EXPECT_TRUE(within(c.group, c.page)) << c.group.object;
            // Only the first control is checked against the group.
            EXPECT_TRUE(within(UiText{p.controls[0], {}}, c.group)) << p.controls[0];
        }
        // A radio group's captions are its own buttons, in the order of the byte's values.
        if (p.kind == Kind::Radio) {
            // Index i of choices has to be control i, so that a choice's place in the list and its
            // button name the same byte value.
            for (std::size_t i = 0; i < p.controlCount(); ++i) EXPECT_EQ(c.choices[i].object, p.controls[i]);
        }
    }
}

TEST_F(Layout, InitialStates)
{
    // These buttons start disabled but must still be visible; isVisibleTo is used because the form
    // is never shown in this test, so isVisible would be false for everything.
    for (const char* n : {"sbReset", "sbLoad", "sbSave", "sbImport", "sbExport"}) {
        EXPECT_FALSE(w(n)->isEnabled()) << n;
        EXPECT_TRUE(w(n)->isVisibleTo(&f.form)) << n;
    }
    // Configs starts hidden while Panel2 shows; NothingOverlapsOrIsClipped swaps the two before it
    // measures.
    EXPECT_TRUE(w("Configs")->isHidden());
    EXPECT_TRUE(w("Panel2")->isVisibleTo(&f.form));
    EXPECT_TRUE(w("sbScanPort")->isEnabled());
    EXPECT_TRUE(w("sbScanPort")->isVisibleTo(&f.form));

    // isHidden checks only the widget's own hide flag, so these widgets are hidden in their own
    // right, not just through a hidden parent.
    for (const char* n : {"StatusBarText2", "Image7", "Label1", "Type", "SpeedButton1", "sbCopy", "sbPaste", "Label50",
                          "Image10", "EqualBuffer", "EqualDevice", "BuildDate", "AuxTailGyro", "AuxAutoTrim",
                          "AuxSwitch", "Label51", "LabelAuxWarning", "ScanProgressBar", "SaveProgressBar",
                          "OrientLeftImg", "OrientFrontImg", "OrientRightImg", "OrientRearImg", "RotorLeftImg",
                          "RotorRightImg"})
        EXPECT_TRUE(w(n)->isHidden()) << n;

    // Presses on the frame and the logo must reach the window, so these images take no input.
    for (const char* n : {"Image1", "ImageT", "ImageTr", "ImageL", "ImageR", "ImageBl", "ImageB", "ImageBr", "Image9"})
        EXPECT_FALSE(w(n)->isEnabled()) << n;
    // The close and minimise buttons are image controls too, but unlike the frame pieces they must
    // stay enabled so that they can be clicked.
    EXPECT_TRUE(w("ButtonCls")->isEnabled());
    EXPECT_TRUE(w("ButtonMin")->isEnabled());
    EXPECT_EQ(w("ButtonCls")->toolTip(), "Close");
    EXPECT_EQ(w("ButtonMin")->toolTip(), "Minimize");

    // Every radio group starts with nothing checked; the first record fills it.
    for (auto* r : f.form.findChildren<QRadioButton*>()) EXPECT_FALSE(r->isChecked()) << r->objectName().toStdString();
}

TEST_F(Layout, Captions)
{
    // Texts are matched exactly, trailing spaces included, as in "Product No ", "Load " and "Save
    // ".
    const std::pair<const char*, const char*> texts[] = {
        {"Label24", "Gyvar"},          {"StatusBarText1", "No device"}, {"StatusBarText2", "--------"},
        {"Label1", "Product No "},     {"Type", "---"},                 {"Label14", "VOQ"},
        {"Label66", "Gyvar"},          {"Label53", "Ver2.11"},          {"BuildDate", "..."},
        {"sbScanPort", "Retry"},       {"sbReset", "Reset to factory"}, {"sbLoad", "Load "},
        {"sbSave", "Save "},           {"sbImport", "Load"},            {"sbExport", "Save"},
        {"sbCopy", "Copy "},           {"sbPaste", "Paste"},            {"Label43", "Device"},
        {"Label52", "Cfg File"},       {"Label50", "Buffer"},           {"RotorRight", "Right"},
        {"RotorLeft", "Left"},         {"SwashCCPM", "1s Normal"},      {"SwashTri120", "3s 120°"},
        {"SwashTri140", "3s 140°"},    {"SwashH4_90", "4s 90°"},        {"SwashH4_90_45", "4s 90°+45°"},
        {"Label21", "Servo 4"},        {"Label38", "Servo 4"},          {"Label34", "Nor"},
        {"Label35", "Rev"},            {"AuxTailGyro", "Aux for gyro sense"},
        {"AuxAutoTrim", "Aux for autotrim"}, {"AuxSwitch", "Autotrim switch only"},
        {"Label51", "Aux-channel setting"},
        {"LabelAuxWarning", "If aux used as autotrim, you must  spec gyro sense in this page."},
        {"RigOff", "Disable"},         {"RigNormal", "Normal mode"},    {"RigFader", "Fader mode"},
        {"RigExtrem", "Extrem mode"},
    };
    for (const auto& [name, text] : texts) {
        QWidget* c = w(name);
        ASSERT_NE(c, nullptr) << name;
        QString shown;
        // A widget that is neither a label nor a button keeps an empty shown text and so fails
        // against any caption that is not empty.
        if (auto* l = qobject_cast<QLabel*>(c)) shown = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(c)) shown = b->text();
        // fromUtf8 is needed for the degree sign in the swashplate captions.
        EXPECT_EQ(shown, QString::fromUtf8(text)) << name;
    }
    const std::pair<const char*, const char*> titles[] = {
        {"LabelScan", "Scaning VOQ Link Line"}, {"GroupBox3", "Mounting orientation"},
        {"GroupBox4", "Main rotor direction"},  {"GroupBox6", "Swashplate"},
        {"ServoReverse", "Reverse"},            {"ServoNeutral", "Neutral"},
        {"StickReverse", "Reverse"},            {"StickTravel", "Travel"},
        {"GroupBox8", "Expert settings"},       {"GroupBox11", "Horizontal and Position mode"},
        {"GroupBox12", "Position mode only"},   {"GroupBox9", "Expert settings"},
        {"GroupBox1", "RAZO mode"},             {"GroupBox2", "RAZO settings"},
    };
    // Two groups share the title "Reverse" and two share "Expert settings", so a caption alone
    // cannot find a group box; the object name is required.
    for (const auto& [name, title] : titles) EXPECT_EQ(f.get<QGroupBox>(name)->title(), title) << name;
}

TEST_F(Layout, PicturesAreNamedResources)
{
    // Each entry is an object name and a file under the ":/pictures/" Qt resource prefix;
    // indicator.png and progress.png are each used twice.
    const std::pair<const char*, const char*> pictures[] = {
        {"Image1", "frame_tl.xpm"},          {"ImageT", "frame_t.xpm"},          {"ImageTr", "frame_tr.xpm"},
        {"ImageL", "frame_l.xpm"},           {"ImageR", "frame_r.xpm"},          {"ImageBl", "frame_bl.xpm"},
        {"ImageB", "frame_b.xpm"},           {"ImageBr", "frame_br.xpm"},        {"Image9", "logo.png"},
        {"Image6", "product.png"},           {"OrientFrontImg", "orient_front.png"},
        {"OrientLeftImg", "orient_left.png"}, {"OrientRearImg", "orient_rear.png"},
        {"OrientRightImg", "orient_right.png"}, {"RotorRightImg", "rotor_right.png"},
        {"RotorLeftImg", "rotor_left.png"},  {"swash3s120", "swash_3s120.png"},  {"swash3s140", "swash_3s140.png"},
        {"swash4s90", "swash_4s90.png"},     {"swash4s9045", "swash_4s9045.png"}, {"Image12", "servo_layout.png"},
        {"Image8", "icon_device.png"},       {"Image11", "icon_file.png"},       {"Image10", "icon_buffer.png"},
        {"EqualDevice", "indicator.png"},    {"EqualBuffer", "indicator.png"},   {"Image7", "product_no.png"},
        {"ScanProgress", "progress.png"},    {"SaveProgress", "progress.png"},
    };
    for (const auto& [name, file] : pictures) {
        auto* img = f.get<ImageControl>(name);
        ASSERT_NE(img, nullptr) << name;
        // picture() has to return the full resource path, prefix and file name together.
        EXPECT_EQ(img->picture(), QStringLiteral(":/pictures/") + file) << name;
    }
    // The straight frame edges and the progress fills stretch to their size, while the corners
    // keep the picture's own size.
    for (const char* n : {"ImageT", "ImageL", "ImageR", "ImageB", "ScanProgress", "SaveProgress"})
        EXPECT_TRUE(f.get<ImageControl>(n)->stretch()) << n;
    for (const char* n : {"Image1", "ImageTr", "ImageBl", "ImageBr"}) EXPECT_FALSE(f.get<ImageControl>(n)->stretch()) << n;
}

// The labels of `parent` whose vertical middle lies within the band of `control`, left to right.
std::vector<QLabel*> rowLabels(const QWidget* control)
{
    // Only direct children of the control's parent count, so labels inside nested group boxes are
    // never picked up.
    std::vector<QLabel*> out;
    for (QLabel* l : control->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Uses the label's centre: for a label at y 30 with height 14, QRect's bottom is 43 and
        // its centre y is (30+43)/2 = 36, which lies in the band from 29 to 64 of a control at y
        // 29 with height 36.
        const int mid = l->geometry().center().y();
        // The lower bound is inclusive and the upper bound exclusive, so a label centred on the
        // row just below is not counted.
        if (mid >= control->y() && mid < control->y() + control->height()) out.push_back(l);
    }
    std::sort(out.begin(), out.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    return out;
}

// Takes the vector by value and returns a sorted copy; std::sort is not stable, so widgets with
// equal y come out in no set order.
std::vector<QWidget*> byTopToBottom(std::vector<QWidget*> v)
{
    std::sort(v.begin(), v.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return v;
}

TEST_F(Layout, OrientationButtonsReadFrontRearLeftRight)
{
    std::vector<QWidget*> radios;
    // findChildren searches every depth under GroupBox3, so any radio button nested deeper still
    // counts toward the four.
    for (auto* r : w("GroupBox3")->findChildren<QRadioButton*>()) radios.push_back(r);
    radios = byTopToBottom(radios);
    ASSERT_EQ(radios.size(), 4u);
    // Each object name is paired with the caption shown for it; the two are checked separately, so
    // the code has to go by object name and not by the word the name contains.
    const char* expected[][2] = {{"OrientRight", "Front"}, {"OrientLeft", "Rear"}, {"OrientFront", "Left"},
                                 {"OrientRear", "Right"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(radios[i]->objectName(), expected[i][0]);
        // The cast holds because the vector was filled only from findChildren<QRadioButton*>.
        EXPECT_EQ(static_cast<QRadioButton*>(radios[i])->text(), expected[i][1]);
    }
}

TEST_F(Layout, ServoReverseRowsAndTheirLabels)
{
    std::vector<QWidget*> switches;
    // The reverse switches are QSliders; exactly five have to sit under ServoReverse.
    for (auto* s : w("ServoReverse")->findChildren<QSlider*>()) switches.push_back(s);
    switches = byTopToBottom(switches);
    ASSERT_EQ(switches.size(), 5u);
    const char* expected[][2] = {{"SwashServo1", "Servo 1"}, {"SwashServo2", "Servo 2"}, {"SwashServo3", "Servo 3"},
                                 {"SwashServo4", "Servo 4"}, {"SwashServo5", "Tail servo"}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i][0]);
        EXPECT_EQ(switches[i]->objectName(), expected[i][0]);
        const auto labels = rowLabels(switches[i]);
        // Each row must have exactly three labels whose centres fall in the switch's band: the
        // name, then "Nor", then "Rev" from left to right.
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_EQ(labels[0]->text(), expected[i][1]);
        EXPECT_EQ(labels[1]->text(), "Nor");
        EXPECT_EQ(labels[2]->text(), "Rev");
        // geometry().right() is x + width - 1, so "Nor" has to end at least one pixel left of the
        // switch and "Rev" must begin past its last pixel.
        EXPECT_LT(labels[1]->geometry().right(), switches[i]->x());
        EXPECT_GT(labels[2]->x(), switches[i]->geometry().right());
        if (i == 3) {
            // The labels the servo 4 rule enables and disables.
            EXPECT_EQ(labels[0]->objectName(), "Label38");
            EXPECT_EQ(labels[1]->objectName(), "Label34");
            EXPECT_EQ(labels[2]->objectName(), "Label35");
        }
    }
    // The neutral row for servo 4 carries only its caption and its value label.
    const auto neutral4 = rowLabels(w("Trim4"));
    ASSERT_EQ(neutral4.size(), 2u);
    EXPECT_EQ(neutral4[0]->objectName(), "Label21");
    EXPECT_EQ(neutral4[1]->objectName(), "Trim4Text");
}

TEST_F(Layout, RowLabelsOfTheTrackBars)
{
    struct Row {
        const char* control;
        // Each line is its own QLabel, so a two-line caption appears here as two entries.
        std::vector<const char*> left;  // row label lines, top to bottom
        const char* lowEnd;             // nullptr: no end labels
        const char* highEnd;
        // False means the end labels exist but start hidden.
        bool endsVisible;
    };
    const Row rows[] = {
        {"TrimAil", {"Aileron"}, nullptr, nullptr, true},
        {"TrimEle", {"Elevator"}, nullptr, nullptr, true},
        {"TravelPitoff", {"Pitch"}, nullptr, nullptr, true},
        {"TrimTail", {"Tail servo"}, nullptr, nullptr, true},
        {"GyroSense", {"Gyro sense"}, "normal", "heading hold", true},
        {"YawRate", {"Yaw rate"}, nullptr, nullptr, true},
        {"YawExpo", {"Yaw expo"}, nullptr, nullptr, true},
        {"PitchTailMix", {"Pitch to tail mix"}, nullptr, nullptr, true},
        {"ServoLimit", {"Servo travel limit"}, nullptr, nullptr, true},
        {"DiffGain", {"Sensor gain"}, nullptr, nullptr, true},
        {"HaltDelay", {"Tail delay"}, "hard", "soft", true},
        {"AngelRange", {"Heading hold", "angel range"}, "0°", "+/-30°", true},
        {"PilotChannel", {"Balancer gain"}, "horizontal", "position", true},
        {"NeutralRoll", {"Neutral roll attitude", "(attack angel)"}, nullptr, nullptr, true},
        {"TotalSensorGain", {"Total sensor gain"}, nullptr, nullptr, true},
        {"StickGain", {"Stick sensivity gain"}, nullptr, nullptr, true},
        {"PositionGain", {"Position sens.gain"}, nullptr, nullptr, true},
        {"FreeWheel", {"Forward freewheel"}, "free", "firm", true},
        {"Override", {"Manual override ability"}, "wide", "early", true},
        {"EleGain", {"Elevator gain"}, "less", "equal", false},
        {"StickResponse", {"Stick response acceleration"}, "slow", "fast", true},
        {"PositioningSpeed", {"Positioning speed"}, "slow", "fast", true},
        {"RigidAilGain", {"Aileron gain"}, nullptr, nullptr, true},
        {"RigidEleGain", {"Elevator gain"}, nullptr, nullptr, true},
        {"RigidAgility", {"Agility"}, nullptr, nullptr, true},
        {"RigidOvershoot", {"Direct control portion"}, nullptr, nullptr, true},
        {"RigidHoldingRange", {"Attitude holding range"}, nullptr, nullptr, true},
        {"RigidWithdraw", {"Withdraw rate"}, nullptr, nullptr, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.control);
        QWidget* s = w(r.control);
        ASSERT_NE(s, nullptr);
        const auto parentLabels = s->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        // Row label lines: left of the track bar, nearest in height, in order.
        std::vector<QLabel*> left;
        for (QLabel* l : parentLabels)
            if (l->geometry().right() < s->x() && std::abs(l->geometry().center().y() - s->geometry().center().y()) <= 16)
                left.push_back(l);
        std::sort(left.begin(), left.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
        // Requiring an exact count catches a stray label next to the bar as well as a missing one.
        ASSERT_EQ(left.size(), r.left.size());
        for (std::size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i]->text(), QString::fromUtf8(r.left[i]));
        // Value label to the right.
        auto* value = f.form.findChild<QLabel*>(s->objectName() + "Text");
        ASSERT_NE(value, nullptr);
        // The value label is found anywhere in the form by name, but it has to lie fully to the
        // right of the bar.
        EXPECT_GT(value->x(), s->geometry().right());
        // End labels just under the ends of the track bar.
        std::vector<QLabel*> under;
        for (QLabel* l : parentLabels)
            if (l->y() >= s->geometry().bottom() && l->y() <= s->geometry().bottom() + 4) under.push_back(l);
        std::sort(under.begin(), under.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        if (r.lowEnd == nullptr) {
            // A row with no end labels must have nothing at all in that strip under the bar.
            EXPECT_TRUE(under.empty());
            continue;
        }
        ASSERT_EQ(under.size(), 2u);
        EXPECT_EQ(under[0]->text(), QString::fromUtf8(r.lowEnd));
        EXPECT_EQ(under[1]->text(), QString::fromUtf8(r.highEnd));
        // The low end label lines up with the bar's left edge, and the high end label's right edge
        // with the bar's right edge.
        EXPECT_EQ(under[0]->x(), s->x());
        EXPECT_EQ(under[1]->geometry().right(), s->geometry().right());
        EXPECT_EQ(under[0]->isHidden(), !r.endsVisible);
        EXPECT_EQ(under[1]->isHidden(), !r.endsVisible);
    }
}

TEST_F(Layout, ControlPageRows)
{
    // Row labels on the page, switches and travel bars level with them.
    const char* caps[] = {"Aileron", "Elevator", "Pitch", "Yaw"};
    // The caption rows sit 48 pixels apart at x 48, and the values are checked exactly.
    const int ys[] = {72, 120, 168, 216};
    const char* rev[] = {"StickRevAil", "StickRevEle", "StickRevPit", "StickRevYaw"};
    // Yaw has no travel bar, so its entry is nullptr and is skipped inside the loop.
    const char* travel[] = {"TravelAil", "TravelEle", "TravelPit", nullptr};
    QWidget* page = w("TabSheet3");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(caps[i]);
        QLabel* cap = nullptr;
        for (QLabel* l : page->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (l->text() == caps[i]) cap = l;
        ASSERT_NE(cap, nullptr);
        EXPECT_EQ(cap->pos(), QPoint(48, ys[i]));
        // The switches may be nested inside group boxes, so both the caption's centre and the bars
        // are mapped into page coordinates before they are compared.
        const int mid = cap->mapTo(page, cap->rect().center()).y();
        for (const char* n : {rev[i], travel[i]}) {
            if (n == nullptr) continue;
            QWidget* s = w(n);
            const QRect band(s->mapTo(page, QPoint(0, 0)), s->size());
            // The caption's vertical middle has to fall within each bar's band, with both the top
            // and the bottom pixel counting.
            EXPECT_TRUE(mid >= band.top() && mid <= band.bottom()) << n;
        }
        // rowLabels looks in the reverse switch's own parent, where exactly the two end labels
        // "Nor" and "Rev" share its band.
        const auto ends = rowLabels(w(rev[i]));
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends[0]->text(), "Nor");
        EXPECT_EQ(ends[1]->text(), "Rev");
    }
}

TEST_F(Layout, EachRadioGroupIsExclusiveOnItsOwn)
{
    for (const ParamSpec& p : kParams) {
        if (p.kind != Kind::Radio) continue;
        SCOPED_TRACE(p.controls[0]);
        std::vector<QRadioButton*> buttons;
        // Buttons are gathered in table order; the first one's group is the one that all the
        // others must share.
        for (std::size_t i = 0; i < p.controlCount(); ++i) buttons.push_back(f.get<QRadioButton>(p.controls[i].data()));
        QButtonGroup* group = buttons[0]->group();
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->exclusive());
        // An equal size, together with each button sharing the group, means that the group holds
        // exactly these buttons and nothing else.
        EXPECT_EQ(group->buttons().size(), static_cast<qsizetype>(buttons.size()));
        for (QRadioButton* b : buttons) EXPECT_EQ(b->group(), group);
        // Checking each button in turn leaves exactly that one checked.
        for (QRadioButton* b : buttons) {
            // In an exclusive QButtonGroup, checking one button unchecks the rest, so after each
            // call only that one may be checked; the loop leaves the last button checked.
            b->setChecked(true);
            for (QRadioButton* other : buttons) EXPECT_EQ(other->isChecked(), other == b);
        }
    }
    // Groups do not disturb each other.
    f.get<QRadioButton>("OrientRear")->setChecked(true);
    f.get<QRadioButton>("RotorLeft")->setChecked(true);
    f.get<QRadioButton>("SwashH4_90")->setChecked(true);
    f.get<QRadioButton>("AuxSwitch")->setChecked(true);
    f.get<QRadioButton>("RigFader")->setChecked(true);
    for (const char* n : {"OrientRear", "RotorLeft", "SwashH4_90", "AuxSwitch", "RigFader"})
        EXPECT_TRUE(f.get<QRadioButton>(n)->isChecked()) << n;
}

// Nothing visible overlaps on the pages and panels.
TEST_F(Layout, NothingOverlapsOrIsClipped)
{
    // Shown with its pages, so that the pages have their real size; the pages take the place of
    // the about panel.
    f.ui.Configs->setVisible(true);
    // Configs is shown and Panel2 hidden, and the form itself is shown, so that the pages get
    // their real geometry before anything is measured.
    f.ui.Panel2->setVisible(false);
    f.form.show();
    std::vector<QWidget*> parents = {&f.form};
    // Every descendant is tried as a parent, so the check runs at every depth and not only at the
    // top.
    for (QWidget* c : f.form.findChildren<QWidget*>()) parents.push_back(c);
    for (QWidget* parent : parents) {
        // The page control's own stack and tab bar are Qt's business.
        if (qobject_cast<QTabWidget*>(parent) != nullptr || parent->objectName().startsWith("qt_")) continue;
        std::vector<QWidget*> kids;
        for (QWidget* k : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!k->isHidden() && !k->objectName().startsWith("qt_") && !k->objectName().isEmpty()) kids.push_back(k);
        for (QWidget* a : kids) {
            // The written places: the button bar overlaps the about panel by one pixel, the reverse
            // switches (36 high, every 32 pixels) overlap each other's margins, and images lie on images.
            if (qobject_cast<ImageControl*>(a) != nullptr) continue;
            // Both rectangles are in the parent's coordinates: rect() starts at 0,0 and geometry()
            // is the child's place within it.
            EXPECT_TRUE(parent->rect().contains(a->geometry()))
                << a->objectName().toStdString() << " sticks out of " << parent->objectName().toStdString();
            for (QWidget* b : kids) {
                // Comparing pointers visits each unordered pair once and never pairs a widget with
                // itself; which one comes first depends on addresses, so the Panel1 and Panel2
                // pair is allowed in either order.
                if (a >= b || qobject_cast<ImageControl*>(b) != nullptr) continue;
                if (!a->geometry().intersects(b->geometry())) continue;
                const QString pair = a->objectName() + "+" + b->objectName();
                const bool written =
                    (a->objectName().startsWith("SwashServo") && b->objectName().startsWith("SwashServo")) ||
                    pair == "Panel2+Panel1" || pair == "Panel1+Panel2";
                EXPECT_TRUE(written) << "overlap " << pair.toStdString() << " in " << parent->objectName().toStdString();
            }
        }
    }
}

// Every text fits its control in the window's font, on the pages and on the about panel.
TEST_F(Layout, EveryTextFitsItsControl)
{
    // Text widths depend on the font's metrics, so the test is skipped when the window font does
    // not have Arial's metrics.
    if (!test::hasArialMetrics(f.form)) GTEST_SKIP() << "the window font is not Arial or Liberation Sans here";
    // Pages are shown here without hiding Panel2, so that the texts on the about panel are
    // measured too.
    f.ui.Configs->setVisible(true);
    f.form.show();
    // ADD_FAILURE is non-fatal, so every problem textFitProblems returns is reported in one run
    // rather than stopping at the first.
    for (const std::string& problem : test::textFitProblems(f.form)) ADD_FAILURE() << problem;
}

} // namespace
} // namespace gyvar
