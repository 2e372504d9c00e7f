#pragma once
// Where the results the pilot must see appear: a balloon with a line of text (or a few) beside the
// button that started the operation, so the answer shows where the pilot is looking, and an OK
// button to dismiss it (the close button is hidden: one way out is enough). The program makes one
// at start and reuses it for every message. Callers show a message with three calls in this order:
//   showText(text); pointAt(control); showFor(milliseconds);   // -1: stays until dismissed

#include "window/BalloonWindow.h"

class QLabel;

namespace gyvar {

class MessagePopup : public BalloonWindow {
    Q_OBJECT

public:
    static constexpr int kOneLineHeight = 82;

    explicit MessagePopup(QWidget* parent = nullptr);

    // Sets the text and re-shapes the balloon to fit it: text width + 50 wide, 82 high for one
    // line and taller by the height of every further line.
    void showText(const QString& text);
    // Places the popup so that its tail points at the middle of the control, 3 pixels above the
    // control's bottom edge.
    void pointAt(const QWidget* control);

    QLabel* label() const { return label_; }

private:
    QLabel* label_;
};

} // namespace gyvar
