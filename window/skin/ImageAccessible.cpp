#include "window/skin/ImageAccessible.h"

#include "window/skin/ImageButton.h"
#include "window/skin/ImageControl.h"

namespace gyvar {

ImageAccessible::ImageAccessible(ImageControl* image) : QAccessibleWidget(image, QAccessible::Graphic) {}

ImageControl* ImageAccessible::image() const { return static_cast<ImageControl*>(widget()); }

bool ImageAccessible::isButton() const { return ImageButton::of(image()) != nullptr; }

QAccessible::Role ImageAccessible::role() const { return isButton() ? QAccessible::Button : QAccessible::Graphic; }

QString ImageAccessible::text(QAccessible::Text t) const
{
    // The hint is what a sighted pilot reads on the button; a language file translates it. It is
    // the name, so it is no description as well.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return widget()->toolTip();
    if (t == QAccessible::Description) return widget()->accessibleDescription();
    return QAccessibleWidget::text(t);
}

QStringList ImageAccessible::actionNames() const
{
    if (!isButton()) return {};
    return {pressAction()};
}

void ImageAccessible::doAction(const QString& actionName)
{
    if (isButton() && actionName == pressAction() && image()->isEnabled()) Q_EMIT image()->clicked();
}

QStringList ImageAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (isButton() && actionName == pressAction()) return {QStringLiteral("Space")};
    return {};
}

} // namespace gyvar
