/*
 * Runs the configuration file dialogs and turns ConfigFile results into pilot messages that point
 * at one anchor control. The choose methods return a path, empty when cancelled. exportTo writes
 * and reports either outcome. importFrom reads and reports only failures, leaving tellImported as
 * a separate call for the success message.
 */
#include "window/ConfigFileView.h"

#include <QFileDialog>
#include <QUrl>

#include <system_error>

#include "record/ConfigFile.h"
#include "window/FileDialogTexts.h"
#include "window/PilotMessages.h"

namespace gyvar {

QString ConfigFileView::chooseFile(FileDialogTexts* texts) const
{
    QFileDialog dialog(window_);
    texts->configure(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    // value(0) gives an empty string when nothing was selected.
    return dialog.selectedFiles().value(0);
}

QString ConfigFileView::chooseExportFile() const { return chooseFile(saveDialog_); }

QString ConfigFileView::chooseImportFile(const std::filesystem::path& backups) const
{
    // The folder is made here so that the sidebar can show it before the first backup.
    std::error_code ec;
    // With an error code, create_directories does not throw; an existing folder is no error, and a
    // folder that cannot be made only leaves the sidebar without it.
    if (!backups.empty()) std::filesystem::create_directories(backups, ec);
    openDialog_->setExtraSidebar(backups.empty() || ec ? QList<QUrl>{}
                                                       : QList<QUrl>{QUrl::fromLocalFile(QString::fromStdU16String(backups.u16string()))});
    return chooseFile(openDialog_);
}

void ConfigFileView::exportTo(const QString& path, const UnitRecord& image) const
{
    const ConfigFileResult r = ConfigFile::write(std::filesystem::path(path.toStdU16String()), image);
    // Success is told as a passing message; failure is a warning that carries ConfigFile's reason.
    if (r.ok()) messages_.tell(messages_.text(CommonString::ExportOk), anchor_, 3000);
    else messages_.warn(messages_.text(CommonString::ExportFailed).arg(QString::fromStdString(r.reason)), anchor_);
}

std::optional<UnitRecord> ConfigFileView::importFrom(const QString& path) const
{
    UnitRecord loaded;
    const ConfigFileResult r = ConfigFile::read(std::filesystem::path(path.toStdU16String()), loaded);
    if (r.ok()) return loaded;
    // A file of the wrong size is told as no configuration, without a reason; every other failure
    // gives the reason from ConfigFile.
    if (r.status == ConfigFileResult::Status::WrongSize)
        messages_.warn(messages_.text(CommonString::FileFormatError), anchor_);
    else
        messages_.warn(messages_.text(CommonString::CannotReadFile).arg(QString::fromStdString(r.reason)), anchor_);
    return std::nullopt;
}

void ConfigFileView::tellImported() const { messages_.tell(messages_.text(CommonString::ImportOk), anchor_, 3000); }

} // namespace gyvar
