#pragma once
// The names a screen reader speaks for the main window's controls, made from the captions the
// pages show, so that a language file that translates the pages translates the names too.
//
// Each name says on its own what the control sets. A radio button is named after its group and its
// caption ("Main rotor direction, Right"), a Nor/Rev switch after its group and its row ("Reverse,
// Servo 1"). A track bar is named after its row ("Yaw rate"); where a group's rows repeat the rows
// of another group on the same page (the Neutral and Reverse groups list the same servos), the
// group is what the row sets and comes first ("Neutral, Aileron", "Travel, Pitch"). A name that
// two pages would share takes its page ("Elevator gain, RAZO"). No two controls of the window end
// up with one name.
//
// A track bar's accessible description is its value as the page shows it: the number of its value
// label, or "Nor" / "Rev" for a switch, kept current as it moves. The buttons of the bar name their
// device ("Load, Device", "Save, Cfg File"), the tab bar the page shown. The unsaved-changes sign
// beside "Device" describes itself, and "Save" to the unit too, with the list of what differs: a
// pilot without a mouse hears it on the way to the button.

#include <QObject>
#include <QString>
#include <vector>

class QLabel;
class QSlider;
class QWidget;

namespace gyvar {

class ControlIndex;

class AccessibleNames : public QObject {
    Q_OBJECT

public:
    // Names every control of `form` (the main window, its language already applied) and keeps the
    // descriptions current; a child of `form`.
    explicit AccessibleNames(QWidget* form);

    // The name made for a control of the form, or empty.
    static QString nameOf(const QWidget* control);
    // A caption as one line: line breaks and runs of blanks as one space, "&" marks removed.
    static QString plain(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void nameParameters(const ControlIndex& controls);
    void nameCommands(const ControlIndex& controls);
    void describeDifferences(const ControlIndex& controls);

    struct Switch {
        QSlider* slider;
        QLabel* off;
        QLabel* on;
    };

    std::vector<Switch> switches_;
    QWidget* indicator_ = nullptr;   // the unsaved-changes sign
    QWidget* saveToUnit_ = nullptr;
};

} // namespace gyvar
