#include "window/PilotMessages.h"

#include <QLabel>
#include <QTimer>

#include "window/MessagePopup.h"

namespace gyvar {

QString PilotMessages::text(CommonString id) const { return QString::fromStdString(language_.commonString(id)); }

void PilotMessages::tell(const QString& text, QWidget* at, int milliseconds) const
{
    if (!popup_) return;
    popup_->showText(text);
    popup_->pointAt(at);
    popup_->showFor(milliseconds);
}

void PilotMessages::warn(const QString& text, QWidget* at) const
{
    // The timer of a message shown just before must not take the error away.
    if (popup_) popup_->autoHideTimer()->stop();
    tell(text, at, -1);
}

void PilotMessages::hide() const
{
    if (popup_) popup_->hide();
}

QString PilotMessages::textInView() const
{
    if (!popup_ || !popup_->isVisible()) return {};
    return popup_->label()->text();
}

} // namespace gyvar
