// Byte <-> control position for every kind of parameter, including the bytes a control cannot show.

#include <gtest/gtest.h>

#include <optional>

#include "record/ParamCodec.h"
#include "record/ParamTable.h"

namespace gyvar {
namespace {

const ParamSpec& row(std::string_view control)
{
    // Throws rather than returning null, so a misspelt control in a case fails the test instead of
    // dereferencing nothing.
    const ParamSpec* p = findParamByControl(control);
    if (p == nullptr) throw std::logic_error("no row for " + std::string(control));
    return *p;
}

TEST(ParamCodec, TrackAndReversedPositions)
{
    struct Case {
        std::string_view control;
        std::uint8_t byte;
        int position;  // as asked of the track bar, before clamping
        int shown;     // after clamping into the range
    };
    // Track bytes read as signed eight-bit values and are then clamped: 0xF6 gives -10, 0x80 gives
    // -128 and shows -125, and TravelAil's 200 gives -56 and shows its minimum 30. HaltDelay is
    // Reversed: 12 minus the byte, kept to eight bits, so 3 gives 9, 0 gives 12 and shows 10, and
    // 140 gives -128 and shows 2.
    const Case cases[] = {
        {"TrimAil", 0xF6, -10, -10},
        {"TrimAil", 0x83, -125, -125},
        {"TrimAil", 0x80, -128, -125},
        {"TrimAil", 0x7F, 127, 125},
        {"TravelAil", 20, 20, 30},
        {"TravelAil", 200, -56, 30},
        {"TravelAil", 100, 100, 100},
        {"GyroSense", 70, 70, 70},
        {"HaltDelay", 6, 6, 6},
        {"HaltDelay", 3, 9, 9},
        {"HaltDelay", 2, 10, 10},
        {"HaltDelay", 10, 2, 2},
        {"HaltDelay", 0, 12, 10},
        {"HaltDelay", 20, -8, 2},
        {"HaltDelay", 0xFF, 13, 10},   // 12 - 255 in eight bits is 13
        {"HaltDelay", 140, -128, 2},   // 12 - 140 is 0x80 in eight bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " byte " + std::to_string(c.byte));
        const ParamSpec& p = row(c.control);
        EXPECT_EQ(positionFromByte(p, c.byte), c.position);
        EXPECT_EQ(clampPosition(p, positionFromByte(p, c.byte)), c.shown);
    }
}

TEST(ParamCodec, BytesFromPositions)
{
    struct Case {
        std::string_view control;
        int position;
        std::uint8_t byte;
    };
    // The inverse direction: negative positions are stored in two's complement (-125 as 0x83, -100
    // as 0x9C), and HaltDelay stores 12 minus the position (10 as 2).
    const Case cases[] = {
        {"TrimAil", -125, 0x83}, {"TrimAil", -10, 0xF6}, {"TrimAil", 125, 125}, {"TrimAil", 0, 0},
        {"TravelAil", 30, 30},   {"GyroSense", -100, 0x9C}, {"HaltDelay", 10, 2}, {"HaltDelay", 2, 10},
        {"HaltDelay", 6, 6},     {"RigidAgility", 22, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " position " + std::to_string(c.position));
        const ParamSpec& p = row(c.control);
        EXPECT_EQ(byteFromPosition(p, c.position), c.byte);
        // Every position in range survives the trip through its byte.
        EXPECT_EQ(clampPosition(p, positionFromByte(p, byteFromPosition(p, c.position))), c.position);
    }
}

TEST(ParamCodec, EveryInRangePositionRoundTrips)
{
    // Only Track and Reversed rows have a numeric range; each position from min to max must come
    // back exactly, with no clamping needed.
    for (const auto& p : kParams) {
        if (p.kind != Kind::Track && p.kind != Kind::Reversed) continue;
        for (int pos = p.min; pos <= p.max; ++pos)
            EXPECT_EQ(positionFromByte(p, byteFromPosition(p, pos)), pos) << p.controls[0] << " " << pos;
    }
}

TEST(ParamCodec, BitFields)
{
    struct Case {
        std::string_view control;
        std::uint8_t byte;
        // Entries past controlCount() are not read; StickRevAil has four controls, so its fifth
        // entry stays 0.
        std::array<int, kMaxControls> positions;  // in table order
        std::uint8_t storedBack;
    };
    // Each control reads one masked bit, and bits that no control stands for are lost on the way
    // back: 0xFF returns 0x0F for the four stick switches, and 0x2F (1+2+4+8+0x20) for the swash
    // servos.
    const Case cases[] = {
        {"StickRevAil", 6, {0, 1, 1, 0, 0}, 6},
        {"StickRevAil", 0xFF, {1, 1, 1, 1, 0}, 0x0F},
        {"StickRevAil", 0xF0, {0, 0, 0, 0, 0}, 0},
        // table order: servo 1, 2, 3, tail (bit 3), servo 4 (bit 5)
        {"SwashServo1", 0xFF, {1, 1, 1, 1, 1}, 0x2F},
        {"SwashServo1", 8, {0, 0, 0, 1, 0}, 8},
        {"SwashServo1", 0x20, {0, 0, 0, 0, 1}, 0x20},
        {"SwashServo1", 0xD0, {0, 0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " byte " + std::to_string(c.byte));
        const ParamSpec& p = row(c.control);
        for (std::size_t i = 0; i < p.controlCount(); ++i) EXPECT_EQ(bitPosition(p, i, c.byte), c.positions[i]) << i;
        EXPECT_EQ(byteFromBits(p, c.positions.data()), c.storedBack);
    }
}

TEST(ParamCodec, RadioReadRules)
{
    struct Case {
        std::string_view control;
        std::uint8_t byte;
        std::optional<int> index;
    };
    // Reads differ by group: OrientRight and SwashCCPM give an index only for bytes within their
    // range and nothing otherwise. RotorRight treats any non-zero byte as 1, AuxTailGyro always
    // gives 0, and RigOff passes 0..3 through and maps everything else to 0.
    const Case cases[] = {
        {"OrientRight", 0, 0},        {"OrientRight", 3, 3},   {"OrientRight", 4, std::nullopt},
        {"OrientRight", 9, std::nullopt}, {"OrientRight", 0xFF, std::nullopt},
        {"RotorRight", 0, 0},         {"RotorRight", 1, 1},    {"RotorRight", 7, 1}, {"RotorRight", 0x80, 1},
        {"SwashCCPM", 4, 4},          {"SwashCCPM", 5, std::nullopt},
        {"AuxTailGyro", 0, 0},        {"AuxTailGyro", 2, 0},   {"AuxTailGyro", 0xFF, 0},
        {"RigOff", 0, 0},             {"RigOff", 1, 1},        {"RigOff", 3, 3}, {"RigOff", 7, 0}, {"RigOff", 0xFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " byte " + std::to_string(c.byte));
        EXPECT_EQ(radioIndexFromByte(row(c.control), c.byte), c.index);
    }
}

TEST(ParamCodec, RadioWriteRules)
{
    struct Case {
        std::string_view control;
        std::optional<int> checked;
        std::uint8_t current;
        std::uint8_t stored;
    };
    // With a checked index, that index is stored. With none, OrientRight, SwashCCPM and
    // AuxTailGyro keep the current byte, RotorRight stores 1 and RigOff stores 0.
    const Case cases[] = {
        {"OrientRight", 2, 9, 2},       {"OrientRight", std::nullopt, 9, 9},
        {"SwashCCPM", std::nullopt, 77, 77},
        {"RotorRight", 0, 5, 0},        {"RotorRight", std::nullopt, 0, 1},
        {"AuxTailGyro", 0, 2, 0},       {"AuxTailGyro", std::nullopt, 2, 2},
        {"RigOff", 3, 0, 3},            {"RigOff", std::nullopt, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control));
        EXPECT_EQ(radioByte(row(c.control), c.checked, c.current), c.stored);
    }
}

} // namespace
} // namespace gyvar
