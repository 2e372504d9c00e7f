#pragma once
// The undo history of the edited record: whole-record snapshots, one per step the pilot took (a
// drag of a track bar, a click on a switch, Load, Reset, Import). Undo and redo only move through
// the snapshots; sending anything to the unit is the window's business and never happens here.

#include <cstddef>
#include <deque>
#include <optional>

#include "record/UnitRecord.h"

namespace gyvar {

class EditHistory {
public:
    // Steps that can be undone; the oldest is forgotten when a newer one would exceed this.
    static constexpr std::size_t kMaxSteps = 100;

    explicit EditHistory(const UnitRecord& start = UnitRecord{}) : snapshots_{start} {}

    // Makes `record` the current state. When it differs from the current one it becomes a new step
    // and every step that could have been redone is dropped; otherwise nothing changes. True when a
    // step was taken.
    bool record(const UnitRecord& record);

    // The state before the current step (or after it), which becomes the current one; nothing when
    // there is no such step.
    std::optional<UnitRecord> undo();
    std::optional<UnitRecord> redo();

    const UnitRecord& current() const { return snapshots_[position_]; }
    std::size_t undoSteps() const { return position_; }
    std::size_t redoSteps() const { return snapshots_.size() - 1 - position_; }

private:
    std::deque<UnitRecord> snapshots_;  // oldest first
    std::size_t position_ = 0;        // index of the current state
};

} // namespace gyvar
