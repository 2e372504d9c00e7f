#pragma once
// Where the window shows each parameter: its page, its group box, its row label and the captions of
// its choices, as component names with the built-in English texts of the main window. The language
// file translates them by the same names (".Name.Text" in section "Main"), so a program without the
// window (gyvar-cli) and the window's own tooltips name a parameter the way its page does. The rows
// are in the window's order: pages in tab order, then top to bottom.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record/ParamTable.h"

namespace gyvar {

// A component of the main window and its built-in English text.
struct UiText {
    std::string_view object;
    std::string_view text;
    constexpr bool empty() const { return object.empty(); }
};

struct ParamCaption {
    std::uint8_t offset;
    UiText page;                                // the tab sheet
    UiText group;                               // the group box around it, or none
    std::array<UiText, 2> label;                // the row label, in one or two parts, or none
    std::array<UiText, kMaxControls> choices;   // Radio: each button; Bits: the row of each control
    std::array<UiText, kMaxControls> off;       // Bits: the caption of position 0 in each row
    std::array<UiText, kMaxControls> on;        // Bits: the caption of position 1 in each row
};

namespace detail {
using L = std::array<UiText, 2>;
using C = std::array<UiText, kMaxControls>;
inline constexpr UiText kMounting{"TabSheet1", "Mounting"};
inline constexpr UiText kServo{"TabSheet2", "Servo"};
inline constexpr UiText kControl{"TabSheet3", "Control"};
inline constexpr UiText kTailGyro{"TabSheet4", "Tail Gyro"};
inline constexpr UiText kAdvance{"TabSheet5", "Advance"};
inline constexpr UiText kRazo{"TabSheet6", "RAZO"};
inline constexpr UiText kNone{};

constexpr ParamCaption row(std::uint8_t off, UiText page, UiText group, UiText label, UiText label2 = {})
{
    return {off, page, group, L{label, label2}, C{}, C{}, C{}};
}
constexpr ParamCaption choice(std::uint8_t off, UiText page, UiText group, C buttons, UiText label = {})
{
    return {off, page, group, L{label, {}}, buttons, C{}, C{}};
}
constexpr ParamCaption switches(std::uint8_t off, UiText page, UiText group, C rows, C off0, C on1)
{
    return {off, page, group, L{}, rows, off0, on1};
}
} // namespace detail

inline constexpr std::array<ParamCaption, 39> kParamCaptions = [] {
    using namespace detail;
    const UiText orient{"GroupBox3", "Mounting orientation"};
    const UiText rotor{"GroupBox4", "Main rotor direction"};
    const UiText swash{"GroupBox6", "Swashplate"};
    const UiText servoRev{"ServoReverse", "Reverse"};
    const UiText neutral{"ServoNeutral", "Neutral"};
    const UiText stickRev{"StickReverse", "Reverse"};
    const UiText travel{"StickTravel", "Travel"};
    const UiText gyroExpert{"GroupBox8", "Expert settings"};
    const UiText horizontal{"GroupBox11", "Horizontal and Position mode"};
    const UiText position{"GroupBox12", "Position mode only"};
    const UiText advExpert{"GroupBox9", "Expert settings"};
    const UiText razoMode{"GroupBox1", "RAZO mode"};
    const UiText razoSet{"GroupBox2", "RAZO settings"};
    return std::array<ParamCaption, 39>{{
        choice(125, kMounting, orient, C{{{"OrientRight", "Front"}, {"OrientFront", "Left"}, {"OrientLeft", "Rear"},
                                         {"OrientRear", "Right"}}}),
        choice(126, kMounting, rotor, C{{{"RotorRight", "Right"}, {"RotorLeft", "Left"}}}),
        choice(122, kMounting, swash, C{{{"SwashCCPM", "1s Normal"}, {"SwashTri120", "3s 120\u00B0"},
                                        {"SwashTri140", "3s 140\u00B0"}, {"SwashH4_90", "4s 90\u00B0"},
                                        {"SwashH4_90_45", "4s 90\u00B0+45\u00B0"}}}),

        switches(123, kServo, servoRev,
                 C{{{"Label100", "Servo 1"}, {"Label103", "Servo 2"}, {"Label106", "Servo 3"},
                    {"Label109", "Tail servo"}, {"Label38", "Servo 4"}}},
                 C{{{"Label101", "Nor"}, {"Label104", "Nor"}, {"Label107", "Nor"}, {"Label110", "Nor"},
                    {"Label34", "Nor"}}},
                 C{{{"Label102", "Rev"}, {"Label105", "Rev"}, {"Label108", "Rev"}, {"Label111", "Rev"},
                    {"Label35", "Rev"}}}),
        row(151, kServo, neutral, {"Label112", "Aileron"}),
        row(152, kServo, neutral, {"Label113", "Elevator"}),
        row(153, kServo, neutral, {"Label114", "Pitch"}),
        row(119, kServo, neutral, {"Label21", "Servo 4"}),
        row(154, kServo, neutral, {"Label115", "Tail servo"}),

        switches(92, kControl, stickRev,
                 C{{{"Label116", "Aileron"}, {"Label117", "Elevator"}, {"Label118", "Pitch"}, {"Label119", "Yaw"}}},
                 C{{{"Label120", "Nor"}, {"Label122", "Nor"}, {"Label124", "Nor"}, {"Label126", "Nor"}}},
                 C{{{"Label121", "Rev"}, {"Label123", "Rev"}, {"Label125", "Rev"}, {"Label127", "Rev"}}}),
        row(110, kControl, travel, {"Label116", "Aileron"}),
        row(111, kControl, travel, {"Label117", "Elevator"}),
        row(109, kControl, travel, {"Label118", "Pitch"}),

        row(187, kTailGyro, kNone, {"Label128", "Gyro sense"}),
        row(191, kTailGyro, kNone, {"Label131", "Yaw rate"}),
        row(190, kTailGyro, kNone, {"Label132", "Yaw expo"}),
        row(138, kTailGyro, kNone, {"Label133", "Pitch to tail mix"}),
        row(136, kTailGyro, kNone, {"Label134", "Servo travel limit"}),
        row(185, kTailGyro, gyroExpert, {"Label135", "Sensor gain"}),
        row(188, kTailGyro, gyroExpert, {"Label136", "Tail delay"}),
        row(182, kTailGyro, gyroExpert, {"Label139", "Heading hold"}, {"Label140", "angel range"}),
        choice(130, kTailGyro, gyroExpert,
               C{{{"AuxTailGyro", "Aux for gyro sense"}, {"AuxAutoTrim", "Aux for autotrim"},
                  {"AuxSwitch", "Autotrim switch only"}}},
               {"Label51", "Aux-channel setting"}),

        row(128, kAdvance, kNone, {"Label143", "Balancer gain"}),
        row(149, kAdvance, kNone, {"Label146", "Neutral roll attitude"}, {"Label147", "(attack angel)"}),
        row(229, kAdvance, horizontal, {"Label148", "Total sensor gain"}),
        row(203, kAdvance, horizontal, {"Label149", "Stick sensivity gain"}),
        row(205, kAdvance, position, {"Label150", "Position sens.gain"}),
        row(217, kAdvance, position, {"Label151", "Forward freewheel"}),
        row(232, kAdvance, advExpert, {"Label154", "Manual override ability"}),
        row(230, kAdvance, advExpert, {"Label157", "Elevator gain"}),
        row(227, kAdvance, advExpert, {"Label160", "Stick response acceleration"}),
        row(221, kAdvance, advExpert, {"Label163", "Positioning speed"}),

        choice(233, kRazo, razoMode,
               C{{{"RigOff", "Disable"}, {"RigNormal", "Normal mode"}, {"RigFader", "Fader mode"},
                  {"RigExtrem", "Extrem mode"}}}),
        row(224, kRazo, razoSet, {"Label166", "Aileron gain"}),
        row(225, kRazo, razoSet, {"Label167", "Elevator gain"}),
        row(236, kRazo, razoSet, {"Label168", "Agility"}),
        row(238, kRazo, razoSet, {"Label169", "Direct control portion"}),
        row(237, kRazo, razoSet, {"Label170", "Attitude holding range"}),
        row(239, kRazo, razoSet, {"Label171", "Withdraw rate"}),
    }};
}();

// Every parameter has exactly one row, and a radio group or switch block has a caption for each of
// its controls.
static_assert([] {
    for (const auto& p : kParams) {
        int rows = 0;
        for (const auto& c : kParamCaptions) {
            if (c.offset != p.offset) continue;
            ++rows;
            const bool many = p.kind == Kind::Radio || p.kind == Kind::Bits;
            for (std::size_t i = 0; i < kMaxControls; ++i) {
                const bool used = i < p.controlCount();
                if (many && c.choices[i].empty() == used) return false;
                if (p.kind == Kind::Bits && (c.off[i].empty() == used || c.on[i].empty() == used)) return false;
            }
            if (!many && c.label[0].empty()) return false;
        }
        if (rows != 1) return false;
    }
    return true;
}());

constexpr const ParamCaption* findCaption(std::size_t offset)
{
    for (const auto& c : kParamCaptions)
        if (c.offset == offset) return &c;
    return nullptr;
}

} // namespace gyvar
