// The parameter table, the two lists, the factory record and the record helpers, checked against
// the unit's record layout, written out here independently of the table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "record/UnitRecord.h"
#include "record/ParamTable.h"

namespace gyvar {
namespace {

// One row of the unit's layout, written here by hand so that any change in kParams shows up as a
// mismatch.
struct Expected {
    int offset;
    std::string_view firstControl;
    Kind kind;
    int min;
    int max;
    int factory;
};

// One row per parameter, in list order.
const Expected kExpected[] = {
    {92, "StickRevAil", Kind::Bits, 0, 1, 6},
    {151, "TrimAil", Kind::Track, -125, 125, 0},
    {152, "TrimEle", Kind::Track, -125, 125, 0},
    {154, "TrimTail", Kind::Track, -125, 125, 0},
    {153, "TravelPitoff", Kind::Track, -125, 125, 0},
    {125, "OrientRight", Kind::Radio, 0, 3, 0},
    {126, "RotorRight", Kind::Radio, 0, 1, 0},
    {110, "TravelAil", Kind::Track, 30, 125, 100},
    {111, "TravelEle", Kind::Track, 30, 125, 100},
    {109, "TravelPit", Kind::Track, 30, 125, 100},
    {122, "SwashCCPM", Kind::Radio, 0, 4, 1},
    {123, "SwashServo1", Kind::Bits, 0, 1, 8},
    {119, "Trim4", Kind::Track, -125, 125, 0},
    {187, "GyroSense", Kind::Track, -100, 100, 70},
    {191, "YawRate", Kind::Track, 3, 10, 9},
    {190, "YawExpo", Kind::Track, 0, 10, 3},
    {138, "PitchTailMix", Kind::Track, 0, 10, 0},
    {136, "ServoLimit", Kind::Track, 30, 125, 50},
    {185, "DiffGain", Kind::Track, 0, 10, 4},
    {188, "HaltDelay", Kind::Reversed, 2, 10, 6},
    {182, "AngelRange", Kind::Track, 2, 10, 6},
    {130, "AuxTailGyro", Kind::Radio, 0, 2, 0},
    {128, "PilotChannel", Kind::Track, -100, 100, 70},
    {149, "NeutralRoll", Kind::Track, 0, 10, 4},
    {229, "TotalSensorGain", Kind::Track, 3, 10, 8},
    {203, "StickGain", Kind::Track, 3, 10, 5},
    {205, "PositionGain", Kind::Track, 3, 10, 8},
    {217, "FreeWheel", Kind::Track, 2, 10, 8},
    {232, "Override", Kind::Track, 3, 10, 5},
    {230, "EleGain", Kind::Track, 3, 10, 8},
    {227, "StickResponse", Kind::Track, 3, 10, 8},
    {221, "PositioningSpeed", Kind::Track, 3, 10, 8},
    {233, "RigOff", Kind::Radio, 0, 3, 0},
    {224, "RigidAilGain", Kind::Track, 0, 14, 7},
    {225, "RigidEleGain", Kind::Track, 0, 14, 7},
    {236, "RigidAgility", Kind::Track, 0, 22, 8},
    {237, "RigidHoldingRange", Kind::Track, 0, 10, 8},
    {238, "RigidOvershoot", Kind::Track, 0, 10, 7},
    {239, "RigidWithdraw", Kind::Track, 2, 10, 5},
};
// Pins the row count at compile time; the layout test walks kParams by index into this array.
static_assert(std::size(kExpected) == 39);

// Offsets in the order the unit takes the base parameters, which is neither the table's offset
// order nor sorted.
const std::vector<int> kBaseOrder = {92,  151, 152, 154, 153, 125, 126, 110, 111, 109, 122,
                                     123, 119, 187, 191, 190, 138, 136, 185, 188, 182, 130,
                                     128, 149, 229, 203, 205, 217, 232, 230, 227, 221};
// The seven RAZO-only offsets, which follow the base list in the RAZO list.
const std::vector<int> kRazoTail = {233, 224, 225, 236, 237, 238, 239};

TEST(ParamTable, RowsMatchTheUnitsRecordLayout)
{
    for (std::size_t i = 0; i < kParams.size(); ++i) {
        const Expected& e = kExpected[i];
        const ParamSpec& p = kParams[i];
        SCOPED_TRACE(std::string(e.firstControl));
        EXPECT_EQ(p.offset, e.offset);
        EXPECT_EQ(p.controls[0], e.firstControl);
        EXPECT_EQ(p.kind, e.kind);
        EXPECT_EQ(p.min, e.min);
        EXPECT_EQ(p.max, e.max);
        EXPECT_EQ(p.factory, e.factory);
        // RAZO-only rows must sit after the first kBaseParamCount rows of kParams.
        EXPECT_EQ(p.razoOnly, i >= kBaseParamCount);
        // Before any record the window shows the lowest position that is not below zero.
        EXPECT_EQ(p.initial, std::clamp(0, p.min, p.max));
        // Each control of a row, not only the first, must lead back to that same row.
        for (std::size_t c = 0; c < p.controlCount(); ++c) EXPECT_EQ(findParamByControl(p.controls[c]), &p);
    }
}

TEST(ParamTable, ControlNamesAreUnique)
{
    std::set<std::string_view> seen;
    // A name used twice would make findParamByControl answer for only one of its rows.
    for (const auto& p : kParams)
        for (std::size_t c = 0; c < p.controlCount(); ++c) EXPECT_TRUE(seen.insert(p.controls[c]).second) << p.controls[c];
    EXPECT_EQ(findParamByControl("NoSuchControl"), nullptr);
    EXPECT_EQ(findParamByControl(""), nullptr);
}

TEST(ParamTable, EveryRowIsFoundByItsName)
{
    for (const auto& p : kParams) EXPECT_EQ(findParamByName(p.name), &p) << p.name;
    // A row's name is not a control's: the swashplate's radio buttons have their own names.
    EXPECT_EQ(findParamByName("SwashTri120"), nullptr);
    EXPECT_EQ(findParamByName(""), nullptr);
}

TEST(ParamTable, BitFieldsAndRadioGroups)
{
    struct Group {
        int offset;
        std::vector<std::string_view> names;
        std::vector<int> masks;  // empty for radio groups
    };
    // Masks are in table order, so SwashServo5 holds bit 3 (8) ahead of SwashServo4 with bit 5
    // (0x20). Radio groups carry no masks to check.
    const Group groups[] = {
        {92, {"StickRevAil", "StickRevEle", "StickRevPit", "StickRevYaw"}, {1, 2, 4, 8}},
        {123, {"SwashServo1", "SwashServo2", "SwashServo3", "SwashServo5", "SwashServo4"}, {1, 2, 4, 8, 0x20}},
        {125, {"OrientRight", "OrientFront", "OrientLeft", "OrientRear"}, {}},
        {126, {"RotorRight", "RotorLeft"}, {}},
        {122, {"SwashCCPM", "SwashTri120", "SwashTri140", "SwashH4_90", "SwashH4_90_45"}, {}},
        {130, {"AuxTailGyro", "AuxAutoTrim", "AuxSwitch"}, {}},
        {233, {"RigOff", "RigNormal", "RigFader", "RigExtrem"}, {}},
    };
    for (const auto& g : groups) {
        const ParamSpec* p = findParamByControl(g.names[0]);
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(g.offset);
        EXPECT_EQ(p->offset, g.offset);
        // Asserted rather than expected, so the loop below never indexes past a row's controls.
        ASSERT_EQ(p->controlCount(), g.names.size());
        for (std::size_t i = 0; i < g.names.size(); ++i) {
            EXPECT_EQ(p->controls[i], g.names[i]);
            if (!g.masks.empty()) {
                EXPECT_EQ(p->masks[i], g.masks[i]);
            }
        }
    }
}

TEST(ParamLists, OrdersAsTheUnitTakesThem)
{
    ASSERT_EQ(BaseParamList.size(), 32u);
    ASSERT_EQ(RazoParamList.size(), 39u);
    std::vector<int> base(BaseParamList.begin(), BaseParamList.end());
    EXPECT_EQ(base, kBaseOrder);
    std::vector<int> razo(RazoParamList.begin(), RazoParamList.end());
    std::vector<int> expected = kBaseOrder;
    expected.insert(expected.end(), kRazoTail.begin(), kRazoTail.end());
    EXPECT_EQ(razo, expected);

    // Equal data pointers show that paramList hands back the two lists themselves rather than
    // copies.
    EXPECT_EQ(paramList(false).data(), BaseParamList.data());
    EXPECT_EQ(paramList(false).size(), 32u);
    EXPECT_EQ(paramList(true).data(), RazoParamList.data());
    EXPECT_EQ(paramList(true).size(), 39u);
}

TEST(FactoryRecord, HeaderFactoryBytesAndZeroElsewhere)
{
    const char header[] = "VOQ MODEL GYVAR CONFIG FILE";
    // Expected image: the header's characters, each row's factory byte at its offset, and zero
    // everywhere else.
    std::vector<int> expected(kUnitRecordSize, 0);
    for (std::size_t i = 0; i < std::strlen(header); ++i) expected[i] = static_cast<unsigned char>(header[i]);
    for (const auto& e : kExpected) expected[static_cast<std::size_t>(e.offset)] = e.factory;
    for (std::size_t i = 0; i < kUnitRecordSize; ++i) EXPECT_EQ(kFactoryRecord[i], expected[i]) << "offset " << i;
    // The byte right after the header text must be zero, ending the header string.
    EXPECT_EQ(kFactoryRecord[std::strlen(header)], 0) << "the header is zero-terminated";
}

// A record that differs from `base` at exactly one offset.
UnitRecord changedAt(const UnitRecord& base, std::size_t offset)
{
    UnitRecord d = base;
    // XOR with 0x5A changes every possible byte value, so the result always differs at exactly
    // this offset.
    d[offset] = static_cast<std::uint8_t>(d[offset] ^ 0x5A);
    return d;
}

TEST(RecordsDiffer, OnlyTheListInForceCounts)
{
    struct Case {
        const char* what;
        int offset;  // -1: no change
        bool differsBase;
        bool differsRazo;
    };
    // Only offsets in the list in force count: 233 and 239 matter only under the RAZO list, while
    // the header, the unlisted 93 and the unit type byte 252 never do.
    const Case cases[] = {
        {"identical", -1, false, false},
        {"first listed", 92, true, true},
        {"last base entry", 221, true, true},
        {"RAZO-only byte", 233, false, true},
        {"last RAZO entry", 239, false, true},
        {"header byte", 0, false, false},
        {"unlisted byte in the parameter area", 93, false, false},
        {"unit type byte", 252, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An offset of -1 leaves the factory record unchanged, for the identical case.
        const UnitRecord other = c.offset < 0 ? kFactoryRecord : changedAt(kFactoryRecord, static_cast<std::size_t>(c.offset));
        EXPECT_EQ(recordsDiffer(kFactoryRecord, other, false), c.differsBase);
        EXPECT_EQ(recordsDiffer(kFactoryRecord, other, true), c.differsRazo);
        // Swapped arguments must give the same answer.
        EXPECT_EQ(recordsDiffer(other, kFactoryRecord, true), c.differsRazo);
    }
}

TEST(ConfigFileImage, HeaderListedBytesAndZeroElsewhere)
{
    UnitRecord edit{};
    // Every byte gets a distinct non-zero value (0x80 plus the low seven bits of the offset), so a
    // copied byte can never pass for a zeroed one.
    for (std::size_t i = 0; i < kUnitRecordSize; ++i) edit[i] = static_cast<std::uint8_t>(0x80 | (i & 0x7F));
    for (const bool razo : {false, true}) {
        SCOPED_TRACE(razo ? "RAZO list" : "base list");
        const UnitRecord img = configFileImage(edit, razo);
        const auto list = paramList(razo);
        for (std::size_t i = 0; i < kUnitRecordSize; ++i) {
            const bool listed = std::find(list.begin(), list.end(), i) != list.end();
            std::uint8_t want = 0;
            // Header bytes take precedence over the record, listed bytes are copied, and the rest
            // must be zero.
            if (i < kConfigHeader.size()) want = static_cast<std::uint8_t>(kConfigHeader[i]);
            else if (listed) want = edit[i];
            EXPECT_EQ(img[i], want) << "offset " << i;
        }
    }
    // The factory record is already in file form.
    EXPECT_EQ(configFileImage(kFactoryRecord, true), kFactoryRecord);
}

} // namespace
} // namespace gyvar
