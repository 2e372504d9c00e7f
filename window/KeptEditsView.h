#pragma once
// Edits not saved to the unit are kept when the program ends, and the next start tells the pilot
// where they are. A failure to keep them waits in a message box: once the window is gone, so are
// they.

#include "session/UnitSession.h"

class QWidget;

namespace gyvar {

class PilotMessages;
class RecordEditor;

class KeptEditsView {
public:
    // The notice of kept edits points at `anchor`; the box of a failure belongs to `window`.
    KeptEditsView(UnitSession& session, RecordEditor& editor, const PilotMessages& messages, QWidget* window,
                  QWidget* anchor)
        : session_(session), editor_(editor), messages_(messages), window_(window), anchor_(anchor)
    {
    }

    // At close, once: the edits that differ from what the unit holds (its last record, or what
    // was just saved to it), when a record of the unit was seen.
    void keep(bool unitRecordSeen, bool razoMode);
    // Edits kept by an earlier run, told once.
    void announce();

private:
    UnitSession& session_;
    RecordEditor& editor_;
    const PilotMessages& messages_;
    QWidget* window_;
    QWidget* anchor_;
    bool kept_ = false;
    bool announced_ = false;
};

} // namespace gyvar
