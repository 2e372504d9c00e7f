#pragma once
// Where the results the pilot must see appear: a balloon with a line of text (or a few) beside the
// button that started the operation, so the answer shows where the pilot is looking, and an OK
// button to dismiss it (the close button is hidden: one way out is enough). From the keyboard,
// Escape or Enter dismiss it, and Tab reaches OK. The program makes one
// at start and reuses it for every message. Callers show a message with three calls in this order:
//   showText(text); pointAt(control); showFor(milliseconds);   // -1: stays until dismissed

#include <QPointer>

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

    // Shows the balloon as BalloonWindow does and announces it to a screen reader: the popup is an
    // alert named by its text. The control that had the keyboard focus gets it back when the
    // balloon goes away, so a pilot at the keyboard goes on where they were.
    void showFor(int milliseconds) override;

    QLabel* label() const { return label_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* label_;
    QPointer<QWidget> returnFocus_;
};

} // namespace gyvar
