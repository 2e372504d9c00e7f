#pragma once
// Configuration files as the pilot meets them: the Export and Import dialogs (Import with the
// backups folder one click away), and the words for a file written, read or refused.

#include <QString>
#include <filesystem>
#include <optional>

#include "record/UnitRecord.h"

class QWidget;

namespace gyvar {

class FileDialogTexts;
class PilotMessages;

class ConfigFileView {
public:
    // Messages point at `anchor`; the dialogs are modal to `window`.
    ConfigFileView(QWidget* window, FileDialogTexts* saveDialog, FileDialogTexts* openDialog,
                   const PilotMessages& messages, QWidget* anchor)
        : window_(window), saveDialog_(saveDialog), openDialog_(openDialog), messages_(messages), anchor_(anchor)
    {
    }

    // The file the pilot chose, empty when the dialog was cancelled.
    QString chooseExportFile() const;
    QString chooseImportFile(const std::filesystem::path& backups) const;

    // Writes `image` to `path` and says how it went.
    void exportTo(const QString& path, const UnitRecord& image) const;
    // The record in `path`; a file that cannot be read or is no configuration is told and gives
    // nothing.
    std::optional<UnitRecord> importFrom(const QString& path) const;
    void tellImported() const;

private:
    QString chooseFile(FileDialogTexts* texts) const;

    QWidget* window_;
    FileDialogTexts* saveDialog_;
    FileDialogTexts* openDialog_;
    const PilotMessages& messages_;
    QWidget* anchor_;
};

} // namespace gyvar
