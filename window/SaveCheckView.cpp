/*
 * Each save check runs on a repeating timer: start() stores what was sent, the mode, the record
 * count before the save and the backup note, then starts the clock and the timer. Each tick,
 * poll() asks the session for the answer. It keeps asking until an answer comes or
 * SaveVerifier::kWait has passed since start(). finish() stops the timer and hands the worded
 * result to the show hook, and text() builds that wording from the language file. A lost link or a
 * closing window ends the poll without showing anything.
 */
#include "window/SaveCheckView.h"

#include <QTimer>

#include "base/LanguageFile.h"
#include "record/ParamTexts.h"
#include "session/UnitSession.h"

namespace gyvar {

namespace {

QString common(const LanguageFile& language, CommonString id) { return QString::fromStdString(language.commonString(id)); }

} // namespace

SaveCheckView::SaveCheckView(UnitSession& session, const LanguageFile& language, Hooks hooks, QObject* parent)
    : QObject(parent), session_(session), language_(language), hooks_(std::move(hooks))
{
    // The timer has this view as its parent, so it is destroyed with the view.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("SaveCheckTimer"));
    // Often enough that the popup follows the record at once; the record itself takes 267 ms.
    timer_->setInterval(20);
    connect(timer_, &QTimer::timeout, this, &SaveCheckView::poll);
}

void SaveCheckView::start(const UnitRecord& sent, bool razoMode, std::uint64_t recordsBefore, const QString& backupNote)
{
    active_ = true;
    sent_ = sent;
    razoMode_ = razoMode;
    recordsBefore_ = recordsBefore;
    backupNote_ = backupNote;
    // The clock restarts with every start(), so a save that replaces a waiting check gets the
    // whole wait again.
    clock_.start();
    timer_->start();
}

void SaveCheckView::stop()
{
    active_ = false;
    timer_->stop();
}

void SaveCheckView::poll()
{
    // Before start() and after stop(), a tick does nothing.
    if (!active_) return;
    // A pulled cable ends the program at the link timer's next tick, like any pulled cable.
    if (session_.isLost() || (hooks_.closing && hooks_.closing())) {
        // Only a lost link tells the window the answer is gone; a closing window stops quietly.
        if (session_.isLost() && hooks_.answerLost) hooks_.answerLost();
        stop();
        return;
    }
    const ParamTexts texts(&language_);
    if (const auto check = session_.answerToSave(recordsBefore_, sent_, razoMode_, texts)) {
        finish(*check);
    } else if (clock_.elapsed() >= SaveVerifier::kWait.count()) {
        if (hooks_.answerLost) hooks_.answerLost();
        finish(SaveCheck{});
    }
}

void SaveCheckView::finish(const SaveCheck& check)
{
    const QString note = backupNote_;
    // The timer stops before the hook runs, so a tick that arrives while the hook is showing the
    // text finds the check inactive and cannot finish it twice.
    stop();
    // Only a clean result goes away by itself; anything the pilot must act on stays.
    if (hooks_.show) hooks_.show(text(check, note), check.status != SaveCheck::Status::Verified || !note.isEmpty());
}

QString SaveCheckView::text(const SaveCheck& check, const QString& backupNote) const
{
    QString text;
    switch (check.status) {
    case SaveCheck::Status::Verified: text = common(language_, CommonString::SavedAndVerified); break;
    case SaveCheck::Status::Differs:
        text = common(language_, CommonString::UnitHoldsOther);
        // Each difference adds one line below the heading, with its caption, the value sent and
        // the value the unit holds filled into the string in that order.
        for (const ParamDifference& d : check.differences)
            text += QLatin1Char('\n') + common(language_, CommonString::SentButHolds)
                                            .arg(QString::fromStdString(d.caption), QString::fromStdString(d.shownA),
                                                 QString::fromStdString(d.shownB));
        break;
    case SaveCheck::Status::NoRecord: text = common(language_, CommonString::SaveNotChecked); break;
    }
    if (!backupNote.isEmpty()) text += QLatin1Char('\n') + backupNote;
    return text;
}

} // namespace gyvar
