#pragma once
// The pilot's edits as the pages show them: the edited record with its undo steps (EditState), the
// binding that moves it into the page controls and back, and the undo keys. Everything runs on the
// window's thread; the data lock is there because the receive thread's side reads the records too.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/DataLock.h"
#include "link/ReceiveThread.h"
#include "record/UnitRecord.h"
#include "session/EditState.h"

class QWidget;

namespace gyvar {

class RecordBinding;
class UndoKeys;

class RecordEditor {
public:
    // Binds the page controls of `form`; they show nothing of the edits before showEdits().
    explicit RecordEditor(QWidget* form);
    ~RecordEditor();
    RecordEditor(const RecordEditor&) = delete;
    RecordEditor& operator=(const RecordEditor&) = delete;

    // Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y over the pages of `window`; a step is taken only while
    // `mayStep` allows it (no dialog open, the window not closing).
    void installUndoKeys(QWidget* window, std::function<bool()> mayStep);

    // Copies under the data lock.
    UnitRecord edit();
    UnitRecord buffer();
    // The edits as they stand, read on the window's thread only (where they are written).
    const EditState& state() const { return edits_; }

    // The edited record into the controls.
    void showEdits();
    // Load, Reset and Import: `record` is shown, and the whole record is one step to undo.
    void showWhole(const UnitRecord& record);
    // The controls written into the edited record, and a step taken when they changed. A click
    // takes the controls as they are at the click: a change handled in the same batch of events
    // would otherwise wait for the next idle pass.
    void takeControls();
    UnitRecord takeControlsAtTheClick();
    // One step back or forth through the history; only the pages change.
    void step(bool back);

    void noteSent(const UnitRecord& sent, std::uint64_t recordsBefore);
    void sentUnconfirmed();
    // The edits, with the controls written in, when they hold values the unit does not.
    std::optional<UnitRecord> unsavedEdits(const LinkSnapshot& unit, bool razoMode);

private:
    void recordToControls();
    void takeEditStep();

    DataLock lock_;
    EditState edits_;
    UnitRecord buffer_ = kFactoryRecord;
    std::unique_ptr<RecordBinding> binding_;
    UndoKeys* undoKeys_ = nullptr;
    std::function<bool()> mayStep_;
};

} // namespace gyvar
