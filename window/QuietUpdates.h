#pragma once
// Setters that touch a widget only when the value differs. The window's idle pass and the editing
// rules run every time the event loop is about to wait; over pages that are already up to date they
// must send no events and schedule no repaints, or the idle loop would keep itself awake.

#include <QString>
#include <QWidget>

namespace gyvar {

inline void setVisibleIfChanged(QWidget* w, bool on)
{
    if (w->isVisibleTo(w->parentWidget()) != on) w->setVisible(on);
}

inline void setEnabledIfChanged(QWidget* w, bool on)
{
    if (w->isEnabled() != on) w->setEnabled(on);
}

// For any widget with text() and setText(): labels, buttons.
template <typename T>
void setTextIfChanged(T* w, const QString& text)
{
    if (w->text() != text) w->setText(text);
}

} // namespace gyvar
