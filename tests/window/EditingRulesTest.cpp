// The rules the pages follow on every idle pass, on the form built from the Designer class: no
// window and no unit behind it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "window/EditingRules.h"
#include "record/ParamTable.h"
#include "window/skin/ImageControl.h"
#include "window/MainFormFixture.h"

namespace gyvar {
namespace {

using test::MainForm;

const char* const kServo4Rows[] = {"Label21", "Trim4", "Trim4Text", "Label38", "Label34", "Label35", "SwashServo4"};

// The pilot checks `before`, an idle pass runs, then `choice` and another pass: the rules must follow
// a change, not only a first state.
void chooseAfter(MainForm& f, const EditingRules& rules, const char* before, const char* choice)
{
    f.get<QRadioButton>(before)->setChecked(true);
    rules.apply();
    f.get<QRadioButton>(choice)->setChecked(true);
    rules.apply();
}

// ---- Swashplate: the servo 4 rows and the picture on the servo page ----------------------------

struct SwashCase {
    const char* before;   // the choice the pages showed before
    const char* choice;
    bool fourServos;
    int tag;              // ImageSwash's tag afterwards
    const char* picture;  // the image whose picture ImageSwash shows afterwards, or "" for none
};
void PrintTo(const SwashCase& c, std::ostream* os) { *os << c.before << " to " << c.choice; }

class SwashChoices : public ::testing::TestWithParam<SwashCase> {};

TEST_P(SwashChoices, EnableServo4AndShowTheirPicture)
{
    const SwashCase& c = GetParam();
    MainForm f;
    const EditingRules rules(&f.form);
    chooseAfter(f, rules, c.before, c.choice);

    for (const char* name : kServo4Rows) EXPECT_EQ(f.get<QWidget>(name)->isEnabled(), c.fourServos) << name;
    auto* swash = f.pages.ImageSwash;
    EXPECT_EQ(swash->tag(), c.tag);
    const QString expected = *c.picture ? f.get<ImageControl>(c.picture)->picture() : QString();
    EXPECT_EQ(swash->picture(), expected);

    // Copied once: the next pass leaves the very same pixmap in place.
    const qint64 copied = swash->pixmap().cacheKey();
    rules.apply();
    EXPECT_EQ(swash->pixmap().cacheKey(), copied);
    EXPECT_EQ(swash->tag(), c.tag);
}

const SwashCase kSwashCases[] = {
    {"SwashH4_90", "SwashTri120", false, 1, "swash3s120"},
    {"SwashH4_90_45", "SwashTri140", false, 2, "swash3s140"},
    {"SwashTri120", "SwashH4_90", true, 3, "swash4s90"},
    {"SwashTri140", "SwashH4_90_45", true, 4, "swash4s9045"},
    // A single servo has no picture of its own: the one shown before stays.
    {"SwashTri140", "SwashCCPM", false, 2, "swash3s140"},
    {"SwashH4_90", "SwashCCPM", false, 3, "swash4s90"},
    // From the fresh form's empty picture, choosing a single servo copies nothing.
    {"SwashCCPM", "SwashCCPM", false, 0, ""},
    {"SwashCCPM", "SwashH4_90_45", true, 4, "swash4s9045"},
};

INSTANTIATE_TEST_SUITE_P(Choices, SwashChoices, ::testing::ValuesIn(kSwashCases),
                         [](const ::testing::TestParamInfo<SwashCase>& i) {
                             return std::string(i.param.before) + "_to_" + i.param.choice;
                         });

TEST(EditingRules, TheSwashPictureIsCopiedOnlyWhenItsTagDiffersFromTheChoice)
{
    MainForm f;
    const EditingRules rules(&f.form);
    f.pages.SwashH4_90->setChecked(true);
    f.pages.ImageSwash->setTag(3);  // the tag of "4s 90°": the image counts as showing it already
    rules.apply();
    EXPECT_TRUE(f.pages.ImageSwash->picture().isEmpty());
    f.pages.ImageSwash->setTag(0);
    rules.apply();
    EXPECT_EQ(f.pages.ImageSwash->picture(), f.pages.swash4s90->picture());
    EXPECT_EQ(f.pages.ImageSwash->tag(), 3);
}

// ---- Mounting orientation and rotor direction pictures ------------------------------------------

struct PictureCase {
    const char* before;                 // another button of the same group, checked first
    const char* choice;
    const char* picture;                // the one picture of the group shown afterwards
    std::vector<const char*> group;     // every picture of the group
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.choice; }

class MountingPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(MountingPictures, ShowExactlyThePictureOfTheCheckedButton)
{
    const PictureCase& c = GetParam();
    MainForm f;
    const EditingRules rules(&f.form);
    chooseAfter(f, rules, c.before, c.choice);
    for (const char* picture : c.group)
        EXPECT_EQ(!f.get<QWidget>(picture)->isHidden(), std::string(picture) == c.picture) << picture;
}

const std::vector<const char*> kOrientationPictures = {"OrientFrontImg", "OrientLeftImg", "OrientRearImg",
                                                       "OrientRightImg"};
const std::vector<const char*> kRotorPictures = {"RotorRightImg", "RotorLeftImg"};

// The orientation pictures follow the buttons' captions: `OrientRight` reads "Front".
const PictureCase kPictureCases[] = {
    {"OrientRear", "OrientRight", "OrientFrontImg", kOrientationPictures},
    {"OrientRight", "OrientFront", "OrientLeftImg", kOrientationPictures},
    {"OrientFront", "OrientLeft", "OrientRearImg", kOrientationPictures},
    {"OrientLeft", "OrientRear", "OrientRightImg", kOrientationPictures},
    {"RotorLeft", "RotorRight", "RotorRightImg", kRotorPictures},
    {"RotorRight", "RotorLeft", "RotorLeftImg", kRotorPictures},
};

INSTANTIATE_TEST_SUITE_P(Choices, MountingPictures, ::testing::ValuesIn(kPictureCases),
                         [](const ::testing::TestParamInfo<PictureCase>& i) { return std::string(i.param.choice); });

// ---- Value labels -------------------------------------------------------------------------------

std::vector<const ParamSpec*> singleTrackBars()
{
    std::vector<const ParamSpec*> out;
    for (const ParamSpec& p : kParams)
        if (p.kind == Kind::Track || p.kind == Kind::Reversed) out.push_back(&p);
    return out;
}

class ValueLabels : public ::testing::TestWithParam<const ParamSpec*> {};

TEST_P(ValueLabels, ShowTheTrackBarsPosition)
{
    const ParamSpec& p = *GetParam();
    MainForm f;
    const EditingRules rules(&f.form);
    auto* bar = f.get<QSlider>(std::string(p.controls[0]).c_str());
    auto* label = f.get<QLabel>((std::string(p.controls[0]) + "Text").c_str());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(label, nullptr);
    // Both ends (a minus sign where the range goes below zero) and one step in from the low end.
    // The tail delay shows its position too, not the byte it is stored as.
    for (int position : {p.min, p.max, p.min + 1}) {
        bar->setValue(position);
        rules.apply();
        EXPECT_EQ(label->text(), QString::number(position));
    }
}

INSTANTIATE_TEST_SUITE_P(TrackBars, ValueLabels, ::testing::ValuesIn(singleTrackBars()),
                         [](const ::testing::TestParamInfo<const ParamSpec*>& i) { return std::string(i.param->name); });

// ---- A pass over up-to-date pages ---------------------------------------------------------------

// Counts every event that reaches a watched widget.
class EventCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent*) override
    {
        ++count;
        return false;
    }
};

// Delivers what showing and changing the form posted, and what that posted in turn (a label's new
// text asks its parents for a new layout one round later).
void settle()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(EditingRules, APassOverUpToDatePagesTouchesNothing)
{
    MainForm f;
    f.form.show();
    const EditingRules rules(&f.form);
    const std::pair<const char*, std::function<void()>> states[] = {
        {"fresh form", [] {}},
        {"four servos, rear mounting, left rotor", [&] {
             f.pages.SwashH4_90_45->setChecked(true);
             f.pages.OrientRear->setChecked(true);
             f.pages.RotorLeft->setChecked(true);
             f.pages.Trim4->setValue(-77);
             f.pages.RigidAgility->setValue(17);
         }},
        {"single servo", [&] { f.pages.SwashCCPM->setChecked(true); }},
        {"three servos", [&] { f.pages.SwashTri120->setChecked(true); }},
    };
    for (const auto& [name, change] : states) {
        SCOPED_TRACE(name);
        change();
        rules.apply();
        settle();
        const qint64 picture = f.pages.ImageSwash->pixmap().cacheKey();

        EventCounter counter;
        const QList<QWidget*> widgets = f.form.findChildren<QWidget*>();
        for (QWidget* w : widgets) w->installEventFilter(&counter);
        rules.apply();
        settle();
        for (QWidget* w : widgets) w->removeEventFilter(&counter);

        EXPECT_EQ(counter.count, 0);
        EXPECT_EQ(f.pages.ImageSwash->pixmap().cacheKey(), picture);
    }
}

// ---- A form that disagrees with the rules -------------------------------------------------------

struct Broken {
    const char* control;  // the name the exception must carry
    std::function<void(MainForm&)> breakIt;
};
void PrintTo(const Broken& b, std::ostream* os) { *os << b.control; }

class BrokenForm : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenForm, NamesTheMissingControl)
{
    const Broken& b = GetParam();
    MainForm f;
    b.breakIt(f);
    try {
        const EditingRules rules(&f.form);
        ADD_FAILURE() << "the rules accepted a form without " << b.control;
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find(std::string("\"") + b.control + "\""), std::string::npos) << e.what();
    }
}

void rename(QWidget* w) { w->setObjectName(QStringLiteral("Renamed")); }

const Broken kBroken[] = {
    {"ImageSwash", [](MainForm& f) { rename(f.pages.ImageSwash); }},
    {"swash4s9045", [](MainForm& f) { delete f.pages.swash4s9045; }},
    {"SwashH4_90", [](MainForm& f) { rename(f.pages.SwashH4_90); }},
    {"OrientRearImg", [](MainForm& f) { rename(f.pages.OrientRearImg); }},
    {"OrientLeft", [](MainForm& f) { delete f.pages.OrientLeft; }},
    {"RotorLeftImg", [](MainForm& f) { delete f.pages.RotorLeftImg; }},
    {"Label35", [](MainForm& f) { rename(f.pages.Label35); }},
    {"SwashServo4", [](MainForm& f) { rename(f.pages.SwashServo4); }},
    {"Trim4Text", [](MainForm& f) { rename(f.pages.Trim4Text); }},
    {"GyroSenseText", [](MainForm& f) { rename(f.pages.GyroSenseText); }},
    {"RigidWithdraw", [](MainForm& f) { rename(f.pages.RigidWithdraw); }},
    // A label where a picture belongs.
    {"RotorRightImg", [](MainForm& f) {
         rename(f.pages.RotorRightImg);
         f.pages.Label100->setObjectName(QStringLiteral("RotorRightImg"));
     }},
    {"swash3s120", [](MainForm& f) {
         rename(f.pages.swash3s120);
         f.pages.Label100->setObjectName(QStringLiteral("swash3s120"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Controls, BrokenForm, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& i) { return std::string(i.param.control); });

TEST(EditingRules, NoFormIsRefused) { EXPECT_THROW(EditingRules(nullptr), std::logic_error); }

} // namespace
} // namespace gyvar
