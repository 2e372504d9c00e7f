#include "window/skin/SkinFrame.h"

#include <iterator>

#include <QWidget>

#include "window/skin/ImageButton.h"
#include "window/skin/ImageControl.h"
#include "window/skin/WindowDrag.h"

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

// The frame buttons' strips, compiled in from the same files the resources hold: they are drawn
// while the window is built, and a picture read through Qt's image reader there would be the
// first, which looks through the system's image plugins before it reads anything.
#include "resources/btn_close.xpm"
#include "resources/btn_min.xpm"

QWidget* piece(const QWidget& window, const char* name)
{
    return window.findChild<QWidget*>(QLatin1String(name));
}

} // namespace

ImageList SkinFrame::closeButtonList()
{
    return ImageList(btn_close_xpm, QSize(43, 22));
}

ImageList SkinFrame::minimizeButtonList()
{
    return ImageList(btn_min_xpm, QSize(26, 22));
}

SkinFrame::SkinFrame(QWidget* window) : QObject(window), window_(window)
{
    for (const FramePiece& p : kPieces) {
        auto* image = window->findChild<ImageControl*>(QLatin1String(p.name));
        if (!image) continue;
        if (image->picture().isEmpty()) image->setPicture(QLatin1String(p.picture));
        image->setStretch(p.stretch);
        image->setEnabled(false);
    }
    if (auto* logo = window->findChild<ImageControl*>(QStringLiteral("Image9"))) logo->setEnabled(false);
    lowerPieces();

    if (auto* cls = window->findChild<ImageControl*>(QStringLiteral("ButtonCls"))) {
        close_ = ImageButton::of(cls);
        if (!close_) close_ = new ImageButton(cls, closeButtonList(), 0);
    }
    if (auto* min = window->findChild<ImageControl*>(QStringLiteral("ButtonMin"))) {
        minimize_ = ImageButton::of(min);
        if (!minimize_) minimize_ = new ImageButton(min, minimizeButtonList(), 0);
    }
    drag_ = window->findChild<WindowDrag*>(QString(), Qt::FindDirectChildrenOnly);
    if (!drag_) drag_ = new WindowDrag(window);

    layOut();
}

void SkinFrame::sendToBack(QWidget& control)
{
    control.lower();
    lowerPieces();
}

// The frame is painted on the window itself: beneath every control, in its drawing order.
void SkinFrame::lowerPieces()
{
    for (auto it = std::rbegin(kPieces); it != std::rend(kPieces); ++it) {
        if (QWidget* w = piece(*window_, it->name)) w->lower();
    }
}

// The right-hand pieces first, then the bands and edges that follow them, then the buttons: each
// step reads what the steps before it placed.
void SkinFrame::layOut()
{
    const int W = window_->width();
    const int H = window_->height();
    QWidget* tr = piece(*window_, "ImageTr");
    QWidget* br = piece(*window_, "ImageBr");
    QWidget* t = piece(*window_, "ImageT");
    QWidget* b = piece(*window_, "ImageB");
    QWidget* bl = piece(*window_, "ImageBl");
    QWidget* r = piece(*window_, "ImageR");
    QWidget* l = piece(*window_, "ImageL");
    QWidget* cls = piece(*window_, "ButtonCls");
    QWidget* min = piece(*window_, "ButtonMin");

    if (tr) tr->move(W - tr->width(), tr->y());
    if (br) br->move(W - br->width(), br->y());
    if (t && tr) t->resize(tr->x() - t->x(), t->height());
    if (b && br) b->resize(br->x() - b->x(), b->height());
    if (br) br->move(br->x(), H - br->height());
    if (b && br) b->move(b->x(), br->y());
    if (bl && br) bl->move(bl->x(), br->y());
    if (r) r->move(W - r->width(), r->y());
    if (r && br) r->resize(r->width(), br->y() - r->y());
    if (l && r) l->resize(l->width(), r->height());
    if (cls) cls->move(W - cls->width(), cls->y());
    if (min && cls) min->move(cls->x() - min->width(), min->y());
}

} // namespace gyvar
