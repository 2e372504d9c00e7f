#include "window/EditingRules.h"

#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "record/ParamTable.h"
#include "window/RequiredControl.h"
#include "window/skin/ImageControl.h"
#include "window/QuietUpdates.h"

namespace gyvar {

namespace {

constexpr std::string_view kWho = "EditingRules";

// The rows of the parameter table these rules read. Looking them up at compile time means a
// renamed row breaks the build, not the window.
constexpr const ParamSpec& kSwashplate = *findParamByName("Swashplate");
constexpr const ParamSpec& kOrientation = *findParamByName("Orientation");
constexpr const ParamSpec& kRotorDirection = *findParamByName("RotorDirection");
constexpr const ParamSpec& kTrim4 = *findParamByName("Trim4");
constexpr const ParamSpec& kServoReverse = *findParamByName("ServoReverse");

// Servo 4's reverse switch is the one of bit 5 in the servo reverse byte.
constexpr std::uint8_t kServo4ReverseBit = 0x20;
constexpr std::string_view servo4ReverseSwitch()
{
    for (std::size_t i = 0; i < kServoReverse.controlCount(); ++i)
        if (kServoReverse.masks[i] == kServo4ReverseBit) return kServoReverse.controls[i];
    return {};
}
static_assert(!servo4ReverseSwitch().empty(), "the servo reverse row has no switch for servo 4");

// ---- The controls the parameter table does not name: labels and pictures -----------------------

// Each single track bar shows its position in the label named after it with this appended.
constexpr std::string_view kValueLabelSuffix = "Text";

// The captions of the servo 4 rows on the servo page, disabled with the track bar, its number and
// the reverse switch.
constexpr std::array<std::string_view, 4> kServo4Captions = {"Label21", "Label38", "Label34", "Label35"};

// The servo page's picture of the swashplate, and per swashplate choice in the order of the
// table's radio buttons: the mounting page's picture it copies in (a single servo has none and
// leaves the last one) and whether it drives servo 4. The picture's tag holds the index of the
// choice it shows, so the copy is made only when the choice changes.
constexpr std::string_view kSwashImage = "ImageSwash";
struct SwashFacts {
    std::string_view picture;
    bool fourServos;
};
constexpr std::array<SwashFacts, 5> kSwashFacts = {{
    {"", false},              // 1s Normal
    {"swash3s120", false},    // 3s 120°
    {"swash3s140", false},    // 3s 140°
    {"swash4s90", true},      // 4s 90°
    {"swash4s9045", true},    // 4s 90°+45°
}};
static_assert(kSwashFacts.size() == kSwashplate.controlCount());

// The pictures shown while the orientation and rotor buttons are checked, in the order of the
// table's radio buttons. They are named after the buttons' captions, not their object names:
// `OrientRight` reads "Front".
constexpr std::array<std::string_view, 4> kOrientationPictures = {"OrientFrontImg", "OrientLeftImg", "OrientRearImg",
                                                                  "OrientRightImg"};
constexpr std::array<std::string_view, 2> kRotorPictures = {"RotorRightImg", "RotorLeftImg"};
static_assert(kOrientationPictures.size() == kOrientation.controlCount());
static_assert(kRotorPictures.size() == kRotorDirection.controlCount());

std::string valueLabelName(std::string_view bar) { return std::string(bar) + std::string(kValueLabelSuffix); }

} // namespace

EditingRules::EditingRules(const QWidget* form)
{
    if (form == nullptr) throw std::logic_error("EditingRules: no form");
    const ControlIndex controls(form);

    for (const ParamSpec& p : kParams) {
        if (p.kind != Kind::Track && p.kind != Kind::Reversed) continue;
        valueLabels_.push_back({requireControl<QSlider>(controls, p.controls[0], kWho),
                                requireControl<QLabel>(controls, valueLabelName(p.controls[0]), kWho)});
    }

    servo4Rows_.push_back(requireControl<QSlider>(controls, kTrim4.controls[0], kWho));
    servo4Rows_.push_back(requireControl<QLabel>(controls, valueLabelName(kTrim4.controls[0]), kWho));
    servo4Rows_.push_back(requireControl<QSlider>(controls, servo4ReverseSwitch(), kWho));
    for (std::string_view caption : kServo4Captions) servo4Rows_.push_back(requireControl<QLabel>(controls, caption, kWho));

    swashImage_ = requireControl<ImageControl>(controls, kSwashImage, kWho);
    for (std::size_t i = 0; i < kSwashFacts.size(); ++i) {
        const SwashFacts& facts = kSwashFacts[i];
        swashChoices_.push_back({requireControl<QRadioButton>(controls, kSwashplate.controls[i], kWho),
                                 facts.picture.empty() ? nullptr
                                                       : requireControl<ImageControl>(controls, facts.picture, kWho),
                                 facts.fourServos});
    }

    for (std::size_t i = 0; i < kOrientationPictures.size(); ++i)
        mountingPictures_.push_back({requireControl<QRadioButton>(controls, kOrientation.controls[i], kWho),
                                     requireControl<ImageControl>(controls, kOrientationPictures[i], kWho)});
    for (std::size_t i = 0; i < kRotorPictures.size(); ++i)
        mountingPictures_.push_back({requireControl<QRadioButton>(controls, kRotorDirection.controls[i], kWho),
                                     requireControl<ImageControl>(controls, kRotorPictures[i], kWho)});
}

void EditingRules::apply() const
{
    showValues();
    enableServo4();
    showSwashPicture();
    showMountingPictures();
}

void EditingRules::showValues() const
{
    // The position, not the stored byte: the tail delay reads 2..10 whatever it is stored as.
    for (const ValueLabel& v : valueLabels_) setTextIfChanged(v.label, QString::number(v.bar->value()));
}

void EditingRules::enableServo4() const
{
    bool fourServos = false;
    for (const SwashChoice& c : swashChoices_)
        if (c.fourServos && c.choice->isChecked()) fourServos = true;
    for (QWidget* w : servo4Rows_) setEnabledIfChanged(w, fourServos);
}

void EditingRules::showSwashPicture() const
{
    for (std::size_t i = 0; i < swashChoices_.size(); ++i) {
        const SwashChoice& c = swashChoices_[i];
        const int code = static_cast<int>(i);
        if (c.picture != nullptr && c.choice->isChecked() && swashImage_->tag() != code) {
            swashImage_->copyPictureFrom(*c.picture);
            swashImage_->setTag(code);
        }
    }
}

void EditingRules::showMountingPictures() const
{
    for (const ChoicePicture& p : mountingPictures_) setVisibleIfChanged(p.picture, p.choice->isChecked());
}

} // namespace gyvar
