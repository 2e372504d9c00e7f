#pragma once
// The message popup: a tip balloon with a line of text (or a few) and an OK button (its close button is
// hidden). Callers show a message with three calls in this order:
//   ShowText(text); PointAt(control); ShowFor(milliseconds);   // -1: stays until dismissed

#include "ui/TFormTip.h"

class QLabel;

namespace gyvar {

class TFormMsgBox : public TFormTip {
    Q_OBJECT

public:
    static constexpr int kOneLineHeight = 82;

    explicit TFormMsgBox(QWidget* parent = nullptr);

    // Sets the text and re-shapes the balloon to fit it: text width + 50 wide, 82 high for one
    // line and taller by the height of every further line.
    void ShowText(const QString& text);
    // Places the popup so that its tail points at the middle of the control, 3 pixels above the
    // control's bottom edge.
    void PointAt(const QWidget* control);

    QLabel* label() const { return Label1; }

private:
    QLabel* Label1;
};

} // namespace gyvar
