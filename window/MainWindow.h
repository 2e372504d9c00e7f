#pragma once
// The main window: the one window a pilot works in. It owns the pages, the pilot's edits
// (EditState) and the session with the unit (UnitSession: link port, receive thread, backups, the
// save and its check, kept edits), and turns the pilot's clicks into calls on them, wording what
// they report. RecordBinding and EditingRules are the only ones that touch the pages' controls.

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "window/AppOptions.h"
#include "base/DataLock.h"
#include "base/Settings.h"
#include "window/WindowActivity.h"
#include "session/EditState.h"
#include "record/UnitRecord.h"
#include "base/LanguageFile.h"
#include "link/LinkState.h"
#include "link/ReceiveThread.h"
#include "link/SerialPort.h"
#include "session/UnitSession.h"

class QSlider;
class QTimer;

namespace Ui {
class MainWindow;
}

namespace gyvar {

class IndicatorTip;
class EditingRules;
class SaveCheckView;
class UndoKeys;
class FileDialogTexts;
struct SaveCheck;
class RecordBinding;
class MessagePopup;
class SkinFrame;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const AppOptions& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The message popup is made after the window and given to it here. It goes along when the
    // window is minimised and comes back with it.
    void setMessagePopup(MessagePopup* box);
    MessagePopup* messagePopup() const { return messagePopup_; }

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
    bool awaitingLoad() const { return edits_.awaitingLoad(); }
    bool razoMode() const { return razoMode_; }
    SerialPort& linkPort() { return session_->port(); }
    ReceiveThread& receiveThread() { return session_->receiveThread(); }
    const Settings& settings() const { return *settings_; }
    LanguageFile& language() { return *language_; }
    QString statusText(LinkState state) const { return statusTexts_.at(static_cast<std::size_t>(state)); }
    // Where the unit's backups and kept edits go: the per-user data folder's "backups".
    static std::filesystem::path backupFolder();
    // True while a finished save waits for the unit's next record to check it.
    bool checkingSave() const;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Making the window.
    void setUpControls();
    void setUpUndo();
    void setUpSafeguards();

    // Messages to the pilot.
    QString commonText(CommonString id) const;
    void showMessage(const QString& text, QWidget* at, int milliseconds);
    void showError(const QString& text, QWidget* at);
    QString refusedPortHint(const PortTrouble& r) const;

    // Record and controls; the caller of the first two holds the data lock.
    void recordToControls();
    void controlsToRecord();
    void editWholeRecord(const UnitRecord& record);
    UnitRecord controlsAtTheClick();
    bool isBusy() const;

    // Idle pass.
    void slideInPages();

    // Link.
    void tickFromReceiveThread(const LinkSnapshot& snapshot);
    void showLink(const LinkSnapshot& link);

    // The check after a save, and backups.
    QString backUpBeforeSave();
    void unitAnswerLost();

    // Configuration files.
    QString chooseFile(FileDialogTexts* texts);

    // Undo and redo.
    bool undoAllowed() const;
    void takeEditStep();
    void takeWholeRecordStep();
    void stepThroughHistory(bool back);

    // Edits kept when the program ends.
    void keepUnsavedEdits();
    void announceKeptEdits();

    // The window, its settings and language.
    std::unique_ptr<Ui::MainWindow> ui_;
    AppOptions options_;
    WindowActivity activity_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<LanguageFile> language_;
    std::array<QString, kLinkStateCount> statusTexts_;  // indexed by LinkState
    SkinFrame* skin_ = nullptr;
    FileDialogTexts* saveDialog_ = nullptr;
    FileDialogTexts* openDialog_ = nullptr;
    MessagePopup* messagePopup_ = nullptr;

    // The records and the pages that show them.
    DataLock recordLock_;
    EditState edits_;  // the edited record, its undo steps, the last save; under recordLock_
    UnitRecord bufferRecord_{};
    bool razoMode_ = false;
    std::unique_ptr<RecordBinding> binding_;
    std::unique_ptr<EditingRules> rules_;
    UndoKeys* undoKeys_ = nullptr;
    std::unique_ptr<IndicatorTip> differenceTip_;  // the "Device" indicator's list of differences

    // The link.
    std::unique_ptr<UnitSession> session_;  // the link port, the receive thread, backups, kept edits
    QTimer* linkTimer_ = nullptr;
    bool scanStarted_ = false;  // a scan has run, so the first activation no longer starts one

    // A save that ended normally is checked against the unit's next complete record.
    SaveCheckView* saveCheck_ = nullptr;  // a save that ended normally, checked against the unit's next record
    bool unitRecordSeen_ = false;  // deviceRecord holds a record of the unit

    // Edits kept when the program ends.
    bool editsKept_ = false;
    bool keptEditsAnnounced_ = false;
};

} // namespace gyvar
