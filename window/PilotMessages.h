#pragma once
// Where the window tells the pilot what happened: the message popup beside the control that
// started it, in the window's language. The popup is made after the window; until it is given
// here (and in tests that make none) nothing is shown.

#include <QString>

#include "base/LanguageFile.h"

class QWidget;

namespace gyvar {

class MessagePopup;

class PilotMessages {
public:
    explicit PilotMessages(const LanguageFile& language) : language_(language) {}

    void setPopup(MessagePopup* popup) { popup_ = popup; }
    MessagePopup* popup() const { return popup_; }

    QString text(CommonString id) const;
    // Shown beside `at` for `milliseconds`; -1 keeps it until the pilot dismisses it.
    void tell(const QString& text, QWidget* at, int milliseconds) const;
    // An error stays until the pilot dismisses it, whatever was shown before it.
    void warn(const QString& text, QWidget* at) const;
    void hide() const;
    // The text in view now, empty when the popup is hidden.
    QString textInView() const;

private:
    const LanguageFile& language_;
    MessagePopup* popup_ = nullptr;
};

} // namespace gyvar
