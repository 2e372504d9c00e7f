#include "window/MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileDialog>
#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <chrono>
#include <future>
#include <thread>

#include "base/FileLookup.h"
#include "window/SingleInstance.h"
#include "window/Accessibility.h"
#include "window/AccessibleFactory.h"
#include "record/BackupStore.h"
#include "record/ConfigFile.h"
#include "window/EditingRules.h"
#include "record/RecordLimits.h"
#include "window/RecordBinding.h"
#include "window/FileDialogTexts.h"
#include "window/FormLook.h"
#include "window/IndicatorTip.h"
#include "window/SaveCheckView.h"
#include "window/UndoKeys.h"
#include "window/LanguageApplier.h"
#include "base/LanguageFile.h"
#include "link/CableScan.h"
#include "session/PortList.h"
#include "session/UnitSession.h"
#include "record/UnitType.h"
#include "link/ReceiveThread.h"
#include "window/skin/SkinFrame.h"
#include "window/skin/ImageControl.h"
#include "window/MessagePopup.h"
#include "window/QuietUpdates.h"
#include "ui_mainwindow.h"

namespace gyvar {

namespace {

void pumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

} // namespace

// ---- Making and closing the window --------------------------------------------------------------

MainWindow::MainWindow(const AppOptions& options, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      options_(options),
      // A close put off while a scan, save or slide-in ran is carried out once they have ended.
      activity_([this] {
          if (isVisible()) QTimer::singleShot(0, this, &QWidget::close);
      })
{
    // Qt asks for a control's accessibility interface as soon as the control is shown or renamed,
    // and keeps the first it gets: the program's own must be there before the controls are made.
    AccessibleFactory::install();
    // The window and its controls.
    ui_->setupUi(this);
    FormLook::styleTabs(*ui_->Configs);
    FormLook::frameWindow(*this);
    saveDialog_ = FormLook::makeSaveDialog(this);
    openDialog_ = FormLook::makeOpenDialog(this);

    // The settings file: beside the program, else the pilot's own, else the system's.
    settings_ = std::make_unique<Settings>(options_.executable, options_.folders);

    // The language file, found the same way (beside the program, then the data folders) and
    // applied to this window. Without one the built-in English texts stay.
    const auto languageCandidates =
        FileLookup::languageCandidates(options_.executable, settings_->language(), options_.folders);
    const FileLookup::Result languageFile = FileLookup::firstReadable(languageCandidates);
    language_ = std::make_unique<LanguageFile>(languageFile.found ? *languageFile.found : languageCandidates.front());
    LanguageApplier::applyToForm(*language_, *this, "Main");
    // A file that is there but cannot be read is no reason to stop; the pilot learns why it was
    // passed over.
    for (const auto& note : settings_->notes()) std::fprintf(stderr, "Gyvar: %s\n", note.c_str());
    for (const auto& note : languageFile.notes) std::fprintf(stderr, "Gyvar: %s\n", note.c_str());

    // The link port stays closed until a scan finds the cable; the receive thread starts paused.
    session_ = std::make_unique<UnitSession>([this](const LinkSnapshot& s) { tickFromReceiveThread(s); });

    // The status bar's words for each link state, in the language just read (one reading).
    const LanguageFile::Batch statusTextsBatch(*language_);
    const auto setStatusText = [this](LinkState state, CommonString id) {
        statusTexts_[static_cast<std::size_t>(state)] = commonText(id);
    };
    setStatusText(LinkState::Connected, CommonString::Connected);
    setStatusText(LinkState::NoDevice, CommonString::NoDevice);
    setStatusText(LinkState::Connecting, CommonString::Connecting);
    setStatusText(LinkState::NoAdapter, CommonString::NoAdapter);

    // The window's size is fixed by now, so the frame is laid out once, here; it also drags the
    // window by its surface.
    skin_ = new SkinFrame(this);
    connect(ui_->ButtonCls, &ImageControl::clicked, this, &QWidget::close);
    connect(ui_->ButtonMin, &ImageControl::clicked, this, &QWidget::showMinimized);

    // The pages stay hidden until the pilot loads a record (edits_ starts awaiting it); the sixth
    // is for one unit type only.
    ui_->Configs->setTabVisible(ui_->Configs->indexOf(ui_->TabSheet6), false);

    binding_ = std::make_unique<RecordBinding>(this);
    rules_ = std::make_unique<EditingRules>(this);

    connect(ui_->sbScanPort, &QPushButton::clicked, this, &MainWindow::scanForCable);
    connect(ui_->sbLoad, &QPushButton::clicked, this, &MainWindow::loadFromUnit);
    connect(ui_->sbSave, &QPushButton::clicked, this, &MainWindow::saveToUnit);
    connect(ui_->sbReset, &QPushButton::clicked, this, &MainWindow::resetToFactory);
    connect(ui_->sbImport, &QPushButton::clicked, this, &MainWindow::importFromFile);
    connect(ui_->sbExport, &QPushButton::clicked, this, &MainWindow::exportToFile);
    connect(ui_->sbCopy, &QPushButton::clicked, this, &MainWindow::copyRecord);
    connect(ui_->sbPaste, &QPushButton::clicked, this, &MainWindow::pasteRecord);

    linkTimer_ = new QTimer(this);
    linkTimer_->setObjectName(QStringLiteral("Timer1"));
    linkTimer_->setInterval(1000);
    connect(linkTimer_, &QTimer::timeout, this, &MainWindow::onLinkTick);
    linkTimer_->start();

    setUpControls();
    setUpUndo();
    setUpSafeguards();
    // Keyboard and screen reader: names, Tab order, page keys, shortcuts and the focus mark.
    Accessibility::setUp(*this);
}

MainWindow::~MainWindow()
{
    // The receive thread may be waiting for a tick on this thread: let it give up before it is
    // joined.
    activity_.requestClose();
    session_.reset();
}

void MainWindow::setUpControls()
{
    ui_->Configs->setCurrentIndex(0);
    ui_->Configs->move(ui_->Configs->x(), 52);
    ui_->Panel2->move(ui_->Panel2->x(), 52);
    skin_->sendToBack(*ui_->Panel2);

    ui_->BuildDate->setText(QStringLiteral("Build at " __TIME__ " / " __DATE__));

    // The settings name a port, but the cable is wherever the scan finds it.
    (void)settings_->port();

    {
        DataLockHolder hold(recordLock_);
        bufferRecord_ = kFactoryRecord;
        recordToControls();
    }

    // The idle pass runs whenever the event loop is about to wait, never from a busy timer.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &MainWindow::onIdle);
}

void MainWindow::setUpUndo()
{
    // A file dialog keeps the keys away (undoAllowed).
    undoKeys_ = new UndoKeys(this, [this](bool back) { stepThroughHistory(back); });
}

void MainWindow::setUpSafeguards()
{
    differenceTip_ = std::make_unique<IndicatorTip>(ui_->EqualDevice);
    SaveCheckView::Hooks hooks;
    hooks.closing = [this] { return activity_.isClosing(); };
    hooks.answerLost = [this] { unitAnswerLost(); };
    hooks.show = [this](const QString& text, bool stays) {
        if (stays) showError(text, ui_->sbSave);
        else showMessage(text, ui_->sbSave, 3000);
    };
    saveCheck_ = new SaveCheckView(*session_, *language_, std::move(hooks), this);
}

void MainWindow::setMessagePopup(MessagePopup* box)
{
    messagePopup_ = box;
    if (messagePopup_) messagePopup_->followOwner(this);
}

bool MainWindow::event(QEvent* e)
{
    // Without a window manager (a kiosk, a bare X server) the window is shown but never activated;
    // the first showing counts as the first activation then.
    const bool activated = e->type() == QEvent::WindowActivate;
    if (activated || e->type() == QEvent::Show) {
        const bool firstShowing = activity_.takeFirstShowing();
        // After the activation is done, so that the window is drawn before the scan starts.
        if (activated || firstShowing) QTimer::singleShot(0, this, &MainWindow::scanIfAutomatic);
    }
    return QWidget::event(e);
}

void MainWindow::scanIfAutomatic()
{
    if (options_.autoScan && !scanStarted_) scanForCable();
    announceKeptEdits();
}

void MainWindow::handleInstanceMessage(int message)
{
    if (message != SingleInstance::kRestoreMessage) return;
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // A save, scan or slide-in pumps messages, and the window may delete itself on closing: it
    // must outlive them. The scan stops at its next port, the others end on their own; the window
    // closes right after the last of them.
    if (!activity_.requestClose()) {
        e->ignore();
        return;
    }
    saveCheck_->stop();
    keepUnsavedEdits();
    QWidget::closeEvent(e);
}

// ---- Messages to the pilot ----------------------------------------------------------------------

QString MainWindow::commonText(CommonString id) const { return QString::fromStdString(language_->commonString(id)); }

void MainWindow::showMessage(const QString& text, QWidget* at, int milliseconds)
{
    if (!messagePopup_) return;
    messagePopup_->showText(text);
    messagePopup_->pointAt(at);
    messagePopup_->showFor(milliseconds);
}

void MainWindow::showError(const QString& text, QWidget* at)
{
    // An error stays until the pilot dismisses it: the timer of a message shown just before must
    // not take it away.
    if (messagePopup_) messagePopup_->autoHideTimer()->stop();
    showMessage(text, at, -1);
}

QString MainWindow::refusedPortHint(const PortTrouble& r) const
{
    const QString device = QString::fromStdString(r.device);
    if (r.error == EACCES) return commonText(CommonString::PortNoPermission).arg(device);
    const std::string& holder = r.holder;
    return commonText(CommonString::PortInUse).arg(device, holder.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(holder)));
}

// ---- Record and controls ------------------------------------------------------------------------

UnitRecord MainWindow::editRecord()
{
    DataLockHolder hold(recordLock_);
    return edits_.edit();
}

UnitRecord MainWindow::bufferRecord()
{
    DataLockHolder hold(recordLock_);
    return bufferRecord_;
}

void MainWindow::recordToControls() { binding_->recordToControls(edits_.edit()); }

void MainWindow::controlsToRecord()
{
    DataLockHolder hold(recordLock_);
    binding_->controlsToRecord(edits_.edit());
}

void MainWindow::editWholeRecord(const UnitRecord& record)
{
    // Load, Reset and Import: the pages are shown from now on, and the whole record is one step to
    // undo.
    DataLockHolder hold(recordLock_);
    edits_.replaceWhole(record);
    recordToControls();
    takeWholeRecordStep();
}

UnitRecord MainWindow::controlsAtTheClick()
{
    // The idle pass writes the controls into the record only when the loop is about to wait: a
    // change handled in the same batch of events as the click would otherwise be left out.
    controlsToRecord();
    takeEditStep();
    DataLockHolder hold(recordLock_);
    return edits_.edit();
}

bool MainWindow::isBusy() const
{
    // A save pumps messages while its frame is on the line, so clicks queued before the buttons
    // went grey still arrive. Whatever would start another operation (a file dialog, a scan, a
    // new record in the controls) is refused until the save has ended: the pilot sees those
    // buttons greyed out meanwhile, and an operation run later, after the save, would act on a
    // moment the pilot no longer has in mind.
    return activity_.isRunning(WindowActivity::Task::Save);
}

// ---- Idle pass ----------------------------------------------------------------------------------

void MainWindow::onIdle()
{
    if (activity_.isClosing()) return;
    // The slide-in processes messages, which may bring the loop back here.
    const auto pass = activity_.start(WindowActivity::Task::IdlePass);
    if (!pass) return;
    controlsToRecord();
    takeEditStep();
    updateButtons();
    slideInPages();
    rules_->apply();
}

void MainWindow::updateButtons()
{
    // The unit's side in one piece; the edited record is read without the lock, as it is only
    // written on this thread.
    const LinkSnapshot link = session_->snapshot();
    const bool connected = link.state == LinkState::Connected;
    const UnitRecord& device = link.record;
    const bool differs = recordsDiffer(edits_.edit(), device, razoMode_);
    const bool free = connected && !isBusy();
    setEnabledIfChanged(ui_->sbReset, free);
    setEnabledIfChanged(ui_->sbLoad, free);
    setEnabledIfChanged(ui_->sbImport, free);
    setEnabledIfChanged(ui_->sbSave, free && !edits_.awaitingLoad());
    setEnabledIfChanged(ui_->sbExport, free && !edits_.awaitingLoad());
    const bool unsaved = connected && differs && !edits_.awaitingLoad();
    setVisibleIfChanged(ui_->EqualDevice, unsaved);
    differenceTip_->update(unsaved, edits_.edit(), device, razoMode_, language_.get());
}

void MainWindow::slideInPages()
{
    if (ui_->Configs->isVisible() || edits_.awaitingLoad()) return;
    const QPoint home = ui_->Configs->pos();
    ui_->Configs->move(home.x() + 600, home.y());
    ui_->Configs->setVisible(true);
    ui_->Configs->raise();
    pumpMessages();
    for (int i = 0; i < 30; ++i) {
        ui_->Configs->move(ui_->Configs->x() - 20, home.y());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pumpMessages();
    }
}

// ---- Link ---------------------------------------------------------------------------------------

void MainWindow::tickFromReceiveThread(const LinkSnapshot& snapshot)
{
    // Runs on the receive thread: the tick runs on the window thread and the receive thread waits
    // for it, unless the window is going away.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    QMetaObject::invokeMethod(
        this,
        [this, done, snapshot] {
            showLink(snapshot);
            done->set_value();
        },
        Qt::QueuedConnection);
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (activity_.isClosing()) return;
}

void MainWindow::onLinkTick() { showLink(session_->snapshot()); }

void MainWindow::showLink(const LinkSnapshot& link)
{
    if (session_->isLost()) {
        // The window may delete itself on closing; a tick that runs inside a save, a scan, the
        // slide-in or a file dialog (all of which pump messages) would delete it under them. The
        // first tick after they end closes it.
        if (!activity_.isAnyRunning() && !QApplication::activeModalWidget()) close();
        return;
    }
    const LinkState state = link.state;
    if (state == LinkState::Connected) {
        setTextIfChanged(ui_->StatusBarText1, statusText(state));
        const std::string_view type = unitTypeText(link.record[kUnitTypeOffset]);
        setTextIfChanged(ui_->Type, QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())));
        setVisibleIfChanged(ui_->Type, true);
        razoMode_ = isRazoUnit(link.record);
        const int razoTab = ui_->Configs->indexOf(ui_->TabSheet6);
        if (ui_->Configs->isTabVisible(razoTab) != razoMode_) ui_->Configs->setTabVisible(razoTab, razoMode_);
        unitRecordSeen_ = true;
        // Each unit put on the cable is kept at its first record; a failure is told with the next
        // save, which tries again.
        (void)session_->backUpNewUnit(link, razoMode_, saveCheck_->isActive());
    } else {
        setTextIfChanged(ui_->StatusBarText1, statusText(state));
        setVisibleIfChanged(ui_->Type, false);
    }
    setTextIfChanged(ui_->StatusBarText2, QString::fromStdString(link.status));
    updateButtons();
}

void MainWindow::scanForCable()
{
    if (isBusy()) return;
    const auto scanning = activity_.start(WindowActivity::Task::Scan);
    if (!scanning) return;
    if (messagePopup_) messagePopup_->hide();
    const int barWidth = ui_->ScanProgressBar->width();
    ui_->ScanProgress->resize(0, ui_->ScanProgress->height());
    ui_->ScanProgressBar->setVisible(true);
    ui_->sbScanPort->setEnabled(false);
    scanStarted_ = true;
    ui_->LabelScan->setTitle(commonText(CommonString::ScanLinkLine));

    ScanHooks hooks;
    hooks.stopRequested = [this] { return activity_.isClosing(); };
    hooks.pump = [] { pumpMessages(); };
    hooks.progress = [this, barWidth](int n) {
        ui_->ScanProgress->resize(CableScan::progressWidth(barWidth, n), ui_->ScanProgress->height());
    };
    ScanSettings scanSettings;
    scanSettings.readTimeoutMs = settings_->readTimeoutMs();
    // The list of ports is taken afresh at every scan, so a cable plugged in since is found.
    const FindResult result = session_->find(
        UnitSession::portsToTry(options_.firstPorts, false,
                                options_.systemPorts ? PortList::listSystemPorts() : std::vector<std::string>{}),
        hooks, scanSettings, options_.linkSetUp);
    ui_->ScanProgress->resize(CableScan::finalWidth(barWidth), ui_->ScanProgress->height());

    if (result.found && result.setUpError.empty()) {
        ui_->ScanProgressBar->setVisible(false);
        ui_->LabelScan->setVisible(false);
        ui_->sbScanPort->setVisible(false);
    } else if (result.found) {
        ui_->sbScanPort->setEnabled(true);
        showError(QString::fromStdString(result.setUpError), ui_->sbScanPort);
    } else if (!result.stopped) {
        ui_->sbScanPort->setEnabled(true);
        QString text = commonText(CommonString::LinkLineNotFound);
        // Pilots on Linux meet this on their first day: the cable is there but may not be opened.
        if (result.refused) text += QLatin1Char('\n') + refusedPortHint(*result.refused);
        showMessage(text, ui_->sbScanPort, 3000);
    }
}

// ---- Load, reset and save -----------------------------------------------------------------------

void MainWindow::loadFromUnit()
{
    if (isBusy()) return;
    editWholeRecord(session_->snapshot().record);
}

void MainWindow::resetToFactory()
{
    if (isBusy()) return;
    editWholeRecord(kFactoryRecord);
}

void MainWindow::saveToUnit()
{
    auto saving = activity_.start(WindowActivity::Task::Save);
    if (!saving) return;
    updateButtons();
    // A check still waiting belongs to the save before: this one replaces it.
    saveCheck_->stop();
    pumpMessages();

    // The controls hold only what they can show; the rule that gyvar-cli applies too makes sure.
    UnitRecord edit = controlsAtTheClick();
    edit = RecordLimits::limit(edit, razoMode_, edit);
    // What the unit holds now, before it is overwritten.
    const QString backupNote = backUpBeforeSave();

    TransferHooks hooks;
    hooks.busy = [this](bool on) {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ui_->SaveProgressBar->setVisible(true);
        } else {
            ui_->SaveProgressBar->setVisible(false);
            QApplication::restoreOverrideCursor();
        }
    };
    hooks.progress = [this](int width) { ui_->SaveProgress->resize(width, ui_->SaveProgress->height()); };
    hooks.pump = [] { pumpMessages(); };
    TransferSettings ts;
    ts.writeDelayMs = settings_->writeDelayMs();
    ts.rxTxMode = settings_->rxTxMode();

    // The unit's next whole record after the save runs the link timer at once.
    const SaveOutcome saved = session_->save(edit, razoMode_, ts, hooks);
    const TransferResult result = saved.result;
    const QString failure = QString::fromStdString(saved.error);
    const std::uint64_t recordsBefore = saved.recordsBefore;
    saving.end();
    updateButtons();

    const QString noteLine = backupNote.isEmpty() ? QString() : QLatin1Char('\n') + backupNote;
    if (!failure.isEmpty()) showError(failure + noteLine, ui_->sbSave);
    else if (result == TransferResult::NoAnswer || result == TransferResult::WriteFailed)
        showError(commonText(CommonString::UnitDidNotAnswer) + noteLine, ui_->sbSave);
    else if (result == TransferResult::Done) {
        {
            DataLockHolder hold(recordLock_);
            edits_.noteSent(edit, recordsBefore);
        }
        if (!activity_.isClosing()) saveCheck_->start(edit, razoMode_, recordsBefore, backupNote);
    }
    // A pulled cable needs no message: the link timer ends the program at its next tick.
}

// ---- The check after a save, and backups --------------------------------------------------------

std::filesystem::path MainWindow::backupFolder() { return BackupStore::defaultFolder(); }

QString MainWindow::backUpBeforeSave()
{
    const BackupResult r = session_->backUpBeforeSave(razoMode_);
    if (r.status != BackupResult::Status::Failed) return {};
    return commonText(CommonString::NoBackupWritten).arg(QString::fromStdString(r.error.reason()));
}

bool MainWindow::checkingSave() const { return saveCheck_->isActive(); }

void MainWindow::unitAnswerLost()
{
    DataLockHolder hold(recordLock_);
    edits_.sentUnconfirmed();
}

// ---- Configuration files ------------------------------------------------------------------------

QString MainWindow::chooseFile(FileDialogTexts* texts)
{
    QFileDialog dialog(this);
    texts->configure(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

void MainWindow::exportToFile()
{
    if (isBusy()) return;
    const QString path = chooseFile(saveDialog_);
    if (!path.isEmpty()) exportTo(path);
}

void MainWindow::importFromFile()
{
    if (isBusy()) return;
    // The backups one click away. The folder is made here so that the sidebar can show it before
    // the first backup.
    const std::filesystem::path backups = backupFolder();
    std::error_code ec;
    if (!backups.empty()) std::filesystem::create_directories(backups, ec);
    openDialog_->setExtraSidebar(backups.empty() || ec ? QList<QUrl>{}
                                                       : QList<QUrl>{QUrl::fromLocalFile(QString::fromStdU16String(backups.u16string()))});
    const QString path = chooseFile(openDialog_);
    if (!path.isEmpty()) importFrom(path);
}

void MainWindow::exportTo(const QString& path)
{
    const UnitRecord image = configFileImage(controlsAtTheClick(), razoMode_);
    const Error e = ConfigFile::write(std::filesystem::path(path.toStdU16String()), image);
    if (!e) showMessage(commonText(CommonString::ExportOk), ui_->sbImport, 3000);
    else showError(commonText(CommonString::ExportFailed).arg(QString::fromStdString(e.reason())), ui_->sbImport);
}

void MainWindow::importFrom(const QString& path)
{
    UnitRecord loaded;
    const Error e = ConfigFile::read(std::filesystem::path(path.toStdU16String()), loaded);
    if (!e) {
        editWholeRecord(loaded);
        showMessage(commonText(CommonString::ImportOk), ui_->sbImport, 3000);
    } else if (e.kind == ErrorKind::WrongSize) {
        showError(commonText(CommonString::FileFormatError), ui_->sbImport);
    } else {
        showError(commonText(CommonString::CannotReadFile).arg(QString::fromStdString(e.reason())), ui_->sbImport);
    }
}

// ---- Undo and redo ------------------------------------------------------------------------------

bool MainWindow::undoAllowed() const
{
    // A drag in progress ends first, so the step undone is never the one under the pilot's hand.
    if (undoKeys_->dragging()) return false;
    return !QApplication::activeModalWidget() && !activity_.isClosing();
}

void MainWindow::takeEditStep()
{
    // A drag is one step: the positions it passes through are not kept, only where it ends.
    if (undoKeys_->dragging()) return;
    DataLockHolder hold(recordLock_);
    edits_.takeStep();
}

void MainWindow::takeWholeRecordStep()
{
    // The caller holds the lock and has just shown a new record. The step keeps the record as the
    // controls will write it back, so the next idle pass finds nothing new and takes no second step
    // for bytes the controls could not show.
    UnitRecord shown = edits_.edit();
    binding_->controlsToRecord(shown);
    edits_.takeWholeStep(shown);
}

void MainWindow::stepThroughHistory(bool back)
{
    if (!undoAllowed()) return;
    controlsToRecord();
    takeEditStep();
    DataLockHolder hold(recordLock_);
    if (back ? edits_.undo() : edits_.redo()) recordToControls();
}

void MainWindow::undoEdit() { stepThroughHistory(true); }

void MainWindow::redoEdit() { stepThroughHistory(false); }

// ---- Edits kept when the program ends -----------------------------------------------------------

void MainWindow::keepUnsavedEdits()
{
    // What the "Device" indicator shows, also when the cable was just pulled (the link is gone, the
    // unit's last record is still known).
    if (editsKept_ || !unitRecordSeen_ || edits_.awaitingLoad()) return;
    // Right after a save, before the unit's next record, the unit holds what was sent; not when
    // the cable went meanwhile.
    if (session_->isLost()) unitAnswerLost();
    const LinkSnapshot link = session_->snapshot();
    UnitRecord edit;
    {
        DataLockHolder hold(recordLock_);
        binding_->controlsToRecord(edits_.edit());
        if (!edits_.unsaved(link.record, link.records, razoMode_)) return;
        edit = edits_.edit();
    }
    editsKept_ = true;
    const KeptEditsResult r = session_->keepEdits(edit, razoMode_);
    if (r.ok()) return;
    const std::string reason = r.error.reason();
    std::fprintf(stderr, "Gyvar: the unsaved edits could not be kept: %s\n", reason.c_str());
    // The edits are lost once the window is gone: the pilot reads why before it goes.
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    commonText(CommonString::EditsNotKept).arg(QString::fromStdString(reason)), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("EditsNotKeptBox"));
    box.exec();
}

void MainWindow::announceKeptEdits()
{
    if (keptEditsAnnounced_) return;
    keptEditsAnnounced_ = true;
    const auto notice = session_->takeKeptEditsNotice();
    if (!notice) return;
    QString text = commonText(CommonString::EditsKept)
                       .arg(QString::fromStdString(notice->when),
                            QDir::toNativeSeparators(QString::fromStdU16String(notice->file.u16string())));
    // The first scan may have just said that the cable was not found: keep both in view.
    if (messagePopup_ && messagePopup_->isVisible() && !messagePopup_->label()->text().isEmpty())
        text = messagePopup_->label()->text() + QLatin1Char('\n') + text;
    showError(text, ui_->sbImport);
}

} // namespace gyvar
