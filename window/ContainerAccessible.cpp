/*
 * Hides illustrative pictures from a container's accessibility children, and names groups and
 * labels that have no accessible name. Every child query rebuilds the filtered list from the
 * widget's current children, so childCount, child and indexOfChild agree only while the children
 * do not change between calls.
 */
#include "window/ContainerAccessible.h"

#include <QFocusFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include "window/skin/ImageButton.h"
#include "window/skin/ImageControl.h"

namespace gyvar {

ContainerAccessible::ContainerAccessible(QWidget* container, QAccessible::Role role) : QAccessibleWidget(container, role) {}

bool ContainerAccessible::illustrative(const QObject* child)
{
    const auto* image = qobject_cast<const ImageControl*>(child);
    // An image that drives an ImageButton, or has been given a name, counts as meaningful and
    // stays in the tree.
    return image && !ImageButton::of(image) && image->accessibleName().isEmpty();
}

bool ContainerAccessible::holdsPictures(const QWidget* container)
{
    // Only direct children are checked, not pictures nested inside sub-panels.
    for (const QObject* o : container->children())
        if (illustrative(o)) return true;
    return false;
}

QList<QWidget*> ContainerAccessible::children() const
{
    // The children Qt itself lists (no windows, focus frames or menus), less the pictures.
    QList<QWidget*> out;
    for (QObject* o : widget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || qobject_cast<QFocusFrame*>(w) || qobject_cast<QMenu*>(w) || illustrative(w)) continue;
        out << w;
    }
    return out;
}

int ContainerAccessible::childCount() const { return static_cast<int>(children().size()); }

QAccessibleInterface* ContainerAccessible::child(int index) const
{
    const QList<QWidget*> list = children();
    // Out-of-range indexes give null rather than an interface.
    if (index < 0 || index >= list.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(list.at(index));
}

int ContainerAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // A null interface, one without an object, or an object missing from the filtered list (a
    // skipped picture included) gives -1.
    if (!child || !child->object()) return -1;
    return static_cast<int>(children().indexOf(qobject_cast<QWidget*>(child->object())));
}

QString ContainerAccessible::text(QAccessible::Text t) const
{
    // A group is named by its title, as Qt's own group interface does.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        if (const auto* group = qobject_cast<const QGroupBox*>(widget())) return group->title();
        // The status line's labels are read by their text.
        if (const auto* label = qobject_cast<const QLabel*>(widget())) return label->text();
    }
    // Every other text, and any name set explicitly on the widget, comes from QAccessibleWidget.
    return QAccessibleWidget::text(t);
}

} // namespace gyvar
