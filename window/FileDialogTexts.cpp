#include "window/FileDialogTexts.h"

#include <QFileDialog>

namespace gyvar {

FileDialogTexts::FileDialogTexts(QObject* parent) : QObject(parent) {}

FileDialogTexts::FileDialogTexts(Kind kind, const QString& objectName, QObject* parent)
    : QObject(parent), kind_(kind)
{
    setObjectName(objectName);
}

void FileDialogTexts::setDefaultSuffix(const QString& suffix)
{
    defaultSuffix_ = suffix.startsWith(QLatin1Char('.')) ? suffix.mid(1) : suffix;
}

QStringList FileDialogTexts::toNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // Qt separates patterns by spaces, the written form by semicolons.
        QStringList patternList;
        if (i + 1 < parts.size())
            for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!p.trimmed().isEmpty()) patternList << p.trimmed();
        const QString patterns = patternList.join(QLatin1Char(' '));

        if (patterns.isEmpty()) {
            // Only a description: Qt takes the patterns from its brackets, or the text itself.
            if (!description.isEmpty()) result << description;
        } else if (description.isEmpty()) {
            result << patterns;
        } else if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('('))) {
            // The description already shows patterns, and Qt reads them from its last brackets.
            // When they are the written ones, keep the text as it is; otherwise add the written
            // ones in a last pair of brackets so they decide.
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            QString shown = description.mid(open + 1, description.size() - open - 2);
            shown.replace(QLatin1Char(';'), QLatin1Char(' '));
            if (shown.simplified() == patterns) result << description;
            else result << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
        } else {
            result << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
        }
    }
    return result;
}

void FileDialogTexts::configure(QFileDialog& dialog) const
{
    const bool saving = kind_ == Kind::Save;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving || !mustExist_ ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setWindowTitle(title_);
    const QStringList filters = nameFilters();
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix_);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite_);
    if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
    if (!extraSidebar_.isEmpty()) {
        QList<QUrl> urls = dialog.sidebarUrls();
        for (const QUrl& u : extraSidebar_)
            if (!urls.contains(u)) urls << u;
        dialog.setSidebarUrls(urls);
    }
}

} // namespace gyvar
