#include "window/RecordEditor.h"

#include <QWidget>

#include "window/RecordBinding.h"
#include "window/UndoKeys.h"

namespace gyvar {

RecordEditor::RecordEditor(QWidget* form) : binding_(std::make_unique<RecordBinding>(form)) {}

RecordEditor::~RecordEditor() = default;

void RecordEditor::installUndoKeys(QWidget* window, std::function<bool()> mayStep)
{
    mayStep_ = std::move(mayStep);
    undoKeys_ = new UndoKeys(window, [this](bool back) { step(back); });
}

void RecordEditor::showEdits()
{
    DataLockHolder hold(lock_);
    recordToControls();
}

UnitRecord RecordEditor::edit()
{
    DataLockHolder hold(lock_);
    return edits_.edit();
}

UnitRecord RecordEditor::buffer()
{
    DataLockHolder hold(lock_);
    return buffer_;
}

void RecordEditor::recordToControls() { binding_->recordToControls(edits_.edit()); }

void RecordEditor::showWhole(const UnitRecord& record)
{
    DataLockHolder hold(lock_);
    edits_.replaceWhole(record);
    recordToControls();
    // The step keeps the record as the controls will write it back, so the next idle pass finds
    // nothing new and takes no second step for bytes the controls could not show.
    UnitRecord shown = edits_.edit();
    binding_->controlsToRecord(shown);
    edits_.takeWholeStep(shown);
}

void RecordEditor::takeEditStep()
{
    // A drag is one step: the positions it passes through are not kept, only where it ends.
    if (undoKeys_ && undoKeys_->dragging()) return;
    DataLockHolder hold(lock_);
    edits_.takeStep();
}

void RecordEditor::takeControls()
{
    {
        DataLockHolder hold(lock_);
        binding_->controlsToRecord(edits_.edit());
    }
    takeEditStep();
}

UnitRecord RecordEditor::takeControlsAtTheClick()
{
    takeControls();
    DataLockHolder hold(lock_);
    return edits_.edit();
}

void RecordEditor::step(bool back)
{
    // A drag in progress ends first, so the step undone is never the one under the pilot's hand.
    if ((undoKeys_ && undoKeys_->dragging()) || (mayStep_ && !mayStep_())) return;
    takeControls();
    DataLockHolder hold(lock_);
    if (back ? edits_.undo() : edits_.redo()) recordToControls();
}

void RecordEditor::noteSent(const UnitRecord& sent, std::uint64_t recordsBefore)
{
    DataLockHolder hold(lock_);
    edits_.noteSent(sent, recordsBefore);
}

void RecordEditor::sentUnconfirmed()
{
    DataLockHolder hold(lock_);
    edits_.sentUnconfirmed();
}

std::optional<UnitRecord> RecordEditor::unsavedEdits(const LinkSnapshot& unit, bool razoMode)
{
    DataLockHolder hold(lock_);
    binding_->controlsToRecord(edits_.edit());
    if (!edits_.unsaved(unit.record, unit.records, razoMode)) return std::nullopt;
    return edits_.edit();
}

} // namespace gyvar
