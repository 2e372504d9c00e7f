#pragma once
// The undo keys over the pages: Ctrl+Z steps back, Ctrl+Shift+Z and Ctrl+Y step forth. They work
// application-wide: right after Load or Import the message popup is the active window, and the
// keys must still reach the pages. A drag of a track bar is one step, taken where it ends.

#include <QObject>
#include <functional>
#include <vector>

class QSlider;
class QWidget;

namespace gyvar {

class UndoKeys : public QObject {
    Q_OBJECT
public:
    // `step(true)` steps back, `step(false)` forth. The track bars and switches are those of
    // `window` as it stands now.
    UndoKeys(QWidget* window, std::function<void(bool)> step);

    // True while the pilot holds a track bar or switch: the step under the pilot's hand is not done.
    bool dragging() const;

private:
    std::vector<QSlider*> sliders_;
    std::function<void(bool)> step_;
};

} // namespace gyvar
