#pragma once
// What the window's controls make of a record: each parameter byte passed through its control's
// range (track bars), its bits (switch blocks) or its buttons (radio groups), exactly as the pages
// show a loaded record and write it back. Every program that sends a record to the unit passes it
// through here first, so the unit never receives a value the window could not show.
//
// A value the controls can hold is kept as it is. A value they cannot hold becomes what the
// controls show for it: a track bar's nearest end, the switch bits alone, or the button the group's
// read rule checks (an undefined orientation or swashplate keeps the button shown before).

#include <cstdint>
#include <string>
#include <vector>

#include "record/ParamTable.h"
#include "record/UnitRecord.h"

namespace gyvar::RecordLimits {

// One value the controls cannot hold, and what they make of it.
struct Change {
    const ParamSpec* param = nullptr;
    std::uint8_t found = 0;   // the byte in the record
    std::uint8_t result = 0;  // the byte the controls write back for it
};

// True when the control(s) of `p` can hold `byte`.
bool holds(const ParamSpec& p, std::uint8_t byte);

// The byte the controls write back after showing `byte`. `before` is the byte the group showed
// until then; it matters only for a group that an undefined value leaves as it was, and when it is
// undefined too, the factory value stands in for it.
std::uint8_t limited(const ParamSpec& p, std::uint8_t byte, std::uint8_t before);

// The parameters of the list in force (RazoParamList when `razoMode`) whose bytes in `record` the
// controls cannot hold, in list order. `before` is the record the controls showed until then.
std::vector<Change> check(const UnitRecord& record, bool razoMode, const UnitRecord& before);

// `record` with every change of check() made; other bytes as they are.
UnitRecord limit(const UnitRecord& record, bool razoMode, const UnitRecord& before);

// The number the window reads from `byte`, before its control clamps it: the track bar position
// (signed, reversed for the tail delay), or the byte itself for a group or a switch block.
int reading(const ParamSpec& p, std::uint8_t byte);

// What the controls of `p` can hold, for a person: "30..125", "0..3", or the switch bits
// ("bits 0x01 0x02 0x04 0x08 0x20").
std::string allowedText(const ParamSpec& p);

// A value as the window reads it, with the byte when that differs: "-1 (byte 255)", "255".
std::string valueText(const ParamSpec& p, std::uint8_t byte);

} // namespace gyvar::RecordLimits
