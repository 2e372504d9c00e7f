#pragma once
// The unit's configuration record: 256 bytes, 39 one-byte parameters at fixed offsets. The same
// layout serves the record received from the unit, the edited copy, the factory values and the
// configuration file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record/ParamTable.h"

namespace gyvar {

inline constexpr std::size_t kUnitRecordSize = 256;
inline constexpr std::string_view kConfigHeader = "VOQ MODEL GYVAR CONFIG FILE";
inline constexpr std::size_t kUnitTypeOffset = 252;

struct UnitRecord {
    std::array<std::uint8_t, kUnitRecordSize> bytes{};

    constexpr std::uint8_t& operator[](std::size_t i) { return bytes[i]; }
    constexpr std::uint8_t operator[](std::size_t i) const { return bytes[i]; }
    friend constexpr bool operator==(const UnitRecord&, const UnitRecord&) = default;
};

// The header text with its zero byte, the factory byte of every parameter, zero everywhere else.
inline constexpr UnitRecord kFactoryRecord = [] {
    UnitRecord d{};
    for (std::size_t i = 0; i < kConfigHeader.size(); ++i) d.bytes[i] = static_cast<std::uint8_t>(kConfigHeader[i]);
    for (const auto& p : kParams) d.bytes[p.offset] = p.factory;
    return d;
}();

// The unit type of byte 252 as the window shows it: "3A", "3D", "RAZO", or "?".
constexpr std::string_view unitTypeText(std::uint8_t type)
{
    switch (type) {
    case 2: return "3A";
    case 3: return "3D";
    case 4: return "RAZO";
    default: return "?";
    }
}

// True when the two records differ at any offset of the list in force.
bool recordsDiffer(const UnitRecord& a, const UnitRecord& b, bool razoMode);

// The 256-byte image that goes into a configuration file: header, the parameters of the list in
// force taken from `edit`, zero elsewhere.
UnitRecord configFileImage(const UnitRecord& edit, bool razoMode);

} // namespace gyvar
