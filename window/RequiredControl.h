#pragma once
// The classes that work on the main window's controls find each of them once, by object name. A
// control that is missing or of another class means the form and the code disagree, which no user
// action can cause: that is a programming error, reported with the control's name so the fault is
// found at start rather than as a crash on the first idle pass.

#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <string_view>

#include "window/ControlIndex.h"

namespace gyvar {

namespace detail {

template <typename T>
[[noreturn]] void missingControl(std::string_view name, std::string_view who)
{
    throw std::logic_error(std::string(who) + ": the form has no " + T::staticMetaObject.className() + " named \"" +
                           std::string(name) + "\"");
}

} // namespace detail

// The child of `form` named `name` and of class T; throws std::logic_error naming `who`, the
// class and the control otherwise.
template <typename T>
T* requireControl(const QWidget* form, std::string_view name, std::string_view who)
{
    const QString qname = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    T* w = form->findChild<T*>(qname);
    if (w == nullptr) detail::missingControl<T>(name, who);
    return w;
}

// The same, from an index made of the form a moment before (many look-ups, one walk).
template <typename T>
T* requireControl(const ControlIndex& form, std::string_view name, std::string_view who)
{
    T* w = form.find<T>(name);
    if (w == nullptr) detail::missingControl<T>(name, who);
    return w;
}

} // namespace gyvar
