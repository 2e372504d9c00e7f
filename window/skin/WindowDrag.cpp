#include "window/skin/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "window/skin/ImageButton.h"

namespace gyvar {

WindowDrag::WindowDrag(QWidget* window) : QObject(window), window_(window)
{
    window_->setMouseTracking(true);
    window_->installEventFilter(this);
}

bool WindowDrag::onSurface(QPoint pos) const
{
    // Qt hands presses that a control does not accept (and every press on a disabled control) on
    // to the parent, so the window sees more than presses on its own surface. What lies under the
    // point decides: only a chain of disabled controls counts as the surface.
    for (QWidget* w = window_->childAt(pos); w && w != window_; w = w->parentWidget()) {
        if (w->isEnabled()) return false;
    }
    return true;
}

void WindowDrag::onMousePress(QPoint pos)
{
    systemMove_ = false;
    if (!onSurface(pos)) return;
    dragX_ = pos.x();
    dragY_ = pos.y();
}

void WindowDrag::onMouseMove(QPoint globalPos, bool leftHeld)
{
    // left + x - dragX with x = pointer - left: worked out from the screen position, so a window
    // manager that has not yet carried out the previous move cannot make the window jump.
    if (leftHeld && dragX_ != -1 && dragY_ != -1 && !systemMove_) {
        QPoint topLeft = globalPos - QPoint(dragX_, dragY_);
        if (!window_->isWindow() && window_->parentWidget())
            topLeft = window_->parentWidget()->mapFromGlobal(topLeft);
        window_->move(topLeft);
    }
    clearHotButton();
}

void WindowDrag::onMouseRelease()
{
    systemMove_ = false;
    dragX_ = -1;
    dragY_ = -1;
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        onMousePress(me->position().toPoint());
        // Where the window system can move the window itself, it does: on Wayland a program may
        // not place its own top-level window, and the system's move also snaps and respects
        // panels. Elsewhere (no such move offered) the pressed point follows the pointer.
        if (me->button() == Qt::LeftButton && dragging() && window_->isWindow()) {
            if (QWindow* handle = window_->windowHandle(); handle && handle->startSystemMove()) systemMove_ = true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        onMouseMove(me->globalPosition().toPoint(), me->buttons().testFlag(Qt::LeftButton));
        break;
    }
    case QEvent::MouseButtonRelease:
        onMouseRelease();
        break;
    default:
        break;
    }
    return false;
}

} // namespace gyvar
