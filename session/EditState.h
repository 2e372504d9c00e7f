#pragma once
// The pilot's edits: the edited record that the pages mirror, the steps that undo and redo walk,
// and what was last sent to the unit. It lives on the window's thread; whoever shares the edited
// record with another thread guards it with the data lock.
//
// Undo reaches back to the first record loaded, reset or imported in this run and no further: the
// record before it is the factory record that only fills the hidden pages, and a save after
// undoing into it would send values the pilot never saw.

#include <cstdint>
#include <optional>

#include "record/EditHistory.h"
#include "record/UnitRecord.h"

namespace gyvar {

class EditState {
public:
    // The factory record, no record loaded yet, nothing to undo.
    EditState() = default;

    const UnitRecord& edit() const { return edit_; }
    // For writing the controls into it; a step is only taken by takeStep().
    UnitRecord& edit() { return edit_; }
    // True until the first Load, Reset or Import.
    bool awaitingLoad() const { return awaitingLoad_; }

    // Load, Reset and Import: `record` becomes the edited record. The caller shows it and hands
    // takeWholeStep() the record as the controls write it back.
    void replaceWhole(const UnitRecord& record);
    // The whole-record step; the first one is where undo stops.
    void takeWholeStep(const UnitRecord& shown);
    // The edited record as it is now becomes a step, when it changed. Before the first whole
    // record there is nothing to step from: false.
    bool takeStep();

    // Steps back or forth; the state reached becomes the edited record. Nothing when there is no
    // step to take.
    std::optional<UnitRecord> undo();
    std::optional<UnitRecord> redo();
    std::size_t undoSteps() const { return anchored_ ? history_.undoSteps() : 0; }

    // A save of `sent` ended; `recordsBefore` is the unit's record count taken before the unit
    // streamed again, so the next record counted is the unit's answer to it.
    void noteSent(const UnitRecord& sent, std::uint64_t recordsBefore);
    // The unit's answer to the last save will not come (it fell silent, the cable went): what it
    // holds is unknown, and its last record is the safe guess.
    void sentUnconfirmed() { sentStands_ = false; }
    const std::optional<UnitRecord>& lastSent() const { return lastSent_; }
    // What the unit holds as far as is known: its last record `unit` (of `records` so far), unless
    // none came since the last save while its answer may still come: then what that save sent.
    UnitRecord unitHolds(const UnitRecord& unit, std::uint64_t records) const;
    // True when the edits hold values the unit does not, over the list in force: edits worth
    // keeping when the program ends.
    bool unsaved(const UnitRecord& unit, std::uint64_t records, bool razoMode) const;

private:
    UnitRecord edit_ = kFactoryRecord;
    bool awaitingLoad_ = true;
    bool anchored_ = false;  // the first whole record is in the history
    EditHistory history_;
    std::optional<UnitRecord> lastSent_;
    std::uint64_t sentBeforeRecord_ = 0;
    bool sentStands_ = false;
};

} // namespace gyvar
