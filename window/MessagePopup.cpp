#include "window/MessagePopup.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>

#include <algorithm>

#include "window/skin/FocusFrame.h"
#include "window/skin/ImageControl.h"

namespace gyvar {

MessagePopup::MessagePopup(QWidget* parent) : BalloonWindow(parent)
{
    setObjectName(QStringLiteral("FormMsgBox"));
    resize(187, kOneLineHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->move(15, 32);
    label_->setTextFormat(Qt::PlainText);
    QPalette lp = label_->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    label_->setPalette(lp);
    label_->adjustSize();

    imageCls()->hide();
    // OK is named for a screen reader; the balloon has no language of its own.
    imageOK()->setAccessibleName(QStringLiteral("OK"));
    new FocusFrame(this);
}

void MessagePopup::showText(const QString& text)
{
    label_->setText(text);
    // What a screen reader says when the balloon appears.
    setAccessibleName(text);
    // Auto-sized: exactly as wide as its text, so an empty text takes no room.
    label_->adjustSize();
    if (text.isEmpty()) label_->resize(0, label_->height());
    label_->move(15, label_->y());
    shaped_ = false;
    // 82 high for one line; every further line (the not-found message with its hint, a translated
    // text with line breaks) adds its height, so that no line is cut off by the body's edge.
    const int oneLine = label_->fontMetrics().height();
    const int height = std::max(kOneLineHeight, kOneLineHeight + label_->height() - oneLine);
    shapeBalloon(label_->width() + 50, height, 0, tailBelow_);
    label_->raise();
}

void MessagePopup::pointAt(const QWidget* control)
{
    if (!control) return;
    const QPoint local(control->width() / 2, tailBelow_ ? 3 : control->height() - 3);
    const QPoint p = control->mapToGlobal(local);
    placeAt(p.x(), p.y());
}

} // namespace gyvar

namespace gyvar {

void MessagePopup::showFor(int milliseconds)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != this) returnFocus_ = focus;
    BalloonWindow::showFor(milliseconds);
    if (isVisible()) {
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void MessagePopup::hideEvent(QHideEvent* event)
{
    BalloonWindow::hideEvent(event);
    // Only when the balloon held the focus: a balloon that goes away by its timer while the pilot
    // works elsewhere must not pull the focus back.
    const bool hadFocus = QApplication::focusWidget() == nullptr || QApplication::focusWidget()->window() == this;
    if (returnFocus_ && hadFocus && returnFocus_->isVisible()) {
        returnFocus_->window()->activateWindow();
        returnFocus_->setFocus(Qt::OtherFocusReason);
    }
    returnFocus_.clear();
}

} // namespace gyvar
