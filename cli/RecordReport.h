#pragma once
// What `show` and `diff` print: as text in the language of the language file, or as JSON whose
// names come from the parameter table and whose values are numbers.
//
// Text of show:  one line per page ("Servo"), then "  caption: value" per parameter, in the
//                window's order.
// Text of diff:  "page / caption: value in A -> value in B" per parameter that differs, in the
//                order of the parameter list.
// JSON: see cli/README.md.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "record/UnitRecord.h"
#include "record/ParamTexts.h"
#include "record/RecordComparison.h"

namespace gyvar {

namespace RecordReport {

std::string showText(const UnitRecord& record, bool razoMode, const ParamTexts& texts);
nlohmann::ordered_json showJson(const UnitRecord& record, bool razoMode, const ParamTexts& texts);
std::string diffText(const std::vector<ParamDifference>& differences);
nlohmann::ordered_json diffJson(const std::vector<ParamDifference>& differences, bool razoMode);
// The stable page name of the JSON ("Mounting", "Servo", "Control", "TailGyro", "Advance", "Razo").
const char* pageName(Page page);

} // namespace RecordReport

} // namespace gyvar
