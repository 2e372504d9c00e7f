#include "window/MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <cstdio>
#include <chrono>
#include <future>

#include "base/FileLookup.h"
#include "record/BackupStore.h"
#include "record/ConfigFile.h"
#include "record/RecordLimits.h"
#include "record/UnitType.h"
#include "session/PortList.h"
#include "window/Accessibility.h"
#include "window/AccessibleFactory.h"
#include "window/ConfigFileView.h"
#include "window/EditingRules.h"
#include "window/FormLook.h"
#include "window/IndicatorTip.h"
#include "window/KeptEditsView.h"
#include "window/LanguageApplier.h"
#include "window/LinkStatusView.h"
#include "window/MessagePopup.h"
#include "window/PageForms.h"
#include "window/PageSlideIn.h"
#include "window/PilotMessages.h"
#include "window/QuietUpdates.h"
#include "window/RecordEditor.h"
#include "window/SaveCheckView.h"
#include "window/SaveView.h"
#include "window/ScanView.h"
#include "window/SingleInstance.h"
#include "window/skin/ImageControl.h"
#include "window/skin/SkinFrame.h"
#include "ui_mainwindow.h"

namespace gyvar {

// ---- Making and closing the window --------------------------------------------------------------

MainWindow::MainWindow(const AppOptions& options, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      pages_(std::make_unique<PageForms>()),
      options_(options),
      // A close put off while a scan, save or slide-in ran is carried out once they have ended.
      activity_([this] {
          if (isVisible()) QTimer::singleShot(0, this, &QWidget::close);
      })
{
    // Qt asks for a control's accessibility interface as soon as the control is shown or renamed,
    // and keeps the first it gets: the program's own must be there before the controls are made.
    AccessibleFactory::install();
    // The window and its controls; the pages are empty yet.
    ui_->setupUi(this);
    FormLook::styleTabs(*ui_->Configs);
    FormLook::frameWindow(*this);
    FileDialogTexts* saveDialog = FormLook::makeSaveDialog(this);
    FileDialogTexts* openDialog = FormLook::makeOpenDialog(this);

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
    for (const auto& note : FileLookup::notes(languageFile)) std::fprintf(stderr, "Gyvar: %s\n", note.c_str());
    messages_ = std::make_unique<PilotMessages>(*language_);

    // The link port stays closed until a scan finds the cable; the receive thread starts paused.
    session_ = std::make_unique<UnitSession>([this](const LinkSnapshot& s) { tickFromReceiveThread(s); });
    {
        const LanguageFile::Batch oneReading(*language_);
        linkStatus_ = std::make_unique<LinkStatusView>(*ui_, *messages_);
    }
    scanView_ = std::make_unique<ScanView>(*ui_, *messages_);
    saveView_ = std::make_unique<SaveView>(*ui_, *messages_);
    files_ = std::make_unique<ConfigFileView>(this, saveDialog, openDialog, *messages_, ui_->sbImport);

    // The window's size is fixed by now, so the frame is laid out once, here; it also drags the
    // window by its surface.
    skin_ = new SkinFrame(this);
    connect(ui_->ButtonCls, &ImageControl::clicked, this, &QWidget::close);
    connect(ui_->ButtonMin, &ImageControl::clicked, this, &QWidget::showMinimized);

    // The pages stay hidden until the pilot loads a record; the sixth is for one unit type only.
    ui_->Configs->setTabVisible(ui_->Configs->indexOf(ui_->TabSheet6), false);
    ui_->Configs->setCurrentIndex(0);
    ui_->Configs->move(ui_->Configs->x(), 52);
    ui_->Panel2->move(ui_->Panel2->x(), 52);
    skin_->sendToBack(*ui_->Panel2);
    ui_->BuildDate->setText(QStringLiteral("Build at " __TIME__ " / " __DATE__));
    // The settings name a port, but the cable is wherever the scan finds it.
    (void)settings_->port();

    // The program's own start shows the window first and makes the pages' controls right after its
    // first painting, while the pilot looks at it; a window made for a test or the language
    // template is complete at once.
    if (!options_.pagesAfterFirstPaint) completeWindow();
}

MainWindow::~MainWindow()
{
    // The receive thread may be waiting for a tick on this thread: let it give up before it is
    // joined.
    activity_.requestClose();
    session_.reset();
}

void MainWindow::completeWindow()
{
    // A window closed before it was painted needs no pages.
    if (pages_->made() || activity_.isClosing()) return;
    pages_->makeControls(*ui_);
    LanguageApplier::applyToPart(*language_, *ui_->Configs, "Main");

    editor_ = std::make_unique<RecordEditor>(this);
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

    editor_->showEdits();
    // The idle pass runs whenever the event loop is about to wait, never from a busy timer.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &MainWindow::onIdle);
    // A file dialog keeps the undo keys away.
    editor_->installUndoKeys(
        this, [this] { return !QApplication::activeModalWidget() && !activity_.isClosing(); });
    setUpSafeguards();
    keptEdits_ = std::make_unique<KeptEditsView>(*session_, *editor_, *messages_, this, ui_->sbImport);
    // Keyboard and screen reader: names, Tab order, page keys, shortcuts and the focus mark.
    Accessibility::setUp(*this);
    // Shown already: the first showing left the automatic scan to this moment.
    if (isVisible()) QTimer::singleShot(0, this, &MainWindow::scanIfAutomatic);
}

void MainWindow::setUpSafeguards()
{
    differenceTip_ = std::make_unique<IndicatorTip>(ui_->EqualDevice);
    SaveCheckView::Hooks hooks;
    hooks.closing = [this] { return activity_.isClosing(); };
    hooks.answerLost = [this] { editor_->sentUnconfirmed(); };
    hooks.show = [this](const QString& text, bool stays) {
        if (stays) messages_->warn(text, ui_->sbSave);
        else messages_->tell(text, ui_->sbSave, 3000);
    };
    saveCheck_ = new SaveCheckView(*session_, *language_, std::move(hooks), this);
}

void MainWindow::setMessagePopup(MessagePopup* box)
{
    messages_->setPopup(box);
    if (box) box->followOwner(this);
}

MessagePopup* MainWindow::messagePopup() const { return messages_->popup(); }

bool MainWindow::event(QEvent* e)
{
    // Without a window manager (a kiosk, a bare X server) the window is shown but never activated;
    // the first showing counts as the first activation then.
    const bool activated = e->type() == QEvent::WindowActivate;
    if (activated || e->type() == QEvent::Show) {
        const bool firstShowing = activity_.takeFirstShowing();
        // After the activation is done, so that the window is drawn before the scan starts.
        if ((activated || firstShowing) && pages_->made()) QTimer::singleShot(0, this, &MainWindow::scanIfAutomatic);
        // A window that is not painted soon (started minimised) is completed all the same.
        if (!pages_->made()) QTimer::singleShot(250, this, &MainWindow::completeWindow);
    }
    // Once the window is on the screen: the pages are made after this painting has ended.
    if (e->type() == QEvent::Paint && !pages_->made()) QTimer::singleShot(0, this, &MainWindow::completeWindow);
    return QWidget::event(e);
}

void MainWindow::scanIfAutomatic()
{
    if (options_.autoScan && !scanStarted_) scanForCable();
    keptEdits_->announce();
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
    // Closed before the pages were made (within moments of the start): nothing was edited yet.
    if (pages_->made()) {
        saveCheck_->stop();
        keptEdits_->keep(unitRecordSeen_, razoMode_);
    }
    QWidget::closeEvent(e);
}

// ---- What the window holds ----------------------------------------------------------------------

UnitRecord MainWindow::editRecord() { return editor_->edit(); }

UnitRecord MainWindow::bufferRecord() { return editor_->buffer(); }

bool MainWindow::awaitingLoad() const { return editor_->state().awaitingLoad(); }

QString MainWindow::statusText(LinkState state) const { return linkStatus_->text(state); }

std::filesystem::path MainWindow::backupFolder() { return BackupStore::defaultFolder(); }

bool MainWindow::checkingSave() const { return saveCheck_->isActive(); }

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
    editor_->takeControls();
    updateButtons();
    if (!ui_->Configs->isVisible() && !editor_->state().awaitingLoad()) PageSlideIn::run(*ui_->Configs);
    rules_->apply();
}

void MainWindow::updateButtons()
{
    // The unit's side in one piece; the edited record is read without the lock, as it is only
    // written on this thread.
    const LinkSnapshot link = session_->snapshot();
    const EditState& edits = editor_->state();
    const bool connected = link.state == LinkState::Connected;
    const bool free = connected && !isBusy();
    setEnabledIfChanged(ui_->sbReset, free);
    setEnabledIfChanged(ui_->sbLoad, free);
    setEnabledIfChanged(ui_->sbImport, free);
    setEnabledIfChanged(ui_->sbSave, free && !edits.awaitingLoad());
    setEnabledIfChanged(ui_->sbExport, free && !edits.awaitingLoad());
    const bool unsaved = connected && recordsDiffer(edits.edit(), link.record, razoMode_) && !edits.awaitingLoad();
    setVisibleIfChanged(ui_->EqualDevice, unsaved);
    differenceTip_->update(unsaved, edits.edit(), link.record, razoMode_, language_.get());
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
    if (link.state == LinkState::Connected) {
        razoMode_ = isRazoUnit(link.record);
        unitRecordSeen_ = true;
        // Each unit put on the cable is kept at its first record; a failure is told with the next
        // save, which tries again.
        (void)session_->backUpNewUnit(link, razoMode_, saveCheck_->isActive());
    }
    linkStatus_->show(link, razoMode_);
    updateButtons();
}

void MainWindow::scanForCable()
{
    if (isBusy()) return;
    const auto scanning = activity_.start(WindowActivity::Task::Scan);
    if (!scanning) return;
    scanView_->begin();
    scanStarted_ = true;
    ScanSettings scanSettings;
    scanSettings.readTimeoutMs = settings_->readTimeoutMs();
    // The list of ports is taken afresh at every scan, so a cable plugged in since is found.
    const FindResult result = session_->find(
        UnitSession::portsToTry(options_.firstPorts, false,
                                options_.systemPorts ? PortList::listSystemPorts() : std::vector<std::string>{}),
        scanView_->hooks([this] { return activity_.isClosing(); }), scanSettings, options_.linkSetUp);
    scanView_->end(result);
}

// ---- Load, reset and save -----------------------------------------------------------------------

void MainWindow::loadFromUnit()
{
    if (!isBusy()) editor_->showWhole(session_->snapshot().record);
}

void MainWindow::resetToFactory()
{
    if (!isBusy()) editor_->showWhole(kFactoryRecord);
}

void MainWindow::saveToUnit()
{
    auto saving = activity_.start(WindowActivity::Task::Save);
    if (!saving) return;
    updateButtons();
    // A check still waiting belongs to the save before: this one replaces it.
    saveCheck_->stop();
    QCoreApplication::processEvents(QEventLoop::AllEvents);

    // The controls hold only what they can show; the rule that gyvar-cli applies too makes sure.
    UnitRecord edit = editor_->takeControlsAtTheClick();
    edit = RecordLimits::limit(edit, razoMode_, edit);
    // What the unit holds now, before it is overwritten.
    const QString backupNote = saveView_->backupNote(session_->backUpBeforeSave(razoMode_));

    TransferSettings ts;
    ts.writeDelayMs = settings_->writeDelayMs();
    ts.rxTxMode = settings_->rxTxMode();
    // The unit's next whole record after the save runs the link timer at once.
    const SaveOutcome saved = session_->save(edit, razoMode_, ts, saveView_->hooks());
    saving.end();
    updateButtons();

    if (!saved.done()) {
        saveView_->tellFailure(saved, backupNote);
        return;
    }
    editor_->noteSent(edit, saved.recordsBefore);
    if (!activity_.isClosing()) saveCheck_->start(edit, razoMode_, saved.recordsBefore, backupNote);
}

// ---- Configuration files ------------------------------------------------------------------------

void MainWindow::exportToFile()
{
    if (isBusy()) return;
    const QString path = files_->chooseExportFile();
    if (!path.isEmpty()) exportTo(path);
}

void MainWindow::importFromFile()
{
    if (isBusy()) return;
    // The backups one click away.
    const QString path = files_->chooseImportFile(backupFolder());
    if (!path.isEmpty()) importFrom(path);
}

void MainWindow::exportTo(const QString& path)
{
    files_->exportTo(path, configFileImage(editor_->takeControlsAtTheClick(), razoMode_));
}

void MainWindow::importFrom(const QString& path)
{
    const std::optional<UnitRecord> loaded = files_->importFrom(path);
    if (!loaded) return;
    editor_->showWhole(*loaded);
    files_->tellImported();
}

// ---- Undo and redo ------------------------------------------------------------------------------

void MainWindow::undoEdit() { editor_->step(true); }

void MainWindow::redoEdit() { editor_->step(false); }

} // namespace gyvar
