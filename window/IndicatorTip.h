#pragma once
// The "Device" indicator's tooltip: its own hint, then one line for each parameter in which the
// edits differ from the unit ("page / caption: unit's value → edited value"). The idle pass asks for
// it often; the list is made again only when a record changed.

#include <QString>

#include "record/UnitRecord.h"

class QWidget;

namespace gyvar {

class LanguageFile;

class IndicatorTip {
public:
    // Takes the indicator's own hint as it stands now (after the language was applied).
    explicit IndicatorTip(QWidget* indicator);

    // `shown`: the indicator is visible; without it the tooltip is the hint alone.
    void update(bool shown, const UnitRecord& edit, const UnitRecord& unit, bool razoMode, const LanguageFile* language);

private:
    QWidget* indicator_;
    QString hint_;
    bool valid_ = false;  // what the tooltip was made from:
    UnitRecord edit_{}, unit_{};
    bool razoMode_ = false;
};

} // namespace gyvar
