#pragma once
// The main window. It owns the controls, the edited records, the link port, the receive thread and
// the data lock, and wires the pilot's actions to the record, link and file code; the logic itself
// lives in those classes, which know nothing of widgets.

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/AppOptions.h"
#include "app/DataLock.h"
#include "app/Settings.h"
#include "config/EditHistory.h"
#include "config/HeliData.h"
#include "lang/Tlanguage.h"
#include "link/CComPort.h"
#include "link/PortProbe.h"

class QLabel;
class QSlider;
class QTimer;

namespace Ui {
class VOQ_GYVAR_CFG_APP;
}

namespace gyvar {

class FileDialogTexts;
struct SaveCheck;
class RecordBinding;
class TComPortRead;
class TFormMsgBox;
class SkinFrame;

class TVOQ_GYVAR_CFG_APP : public QWidget {
    Q_OBJECT
public:
    explicit TVOQ_GYVAR_CFG_APP(const AppOptions& options, QWidget* parent = nullptr);
    ~TVOQ_GYVAR_CFG_APP() override;

    // The message popup is created after the window, as the program has always done.
    // It goes along when the window is minimised and comes back with it.
    void setMessageBox(TFormMsgBox* box);
    TFormMsgBox* messageBox() const { return FormMsgBox; }

    // Window messages from a later start of the program.
    void Dispatch(int message);

    // Handlers, public so that tests drive the window the way a pilot does.
    void FormActivate();
    void sbScanPortClick();
    void sbLoadClick();
    void sbSaveClick();
    void sbResetClick();
    void sbImportClick();
    void sbExportClick();
    void sbCopyClick() {}
    void sbPasteClick() {}
    void Timer1Timer();
    void AppIdle();
    void UpdateButtons();
    // Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y: step back and forth through the edited record's history.
    // Only the pages change; nothing is sent to the unit.
    void UndoEdit();
    void RedoEdit();

    // The file half of import and export, after the dialog.
    void importFrom(const QString& path);
    void exportTo(const QString& path);

    HeliData editData();
    HeliData bufferData();
    bool awaitingLoad() const { return AwaitingLoad; }
    bool razoMode() const { return RazoMode; }
    CComPort& linkPort() { return MainPort; }
    TComPortRead& receiver() { return *ComPortRead; }
    const Settings& settings() const { return *settings_; }
    Tlanguage& language() { return *language_; }
    QString statusText(int linkState) const { return StatusTexts.at(static_cast<std::size_t>(linkState)); }
    // Where the unit's backups and kept edits go: the per-user data folder's "backups".
    static std::filesystem::path BackupFolder();
    // True while a finished save waits for the unit's next record to check it.
    bool checkingSave() const { return saveCheck.active; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormResize();
    void RecordToControls();
    void ControlsToRecord();
    void SetUpLinkPort(int slot);
    void ShowMessage(const QString& text, QWidget* at, int milliseconds);
    QString Common(CommonString id) const;
    QString RefusedPortHint(const ProbeResult& r) const;
    void SlideInPages();
    void ShowValueLabels();
    void ApplyDependentControls();
    void TickFromReceiveThread();
    QString ChooseFile(FileDialogTexts* texts);
    void ShowError(const QString& text, QWidget* at);
    void CloseIfAsked();
    bool Busy() const;
    void SetUpUndo();
    bool UndoAllowed() const;
    void TakeEditStep();
    void TakeWholeRecordStep();
    void ShowHistoryState(const HeliData& state);
    void SetUpSafeguards();
    void BackUpUnit();
    QString BackUpBeforeSave();
    void StartSaveCheck(const HeliData& sent, std::uint64_t recordsBefore, const QString& backupNote);
    void SaveCheckTick();
    void StopSaveCheck();
    void ShowSaveCheck(const SaveCheck& check, const QString& backupNote);
    void UpdateDifferenceTip(bool shown, const HeliData& device);
    void KeepUnsavedEdits();
    void AnnounceKeptEdits();

    std::unique_ptr<Ui::VOQ_GYVAR_CFG_APP> ui;
    AppOptions options_;
    std::array<QString, 4> StatusTexts;  // by link state: no adapter, no device, connecting, connected
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Tlanguage> language_;
    CComPort MainPort;
    std::unique_ptr<TComPortRead> ComPortRead;
    DataLock HeliDataLock;
    HeliData EditData{};
    HeliData BufferData{};
    bool AwaitingLoad = true;
    bool RazoMode = false;
    bool scanRunning = false;
    bool saveRunning = false;
    bool idleRunning = false;
    bool shownOnce = false;
    std::atomic<bool> closing{false};
    std::unique_ptr<RecordBinding> binding;
    SkinFrame* skin = nullptr;
    std::vector<std::pair<QSlider*, QLabel*>> valueLabels;
    std::vector<QSlider*> sliders;  // every track bar and switch of the pages
    EditHistory history;

    // A save that ended normally is checked against the unit's next complete record.
    struct PendingSaveCheck {
        bool active = false;
        HeliData sent{};
        bool razoMode = false;
        std::uint64_t recordsBefore = 0;
        QString backupNote;  // a line saying no backup was written, or empty
        QElapsedTimer clock;
    } saveCheck;
    QTimer* SaveCheckTimer = nullptr;
    bool unitBackedUp = false;    // the first complete record of this connection is kept
    bool unitRecordSeen = false;  // DeviceData holds a record of the unit
    bool editsKept = false;
    bool keptEditsAnnounced = false;
    QString equalDeviceHint;      // the indicator's own hint, before the list of differences
    struct {
        bool valid = false;
        HeliData edit{}, device{};
        bool razoMode = false;
    } tipFor;                     // what the indicator's tooltip was made from
    FileDialogTexts* SaveDialog1 = nullptr;
    FileDialogTexts* OpenDialog1 = nullptr;
    QTimer* Timer1 = nullptr;
    TFormMsgBox* FormMsgBox = nullptr;
};

} // namespace gyvar
