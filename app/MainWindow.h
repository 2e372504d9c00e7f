#pragma once
// The main window. It owns the controls, the edited records, the link port, the receive thread and
// the data lock, and wires the pilot's actions to the record, link and file code; the logic itself
// lives in those classes, which know nothing of widgets.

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

#include "app/AppOptions.h"
#include "app/DataLock.h"
#include "app/Settings.h"
#include "app/WindowActivity.h"
#include "config/EditHistory.h"
#include "config/UnitRecord.h"
#include "lang/LanguageFile.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/PortProbe.h"

class QSlider;
class QTimer;

namespace Ui {
class MainWindow;
}

namespace gyvar {

class EditingRules;
class FileDialogTexts;
struct SaveCheck;
class RecordBinding;
class ReceiveThread;
class MessagePopup;
class SkinFrame;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const AppOptions& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The message popup is created after the window, as the program has always done.
    // It goes along when the window is minimised and comes back with it.
    void setMessagePopup(MessagePopup* box);
    MessagePopup* messagePopup() const { return messagePopup_; }

    // Window messages from a later start of the program.
    void handleInstanceMessage(int message);

    // Handlers, public so that tests drive the window the way a pilot does.
    void scanIfAutomatic();
    void scanForCable();
    void loadFromUnit();
    void saveToUnit();
    void resetToFactory();
    void importFromFile();
    void exportToFile();
    void copyRecord() {}
    void pasteRecord() {}
    void onLinkTick();
    void onIdle();
    void updateButtons();
    // Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y: step back and forth through the edited record's history.
    // Only the pages change; nothing is sent to the unit.
    void undoEdit();
    void redoEdit();

    // The file half of import and export, after the dialog.
    void importFrom(const QString& path);
    void exportTo(const QString& path);

    UnitRecord editRecord();
    UnitRecord bufferRecord();
    bool awaitingLoad() const { return awaitingLoad_; }
    bool razoMode() const { return razoMode_; }
    SerialPort& linkPort() { return port_; }
    ReceiveThread& receiveThread() { return *receiveThread_; }
    const Settings& settings() const { return *settings_; }
    LanguageFile& language() { return *language_; }
    QString statusText(LinkState state) const { return statusTexts_.at(static_cast<std::size_t>(state)); }
    // Where the unit's backups and kept edits go: the per-user data folder's "backups".
    static std::filesystem::path backupFolder();
    // True while a finished save waits for the unit's next record to check it.
    bool checkingSave() const { return saveCheck_.active; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setUpControls();
    void recordToControls();
    void controlsToRecord();
    void openLinkPort(int number, const std::string& device);
    void showMessage(const QString& text, QWidget* at, int milliseconds);
    QString commonText(CommonString id) const;
    QString refusedPortHint(const ProbeResult& r) const;
    void slideInPages();
    void tickFromReceiveThread();
    QString chooseFile(FileDialogTexts* texts);
    void showError(const QString& text, QWidget* at);
    bool isBusy() const;
    void setUpUndo();
    bool undoAllowed() const;
    void takeEditStep();
    void takeWholeRecordStep();
    void showHistoryState(const UnitRecord& state);
    void setUpSafeguards();
    void backUpUnit();
    QString backUpBeforeSave();
    void startSaveCheck(const UnitRecord& sent, std::uint64_t recordsBefore, const QString& backupNote);
    void onSaveCheckTick();
    void stopSaveCheck();
    void showSaveCheck(const SaveCheck& check, const QString& backupNote);
    void updateDifferenceTip(bool shown, const UnitRecord& device);
    void keepUnsavedEdits();
    void announceKeptEdits();

    std::unique_ptr<Ui::MainWindow> ui_;
    AppOptions options_;
    std::array<QString, kLinkStateCount> statusTexts_;  // indexed by LinkState
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<LanguageFile> language_;
    SerialPort port_;
    std::unique_ptr<ReceiveThread> receiveThread_;
    DataLock recordLock_;
    UnitRecord editRecord_{};
    UnitRecord bufferRecord_{};
    bool awaitingLoad_ = true;
    bool razoMode_ = false;
    bool scanStarted_ = false;  // a scan has run, so the first activation no longer starts one
    WindowActivity activity_;
    std::unique_ptr<RecordBinding> binding_;
    std::unique_ptr<EditingRules> rules_;
    SkinFrame* skin_ = nullptr;
    std::vector<QSlider*> sliders_;  // every track bar and switch of the pages
    EditHistory history_;

    // A save that ended normally is checked against the unit's next complete record.
    struct PendingSaveCheck {
        bool active = false;
        UnitRecord sent{};
        bool razoMode = false;
        std::uint64_t recordsBefore = 0;
        QString backupNote;  // a line saying no backup was written, or empty
        QElapsedTimer clock;
    } saveCheck_;
    QTimer* saveCheckTimer_ = nullptr;
    bool unitBackedUp_ = false;    // the first complete record of this connection is kept
    bool unitRecordSeen_ = false;  // deviceRecord holds a record of the unit
    bool editsKept_ = false;
    bool keptEditsAnnounced_ = false;
    QString equalDeviceHint_;      // the indicator's own hint, before the list of differences
    struct {
        bool valid = false;
        UnitRecord edit{}, device{};
        bool razoMode = false;
    } tipFor_;                     // what the indicator's tooltip was made from
    FileDialogTexts* saveDialog_ = nullptr;
    FileDialogTexts* openDialog_ = nullptr;
    QTimer* linkTimer_ = nullptr;
    MessagePopup* messagePopup_ = nullptr;
};

} // namespace gyvar
