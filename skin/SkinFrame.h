#pragma once
// The skinned frame of the borderless main window: eight border pictures and the minimise and
// close image buttons, found on the window by their names:
//   Image1, ImageT, ImageTr (top row, 70 high), ImageL, ImageR (side edges from y 70),
//   ImageBl, ImageB, ImageBr (bottom row, 32 high), ButtonCls (43 x 22), ButtonMin (26 x 22),
//   and the logo Image9.
//
// Two ways to use it:
//  - SkinFrame::layOutFrame(window, size) alone, from the window's resize handler;
//  - or a SkinFrame object made once at the end of the window's construction. It gives the border
//    images their pictures (where the form left them empty), disables them and the logo so that
//    presses on them drag, drives ButtonCls and ButtonMin by image buttons, installs the drag rule
//    and runs layOutFrame now and on every later size change. The window then only connects
//    ButtonCls/ButtonMin's clicked() to its close and minimise handlers.

#include <QObject>
#include <QSize>

#include "skin/ImageList.h"

class QWidget;

namespace gyvar {

class ImageButton;
class WindowDrag;

class SkinFrame : public QObject {
    Q_OBJECT

public:
    explicit SkinFrame(QWidget* window);

    // Lays the frame out for a window of `size`, in the fixed order the pieces depend on each other:
    // the right-hand pieces first, then the bands and edges that follow them, then the buttons.
    // Pieces missing from the window are skipped.
    static void layOutFrame(QWidget& window, QSize size);

    // Puts `control` behind every other control of the window but still above the frame pictures,
    // which are painted on the window itself, beneath all controls.
    static void sendToBack(QWidget& window, QWidget& control);

    // The strips of the two frame buttons: three pictures each, hovered / normal / pressed.
    static ImageList closeButtonList();     // ImageClsButton: 3 x 43 x 22, ":/pictures/btn_close.xpm"
    static ImageList minimizeButtonList();  // ImageMinButton: 3 x 26 x 22, ":/pictures/btn_min.xpm"

    ImageButton* closeButton() const { return close_; }
    ImageButton* minimizeButton() const { return minimize_; }
    WindowDrag* drag() const { return drag_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    ImageButton* close_ = nullptr;
    ImageButton* minimize_ = nullptr;
    WindowDrag* drag_ = nullptr;
};

} // namespace gyvar
