#pragma once
// The unit types, as the type byte of the unit's record gives them. Only a RAZO unit has the sixth
// page and the parameters behind it.

#include <cstdint>

namespace gyvar {

enum class UnitType : std::uint8_t { Type3A = 2, Type3D = 3, Razo = 4 };

} // namespace gyvar
