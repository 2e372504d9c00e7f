#include "window/KeptEditsView.h"

#include <QDir>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>

#include "window/PilotMessages.h"
#include "window/RecordEditor.h"

namespace gyvar {

void KeptEditsView::keep(bool unitRecordSeen, bool razoMode)
{
    // What the "Device" indicator shows, also when the cable was just pulled (the link is gone, the
    // unit's last record is still known).
    if (kept_ || !unitRecordSeen || editor_.state().awaitingLoad()) return;
    // Right after a save, before the unit's next record, the unit holds what was sent; not when
    // the cable went meanwhile.
    if (session_.isLost()) editor_.sentUnconfirmed();
    const std::optional<UnitRecord> edit = editor_.unsavedEdits(session_.snapshot(), razoMode);
    if (!edit) return;
    kept_ = true;
    const KeptEditsResult r = session_.keepEdits(*edit, razoMode);
    if (r.ok) return;
    std::fprintf(stderr, "Gyvar: the unsaved edits could not be kept: %s\n", r.reason.c_str());
    QMessageBox box(QMessageBox::Warning, window_->windowTitle(),
                    messages_.text(CommonString::EditsNotKept).arg(QString::fromStdString(r.reason)),
                    QMessageBox::Ok, window_);
    box.setObjectName(QStringLiteral("EditsNotKeptBox"));
    box.exec();
}

void KeptEditsView::announce()
{
    if (announced_) return;
    announced_ = true;
    const auto notice = session_.takeKeptEditsNotice();
    if (!notice) return;
    QString text = messages_.text(CommonString::EditsKept)
                       .arg(QString::fromStdString(notice->when),
                            QDir::toNativeSeparators(QString::fromStdU16String(notice->file.u16string())));
    // The first scan may have just said that the cable was not found: keep both in view.
    const QString before = messages_.textInView();
    if (!before.isEmpty()) text = before + QLatin1Char('\n') + text;
    messages_.warn(text, anchor_);
}

} // namespace gyvar
