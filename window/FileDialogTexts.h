#pragma once
// The texts and options of one file dialog, kept as a small named object the window owns, so the
// language file can reach a dialog's title and filter like any other component before the dialog
// itself is ever shown. The window builds its QFileDialog from it at the moment of use.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QFileDialog;
class QWidget;

namespace gyvar {

class FileDialogTexts : public QObject {
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind WRITE setKind)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
    Q_PROPERTY(QString defaultSuffix READ defaultSuffix WRITE setDefaultSuffix)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName)
    Q_PROPERTY(bool confirmOverwrite READ confirmOverwrite WRITE setConfirmOverwrite)
    Q_PROPERTY(bool mustExist READ mustExist WRITE setMustExist)

public:
    // An open dialog picks an existing file, a save dialog names a file to write.
    enum class Kind { Open, Save };
    Q_ENUM(Kind)

    explicit FileDialogTexts(QObject* parent = nullptr);
    FileDialogTexts(Kind kind, const QString& objectName, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    void setKind(Kind kind) { kind_ = kind; }
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    // In the written form "Config file (*.cfg)|*.cfg": description and pattern pairs split by "|".
    QString filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    // Without the dot ("cfg"); a leading dot given here is dropped.
    QString defaultSuffix() const { return defaultSuffix_; }
    void setDefaultSuffix(const QString& suffix);
    QString fileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }
    bool confirmOverwrite() const { return confirmOverwrite_; }
    void setConfirmOverwrite(bool on) { confirmOverwrite_ = on; }
    bool mustExist() const { return mustExist_; }
    void setMustExist(bool on) { mustExist_ = on; }

    // The filter as Qt name filters: "Config file (*.cfg)|*.cfg" gives "Config file (*.cfg)";
    // a description without its patterns in brackets gets them: "Config|*.cfg;*.bin" gives
    // "Config (*.cfg *.bin)". An odd last part (no pattern) is taken as a pattern list of its own.
    static QStringList toNameFilters(const QString& filter);
    QStringList nameFilters() const { return toNameFilters(filter_); }

    // Folders added to the dialog's sidebar after the ones it lists itself (the backups for the
    // open dialog). Not a text: a language file cannot change them.
    QList<QUrl> extraSidebar() const { return extraSidebar_; }
    void setExtraSidebar(const QList<QUrl>& urls) { extraSidebar_ = urls; }

    // Sets up `dialog` (accept mode, file mode, title, filters, suffix, file name, overwrite
    // question, sidebar) from these texts.
    void configure(QFileDialog& dialog) const;

private:
    Kind kind_ = Kind::Open;
    QString title_;
    QString filter_;
    QString defaultSuffix_;
    QString fileName_;
    bool confirmOverwrite_ = false;
    bool mustExist_ = false;
    QList<QUrl> extraSidebar_;
};

} // namespace gyvar
