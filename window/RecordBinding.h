#pragma once
// Moves a configuration record into the page controls of the main window and back. The controls
// are found once by their object names from the parameter table, so the write-back that runs on
// every idle pass does no look-ups. Neither direction takes the data lock: the caller holds it.

#include <array>
#include <vector>

#include "record/UnitRecord.h"
#include "record/ParamTable.h"

class QRadioButton;
class QSlider;
class QWidget;

namespace gyvar {

class RecordBinding {
public:
    // Finds every control of the table (and the page control "Configs") under `form`. A control
    // that is missing or of the wrong class throws std::logic_error naming it: the form and the
    // table disagree, which no user action can cause.
    explicit RecordBinding(const QWidget* form);

    // Sets every control from `rec`. Track bars clamp out-of-range bytes; radio groups follow the
    // read rule of their row. Repaints "Configs" when it is visible.
    void recordToControls(const UnitRecord& rec) const;

    // Writes the 39 parameter bytes of `rec` from the controls, whatever list is in force; every
    // other byte is left alone.
    void controlsToRecord(UnitRecord& rec) const;

private:
    struct Row {
        const ParamSpec* param = nullptr;
        std::array<QSlider*, kMaxControls> sliders{};
        std::array<QRadioButton*, kMaxControls> radios{};
    };

    std::vector<Row> rows_;
    QWidget* configs_ = nullptr;
};

// One-off conveniences that bind, move and forget; prefer a kept RecordBinding for repeated use.
void recordToControls(QWidget* form, const UnitRecord& rec);
void controlsToRecord(const QWidget* form, UnitRecord& rec);

} // namespace gyvar
