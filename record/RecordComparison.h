#pragma once
// Which parameters differ between two records, over the parameter list in force, in list order,
// with the raw bytes and the values each byte holds (ParamTexts::ownValue: in the page's words, and
// marked where the page would show the byte otherwise, so that two different bytes never read the
// same). The verified save, the unit indicator's tooltip and gyvar-cli's diff all name differences
// this way.

#include <cstdint>
#include <string>
#include <vector>

#include "record/UnitRecord.h"
#include "record/ParamTexts.h"

namespace gyvar {

struct ParamDifference {
    const ParamSpec* param = nullptr;
    std::uint8_t rawA = 0;
    std::uint8_t rawB = 0;
    std::string page;     // in the language of the texts given
    std::string caption;
    std::string shownA;   // ParamTexts::ownValue of rawA
    std::string shownB;
};

namespace RecordComparison {

// The offsets of the list in force (RazoParamList when `razoMode`) at which `a` and `b` differ.
std::vector<ParamDifference> compare(const UnitRecord& a, const UnitRecord& b, bool razoMode,
                                     const ParamTexts& texts);
// The list in force for a record seen alone, such as a file: a RAZO unit's record (type byte 4),
// or one holding any RAZO parameter (a file exported without RAZO mode holds zero at all of
// them, and one exported in RAZO mode holds at least the withdraw rate, whose least is 2).
bool looksRazo(const UnitRecord& record);

} // namespace RecordComparison

} // namespace gyvar
