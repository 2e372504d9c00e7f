// Parameters in words, as the pages show them: captions and page names in English and from a
// language file, values with ranges applied, signs, and choices by their captions; and the
// comparison of two records built on them.

#include <gtest/gtest.h>

#include "record/ParamTexts.h"
#include "record/RecordComparison.h"
#include "base/LanguageFile.h"
#include "support/TempDir.h"

using namespace gyvar;

namespace {

const ParamSpec& at(std::size_t offset) { return *findParamByOffset(offset); }

struct ValueCase {
    std::size_t offset;
    std::uint8_t byte;
    const char* shown;
    std::optional<int> number;
};

class ShownValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ShownValue, AsThePageShowsIt)
{
    const ParamTexts texts;
    const auto& c = GetParam();
    EXPECT_EQ(texts.value(at(c.offset), c.byte), c.shown);
    EXPECT_EQ(ParamTexts::number(at(c.offset), c.byte), c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShownValue,
    ::testing::Values(ValueCase{151, 0xF6, "-10", -10},                    // signed
                      ValueCase{151, 0x83, "-125", -125},                  // its least
                      ValueCase{151, 0x80, "-125", -125},                  // -128 clamped
                      ValueCase{110, 20, "30", 30},                        // below the range
                      ValueCase{110, 200, "30", 30},                       // -56: below as well
                      ValueCase{188, 3, "9", 9},                           // reversed
                      ValueCase{188, 12, "2", 2},                          // reversed, clamped
                      ValueCase{125, 2, "Rear", 2},                        // OrientLeft reads "Rear"
                      ValueCase{125, 9, "? (9)", std::nullopt},            // the group would stay as it was
                      ValueCase{126, 7, "Left", 1},                        // any non-zero: left
                      ValueCase{233, 7, "Disable", 0},                     // anything else: off
                      ValueCase{130, 2, "Aux for gyro sense", 0},          // never consulted
                      ValueCase{122, 4, "4s 90\u00B0+45\u00B0", 4},
                      ValueCase{92, 0x06, "Aileron Nor, Elevator Rev, Pitch Rev, Yaw Nor", 0x06},
                      ValueCase{123, 0xFF, "Servo 1 Rev, Servo 2 Rev, Servo 3 Rev, Tail servo Rev, Servo 4 Rev", 0x2F}));

// The value each byte holds, for naming differences: the page's words while the page shows the
// byte as it is, else the byte's own reading, marked.
struct OwnCase {
    std::size_t offset;
    std::uint8_t byte;
    const char* own;
};

class OwnValue : public ::testing::TestWithParam<OwnCase> {};

TEST_P(OwnValue, TheBytesOwnValueMarkedWhereThePageShowsOtherwise)
{
    const auto& c = GetParam();
    EXPECT_EQ(ParamTexts().ownValue(at(c.offset), c.byte), c.own);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OwnValue,
    ::testing::Values(OwnCase{151, 0xF6, "-10"},
                      OwnCase{151, 0x83, "-125"},
                      OwnCase{151, 0x80, "-128 (outside -125..125)"},   // the page shows -125
                      OwnCase{110, 20, "20 (outside 30..125)"},         // the page shows 30
                      OwnCase{110, 200, "-56 (outside 30..125)"},
                      OwnCase{188, 3, "9"},                             // reversed
                      OwnCase{188, 12, "0 (outside 2..10)"},            // the page shows 2
                      OwnCase{125, 2, "Rear"},
                      OwnCase{125, 9, "9 (outside 0..3)"},              // the page keeps its button
                      OwnCase{126, 1, "Left"},
                      OwnCase{126, 7, "7 (outside 0..1)"},              // the page shows "Left"
                      OwnCase{233, 7, "7 (outside 0..3)"},              // the page shows "Disable"
                      OwnCase{130, 2, "Autotrim switch only"},          // the page always shows the first
                      OwnCase{92, 0x06, "Aileron Nor, Elevator Rev, Pitch Rev, Yaw Nor"},
                      OwnCase{92, 0x16, "Aileron Nor, Elevator Rev, Pitch Rev, Yaw Nor (byte 22, bits outside the switches)"},
                      OwnCase{123, 0x2F, "Servo 1 Rev, Servo 2 Rev, Servo 3 Rev, Tail servo Rev, Servo 4 Rev"},
                      OwnCase{123, 0xFF,
                              "Servo 1 Rev, Servo 2 Rev, Servo 3 Rev, Tail servo Rev, Servo 4 Rev (byte 255, bits "
                              "outside the switches)"}));

// A difference the page cannot show ("10 -> 10") reads as the two bytes it is: the tooltip of the
// unit indicator, the save check and gyvar-cli's diff all take these texts.
TEST(RecordComparison, ADifferenceNeverReadsTheSameOnBothSides)
{
    const ParamTexts texts;
    UnitRecord edited = kFactoryRecord;
    UnitRecord unit = kFactoryRecord;
    edited[182] = 10;   // the track bar at its top
    unit[182] = 11;     // beyond it: the page would show 10
    edited[130] = 0;
    unit[130] = 2;      // the page shows the first button for any byte
    edited[92] = 0x06;
    unit[92] = 0x46;    // a bit no switch stands for
    const auto d = RecordComparison::compare(edited, unit, false, texts);
    ASSERT_EQ(d.size(), 3u);
    for (const auto& x : d) {
        EXPECT_NE(x.shownA, x.shownB) << x.caption;
        if (x.param->offset == 182) {
            EXPECT_EQ(x.shownA, "10");
            EXPECT_EQ(x.shownB, "11 (outside 2..10)");
        }
    }
}

TEST(ParamTexts, CaptionsAndPagesInEnglish)
{
    const ParamTexts texts;
    EXPECT_EQ(texts.caption(at(151)), "Neutral / Aileron");
    EXPECT_EQ(texts.caption(at(187)), "Gyro sense");
    EXPECT_EQ(texts.caption(at(125)), "Mounting orientation");
    EXPECT_EQ(texts.caption(at(182)), "Expert settings / Heading hold angel range");
    EXPECT_EQ(texts.caption(at(130)), "Expert settings / Aux-channel setting");
    EXPECT_EQ(texts.Page(at(187)), "Tail Gyro");
    EXPECT_EQ(texts.Page(at(239)), "RAZO");
}

TEST(ParamTexts, FromTheLanguageFile)
{
    TempDir dir;
    // Windows-1252 as pilots' files are; escapes, accelerators and a hyphen at a line break.
    const auto file = dir.write("x.lng", "[Main]\n.TabSheet2.Text=Servos\n.ServoNeutral.Text=Mittel\\~stellung\n"
                                         ".Label112.Text=&Rollen\n.Label139.Text=Heading-\n.Label140.Text=Bereich\n"
                                         ".Label149.Text=Kn\xFCppel-\\nempfindlichkeit\n.RotorLeft.Text=Links\n");
    const LanguageFile language(file);
    const ParamTexts texts(&language);
    EXPECT_EQ(texts.Page(at(151)), "Servos");
    EXPECT_EQ(texts.caption(at(151)), "Mittel stellung / Rollen");
    EXPECT_EQ(texts.caption(at(182)), "Expert settings / Heading-Bereich");
    EXPECT_EQ(texts.caption(at(203)), "Horizontal and Position mode / Kn\u00FCppel-empfindlichkeit");
    EXPECT_EQ(texts.value(at(126), 1), "Links");
    EXPECT_EQ(texts.value(at(126), 0), "Right");  // not in the file: built in
}

TEST(RecordComparison, OverTheListInForce)
{
    const ParamTexts texts;
    UnitRecord a = kFactoryRecord;
    UnitRecord b = kFactoryRecord;
    b[151] = 0xF6;
    b[239] = 9;   // RAZO only
    b[10] = 1;    // not a parameter
    b[125] = 3;
    const auto base = RecordComparison::compare(a, b, false, texts);
    ASSERT_EQ(base.size(), 2u);
    // In list order: 151 is the second row, 125 the sixth.
    EXPECT_EQ(base[0].param->offset, 151);
    EXPECT_EQ(base[0].rawA, 0);
    EXPECT_EQ(base[0].rawB, 0xF6);
    EXPECT_EQ(base[0].shownA, "0");
    EXPECT_EQ(base[0].shownB, "-10");
    EXPECT_EQ(base[0].caption, "Neutral / Aileron");
    EXPECT_EQ(base[0].page, "Servo");
    EXPECT_EQ(base[1].shownB, "Right");
    const auto razo = RecordComparison::compare(a, b, true, texts);
    ASSERT_EQ(razo.size(), 3u);
    EXPECT_EQ(razo[2].param->name, "RigidWithdraw");
    EXPECT_TRUE(RecordComparison::compare(a, a, true, texts).empty());
}

TEST(RecordComparison, WhichListAFileIsRead)
{
    EXPECT_FALSE(RecordComparison::looksRazo(configFileImage(kFactoryRecord, false)));
    EXPECT_TRUE(RecordComparison::looksRazo(configFileImage(kFactoryRecord, true)));
    UnitRecord unit{};
    unit[kUnitTypeOffset] = 4;
    EXPECT_TRUE(RecordComparison::looksRazo(unit));
}

} // namespace
