/*
 * Collects the window's sliders once and registers three shortcuts that call the step callback,
 * true for back and false for forth. dragging() checks only the sliders found here, so sliders
 * created later are never seen.
 */
#include "window/UndoKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QSlider>
#include <QWidget>

namespace gyvar {

UndoKeys::UndoKeys(QWidget* window, std::function<void(bool)> step) : QObject(window), step_(std::move(step))
{
    const QList<QSlider*> all = window->findChildren<QSlider*>();
    sliders_.assign(all.begin(), all.end());
    const auto add = [this, window](QKeySequence keys, bool back) {
        // Each shortcut has the window as its parent and lives as long as it does.
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, back] { step_(back); });
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), true);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false);
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), false);
}

bool UndoKeys::dragging() const
{
    // One slider held down anywhere is enough to report a drag.
    for (const QSlider* s : sliders_)
        if (s->isSliderDown()) return true;
    return false;
}

} // namespace gyvar
