#pragma once
// How one parameter byte becomes control positions and back. Pure functions over the parameter
// table, so the mapping is tested without any window.

#include <cstdint>
#include <optional>

#include "record/ParamTable.h"

namespace gyvar {

// Track and Reversed: the position asked of the track bar. The control clamps it into its range;
// clampPosition does the same for callers without a control.
int positionFromByte(const ParamSpec& p, std::uint8_t byte);
std::uint8_t byteFromPosition(const ParamSpec& p, int position);
int clampPosition(const ParamSpec& p, int position);

// Bits: the position (0 or 1) of control `index`, and the byte built from all positions.
int bitPosition(const ParamSpec& p, std::size_t index, std::uint8_t byte);
std::uint8_t byteFromBits(const ParamSpec& p, const int* positions);

// Radio: the button to check, or nothing when the group is to stay as it was.
std::optional<int> radioIndexFromByte(const ParamSpec& p, std::uint8_t byte);
// Radio: the byte for the checked button (nothing checked: see RadioNone).
std::uint8_t radioByte(const ParamSpec& p, std::optional<int> checked, std::uint8_t current);

} // namespace gyvar
