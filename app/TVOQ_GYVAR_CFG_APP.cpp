#include "app/TVOQ_GYVAR_CFG_APP.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileDialog>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <future>
#include <thread>

#include "app/FileLookup.h"
#include "app/SingleInstance.h"
#include "config/BackupStore.h"
#include "config/ConfigFile.h"
#include "config/KeptEdits.h"
#include "config/ParamTexts.h"
#include "config/RecordComparison.h"
#include "config/RecordBinding.h"
#include "lang/FileDialogTexts.h"
#include "lang/LanguageApplier.h"
#include "lang/Tlanguage.h"
#include "link/ConfigTransfer.h"
#include "link/LinkSetup.h"
#include "link/PortList.h"
#include "link/PortProbe.h"
#include "link/SaveVerifier.h"
#include "link/TComPortRead.h"
#include "skin/SkinFrame.h"
#include "skin/ImageControl.h"
#include "ui/TFormMsgBox.h"
#include "ui_mainwindow.h"

namespace gyvar {

namespace {

// Sets a widget property only when it changes, so an idle pass over a window that is already up to
// date touches nothing and wakes nothing.
void setVisibleIfChanged(QWidget* w, bool on)
{
    if (w->isVisibleTo(w->parentWidget()) != on) w->setVisible(on);
}
void setEnabledIfChanged(QWidget* w, bool on)
{
    if (w->isEnabled() != on) w->setEnabled(on);
}
template <typename T>
void setTextIfChanged(T* w, const QString& text)
{
    if (w->text() != text) w->setText(text);
}

constexpr int kLinkConnected = 3;

void pumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

} // namespace

TVOQ_GYVAR_CFG_APP::TVOQ_GYVAR_CFG_APP(const AppOptions& options, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::VOQ_GYVAR_CFG_APP>()), options_(options)
{
    // 1. The window and its controls.
    ui->setupUi(this);
    // The pages' tabs are a row of buttons, the chosen one pressed in, with no tab frame around
    // the pages.
    ui->Configs->setDocumentMode(true);
    ui->Configs->tabBar()->setDrawBase(false);
    // Without the frame nothing paints the pages' ground, and the about panel beneath would show
    // through: the page control paints it itself.
    ui->Configs->setAutoFillBackground(true);
    ui->Configs->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #dfeefb; color: black; border: 1px solid; padding: 3px 12px;"
        " margin: 2px 3px 2px 0; border-color: #ffffff #7a8aa8 #7a8aa8 #ffffff; }"
        "QTabBar::tab:hover { background: #eef6fd; }"
        "QTabBar::tab:selected { background: #c4d6f0; border-color: #7a8aa8 #ffffff #ffffff #7a8aa8; }"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(784, 576);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The two file dialogs as named components, so a language file can retitle them.
    SaveDialog1 = new FileDialogTexts(FileDialogTexts::Kind::Save, QStringLiteral("SaveDialog1"), this);
    SaveDialog1->setTitle(QStringLiteral("Save config to file"));
    SaveDialog1->setFilter(QStringLiteral("Config file (*.cfg)|*.cfg"));
    SaveDialog1->setDefaultSuffix(QStringLiteral(".cfg"));
    SaveDialog1->setFileName(QStringLiteral("myconfig"));
    SaveDialog1->setConfirmOverwrite(true);
    OpenDialog1 = new FileDialogTexts(FileDialogTexts::Kind::Open, QStringLiteral("OpenDialog1"), this);
    OpenDialog1->setTitle(QStringLiteral("Load config from file"));
    OpenDialog1->setFilter(QStringLiteral("Config file (*.cfg)|*.cfg"));
    OpenDialog1->setDefaultSuffix(QStringLiteral(".cfg"));
    OpenDialog1->setMustExist(true);

    // 2. Status texts stay empty until the language is known.
    StatusTexts.fill(QString());

    // 3. The settings file: beside the program, else the pilot's own, else the system's.
    settings_ = std::make_unique<Settings>(options_.executable, options_.folders);

    // 4. The language file, found the same way (beside the program, then the data folders) and
    // applied to this window. Without one the built-in English texts stay.
    const auto languageCandidates =
        FileLookup::languageCandidates(options_.executable, settings_->language(), options_.folders);
    const FileLookup::Result languageFile = FileLookup::firstReadable(languageCandidates);
    language_ = std::make_unique<Tlanguage>(languageFile.found ? *languageFile.found : languageCandidates.front());
    LanguageApplier::applyToForm(*language_, *this, "Main");
    // A file that is there but cannot be read is no reason to stop; the pilot learns why it was
    // passed over.
    for (const auto& note : settings_->notes()) std::fprintf(stderr, "Gyvar: %s\n", note.c_str());
    for (const auto& note : languageFile.notes) std::fprintf(stderr, "Gyvar: %s\n", note.c_str());

    // 5. and 6. The link port stays closed until a scan finds the cable; the receive thread starts
    // paused.
    ComPortRead = std::make_unique<TComPortRead>(MainPort, [this] { TickFromReceiveThread(); });

    // 7. DataLock is a member: it exists from here on.

    // 8. The status texts, one per link state.
    StatusTexts[3] = Common(CommonString::Connected);
    StatusTexts[1] = Common(CommonString::NoDevice);
    StatusTexts[2] = Common(CommonString::Connecting);
    StatusTexts[0] = Common(CommonString::NoAdapter);

    // 9. The frame's own close and minimise buttons.
    // The frame lays itself out again on every size change and drags the window by its surface.
    skin = new SkinFrame(this);
    connect(ui->ButtonCls, &ImageControl::clicked, this, &QWidget::close);
    connect(ui->ButtonMin, &ImageControl::clicked, this, &QWidget::showMinimized);

    // 10. to 12.
    FormResize();
    AwaitingLoad = true;
    ui->Configs->setTabVisible(ui->Configs->indexOf(ui->TabSheet6), false);

    binding = std::make_unique<RecordBinding>(this);
    // Every single track bar shows its position in the label named after it with "Text" appended.
    for (const auto& p : kParams) {
        if (p.kind != Kind::Track && p.kind != Kind::Reversed) continue;
        const QString name = QString::fromLatin1(p.controls[0].data(), static_cast<qsizetype>(p.controls[0].size()));
        auto* bar = findChild<QSlider*>(name);
        auto* label = findChild<QLabel*>(name + QStringLiteral("Text"));
        if (!bar || !label) throw std::logic_error("missing value label of " + name.toStdString());
        valueLabels.emplace_back(bar, label);
    }

    connect(ui->sbScanPort, &QPushButton::clicked, this, &TVOQ_GYVAR_CFG_APP::sbScanPortClick);
    connect(ui->sbLoad, &QPushButton::clicked, this, &TVOQ_GYVAR_CFG_APP::sbLoadClick);
    connect(ui->sbSave, &QPushButton::clicked, this, &TVOQ_GYVAR_CFG_APP::sbSaveClick);
    connect(ui->sbReset, &QPushButton::clicked, this, &TVOQ_GYVAR_CFG_APP::sbResetClick);
    connect(ui->sbImport, &QPushButton::clicked, this, &TVOQ_GYVAR_CFG_APP::sbImportClick);
    connect(ui->sbExport, &QPushButton::clicked, this, &TVOQ_GYVAR_CFG_APP::sbExportClick);
    connect(ui->sbCopy, &QPushButton::clicked, this, &TVOQ_GYVAR_CFG_APP::sbCopyClick);
    connect(ui->sbPaste, &QPushButton::clicked, this, &TVOQ_GYVAR_CFG_APP::sbPasteClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TVOQ_GYVAR_CFG_APP::Timer1Timer);
    Timer1->start();

    FormCreate();
    SetUpUndo();
    SetUpSafeguards();
}

TVOQ_GYVAR_CFG_APP::~TVOQ_GYVAR_CFG_APP()
{
    // The receive thread may be waiting for a tick on this thread: let it give up before it is
    // joined.
    closing = true;
    ComPortRead.reset();
}

void TVOQ_GYVAR_CFG_APP::FormCreate()
{
    ui->Configs->setCurrentIndex(0);
    ui->Configs->move(ui->Configs->x(), 52);
    ui->Panel2->move(ui->Panel2->x(), 52);
    SkinFrame::SendToBack(*this, *ui->Panel2);

    ui->BuildDate->setText(QStringLiteral("Build at " __TIME__ " / " __DATE__));

    (void)settings_->port();  // read as the program always did; the scan finds the port

    {
        DataLockHolder hold(HeliDataLock);
        EditData = FactoryData;
        BufferData = FactoryData;
        RecordToControls();
    }

    // The idle pass runs whenever the event loop is about to wait, never from a busy timer.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TVOQ_GYVAR_CFG_APP::AppIdle);
}

bool TVOQ_GYVAR_CFG_APP::event(QEvent* e)
{
    // Without a window manager (a kiosk, a bare X server) the window is shown but never activated;
    // the first showing counts as the first activation then.
    if (e->type() == QEvent::WindowActivate || (e->type() == QEvent::Show && !shownOnce)) {
        shownOnce = true;
        // After the activation is done, so that the window is drawn before the scan starts.
        QTimer::singleShot(0, this, &TVOQ_GYVAR_CFG_APP::FormActivate);
    }
    return QWidget::event(e);
}

void TVOQ_GYVAR_CFG_APP::FormActivate()
{
    if (options_.autoScan && ui->sbScanPort->property("tag").toInt() == 0) sbScanPortClick();
    AnnounceKeptEdits();
}

void TVOQ_GYVAR_CFG_APP::Dispatch(int message)
{
    if (message != SingleInstance::kRestoreMessage) return;
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void TVOQ_GYVAR_CFG_APP::setMessageBox(TFormMsgBox* box)
{
    FormMsgBox = box;
    if (FormMsgBox) FormMsgBox->followOwner(this);
}

void TVOQ_GYVAR_CFG_APP::FormResize() { SkinFrame::FormResize(*this, size()); }

QString TVOQ_GYVAR_CFG_APP::Common(CommonString id) const { return QString::fromStdString(language_->commonString(id)); }

QString TVOQ_GYVAR_CFG_APP::RefusedPortHint(const ProbeResult& r) const
{
    const QString device = QString::fromStdString(r.device);
    if (r.error == EACCES) return Common(CommonString::PortNoPermission).arg(device);
    const std::string holder = deviceHolder(r.device);
    return Common(CommonString::PortInUse).arg(device, holder.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(holder)));
}

void TVOQ_GYVAR_CFG_APP::ShowMessage(const QString& text, QWidget* at, int milliseconds)
{
    if (!FormMsgBox) return;
    FormMsgBox->ShowText(text);
    FormMsgBox->PointAt(at);
    FormMsgBox->ShowFor(milliseconds);
}

HeliData TVOQ_GYVAR_CFG_APP::editData()
{
    DataLockHolder hold(HeliDataLock);
    return EditData;
}

HeliData TVOQ_GYVAR_CFG_APP::bufferData()
{
    DataLockHolder hold(HeliDataLock);
    return BufferData;
}

// ---- Record and controls ----------------------------------------------------------------------

void TVOQ_GYVAR_CFG_APP::RecordToControls() { binding->RecordToControls(EditData); }

void TVOQ_GYVAR_CFG_APP::ControlsToRecord()
{
    DataLockHolder hold(HeliDataLock);
    binding->ControlsToRecord(EditData);
}

bool TVOQ_GYVAR_CFG_APP::Busy() const
{
    // A save pumps messages while its frame is on the line, so clicks queued before the buttons
    // went grey still arrive. Whatever would start another operation (a file dialog, a scan, a
    // new record in the controls) is refused until the save has ended: the pilot sees those
    // buttons greyed out meanwhile, and an operation run later, after the save, would act on a
    // moment the pilot no longer has in mind.
    return saveRunning;
}

void TVOQ_GYVAR_CFG_APP::sbLoadClick()
{
    if (Busy()) return;
    const HeliData device = ComPortRead->DeviceData();
    DataLockHolder hold(HeliDataLock);
    EditData = device;
    AwaitingLoad = false;
    RecordToControls();
    TakeWholeRecordStep();
}

void TVOQ_GYVAR_CFG_APP::sbResetClick()
{
    if (Busy()) return;
    DataLockHolder hold(HeliDataLock);
    EditData = FactoryData;
    AwaitingLoad = false;
    RecordToControls();
    TakeWholeRecordStep();
}

// ---- Idle pass ---------------------------------------------------------------------------------

void TVOQ_GYVAR_CFG_APP::AppIdle()
{
    // The slide-in processes messages, which may bring the loop back here.
    if (idleRunning || closing) return;
    idleRunning = true;
    ControlsToRecord();
    TakeEditStep();
    UpdateButtons();
    SlideInPages();
    ShowValueLabels();
    ApplyDependentControls();
    idleRunning = false;
    CloseIfAsked();
}

void TVOQ_GYVAR_CFG_APP::UpdateButtons()
{
    const bool connected = ComPortRead->LinkState() == kLinkConnected;
    // Read without the lock: the receive thread swaps DeviceData in whole, and EditData is only
    // written on this thread.
    const HeliData device = ComPortRead->DeviceData();
    const bool differs = RecordsDiffer(EditData, device, RazoMode);
    const bool free = connected && !saveRunning;
    setEnabledIfChanged(ui->sbReset, free);
    setEnabledIfChanged(ui->sbLoad, free);
    setEnabledIfChanged(ui->sbImport, free);
    setEnabledIfChanged(ui->sbSave, free && !AwaitingLoad);
    setEnabledIfChanged(ui->sbExport, free && !AwaitingLoad);
    const bool unsaved = connected && differs && !AwaitingLoad;
    setVisibleIfChanged(ui->EqualDevice, unsaved);
    UpdateDifferenceTip(unsaved, device);
}

void TVOQ_GYVAR_CFG_APP::SlideInPages()
{
    if (ui->Configs->isVisible() || AwaitingLoad) return;
    const QPoint home = ui->Configs->pos();
    ui->Configs->move(home.x() + 600, home.y());
    ui->Configs->setVisible(true);
    ui->Configs->raise();
    pumpMessages();
    for (int i = 0; i < 30; ++i) {
        ui->Configs->move(ui->Configs->x() - 20, home.y());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pumpMessages();
    }
}

void TVOQ_GYVAR_CFG_APP::ShowValueLabels()
{
    for (const auto& [bar, label] : valueLabels) setTextIfChanged(label, QString::number(bar->value()));
}

void TVOQ_GYVAR_CFG_APP::ApplyDependentControls()
{
    // Servo 4 exists only on the four-servo swashplates.
    const bool fourServo = ui->SwashH4_90->isChecked() || ui->SwashH4_90_45->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui->Label21), static_cast<QWidget*>(ui->Trim4),
                       static_cast<QWidget*>(ui->Trim4Text), static_cast<QWidget*>(ui->Label38),
                       static_cast<QWidget*>(ui->Label34), static_cast<QWidget*>(ui->Label35),
                       static_cast<QWidget*>(ui->SwashServo4)})
        setEnabledIfChanged(w, fourServo);

    // The servo page's swash picture follows the choice; copied only when the choice changes.
    struct Choice {
        QRadioButton* button;
        ImageControl* picture;
        int code;
    };
    const Choice choices[] = {{ui->SwashTri120, ui->swash3s120, 1},
                              {ui->SwashTri140, ui->swash3s140, 2},
                              {ui->SwashH4_90, ui->swash4s90, 3},
                              {ui->SwashH4_90_45, ui->swash4s9045, 4}};
    for (const auto& c : choices) {
        if (c.button->isChecked() && ui->ImageSwash->tag() != c.code) {
            ui->ImageSwash->copyPictureFrom(*c.picture);
            ui->ImageSwash->setTag(c.code);
        }
    }

    setVisibleIfChanged(ui->OrientFrontImg, ui->OrientRight->isChecked());
    setVisibleIfChanged(ui->OrientLeftImg, ui->OrientFront->isChecked());
    setVisibleIfChanged(ui->OrientRearImg, ui->OrientLeft->isChecked());
    setVisibleIfChanged(ui->OrientRightImg, ui->OrientRear->isChecked());
    setVisibleIfChanged(ui->RotorRightImg, ui->RotorRight->isChecked());
    setVisibleIfChanged(ui->RotorLeftImg, ui->RotorLeft->isChecked());
}

// ---- Link timer --------------------------------------------------------------------------------

void TVOQ_GYVAR_CFG_APP::TickFromReceiveThread()
{
    // Runs on the receive thread: the tick runs on the window thread and the receive thread waits
    // for it, unless the window is going away.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    QMetaObject::invokeMethod(
        this,
        [this, done] {
            Timer1Timer();
            done->set_value();
        },
        Qt::QueuedConnection);
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (closing) return;
}

void TVOQ_GYVAR_CFG_APP::Timer1Timer()
{
    if (MainPort.Lost()) {
        // The window may delete itself on closing; a tick that runs inside a save, a scan, the
        // slide-in or a file dialog (all of which pump messages) would delete it under them. The
        // first tick after they end closes it.
        if (!saveRunning && !scanRunning && !idleRunning && !QApplication::activeModalWidget()) close();
        return;
    }
    const int state = ComPortRead->LinkState();
    if (state == kLinkConnected) {
        setTextIfChanged(ui->StatusBarText1, StatusTexts[3]);
        const std::uint8_t type = ComPortRead->DeviceData()[kUnitTypeOffset];
        setTextIfChanged(ui->Type, QString::fromLatin1(unitTypeText(type).data(), static_cast<qsizetype>(unitTypeText(type).size())));
        setVisibleIfChanged(ui->Type, true);
        RazoMode = type == 4;
        const int razoTab = ui->Configs->indexOf(ui->TabSheet6);
        if (ui->Configs->isTabVisible(razoTab) != RazoMode) ui->Configs->setTabVisible(razoTab, RazoMode);
        unitRecordSeen = true;
        if (!unitBackedUp) BackUpUnit();
    } else {
        setTextIfChanged(ui->StatusBarText1, StatusTexts.at(static_cast<std::size_t>(std::clamp(state, 0, 2))));
        setVisibleIfChanged(ui->Type, false);
    }
    setTextIfChanged(ui->StatusBarText2, QString::fromStdString(ComPortRead->StatusText()));
    UpdateButtons();
}

} // namespace gyvar

namespace gyvar {

void TVOQ_GYVAR_CFG_APP::closeEvent(QCloseEvent* e)
{
    closing = true;
    // A save, scan or slide-in pumps messages, and the window may delete itself on closing: it
    // must outlive them. The scan stops at its next port, the others end on their own; the window
    // closes right after (CloseIfAsked).
    if (saveRunning || scanRunning || idleRunning) {
        e->ignore();
        return;
    }
    StopSaveCheck();
    KeepUnsavedEdits();
    QWidget::closeEvent(e);
}

void TVOQ_GYVAR_CFG_APP::CloseIfAsked()
{
    if (closing && isVisible()) QTimer::singleShot(0, this, &QWidget::close);
}

void TVOQ_GYVAR_CFG_APP::ShowError(const QString& text, QWidget* at)
{
    // An error stays until the pilot dismisses it: the timer of a message shown just before must
    // not take it away.
    if (FormMsgBox) FormMsgBox->timerAutoHide()->stop();
    ShowMessage(text, at, -1);
}

// ---- Port scan ---------------------------------------------------------------------------------

void TVOQ_GYVAR_CFG_APP::sbScanPortClick()
{
    if (scanRunning || Busy()) return;
    scanRunning = true;
    if (FormMsgBox) FormMsgBox->hide();
    const int barWidth = ui->ScanProgressBar->width();
    ui->ScanProgress->resize(0, ui->ScanProgress->height());
    ui->ScanProgressBar->setVisible(true);
    ui->sbScanPort->setEnabled(false);
    ui->sbScanPort->setProperty("tag", 1);
    ui->LabelScan->setTitle(Common(CommonString::ScanLinkLine));

    // The list of ports is taken afresh at every scan, so a cable plugged in since is found.
    PortList::Refresh(options_.firstPorts, options_.systemPorts);
    const int readTimeout = settings_->readTimeoutMs();
    int found = 0;
    std::vector<ProbeResult> refused;
    for (int n = 1; n <= 31 && !closing; ++n) {
        pumpMessages();
        ui->ScanProgress->resize(barWidth * n / 32, ui->ScanProgress->height());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const ProbeResult r = PortProbe::Probe(n, readTimeout);
        if (r.outcome == ProbeOutcome::Answered) {
            found = n;
            break;
        }
        if (r.outcome == ProbeOutcome::Failed && (r.error == EACCES || r.error == EBUSY)) refused.push_back(r);
    }
    ui->ScanProgress->resize(barWidth - 2, ui->ScanProgress->height());

    if (found != 0) {
        try {
            SetUpLinkPort(found);
            ui->ScanProgressBar->setVisible(false);
            ui->LabelScan->setVisible(false);
            ui->sbScanPort->setVisible(false);
        } catch (const std::exception& e) {
            ui->sbScanPort->setEnabled(true);
            ShowError(QString::fromStdString(e.what()), ui->sbScanPort);
        }
    } else if (!closing) {
        ui->sbScanPort->setEnabled(true);
        QString text = Common(CommonString::LinkLineNotFound);
        // Pilots on Linux meet this on their first day: the cable is there but may not be opened.
        if (!refused.empty()) text += QLatin1Char('\n') + RefusedPortHint(refused.front());
        ShowMessage(text, ui->sbScanPort, 3000);
    }
    scanRunning = false;
    CloseIfAsked();
}

void TVOQ_GYVAR_CFG_APP::SetUpLinkPort(int slot)
{
    ComPortRead->SetPaused(true);
    const int readTimeout = settings_->readTimeoutMs();
    try {
        if (options_.linkSetUp) options_.linkSetUp(MainPort, slot, readTimeout);
        else LinkSetup::Open(MainPort, slot, readTimeout);
    } catch (...) {
        // A port left open here would hold the device locked by this very program: every Retry
        // would then find it "in use". The receive thread stays paused over the closed port.
        MainPort.SetActive(false);
        throw;
    }
    ComPortRead->SetPaused(false);
}

// ---- Save to the unit --------------------------------------------------------------------------

void TVOQ_GYVAR_CFG_APP::sbSaveClick()
{
    if (saveRunning) return;
    saveRunning = true;
    UpdateButtons();
    // A check still waiting belongs to the save before: this one replaces it.
    StopSaveCheck();
    pumpMessages();

    HeliData edit;
    {
        DataLockHolder hold(HeliDataLock);
        edit = EditData;
    }
    // What the unit holds now, before it is overwritten.
    const QString backupNote = BackUpBeforeSave();
    std::uint64_t recordsBefore = 0;

    TransferHooks hooks;
    hooks.busy = [this](bool on) {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ui->SaveProgressBar->setVisible(true);
        } else {
            ui->SaveProgressBar->setVisible(false);
            QApplication::restoreOverrideCursor();
        }
    };
    hooks.progress = [this](int width) { ui->SaveProgress->resize(width, ui->SaveProgress->height()); };
    hooks.pump = [] { pumpMessages(); };
    hooks.pause = [this] { ComPortRead->SetPaused(true); };
    hooks.resume = [this, &recordsBefore] {
        // The unit's next whole record after the save runs the link timer at once. Counted while
        // the thread still rests, so no record from before the save can pass for the check.
        ComPortRead->ClearNotified();
        recordsBefore = ComPortRead->RecordCount();
        ComPortRead->SetPaused(false);
    };
    TransferSettings ts;
    ts.writeDelayMs = settings_->writeDelayMs();
    ts.rxTxMode = settings_->rxTxMode();

    TransferResult result = TransferResult::Done;
    QString failure;
    try {
        ConfigTransfer transfer(MainPort, hooks);
        result = transfer.Run(ConfigTransfer::PairList(edit, RazoMode), ts);
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    saveRunning = false;
    UpdateButtons();

    const QString noteLine = backupNote.isEmpty() ? QString() : QLatin1Char('\n') + backupNote;
    if (!failure.isEmpty()) ShowError(failure + noteLine, ui->sbSave);
    else if (result == TransferResult::NoAnswer || result == TransferResult::WriteFailed)
        ShowError(Common(CommonString::UnitDidNotAnswer) + noteLine, ui->sbSave);
    else if (result == TransferResult::Done && !closing)
        StartSaveCheck(edit, recordsBefore, backupNote);
    // A pulled cable needs no message: the link timer ends the program at its next tick.
    CloseIfAsked();
}

// ---- Configuration files -----------------------------------------------------------------------

QString TVOQ_GYVAR_CFG_APP::ChooseFile(FileDialogTexts* texts)
{
    QFileDialog dialog(this);
    texts->configure(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

void TVOQ_GYVAR_CFG_APP::sbExportClick()
{
    if (Busy()) return;
    const QString path = ChooseFile(SaveDialog1);
    if (!path.isEmpty()) exportTo(path);
}

void TVOQ_GYVAR_CFG_APP::sbImportClick()
{
    if (Busy()) return;
    // The backups one click away. The folder is made here so that the sidebar can show it before
    // the first backup.
    const std::filesystem::path backups = BackupFolder();
    std::error_code ec;
    if (!backups.empty()) std::filesystem::create_directories(backups, ec);
    OpenDialog1->setExtraSidebar(backups.empty() || ec ? QList<QUrl>{}
                                                       : QList<QUrl>{QUrl::fromLocalFile(QString::fromStdU16String(backups.u16string()))});
    const QString path = ChooseFile(OpenDialog1);
    if (!path.isEmpty()) importFrom(path);
}

void TVOQ_GYVAR_CFG_APP::exportTo(const QString& path)
{
    HeliData image;
    {
        DataLockHolder hold(HeliDataLock);
        image = ConfigFileImage(EditData, RazoMode);
    }
    const ConfigFileResult r = ConfigFile::Write(std::filesystem::path(path.toStdU16String()), image);
    if (r.ok()) ShowMessage(Common(CommonString::ExportOk), ui->sbImport, 3000);
    else ShowError(Common(CommonString::ExportFailed).arg(QString::fromStdString(r.reason)), ui->sbImport);
}

void TVOQ_GYVAR_CFG_APP::importFrom(const QString& path)
{
    HeliData loaded;
    const ConfigFileResult r = ConfigFile::Read(std::filesystem::path(path.toStdU16String()), loaded);
    if (r.ok()) {
        {
            DataLockHolder hold(HeliDataLock);
            EditData = loaded;
            AwaitingLoad = false;
            RecordToControls();
            TakeWholeRecordStep();
        }
        ShowMessage(Common(CommonString::ImportOk), ui->sbImport, 3000);
    } else if (r.status == ConfigFileResult::Status::WrongSize) {
        ShowError(Common(CommonString::FileFormatError), ui->sbImport);
    } else {
        ShowError(Common(CommonString::CannotReadFile).arg(QString::fromStdString(r.reason)), ui->sbImport);
    }
}

} // namespace gyvar

// ---- Undo and redo -----------------------------------------------------------------------------

namespace gyvar {

void TVOQ_GYVAR_CFG_APP::SetUpUndo()
{
    const QList<QSlider*> all = findChildren<QSlider*>();
    sliders.assign(all.begin(), all.end());
    {
        DataLockHolder hold(HeliDataLock);
        history = EditHistory(EditData);
    }
    // Application-wide: right after Load or Import the message popup is the active window, and
    // the keys must still reach the pages. A file dialog keeps them away (UndoAllowed).
    const auto add = [this](QKeySequence keys, void (TVOQ_GYVAR_CFG_APP::*step)()) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, step);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), &TVOQ_GYVAR_CFG_APP::UndoEdit);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TVOQ_GYVAR_CFG_APP::RedoEdit);
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), &TVOQ_GYVAR_CFG_APP::RedoEdit);
}

bool TVOQ_GYVAR_CFG_APP::UndoAllowed() const
{
    // A drag in progress ends first, so the step undone is never the one under the pilot's hand.
    for (const QSlider* s : sliders)
        if (s->isSliderDown()) return false;
    return !QApplication::activeModalWidget() && !closing;
}

void TVOQ_GYVAR_CFG_APP::TakeEditStep()
{
    // A drag is one step: the positions it passes through are not kept, only where it ends.
    for (const QSlider* s : sliders)
        if (s->isSliderDown()) return;
    DataLockHolder hold(HeliDataLock);
    history.record(EditData);
}

void TVOQ_GYVAR_CFG_APP::TakeWholeRecordStep()
{
    // The caller holds the lock and has just shown a new record. The step keeps the record as the
    // controls will write it back, so the next idle pass finds nothing new and takes no second step
    // for bytes the controls could not show.
    HeliData shown = EditData;
    binding->ControlsToRecord(shown);
    history.record(shown);
}

void TVOQ_GYVAR_CFG_APP::ShowHistoryState(const HeliData& state)
{
    DataLockHolder hold(HeliDataLock);
    EditData = state;
    RecordToControls();
}

void TVOQ_GYVAR_CFG_APP::UndoEdit()
{
    if (!UndoAllowed()) return;
    ControlsToRecord();
    TakeEditStep();
    if (const auto state = history.undo()) ShowHistoryState(*state);
}

void TVOQ_GYVAR_CFG_APP::RedoEdit()
{
    if (!UndoAllowed()) return;
    ControlsToRecord();
    TakeEditStep();
    if (const auto state = history.redo()) ShowHistoryState(*state);
}

} // namespace gyvar

// ---- Checked saves, backups and kept edits -------------------------------------------------------

namespace gyvar {

std::filesystem::path TVOQ_GYVAR_CFG_APP::BackupFolder() { return BackupStore::DefaultFolder(); }

void TVOQ_GYVAR_CFG_APP::SetUpSafeguards()
{
    equalDeviceHint = ui->EqualDevice->toolTip();
    SaveCheckTimer = new QTimer(this);
    SaveCheckTimer->setObjectName(QStringLiteral("SaveCheckTimer"));
    // Often enough that the popup follows the record at once; the record itself takes 267 ms.
    SaveCheckTimer->setInterval(20);
    connect(SaveCheckTimer, &QTimer::timeout, this, &TVOQ_GYVAR_CFG_APP::SaveCheckTick);
}

void TVOQ_GYVAR_CFG_APP::BackUpUnit()
{
    // Once per connection, at its first complete record; a failure is reported with the next save,
    // which tries again.
    unitBackedUp = true;
    (void)BackupStore(BackupFolder()).Keep(ComPortRead->DeviceData(), RazoMode);
}

QString TVOQ_GYVAR_CFG_APP::BackUpBeforeSave()
{
    const BackupResult r = BackupStore(BackupFolder()).Keep(ComPortRead->DeviceData(), RazoMode);
    if (r.status != BackupResult::Status::Failed) return {};
    return Common(CommonString::NoBackupWritten).arg(QString::fromStdString(r.reason));
}

void TVOQ_GYVAR_CFG_APP::StartSaveCheck(const HeliData& sent, std::uint64_t recordsBefore, const QString& backupNote)
{
    saveCheck.active = true;
    saveCheck.sent = sent;
    saveCheck.razoMode = RazoMode;
    saveCheck.recordsBefore = recordsBefore;
    saveCheck.backupNote = backupNote;
    saveCheck.clock.start();
    // Polled from the event loop: the window stays usable while the unit's record comes in.
    SaveCheckTimer->start();
}

void TVOQ_GYVAR_CFG_APP::StopSaveCheck()
{
    saveCheck.active = false;
    if (SaveCheckTimer) SaveCheckTimer->stop();
}

void TVOQ_GYVAR_CFG_APP::SaveCheckTick()
{
    if (!saveCheck.active) return;
    // A pulled cable ends the program at the link timer's next tick, like any pulled cable.
    if (MainPort.Lost() || closing) {
        StopSaveCheck();
        return;
    }
    const ParamTexts texts(language_.get());
    if (ComPortRead->RecordCount() > saveCheck.recordsBefore) {
        const SaveCheck check = SaveVerifier::Check(saveCheck.sent, ComPortRead->DeviceData(), saveCheck.razoMode, texts);
        const QString note = saveCheck.backupNote;
        StopSaveCheck();
        ShowSaveCheck(check, note);
    } else if (saveCheck.clock.elapsed() >= SaveVerifier::kWait.count()) {
        const QString note = saveCheck.backupNote;
        StopSaveCheck();
        ShowSaveCheck(SaveCheck{}, note);
    }
}

void TVOQ_GYVAR_CFG_APP::ShowSaveCheck(const SaveCheck& check, const QString& backupNote)
{
    QString text;
    switch (check.status) {
    case SaveCheck::Status::Verified: text = Common(CommonString::SavedAndVerified); break;
    case SaveCheck::Status::Differs:
        text = Common(CommonString::UnitHoldsOther);
        for (const ParamDifference& d : check.differences)
            text += QLatin1Char('\n') + Common(CommonString::SentButHolds)
                                            .arg(QString::fromStdString(d.caption), QString::fromStdString(d.shownA),
                                                 QString::fromStdString(d.shownB));
        break;
    case SaveCheck::Status::NoRecord: text = Common(CommonString::SaveNotChecked); break;
    }
    if (!backupNote.isEmpty()) text += QLatin1Char('\n') + backupNote;
    // Only a clean result goes away by itself; anything the pilot must act on stays.
    if (check.status == SaveCheck::Status::Verified && backupNote.isEmpty()) ShowMessage(text, ui->sbSave, 3000);
    else ShowError(text, ui->sbSave);
}

void TVOQ_GYVAR_CFG_APP::UpdateDifferenceTip(bool shown, const HeliData& device)
{
    if (!shown) {
        if (tipFor.valid) {
            tipFor.valid = false;
            ui->EqualDevice->setToolTip(equalDeviceHint);
        }
        return;
    }
    // The idle pass runs often; the list is made again only when a record changed.
    if (tipFor.valid && tipFor.edit == EditData && tipFor.device == device && tipFor.razoMode == RazoMode) return;
    tipFor = {true, EditData, device, RazoMode};
    const ParamTexts texts(language_.get());
    QStringList lines;
    if (!equalDeviceHint.isEmpty()) lines << equalDeviceHint;
    for (const ParamDifference& d : RecordComparison::Compare(device, EditData, RazoMode, texts))
        lines << QStringLiteral("%1 / %2: %3 \u2192 %4")
                     .arg(QString::fromStdString(d.page), QString::fromStdString(d.caption),
                          QString::fromStdString(d.shownA), QString::fromStdString(d.shownB));
    ui->EqualDevice->setToolTip(lines.join(QLatin1Char('\n')));
}

void TVOQ_GYVAR_CFG_APP::KeepUnsavedEdits()
{
    // What the "Device" indicator shows, also when the cable was just pulled (the link is gone, the
    // unit's last record is still known).
    if (editsKept || !unitRecordSeen || AwaitingLoad) return;
    HeliData edit;
    {
        DataLockHolder hold(HeliDataLock);
        binding->ControlsToRecord(EditData);
        edit = EditData;
    }
    if (!RecordsDiffer(edit, ComPortRead->DeviceData(), RazoMode)) return;
    editsKept = true;
    const KeptEditsResult r = KeptEdits(BackupFolder()).Keep(edit, RazoMode);
    // The window is going away: the terminal is the only place left to say it.
    if (!r.ok) std::fprintf(stderr, "Gyvar: the unsaved edits could not be kept: %s\n", r.reason.c_str());
}

void TVOQ_GYVAR_CFG_APP::AnnounceKeptEdits()
{
    if (keptEditsAnnounced) return;
    keptEditsAnnounced = true;
    const KeptEdits kept(BackupFolder());
    const auto notice = kept.Pending();
    if (!notice) return;
    kept.Dismiss();
    QString text = Common(CommonString::EditsKept)
                       .arg(QString::fromStdString(notice->when),
                            QDir::toNativeSeparators(QString::fromStdU16String(notice->file.u16string())));
    // The first scan may have just said that the cable was not found: keep both in view.
    if (FormMsgBox && FormMsgBox->isVisible() && !FormMsgBox->label()->text().isEmpty())
        text = FormMsgBox->label()->text() + QLatin1Char('\n') + text;
    ShowError(text, ui->sbImport);
}

} // namespace gyvar
