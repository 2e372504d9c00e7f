#pragma once
// The save as the pilot sees it while it runs and when it fails: the hourglass and the strip that
// fills as the bytes go out, and the words for a save that did not go through. A save that went
// through is checked and told by SaveCheckView.

#include <QString>

#include "link/ConfigTransfer.h"
#include "record/BackupStore.h"
#include "session/UnitSession.h"

namespace Ui {
class MainWindow;
}

namespace gyvar {

class PilotMessages;

class SaveView {
public:
    SaveView(Ui::MainWindow& ui, const PilotMessages& messages) : ui_(ui), messages_(messages) {}

    // The transfer's hooks for the busy look, the strip and the messages processed meanwhile.
    TransferHooks hooks() const;
    // A line saying that no backup was written before the save, or empty.
    QString backupNote(const BackupResult& backup) const;
    // Tells a save that did not go through, with the backup note below. A pulled cable needs no
    // message: the link timer ends the program at its next tick.
    void tellFailure(const SaveOutcome& outcome, const QString& backupNote) const;

private:
    Ui::MainWindow& ui_;
    const PilotMessages& messages_;
};

} // namespace gyvar
