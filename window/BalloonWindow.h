#pragma once
// A speech balloon that points at a control: the program's way of telling the pilot something
// about the control they just used without stopping them with a modal dialog. The balloon is
// composed from a small style picture so it matches the skinned main window, and the window is cut
// to its outline, tail included, so nothing square shows around it. It stays on top, goes away by
// itself after a time, on Enter or Escape, or by its OK and close buttons, and can be dragged
// aside by its body when it covers something.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "window/skin/ImageList.h"

class QTimer;

namespace gyvar {

class ImageButton;
class ImageControl;
class WindowDrag;

class BalloonWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTailWidth = 20;

    explicit BalloonWindow(QWidget* parent = nullptr);
    ~BalloonWindow() override;

    // Sizes the window to width x height (values below 1 keep the current one), composes the
    // balloon with its tail centred on tailPos (below 1: a third of the width) and cuts the window
    // to it. Does nothing if the balloon is already shaped for this size and tail side.
    void shapeBalloon(int width, int height, int tailPos, bool tailBelow);
    // Moves the window so that its tail points at the screen point (x, y), kept on that screen.
    void placeAt(int x, int y);
    // Starts the auto-hide timer for a positive time (restarting it), then shows the window.
    virtual void showFor(int milliseconds);

    // Goes along with `owner` (the main window): hidden while the owner is minimised or hidden, so
    // that no balloon floats over other programs, and shown again when it comes back, unless it
    // was dismissed or its time ran out meanwhile. A message shown meanwhile waits for it too.
    void followOwner(QWidget* owner);
    bool waitingForOwner() const { return waitingForOwner_; }
    void setVisible(bool visible) override;

    bool shaped() const { return shaped_; }
    int tailLeft() const { return tailLeft_; }
    bool tailBelow() const { return tailBelow_; }
    // The balloon as composed by the last shapeBalloon, at the window's size.
    QImage balloon() const { return balloon_; }
    QColor keyColour() const;
    ImageControl* imageBackground() const { return imageBackground_; }
    ImageControl* imageCls() const { return imageCls_; }
    ImageControl* imageOK() const { return imageOK_; }
    QTimer* autoHideTimer() const { return autoHideTimer_; }
    WindowDrag* drag() const { return drag_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void hideOnTimeout();
    void onCloseClicked();
    void onOkClicked();

    bool shaped_ = false;
    int tailLeft_ = 0;
    bool tailBelow_ = false;

private:
    ImageControl* imageStyle_;
    ImageControl* imageBackground_;
    ImageControl* imageCls_;
    ImageControl* imageOK_;
    ImageList buttonImages_;
    QTimer* autoHideTimer_;
    WindowDrag* drag_;
    ImageButton* okButton_;
    ImageButton* closeButton_;
    QImage style_;
    QImage balloon_;
    QPointer<QWidget> owner_;
    bool waitingForOwner_ = false;
    bool hidingForOwner_ = false;

    bool ownerAway() const;
};

} // namespace gyvar
