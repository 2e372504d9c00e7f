#include "window/AccessibleFactory.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>

#include "window/ContainerAccessible.h"
#include "window/skin/ImageAccessible.h"
#include "window/skin/ImageControl.h"

namespace gyvar::AccessibleFactory {

namespace {

// The labels of the status line whose changes a screen reader should hear.
bool isStatusLabel(const QObject* o)
{
    const QString name = o->objectName();
    return name == QLatin1String("StatusBarText1") || name == QLatin1String("Type");
}

QAccessibleInterface* make(const QString& key, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w) return nullptr;
    // Only for the class the object is of, not for the classes it derives from: a subclass of
    // QWidget with an interface of its own (a slider, a label) keeps it.
    if (key != QLatin1String(object->metaObject()->className())) return nullptr;
    if (key == QLatin1String("gyvar::ImageControl")) return new ImageAccessible(static_cast<ImageControl*>(w));
    if (key == QLatin1String("gyvar::MessagePopup")) return new ContainerAccessible(w, QAccessible::AlertMessage);
    if (key == QLatin1String("QLabel") && isStatusLabel(object)) return new ContainerAccessible(w, QAccessible::StatusBar);
    if (key == QLatin1String("QGroupBox") && !static_cast<QGroupBox*>(w)->isCheckable())
        return new ContainerAccessible(w, QAccessible::Grouping);
    if (key == QLatin1String("gyvar::MainWindow") || key == QLatin1String("QFrame") || key == QLatin1String("QWidget"))
        return new ContainerAccessible(w, w->isWindow() ? QAccessible::Window : QAccessible::Client);
    return nullptr;
}

} // namespace

void install()
{
    static const bool done = [] {
        QAccessible::installFactory(&make);
        return true;
    }();
    (void)done;
}

} // namespace gyvar::AccessibleFactory
