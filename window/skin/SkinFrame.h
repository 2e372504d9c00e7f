#pragma once
// The frame of the borderless main window. Without a system frame the window has to draw its own
// border, carry its own minimise and close buttons and be movable by its surface; this object does
// all of that for a window whose form holds the pieces by name: the border pictures Image1, ImageT,
// ImageTr, ImageL, ImageR, ImageBl, ImageB, ImageBr, the buttons ButtonCls and ButtonMin, and the
// logo Image9. Pieces a form lacks are skipped.
//
// The window is of fixed size, so the frame is laid out once, when the object is made: make it
// after the window has its size. The window then only connects the clicked() of ButtonCls and
// ButtonMin to its close and minimise.

#include <QObject>

#include "window/skin/ImageList.h"

class QWidget;

namespace gyvar {

class ImageButton;
class WindowDrag;

class SkinFrame : public QObject {
    Q_OBJECT

public:
    // Paints the border pictures beneath every control, disables them and the logo so that a
    // press on them drags the window, drives the two frame buttons by image buttons, installs the
    // drag and lays the frame out for the window's present size.
    explicit SkinFrame(QWidget* window);

    // Puts `control` behind every other control of the window but still above the border
    // pictures: a panel meant to be covered by the others must not hide the frame.
    void sendToBack(QWidget& control);

    // The strips of the two frame buttons: three pictures each, hovered / normal / pressed.
    static ImageList closeButtonList();     // 3 x 43 x 22, resources/btn_close.xpm (compiled in)
    static ImageList minimizeButtonList();  // 3 x 26 x 22, resources/btn_min.xpm (compiled in)

    ImageButton* closeButton() const { return close_; }
    ImageButton* minimizeButton() const { return minimize_; }
    WindowDrag* drag() const { return drag_; }

private:
    void layOut();
    void lowerPieces();

    QWidget* window_;
    ImageButton* close_ = nullptr;
    ImageButton* minimize_ = nullptr;
    WindowDrag* drag_ = nullptr;
};

} // namespace gyvar
