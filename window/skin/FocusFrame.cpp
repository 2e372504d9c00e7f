/*
 * Keeps the mark on the focused control of one window: the focusChanged signal feeds follow(),
 * which picks the target, and the application-wide event filter switches keyboard use on or off
 * and notices moves, resizes and visibility changes of the target or its parents. Every path ends
 * in refresh(), which hides the frame or places it around markedRect() grown by both line widths.
 * paintEvent then draws the two rings inside that area.
 */
#include "window/skin/FocusFrame.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTabBar>

namespace gyvar {

FocusFrame::FocusFrame(QWidget* window) : QFocusFrame(window), window_(window)
{
    setObjectName(QStringLiteral("FocusMark"));
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Installed on the application, the filter sees the events of every widget in the program;
    // belongs() limits the key, focus and mouse cases to this window.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

FocusFrame::~FocusFrame()
{
    qApp->removeEventFilter(this);
}

QColor FocusFrame::markColour() { return {0x2e, 0x4f, 0x8a}; }
QColor FocusFrame::innerColour() { return Qt::white; }

bool FocusFrame::belongs(const QObject* o) const
{
    return o && o->isWidgetType() && static_cast<const QWidget*>(o)->window() == window_;
}

void FocusFrame::setKeyboardInUse(bool on)
{
    // An unchanged state skips refresh(), since key presses arrive here one after another.
    if (keyboard_ == on) return;
    keyboard_ = on;
    refresh();
}

void FocusFrame::follow(QWidget* now)
{
    if (now == target_) return;
    // Only the current target's tab bar may move the mark, so the old connection goes first.
    if (tabConnection_) disconnect(tabConnection_);
    // Null, the window itself or a widget of another window leaves no target, and refresh() then
    // hides the mark.
    target_ = (now && now != window_ && now->window() == window_) ? now : nullptr;
    // The chosen tab moves when the page changes; the mark goes with it.
    if (auto* tabs = qobject_cast<QTabBar*>(target_.data()))
        tabConnection_ = connect(tabs, &QTabBar::currentChanged, this, &FocusFrame::refresh);
    refresh();
}

QRect FocusFrame::markedRect() const
{
    if (!target_) return {};
    QRect r = target_->rect();
    if (auto* tabs = qobject_cast<QTabBar*>(target_.data()); tabs && tabs->currentIndex() >= 0)
        r = tabs->tabRect(tabs->currentIndex());
    // A tab at (10, 0) in a bar at (5, 40) of the window gives a rectangle at (15, 40).
    return QRect(target_->mapTo(window_, r.topLeft()), r.size());
}

void FocusFrame::refresh()
{
    // Mouse use, no target, or a hidden target or window all hide the frame, whatever it marked
    // before.
    const bool show = keyboard_ && target_ && target_->isVisible() && window_->isVisible();
    if (!show) {
        hide();
        return;
    }
    const int m = kMarkWidth + kInnerWidth;
    // Kept inside the window: the frame buttons sit on its very edge.
    const QRect r = markedRect().adjusted(-m, -m, m, m).intersected(window_->rect());
    if (geometry() != r) setGeometry(r);
    // Raised at each refresh so that it stays above controls raised after it.
    raise();
    QWidget::show();
    update();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (belongs(watched)) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
                setKeyboardInUse(true);
        }
        break;
    case QEvent::KeyPress:
        if (belongs(watched)) setKeyboardInUse(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (belongs(watched)) setKeyboardInUse(false);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // The control or a parent of it moved (the pages slide in), appeared or went away.
        if (target_ && watched->isWidgetType() && watched != this &&
            (watched == target_ || static_cast<QWidget*>(watched)->isAncestorOf(target_)))
            refresh();
        break;
    default:
        break;
    }
    // The filter only watches; every event still reaches its widget.
    return false;
}

void FocusFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect all = rect();
    // The marked control's rectangle in this widget; the lines lie outside it where the window
    // leaves room, else on its edge.
    const QRect inner = QRect(mapFrom(window_, markedRect().topLeft()), markedRect().size());
    // Fills a band `width` pixels thick along the inside of the control's rectangle grown by
    // `grow`; clipping keeps both the window's edge and the band's hole unpainted.
    auto ring = [&](int grow, int width, const QColor& c) {
        QRect r = inner.adjusted(-grow, -grow, grow, grow).intersected(all);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        QRegion band(r);
        band -= QRegion(r.adjusted(width, width, -width, -width));
        p.setClipRegion(band);
        p.drawRect(r);
    };
    const int m = kMarkWidth + kInnerWidth;
    // The blue band covers pixels 3 and 2 outside the control, and the white line pixel 1 just
    // outside it.
    ring(m, kMarkWidth, markColour());
    ring(kInnerWidth, kInnerWidth, innerColour());
}

} // namespace gyvar
