#pragma once
// The unit types, as the type byte of the unit's record gives them. Only a RAZO unit has the sixth
// page and the parameters behind it: the one place that tells a RAZO unit from the others.

#include <cstdint>

#include "record/UnitRecord.h"

namespace gyvar {

enum class UnitType : std::uint8_t { Type3A = 2, Type3D = 3, Razo = 4 };

// True for the type byte of a RAZO unit.
constexpr bool isRazoType(std::uint8_t type) { return type == static_cast<std::uint8_t>(UnitType::Razo); }

// True when the unit's record comes from a RAZO unit: its list in force is RazoParamList.
constexpr bool isRazoUnit(const UnitRecord& unitRecord) { return isRazoType(unitRecord[kUnitTypeOffset]); }

} // namespace gyvar
