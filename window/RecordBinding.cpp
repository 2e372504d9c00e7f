/*
 * Ties each parameter row of the table to its sliders or radio buttons under one form and copies
 * bytes between a record and those controls. The constructor resolves every control once.
 * recordToControls and controlsToRecord then walk the rows in table order, each reading or writing
 * the byte at its row's offset through the codec's conversions. The free functions build a fresh
 * binding for each call.
 */
#include "window/RecordBinding.h"

#include <QRadioButton>
#include <QSlider>
#include <QWidget>

#include <optional>
#include <stdexcept>
#include <string_view>

#include "record/ParamCodec.h"
#include "window/RequiredControl.h"

namespace gyvar {

namespace {
constexpr std::string_view kWho = "RecordBinding";
} // namespace

RecordBinding::RecordBinding(const QWidget* form)
{
    if (form == nullptr) throw std::logic_error("RecordBinding: no form");
    const ControlIndex controls(form);
    configs_ = requireControl<QWidget>(controls, "Configs", kWho);
    rows_.reserve(kParams.size());
    for (const ParamSpec& p : kParams) {
        Row row;
        row.param = &p;
        for (std::size_t i = 0; i < p.controlCount(); ++i) {
            // A radio row fills only its radios and every other kind only its sliders, so the
            // unused array of a row stays null.
            if (p.kind == Kind::Radio) row.radios[i] = requireControl<QRadioButton>(controls, p.controls[i], kWho);
            else row.sliders[i] = requireControl<QSlider>(controls, p.controls[i], kWho);
        }
        rows_.push_back(row);
    }
}

void RecordBinding::recordToControls(const UnitRecord& rec) const
{
    for (const Row& row : rows_) {
        const ParamSpec& p = *row.param;
        const std::uint8_t byte = rec[p.offset];
        switch (p.kind) {
        case Kind::Track:
        case Kind::Reversed:
            // The track bar clamps, so an out-of-range byte shows at the nearest end.
            row.sliders[0]->setValue(positionFromByte(p, byte));
            break;
        case Kind::Bits:
            for (std::size_t i = 0; i < p.controlCount(); ++i) row.sliders[i]->setValue(bitPosition(p, i, byte));
            break;
        case Kind::Radio:
            // A byte that maps to no radio index leaves the group's buttons as they were.
            if (const std::optional<int> idx = radioIndexFromByte(p, byte))
                row.radios[static_cast<std::size_t>(*idx)]->setChecked(true);
            break;
        }
    }
    if (configs_->isVisible()) configs_->update();
}

void RecordBinding::controlsToRecord(UnitRecord& rec) const
{
    for (const Row& row : rows_) {
        const ParamSpec& p = *row.param;
        std::uint8_t& byte = rec[p.offset];
        switch (p.kind) {
        case Kind::Track:
        case Kind::Reversed:
            byte = byteFromPosition(p, row.sliders[0]->value());
            break;
        case Kind::Bits: {
            // Slots past the row's control count stay zero; only the first controlCount positions
            // come from sliders.
            std::array<int, kMaxControls> positions{};
            for (std::size_t i = 0; i < p.controlCount(); ++i) positions[i] = row.sliders[i]->value();
            byte = byteFromBits(p, positions.data());
            break;
        }
        case Kind::Radio: {
            std::optional<int> checked;
            // The first checked button wins; when none is checked, radioByte gets an empty index
            // together with the byte already there.
            for (std::size_t i = 0; i < p.controlCount() && !checked; ++i)
                if (row.radios[i]->isChecked()) checked = static_cast<int>(i);
            byte = radioByte(p, checked, byte);
            break;
        }
        }
    }
}

// Each call looks up every control again, so repeated use pays a full search every time.
void recordToControls(QWidget* form, const UnitRecord& rec) { RecordBinding(form).recordToControls(rec); }

void controlsToRecord(const QWidget* form, UnitRecord& rec) { RecordBinding(form).controlsToRecord(rec); }

} // namespace gyvar
