#pragma once
// Every fact the program knows about the unit's 39 parameters lives in this one table: where the
// byte sits in the record, which control shows it, the control's range and initial position, the
// factory byte and how the byte maps onto the control. The record code, the window layout checks
// and the tests all read it, so a parameter is described exactly once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace gyvar {

enum class Page : std::uint8_t { Mounting, Servo, Control, TailGyro, Advance, Razo };

// How a byte is shown by its control(s).
enum class Kind : std::uint8_t {
    Track,     // one track bar; the byte is its position as a signed 8-bit value
    Reversed,  // one track bar; byte = 12 - position (the tail delay reads "hard" at the left, its
               // lowest position, which is the highest byte)
    Bits,      // several two-position track bars, one bit of the byte each
    Radio,     // a group of radio buttons; the byte is the index of the checked one
};

// Reading a radio group from a byte that may hold anything.
enum class RadioRead : std::uint8_t {
    None,        // not a radio group
    ExactOrKeep, // 0..n-1 checks that button; any other value leaves the group as it was
    ZeroOrLast,  // 0 checks the first button; any other value checks the last
    ElseFirst,   // 1..n-1 check that button; any other value checks the first
    AlwaysFirst, // the byte is never consulted: the first button is checked
};

// Writing a radio group back: the index of the checked button, or this when none is checked.
enum class RadioNone : std::uint8_t {
    NotRadio,
    Keep,      // leave the byte as it is
    Last,      // the index of the last button
    Zero,      // 0
};

inline constexpr std::size_t kMaxControls = 5;

struct ParamSpec {
    std::uint8_t offset;
    Kind kind;
    Page page;
    std::array<std::string_view, kMaxControls> controls;  // object names, in the order of the bits / indices
    std::array<std::uint8_t, kMaxControls> masks;         // Bits only: the bit of each control
    int min;                                              // range of each control
    int max;
    int initial;                                          // position in the window before any record is shown
    std::uint8_t factory;                                 // the byte of kFactoryRecord
    RadioRead radioRead;
    RadioNone radioNone;
    bool razoOnly;                                        // only in RazoParamList
    std::string_view name;                                // stable name for scripts: the control's, or the group's

    constexpr std::size_t controlCount() const
    {
        std::size_t n = 0;
        while (n < kMaxControls && !controls[n].empty()) ++n;
        return n;
    }
};

namespace detail {
using N = std::array<std::string_view, kMaxControls>;
using M = std::array<std::uint8_t, kMaxControls>;

constexpr ParamSpec track(std::uint8_t off, Page p, std::string_view name, int lo, int hi, std::uint8_t fac,
                          bool razo = false)
{
    const int init = lo > 0 ? lo : (hi < 0 ? hi : 0);
    return {off, Kind::Track, p, N{name}, M{}, lo, hi, init, fac, RadioRead::None, RadioNone::NotRadio, razo, name};
}
constexpr ParamSpec reversed(std::uint8_t off, Page p, std::string_view name, int lo, int hi, std::uint8_t fac)
{
    return {off, Kind::Reversed, p, N{name}, M{}, lo, hi, lo, fac, RadioRead::None, RadioNone::NotRadio, false, name};
}
constexpr ParamSpec bits(std::uint8_t off, Page p, std::string_view name, N names, M masks, std::uint8_t fac)
{
    return {off, Kind::Bits, p, names, masks, 0, 1, 0, fac, RadioRead::None, RadioNone::NotRadio, false, name};
}
constexpr ParamSpec radio(std::uint8_t off, Page p, std::string_view name, N names, int count, std::uint8_t fac,
                          RadioRead rd, RadioNone none, bool razo = false)
{
    return {off, Kind::Radio, p, names, M{}, 0, count - 1, 0, fac, rd, none, razo, name};
}
} // namespace detail

// Rows in the order of the parameter lists: the order bytes are compared, sent and saved in.
inline constexpr std::array<ParamSpec, 39> kParams = [] {
    using namespace detail;
    using P = Page;
    return std::array<ParamSpec, 39>{{
        bits(92, P::Control, "StickReverse", N{"StickRevAil", "StickRevEle", "StickRevPit", "StickRevYaw"}, M{1, 2, 4, 8}, 6),
        track(151, P::Servo, "TrimAil", -125, 125, 0),
        track(152, P::Servo, "TrimEle", -125, 125, 0),
        track(154, P::Servo, "TrimTail", -125, 125, 0),
        track(153, P::Servo, "TravelPitoff", -125, 125, 0),
        radio(125, P::Mounting, "Orientation", N{"OrientRight", "OrientFront", "OrientLeft", "OrientRear"}, 4, 0,
              RadioRead::ExactOrKeep, RadioNone::Keep),
        radio(126, P::Mounting, "RotorDirection", N{"RotorRight", "RotorLeft"}, 2, 0, RadioRead::ZeroOrLast, RadioNone::Last),
        track(110, P::Control, "TravelAil", 30, 125, 100),
        track(111, P::Control, "TravelEle", 30, 125, 100),
        track(109, P::Control, "TravelPit", 30, 125, 100),
        radio(122, P::Mounting, "Swashplate", N{"SwashCCPM", "SwashTri120", "SwashTri140", "SwashH4_90", "SwashH4_90_45"}, 5, 1,
              RadioRead::ExactOrKeep, RadioNone::Keep),
        bits(123, P::Servo, "ServoReverse", N{"SwashServo1", "SwashServo2", "SwashServo3", "SwashServo5", "SwashServo4"},
             M{0x01, 0x02, 0x04, 0x08, 0x20}, 8),
        track(119, P::Servo, "Trim4", -125, 125, 0),
        track(187, P::TailGyro, "GyroSense", -100, 100, 70),
        track(191, P::TailGyro, "YawRate", 3, 10, 9),
        track(190, P::TailGyro, "YawExpo", 0, 10, 3),
        track(138, P::TailGyro, "PitchTailMix", 0, 10, 0),
        track(136, P::TailGyro, "ServoLimit", 30, 125, 50),
        track(185, P::TailGyro, "DiffGain", 0, 10, 4),
        reversed(188, P::TailGyro, "HaltDelay", 2, 10, 6),
        track(182, P::TailGyro, "AngelRange", 2, 10, 6),
        radio(130, P::TailGyro, "AuxChannel", N{"AuxTailGyro", "AuxAutoTrim", "AuxSwitch"}, 3, 0, RadioRead::AlwaysFirst,
              RadioNone::Keep),
        track(128, P::Advance, "PilotChannel", -100, 100, 70),
        track(149, P::Advance, "NeutralRoll", 0, 10, 4),
        track(229, P::Advance, "TotalSensorGain", 3, 10, 8),
        track(203, P::Advance, "StickGain", 3, 10, 5),
        track(205, P::Advance, "PositionGain", 3, 10, 8),
        track(217, P::Advance, "FreeWheel", 2, 10, 8),
        track(232, P::Advance, "Override", 3, 10, 5),
        track(230, P::Advance, "EleGain", 3, 10, 8),
        track(227, P::Advance, "StickResponse", 3, 10, 8),
        track(221, P::Advance, "PositioningSpeed", 3, 10, 8),
        radio(233, P::Razo, "RazoMode", N{"RigOff", "RigNormal", "RigFader", "RigExtrem"}, 4, 0, RadioRead::ElseFirst,
              RadioNone::Zero, true),
        track(224, P::Razo, "RigidAilGain", 0, 14, 7, true),
        track(225, P::Razo, "RigidEleGain", 0, 14, 7, true),
        track(236, P::Razo, "RigidAgility", 0, 22, 8, true),
        track(237, P::Razo, "RigidHoldingRange", 0, 10, 8, true),
        track(238, P::Razo, "RigidOvershoot", 0, 10, 7, true),
        track(239, P::Razo, "RigidWithdraw", 2, 10, 5, true),
    }};
}();

inline constexpr std::size_t kBaseParamCount = 32;
inline constexpr std::size_t kRazoParamCount = 39;

namespace detail {
template <std::size_t Count>
constexpr std::array<std::uint8_t, Count> offsetsOfFirst()
{
    std::array<std::uint8_t, Count> out{};
    for (std::size_t i = 0; i < Count; ++i) out[i] = kParams[i].offset;
    return out;
}
} // namespace detail

inline constexpr std::array<std::uint8_t, kBaseParamCount> BaseParamList = detail::offsetsOfFirst<kBaseParamCount>();
inline constexpr std::array<std::uint8_t, kRazoParamCount> RazoParamList = detail::offsetsOfFirst<kRazoParamCount>();

// The base list is exactly the rows that are not RAZO-only, and they come first.
static_assert([] {
    for (std::size_t i = 0; i < kParams.size(); ++i)
        if (kParams[i].razoOnly != (i >= kBaseParamCount)) return false;
    return true;
}());

// No two rows share an offset, and every offset lies in the parameter area.
static_assert([] {
    for (std::size_t i = 0; i < kParams.size(); ++i) {
        if (kParams[i].offset < 92 || kParams[i].offset > 239) return false;
        for (std::size_t j = i + 1; j < kParams.size(); ++j)
            if (kParams[i].offset == kParams[j].offset) return false;
    }
    return true;
}());

// The list in force: RazoParamList while a RAZO unit is connected, BaseParamList otherwise.
constexpr std::span<const std::uint8_t> paramList(bool razoMode)
{
    return razoMode ? std::span<const std::uint8_t>(RazoParamList) : std::span<const std::uint8_t>(BaseParamList);
}

// No two rows share a name.
static_assert([] {
    for (std::size_t i = 0; i < kParams.size(); ++i) {
        if (kParams[i].name.empty()) return false;
        for (std::size_t j = i + 1; j < kParams.size(); ++j)
            if (kParams[i].name == kParams[j].name) return false;
    }
    return true;
}());

// The row at a record offset, or nullptr.
constexpr const ParamSpec* findParamByOffset(std::size_t offset)
{
    for (const auto& p : kParams)
        if (p.offset == offset) return &p;
    return nullptr;
}

// The row of a parameter by its stable name ("Swashplate", "Trim4"), or nullptr.
constexpr const ParamSpec* findParamByName(std::string_view name)
{
    for (const auto& p : kParams)
        if (p.name == name) return &p;
    return nullptr;
}

// The row of a control by object name, or nullptr.
constexpr const ParamSpec* findParamByControl(std::string_view name)
{
    for (const auto& p : kParams)
        for (const auto& c : p.controls)
            if (!c.empty() && c == name) return &p;
    return nullptr;
}

} // namespace gyvar
