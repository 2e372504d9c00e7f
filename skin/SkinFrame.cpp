/*
 * Dresses a borderless window in a painted frame made of eight named image controls, and adds
 * close and minimize buttons and a window drag. The constructor gives each frame piece it finds
 * its default picture and stretch, and disables the pieces and the logo so presses fall through to
 * the window. It also wraps the buttons in ImageButtons, adds a WindowDrag when the window has
 * none, lays the frame out, and then filters the window's resize events so layOutFrame() runs at
 * every new size. Pieces missing from the window are skipped everywhere.
 */
#include "skin/SkinFrame.h"

#include <iterator>

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

#include "skin/ImageButton.h"
#include "skin/ImageControl.h"
#include "skin/WindowDrag.h"

namespace gyvar {

namespace {

struct FramePiece {
    const char* name;
    const char* picture;
    bool stretch;
};

// Drawing order: later pieces paint over earlier ones.
constexpr FramePiece kPieces[] = {
    {"Image1", ":/pictures/frame_tl.xpm", false},  {"ImageT", ":/pictures/frame_t.xpm", true},
    {"ImageTr", ":/pictures/frame_tr.xpm", false}, {"ImageL", ":/pictures/frame_l.xpm", true},
    {"ImageBl", ":/pictures/frame_bl.xpm", false}, {"ImageB", ":/pictures/frame_b.xpm", true},
    {"ImageBr", ":/pictures/frame_br.xpm", false}, {"ImageR", ":/pictures/frame_r.xpm", true},
};

// Searches by object name anywhere under the window and returns null when there is no match.
QWidget* piece(QWidget& window, const char* name)
{
    return window.findChild<QWidget*>(QLatin1String(name));
}

// Lowering from last to first leaves the pieces at the bottom of the stacking order in kPieces
// order, first piece lowest.
void lowerPieces(QWidget& window)
{
    for (auto it = std::rbegin(kPieces); it != std::rend(kPieces); ++it) {
        if (QWidget* w = piece(window, it->name)) w->lower();
    }
}

} // namespace

// The control goes beneath the other controls, but the pieces are lowered again after it, so it
// stays above the frame.
void SkinFrame::sendToBack(QWidget& window, QWidget& control)
{
    control.lower();
    lowerPieces(window);
}

ImageList SkinFrame::closeButtonList()
{
    return ImageList(QStringLiteral(":/pictures/btn_close.xpm"), QSize(43, 22));
}

ImageList SkinFrame::minimizeButtonList()
{
    return ImageList(QStringLiteral(":/pictures/btn_min.xpm"), QSize(26, 22));
}

// Only the right and bottom edges follow the size; the left and top pieces keep their designed
// positions. Order matters: the top and bottom edges are sized from the corners' new x, the bottom
// row moves to the bottom-right corner's new y, and the right edge ends where that corner starts.
// For example, W 400 with a 10-wide top-right corner puts that corner at x 390, and a top edge at
// x 10 becomes 380 wide.
void SkinFrame::layOutFrame(QWidget& window, QSize size)
{
    const int W = size.width();
    const int H = size.height();
    QWidget* tr = piece(window, "ImageTr");
    QWidget* br = piece(window, "ImageBr");
    QWidget* t = piece(window, "ImageT");
    QWidget* b = piece(window, "ImageB");
    QWidget* bl = piece(window, "ImageBl");
    QWidget* r = piece(window, "ImageR");
    QWidget* l = piece(window, "ImageL");
    QWidget* cls = piece(window, "ButtonCls");
    QWidget* min = piece(window, "ButtonMin");

    if (tr) tr->move(W - tr->width(), tr->y());
    if (br) br->move(W - br->width(), br->y());
    if (t && tr) t->resize(tr->x() - t->x(), t->height());
    if (b && br) b->resize(br->x() - b->x(), b->height());
    if (br) br->move(br->x(), H - br->height());
    if (b && br) b->move(b->x(), br->y());
    if (bl && br) bl->move(bl->x(), br->y());
    if (r) r->move(W - r->width(), r->y());
    if (r && br) r->resize(r->width(), br->y() - r->y());
    // The left edge takes the right edge's height.
    if (l && r) l->resize(l->width(), r->height());
    if (cls) cls->move(W - cls->width(), cls->y());
    // Minimize sits just left of close.
    if (min && cls) min->move(cls->x() - min->width(), min->y());
}

SkinFrame::SkinFrame(QWidget* window) : QObject(window), window_(window)
{
    for (const FramePiece& p : kPieces) {
        auto* image = window->findChild<ImageControl*>(QLatin1String(p.name));
        if (!image) continue;
        // A picture set in the form is kept; only a blank one takes the default.
        if (image->picture().isEmpty()) image->setPicture(QLatin1String(p.picture));
        image->setStretch(p.stretch);
        image->setEnabled(false);
    }
    if (auto* logo = window->findChild<ImageControl*>(QStringLiteral("Image9"))) logo->setEnabled(false);
    // The frame is painted on the window itself: beneath every control, in its drawing order.
    lowerPieces(*window);

    if (auto* cls = window->findChild<ImageControl*>(QStringLiteral("ButtonCls"))) {
        close_ = ImageButton::of(cls);
        if (!close_) close_ = new ImageButton(cls, closeButtonList(), 0);
    }
    if (auto* min = window->findChild<ImageControl*>(QStringLiteral("ButtonMin"))) {
        minimize_ = ImageButton::of(min);
        if (!minimize_) minimize_ = new ImageButton(min, minimizeButtonList(), 0);
    }
    // Only a WindowDrag that is a direct child counts; one is made when there is none.
    drag_ = window->findChild<WindowDrag*>(QString(), Qt::FindDirectChildrenOnly);
    if (!drag_) drag_ = new WindowDrag(window);

    layOutFrame(*window, window->size());
    window->installEventFilter(this);
}

// Returns false, so the window still gets its own handling of every event, resizes included.
bool SkinFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        layOutFrame(*window_, static_cast<QResizeEvent*>(event)->size());
    return false;
}

} // namespace gyvar
