#pragma once
// The main window: the one window a pilot works in. It holds the session with the unit
// (UnitSession: link port, receive thread, backups, the save and its check, kept edits) and the
// pilot's edits (RecordEditor); each handler calls on them and hands what they report to the view
// that shows it (ScanView, SaveView, SaveCheckView, LinkStatusView, ConfigFileView, KeptEditsView).
// RecordEditor and EditingRules are the only ones that touch the pages' controls.

#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "base/LanguageFile.h"
#include "base/Settings.h"
#include "link/LinkState.h"
#include "link/ReceiveThread.h"
#include "link/SerialPort.h"
#include "record/UnitRecord.h"
#include "session/UnitSession.h"
#include "window/AppOptions.h"
#include "window/WindowActivity.h"

class QTimer;

namespace Ui {
class MainWindow;
}

namespace gyvar {

class ConfigFileView;
class EditingRules;
class FileDialogTexts;
class IndicatorTip;
class KeptEditsView;
class LinkStatusView;
class MessagePopup;
class PageForms;
class PilotMessages;
class RecordEditor;
class SaveCheckView;
class SaveView;
class ScanView;
class SkinFrame;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const AppOptions& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The message popup is made after the window and given to it here. It goes along when the
    // window is minimised and comes back with it.
    void setMessagePopup(MessagePopup* box);
    MessagePopup* messagePopup() const;

    // Window messages from a later start of the program.
    void handleInstanceMessage(int message);

    // Handlers, public so that tests drive the window the way a pilot does.
    void scanIfAutomatic();
    void onIdle();
    void updateButtons();
    void onLinkTick();
    void scanForCable();
    void loadFromUnit();
    void resetToFactory();
    void saveToUnit();
    void importFromFile();
    void exportToFile();
    // The file half of import and export, after the dialog.
    void importFrom(const QString& path);
    void exportTo(const QString& path);
    void copyRecord() {}
    void pasteRecord() {}
    // Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y: step back and forth through the edited record's history.
    // Only the pages change; nothing is sent to the unit.
    void undoEdit();
    void redoEdit();

    // What the window holds, for the tests and the benchmarks.
    UnitRecord editRecord();
    UnitRecord bufferRecord();
    bool awaitingLoad() const;
    bool razoMode() const { return razoMode_; }
    SerialPort& linkPort() { return session_->port(); }
    ReceiveThread& receiveThread() { return session_->receiveThread(); }
    const Settings& settings() const { return *settings_; }
    LanguageFile& language() { return *language_; }
    QString statusText(LinkState state) const;
    // Where the unit's backups and kept edits go: the per-user data folder's "backups".
    static std::filesystem::path backupFolder();
    // True while a finished save waits for the unit's next record to check it.
    bool checkingSave() const;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Makes the pages' controls and everything that works on them; once.
    void completeWindow();
    void setUpSafeguards();
    bool isBusy() const;
    void tickFromReceiveThread(const LinkSnapshot& snapshot);
    void showLink(const LinkSnapshot& link);

    // The window, its settings and language.
    std::unique_ptr<Ui::MainWindow> ui_;
    std::unique_ptr<PageForms> pages_;
    AppOptions options_;
    WindowActivity activity_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<LanguageFile> language_;
    std::unique_ptr<PilotMessages> messages_;
    SkinFrame* skin_ = nullptr;
    std::unique_ptr<LinkStatusView> linkStatus_;

    // The pilot's edits and the pages that show them.
    std::unique_ptr<RecordEditor> editor_;
    std::unique_ptr<EditingRules> rules_;
    std::unique_ptr<IndicatorTip> differenceTip_;  // the "Device" indicator's list of differences
    bool razoMode_ = false;

    // The session with the unit and what the pilot sees of it.
    std::unique_ptr<UnitSession> session_;  // the link port, the receive thread, backups, kept edits
    QTimer* linkTimer_ = nullptr;
    std::unique_ptr<ScanView> scanView_;
    std::unique_ptr<SaveView> saveView_;
    SaveCheckView* saveCheck_ = nullptr;  // a save that ended normally, checked against the unit's next record
    std::unique_ptr<ConfigFileView> files_;
    std::unique_ptr<KeptEditsView> keptEdits_;
    bool scanStarted_ = false;     // a scan has run, so the first activation no longer starts one
    bool unitRecordSeen_ = false;  // the session holds a record of the unit
};

} // namespace gyvar
