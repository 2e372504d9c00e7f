/*
 * Builds the indicator's tooltip from its saved hint and one line per difference between unit and
 * edits, remembering the inputs so unchanged idle calls skip the work.
 */
#include "window/IndicatorTip.h"

#include <QStringList>
#include <QWidget>

#include "record/ParamTexts.h"
#include "record/RecordComparison.h"

namespace gyvar {

IndicatorTip::IndicatorTip(QWidget* indicator) : indicator_(indicator), hint_(indicator->toolTip()) {}

void IndicatorTip::update(bool shown, const UnitRecord& edit, const UnitRecord& unit, bool razoMode,
                           const LanguageFile* language)
{
    // Hidden: restore the hint once, and clear valid_ so the next shown call rebuilds.
    if (!shown) {
        if (valid_) {
            valid_ = false;
            indicator_->setToolTip(hint_);
        }
        return;
    }
    // Same records and mode as the last build: nothing to redo.
    if (valid_ && edit_ == edit && unit_ == unit && razoMode_ == razoMode) return;
    valid_ = true;
    edit_ = edit;
    unit_ = unit;
    razoMode_ = razoMode;
    const ParamTexts texts(language);
    QStringList lines;
    if (!hint_.isEmpty()) lines << hint_;
    // The unit goes first, so shownA is the unit's value and shownB the edited one.
    for (const ParamDifference& d : RecordComparison::compare(unit, edit, razoMode, texts))
        lines << QStringLiteral("%1 / %2: %3 \u2192 %4")
                     .arg(QString::fromStdString(d.page), QString::fromStdString(d.caption),
                          QString::fromStdString(d.shownA), QString::fromStdString(d.shownB));
    indicator_->setToolTip(lines.join(QLatin1Char('\n')));
}

} // namespace gyvar
