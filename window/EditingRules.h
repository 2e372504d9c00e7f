#pragma once
// What the pages show in answer to the pilot's own settings, beyond the settings themselves: every
// track bar's number in the label beside it, the servo 4 rows that only a four-servo swashplate
// uses, the swashplate picture on the servo page, and the mounting and rotor pictures that follow
// their radio buttons. The window has no change handlers; it calls apply() on every idle pass.
//
// The controls are found once, when the rules are made: the radio buttons, track bars and switches
// by the names in the parameter table, the labels and pictures by the short list in the .cpp. A
// pass over pages that are already up to date changes nothing, so the idle loop stays quiet.

#include <vector>

class QLabel;
class QRadioButton;
class QSlider;
class QWidget;

namespace gyvar {

class ImageControl;

class EditingRules {
public:
    // Finds the controls under `form`. A control that is missing or of the wrong class throws
    // std::logic_error naming it: the form and the code disagree, which no user action can cause.
    explicit EditingRules(const QWidget* form);

    // Brings the value labels, the servo 4 rows and the pictures up to date with the controls.
    void apply() const;

private:
    void showValues() const;
    void enableServo4() const;
    void showSwashPicture() const;
    void showMountingPictures() const;

    struct ValueLabel {
        const QSlider* bar;
        QLabel* label;
    };
    // A radio button and the picture shown exactly while it is checked.
    struct ChoicePicture {
        const QRadioButton* choice;
        QWidget* picture;
    };
    // A swashplate choice: its radio button, the picture to show for it (none for a single servo,
    // which leaves the last picture in place) and whether it drives a fourth servo.
    struct SwashChoice {
        const QRadioButton* choice;
        const ImageControl* picture;
        bool fourServos;
    };

    std::vector<ValueLabel> valueLabels_;
    std::vector<QWidget*> servo4Rows_;
    std::vector<SwashChoice> swashChoices_;
    ImageControl* swashImage_ = nullptr;
    std::vector<ChoicePicture> mountingPictures_;
};

} // namespace gyvar
