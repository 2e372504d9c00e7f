/*
 * Holds the edited record and roots the undo history at the first whole-record step. It also
 * tracks the last save, so unsaved edits compare against what the unit is believed to hold.
 */
#include "session/EditState.h"

namespace gyvar {

void EditState::replaceWhole(const UnitRecord& record)
{
    edit_ = record;
    awaitingLoad_ = false;
}

void EditState::takeWholeStep(const UnitRecord& shown)
{
    // The first whole step starts a fresh history rooted at `shown`, so undo stops there.
    if (!anchored_) {
        anchored_ = true;
        history_ = EditHistory(shown);
        return;
    }
    history_.record(shown);
}

bool EditState::takeStep()
{
    if (!anchored_) return false;
    return history_.record(edit_);
}

std::optional<UnitRecord> EditState::undo()
{
    if (!anchored_) return std::nullopt;
    auto state = history_.undo();
    if (state) edit_ = *state;
    return state;
}

std::optional<UnitRecord> EditState::redo()
{
    if (!anchored_) return std::nullopt;
    auto state = history_.redo();
    if (state) edit_ = *state;
    return state;
}

void EditState::noteSent(const UnitRecord& sent, std::uint64_t recordsBefore)
{
    lastSent_ = sent;
    sentBeforeRecord_ = recordsBefore;
    sentStands_ = true;
}

UnitRecord EditState::unitHolds(const UnitRecord& unit, std::uint64_t records) const
{
    // Until a record counted after recordsBefore arrives, the sent bytes stand for the unit,
    // unless sentUnconfirmed() cleared sentStands_.
    if (lastSent_ && sentStands_ && records <= sentBeforeRecord_) return *lastSent_;
    return unit;
}

bool EditState::unsaved(const UnitRecord& unit, std::uint64_t records, bool razoMode) const
{
    // Before the first load nothing counts as unsaved.
    return !awaitingLoad_ && recordsDiffer(edit_, unitHolds(unit, records), razoMode);
}

} // namespace gyvar
