// The rule every record passes before it is sent: the controls' ranges, bits and groups.

#include <gtest/gtest.h>

#include <string>

#include "record/RecordLimits.h"
#include "record/UnitRecord.h"

namespace gyvar {
namespace {

UnitRecord filled(std::uint8_t byte)
{
    UnitRecord r;
    r.bytes.fill(byte);
    return r;
}

TEST(RecordLimits, FactoryRecordPassesUnchanged)
{
    for (const bool razo : {false, true}) {
        EXPECT_TRUE(RecordLimits::check(kFactoryRecord, razo, kFactoryRecord).empty());
        EXPECT_EQ(RecordLimits::limit(kFactoryRecord, razo, kFactoryRecord), kFactoryRecord);
    }
}

// A file of 256 bytes 0xFF: what each parameter becomes, as the pages show it and write it back.
TEST(RecordLimits, AllOnesBecomeWhatThePagesShow)
{
    UnitRecord before = kFactoryRecord;
    before[125] = 2;  // mounted "Rear"
    before[122] = 3;  // "4s 90°"
    const UnitRecord ones = filled(0xFF);
    struct Expect {
        std::string_view name;
        bool changed;
        std::uint8_t result;
    };
    const Expect expected[] = {
        {"StickReverse", true, 0x0F},  {"TrimAil", false, 0xFF},    {"TrimEle", false, 0xFF},
        {"TrimTail", false, 0xFF},     {"TravelPitoff", false, 0xFF}, {"Orientation", true, 2},
        {"RotorDirection", true, 1},   {"TravelAil", true, 30},     {"TravelEle", true, 30},
        {"TravelPit", true, 30},       {"Swashplate", true, 3},     {"ServoReverse", true, 0x2F},
        {"Trim4", false, 0xFF},        {"GyroSense", false, 0xFF},  {"YawRate", true, 3},
        {"YawExpo", true, 0},          {"PitchTailMix", true, 0},   {"ServoLimit", true, 30},
        {"DiffGain", true, 0},         {"HaltDelay", true, 2},      {"AngelRange", true, 2},
        {"AuxChannel", true, 0},       {"PilotChannel", false, 0xFF}, {"NeutralRoll", true, 0},
        {"TotalSensorGain", true, 3},  {"StickGain", true, 3},      {"PositionGain", true, 3},
        {"FreeWheel", true, 2},        {"Override", true, 3},       {"EleGain", true, 3},
        {"StickResponse", true, 3},    {"PositioningSpeed", true, 3}, {"RazoMode", true, 0},
        {"RigidAilGain", true, 0},     {"RigidEleGain", true, 0},   {"RigidAgility", true, 0},
        {"RigidHoldingRange", true, 0}, {"RigidOvershoot", true, 0}, {"RigidWithdraw", true, 2},
    };
    ASSERT_EQ(std::size(expected), kParams.size());

    for (const bool razo : {false, true}) {
        SCOPED_TRACE(razo ? "RAZO" : "base");
        const auto changes = RecordLimits::check(ones, razo, before);
        const UnitRecord limited = RecordLimits::limit(ones, razo, before);
        std::size_t next = 0;
        for (std::size_t i = 0; i < paramList(razo).size(); ++i) {
            const ParamSpec& p = kParams[i];
            const Expect& e = expected[i];
            ASSERT_EQ(p.name, e.name);
            EXPECT_EQ(limited[p.offset], e.result) << p.name;
            if (!e.changed) continue;
            ASSERT_LT(next, changes.size()) << p.name;
            EXPECT_EQ(changes[next].param, &p);
            EXPECT_EQ(changes[next].found, 0xFF);
            EXPECT_EQ(changes[next].result, e.result) << p.name;
            ++next;
        }
        EXPECT_EQ(next, changes.size());
        // Nothing outside the list in force is touched: not the RAZO bytes of a base unit, not the
        // bytes between the parameters.
        for (std::size_t off = 0; off < kUnitRecordSize; ++off) {
            const ParamSpec* p = findParamByOffset(off);
            if (p == nullptr || (p->razoOnly && !razo)) {
                EXPECT_EQ(limited[off], 0xFF) << off;
            }
        }
        // What comes out passes unchanged.
        EXPECT_TRUE(RecordLimits::check(limited, razo, before).empty());
    }
}

// A file exported without RAZO mode holds zero at the RAZO bytes; a RAZO unit's withdraw rate has
// the least value 2.
TEST(RecordLimits, FileWithoutRazoPartOnARazoUnit)
{
    const UnitRecord file = configFileImage(kFactoryRecord, false);
    EXPECT_TRUE(RecordLimits::check(file, false, kFactoryRecord).empty());
    const auto changes = RecordLimits::check(file, true, kFactoryRecord);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].param->name, "RigidWithdraw");
    EXPECT_EQ(changes[0].found, 0);
    EXPECT_EQ(changes[0].result, 2);
}

// Every byte of every parameter: kept exactly when the controls hold it, and what comes out is
// always held.
TEST(RecordLimits, EveryByteOfEveryParameter)
{
    for (const ParamSpec& p : kParams) {
        int heldCount = 0;
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<std::uint8_t>(b);
            const std::uint8_t out = RecordLimits::limited(p, byte, p.factory);
            if (RecordLimits::holds(p, byte)) {
                ++heldCount;
                EXPECT_EQ(out, byte) << p.name << " " << b;
            }
            EXPECT_TRUE(RecordLimits::holds(p, out)) << p.name << " " << b << " -> " << int(out);
        }
        // As many bytes as the controls have positions (a switch block: every mix of its bits).
        const int positions = p.kind == Kind::Bits ? (1 << p.controlCount()) : p.max - p.min + 1;
        EXPECT_EQ(heldCount, positions) << p.name;
    }
}

TEST(RecordLimits, UndefinedGroupKeepsTheButtonShownBefore)
{
    const ParamSpec& swash = *findParamByName("Swashplate");
    EXPECT_EQ(RecordLimits::limited(swash, 7, 4), 4);
    // Nothing valid shown before: the factory button.
    EXPECT_EQ(RecordLimits::limited(swash, 7, 9), swash.factory);
    EXPECT_EQ(RecordLimits::limited(*findParamByName("RazoMode"), 7, 3), 0);
    EXPECT_EQ(RecordLimits::limited(*findParamByName("RotorDirection"), 7, 0), 1);
}

TEST(RecordLimits, Texts)
{
    EXPECT_EQ(RecordLimits::allowedText(*findParamByName("TravelAil")), "30..125");
    EXPECT_EQ(RecordLimits::allowedText(*findParamByName("TrimAil")), "-125..125");
    EXPECT_EQ(RecordLimits::allowedText(*findParamByName("Orientation")), "0..3");
    EXPECT_EQ(RecordLimits::allowedText(*findParamByName("ServoReverse")), "bits 0x01 0x02 0x04 0x08 0x20");
    EXPECT_EQ(RecordLimits::valueText(*findParamByName("TravelAil"), 0xFF), "-1 (byte 255)");
    EXPECT_EQ(RecordLimits::valueText(*findParamByName("HaltDelay"), 0xFF), "13 (byte 255)");
    EXPECT_EQ(RecordLimits::valueText(*findParamByName("TravelAil"), 20), "20");
    EXPECT_EQ(RecordLimits::valueText(*findParamByName("Orientation"), 0xFF), "255");
}

} // namespace
} // namespace gyvar
