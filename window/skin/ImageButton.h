#pragma once
// A button drawn in the skin's own pictures: the close and minimise buttons of the frameless main
// window and the OK and close buttons of the message balloon, which a push button drawn by the
// style would not match. It shows one of three pictures of an image list (at base index + state)
// over an image control: hovered (state 0), normal (1) and pressed (2).
//
// At most one image button in the whole program is drawn hovered: the hot button. It goes back to
// normal on a move over a window's surface or over another image button (clearHotButton), not when
// the pointer leaves it, so a button left straight across the window's edge stays lit until the
// pointer comes back.
//
// The button takes over the image's mouse down, move and up; the click itself stays with the
// image (ImageControl::clicked), so the window connects to that. The button is a child of its
// image and lives as long as the image, i.e. as long as the window.
//
// It also works from the keyboard, like any push button: Tab reaches the image (a mouse click
// does not move the focus, so nothing changes for the mouse), Space draws it pressed and clicks on
// release, Enter and Return click at once.

#include <QObject>

#include "window/skin/ImageList.h"

namespace gyvar {

class ImageControl;

class ImageButton : public QObject {
    Q_OBJECT

public:
    enum State { Hovered = 0, Normal = 1, Pressed = 2 };

    // Stores its inputs, installs itself on the image's mouse events and draws the normal state.
    ImageButton(ImageControl* image, const ImageList& stateList, int baseIndex);
    ~ImageButton() override;

    // Draws picture (base index + state) into the image.
    void draw(int state);

    ImageControl* image() const { return image_; }
    int baseIndex() const { return baseIndex_; }
    int state() const { return state_; }
    bool lit() const { return lit_; }
    bool held() const { return held_; }

    // The image button an image carries, or nullptr.
    static ImageButton* of(const ImageControl* image);
    // The one button drawn hovered by a mouse move, or nullptr.
    static ImageButton* hotButton();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ImageControl* image_;
    ImageList stateList_;
    int baseIndex_;
    int state_ = Normal;
    bool lit_ = false;
    bool held_ = false;
};

// If there is a hot button, draws it normal and forgets it.
void clearHotButton();

} // namespace gyvar
