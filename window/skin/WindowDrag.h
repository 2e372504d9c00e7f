#pragma once
// Moves a frameless window by its own surface, since it has no title bar to be grabbed by: a press
// on the surface remembers where it was pressed (dragX, dragY, window coordinates); while the left
// button is held, each move keeps that point under the pointer; any release ends the drag. Where
// the window system offers a move of its own (QWindow::startSystemMove: X11 window managers,
// Wayland), a left press hands the drag to it instead: it respects panels and snapping, and on Wayland it is the only way a window moves.
// Every move that reaches the window also ends the hover of the hot image button.
//
// "Own surface" means the window itself or a disabled control on it (the frame pieces, the logo,
// the popup's background picture). Enabled controls keep their presses, even those that would
// hand an unhandled press on to their parent (labels, panels, pages), so they never drag.

#include <QObject>
#include <QPoint>

class QWidget;

namespace gyvar {

class WindowDrag : public QObject {
    Q_OBJECT

public:
    // Watches `window`'s mouse events (the drag is a child of the window) and turns mouse tracking
    // on so that moves without a button reach it.
    explicit WindowDrag(QWidget* window);

    // The three handlers. onMousePress takes window coordinates and ignores points that lie on
    // an enabled control; onMouseMove takes the pointer's screen position.
    void onMousePress(QPoint pos);
    void onMouseMove(QPoint globalPos, bool leftHeld);
    void onMouseRelease();

    int dragX() const { return dragX_; }
    int dragY() const { return dragY_; }
    bool dragging() const { return dragX_ != -1 && dragY_ != -1; }
    // The window system carries out the current drag itself (QWindow::startSystemMove).
    bool systemMove() const { return systemMove_; }

    // True if a press at `pos` (window coordinates) lands on the window's own surface.
    bool onSurface(QPoint pos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    int dragX_ = -1;
    int dragY_ = -1;
    bool systemMove_ = false;
};

} // namespace gyvar
