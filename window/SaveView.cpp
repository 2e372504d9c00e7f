/*
 * Turns a running save into Qt look and feel, and a failed save into words. The lambdas from
 * hooks() capture this, so the SaveView must outlive the transfer that calls them.
 */
#include "window/SaveView.h"

#include <QApplication>

#include "window/PilotMessages.h"
#include "window/ProgressStrips.h"
#include "ui_mainwindow.h"

namespace gyvar {

TransferHooks SaveView::hooks() const
{
    TransferHooks hooks;
    // The transfer must pair busy(true) with busy(false): each override cursor set here is undone
    // by exactly one restore.
    hooks.busy = [this](bool on) {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ui_.SaveProgressBar->setVisible(true);
        } else {
            ui_.SaveProgressBar->setVisible(false);
            QApplication::restoreOverrideCursor();
        }
    };
    hooks.progress = [this](const TransferProgress& progress) {
        ui_.SaveProgress->resize(ProgressStrips::saveWidth(progress), ui_.SaveProgress->height());
    };
    // All pending events are handled here, so clicks and timers can run in the middle of the
    // transfer.
    hooks.pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    return hooks;
}

QString SaveView::backupNote(const BackupResult& backup) const
{
    // Any status other than Failed gives an empty string, which callers treat as no note.
    if (backup.status != BackupResult::Status::Failed) return {};
    return messages_.text(CommonString::NoBackupWritten).arg(QString::fromStdString(backup.reason));
}

void SaveView::tellFailure(const SaveOutcome& outcome, const QString& backupNote) const
{
    const QString noteLine = backupNote.isEmpty() ? QString() : QLatin1Char('\n') + backupNote;
    // An error text from the outcome takes precedence. Without one, only NoAnswer and WriteFailed
    // produce the generic message; any other result shows nothing.
    if (!outcome.error.empty())
        messages_.warn(QString::fromStdString(outcome.error) + noteLine, ui_.sbSave);
    else if (outcome.result == TransferResult::NoAnswer || outcome.result == TransferResult::WriteFailed)
        messages_.warn(messages_.text(CommonString::UnitDidNotAnswer) + noteLine, ui_.sbSave);
}

} // namespace gyvar
