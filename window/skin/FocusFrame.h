#pragma once
// The keyboard focus mark of a skinned window: a frame in the skin's own colours around the control
// that has the focus (around the chosen tab of a tab bar), drawn over everything else of the
// window, so a pilot who works with the keys always sees where they are. The styles' own focus
// rectangles are faint or missing on flat buttons, sliders and the skin's image buttons.
//
// It is drawn only while the keyboard is in use: the focus arriving by Tab, Backtab or a shortcut,
// or any key press in the window, shows it; a mouse press in the window hides it again. A pilot who
// only uses the mouse never sees it, so the window looks exactly as before for them.
//
// A QFocusFrame, so that it is no control of its own: the mouse goes through it and the
// accessibility tree leaves it out.

#include <QFocusFrame>
#include <QPointer>

namespace gyvar {

class FocusFrame : public QFocusFrame {
    Q_OBJECT

public:
    // Marks the focus inside `window`, a top-level window; a child of it.
    explicit FocusFrame(QWidget* window);
    ~FocusFrame() override;

    // The skin's frame blue, and the light line inside it that keeps the mark visible on the dark
    // title bar.
    static QColor markColour();
    static QColor innerColour();
    // Line widths: the mark lies this far outside the control (inside the window's edge).
    static constexpr int kMarkWidth = 2;
    static constexpr int kInnerWidth = 1;

    bool keyboardInUse() const { return keyboard_; }
    QWidget* target() const { return target_; }
    // The control's part that the mark surrounds, in the window's coordinates.
    QRect markedRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setKeyboardInUse(bool on);
    void follow(QWidget* now);
    void refresh();
    bool belongs(const QObject* o) const;

    QWidget* window_;
    QPointer<QWidget> target_;
    bool keyboard_ = false;
    QMetaObject::Connection tabConnection_;
};

} // namespace gyvar
