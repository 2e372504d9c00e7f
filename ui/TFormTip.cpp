/*
 * Shows a frameless, always-on-top tool window drawn as a speech balloon. ShapeBalloon builds the
 * body and tail from tiles of the style picture, shows the result through ImageBackground and cuts
 * every key-coloured pixel out of the window. PlaceAt then moves the window so the tail lands at a
 * screen point, and ShowFor starts the auto-hide timer and shows it; shape before placing, since
 * PlaceAt reads TailLeft, TailBelow and height(). With an owner set by followOwner, an event
 * filter hides the tip while the owner is minimized or hidden and brings it back when the owner
 * returns, unless it was dismissed meanwhile.
 */
#include "ui/TFormTip.h"

#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include "skin/ImageButton.h"
#include "skin/ImageControl.h"
#include "skin/WindowDrag.h"

namespace gyvar {

namespace {

constexpr int kCorner = 7;    // corner size of the body
constexpr int kTail = 21;     // height of the tail strip
constexpr int kButton = 18;   // OK and close images

void setWindowColour(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}

} // namespace

TFormTip::TFormTip(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormTip"));
    setAutoFillBackground(true);
    setWindowColour(this, QColor(0, 255, 0));
    resize(231, 141);

    // The popup's face is the Chinese system font SimSun at 12 pixels; where it is not installed,
    // Qt picks the nearest face it has.
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun")});
    f.setPixelSize(12);
    setFont(f);

    ImageStyle = new ImageControl(this);
    ImageStyle->setObjectName(QStringLiteral("ImageStyle"));
    ImageStyle->setPicture(QStringLiteral(":/pictures/tip_style.xpm"));
    ImageStyle->setGeometry(0, 0, 20, 57);
    ImageStyle->setEnabled(false);
    ImageStyle->hide();
    // Kept as an RGB32 image so pixel reads give plain colours: (0,0) is the key colour and (7,7)
    // the body fill; ImageStyle itself stays hidden.
    style_ = QImage(QStringLiteral(":/pictures/tip_style.xpm")).convertToFormat(QImage::Format_RGB32);

    ImageBackground = new ImageControl(this);
    ImageBackground->setObjectName(QStringLiteral("ImageBackground"));
    ImageBackground->setGeometry(0, 0, width(), height());
    ImageBackground->setEnabled(false);

    ImageList1 = ImageList(QStringLiteral(":/pictures/tip_buttons.xpm"), QSize(kButton, kButton));
    ImageCls = new ImageControl(this);
    ImageCls->setObjectName(QStringLiteral("ImageCls"));
    ImageCls->setGeometry(width() - kCorner - kButton, 25, kButton, kButton);
    ImageCls->setCursor(Qt::PointingHandCursor);
    ImageOK = new ImageControl(this);
    ImageOK->setObjectName(QStringLiteral("ImageOK"));
    ImageOK->setGeometry(ImageCls->x() - kButton - 1, 25, kButton, kButton);
    ImageOK->setCursor(Qt::PointingHandCursor);

    TimerAutoHide = new QTimer(this);
    TimerAutoHide->setObjectName(QStringLiteral("TimerAutoHide"));
    connect(TimerAutoHide, &QTimer::timeout, this, &TFormTip::TimerAutoHideTimer);

    drag_ = new WindowDrag(this);
    closeButton_ = new ImageButton(ImageCls, ImageList1, 0);
    okButton_ = new ImageButton(ImageOK, ImageList1, 3);
    connect(ImageCls, &ImageControl::clicked, this, &TFormTip::ImageClsClick);
    connect(ImageOK, &ImageControl::clicked, this, &TFormTip::ImageOKClick);
}

TFormTip::~TFormTip()
{
    // The two ImageButton helpers are deleted here, after the window's child controls they work on
    // still exist.
    delete okButton_;
    delete closeButton_;
}

QColor TFormTip::keyColour() const
{
    // Without a style picture the key falls back to the same pure green the constructor paints the
    // window with.
    return style_.isNull() ? QColor(0, 255, 0) : QColor(style_.pixel(0, 0));
}

void TFormTip::ShapeBalloon(int width, int height, int tailPos, bool tailBelow)
{
    // A width or height below 1 keeps the current one, so ShapeBalloon(0, 0, ...) re-shapes at the
    // present size.
    if (width < 1) width = this->width();
    if (height < 1) height = this->height();
    // Skips the work when size and tail side are unchanged; tailPos is not compared, so clearing
    // Shaped is what forces a redraw for a new tail position.
    if (Shaped && width == this->width() && height == this->height() && tailBelow == TailBelow) return;

    resize(width, height);
    const int W = width;
    const int H = height;
    ImageBackground->setGeometry(0, 0, W, H);
    ImageBackground->setEnabled(false);

    const QRgb key = keyColour().rgb();
    // Tail's left edge, 10 left of tailPos or of a third of the width: W 237 with tailPos 0 gives
    // 79 - 10 = 69.
    TailLeft = (tailPos > 0 ? tailPos : W / 3) - 10;

    // 21 + 7 - 3 = 25, the same top the constructor gives both buttons.
    const int buttonTop = kTail + kCorner - 3;
    ImageCls->move(W - kCorner - ImageCls->width(), buttonTop);
    // OK sits one pixel left of the close button while that is shown, else takes its place at the
    // right corner.
    if (ImageCls->isVisibleTo(this)) ImageOK->move(ImageCls->x() - ImageOK->width() - 1, buttonTop);
    else ImageOK->move(ImageCls->x(), buttonTop);

    // The body's centre tile colour, so the window background behind the picture matches the
    // balloon.
    const QColor fill = style_.isNull() ? QColor(255, 248, 220) : QColor(style_.pixel(7, 7));
    setWindowColour(this, fill);

    QImage work(W, H, QImage::Format_RGB32);
    // Starts all key colour, so every pixel no tile covers, including the tail strip beside the
    // tail, becomes a hole.
    work.fill(key);
    if (!style_.isNull()) {
        QPainter p(&work);
        // Source mode copies tile pixels as they are, so key-coloured pixels inside the tiles stay
        // key and are cut out too.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        auto copy = [&](QRect src, QRect dst) {
            if (dst.width() > 0 && dst.height() > 0) p.drawImage(dst, style_, src);
        };
        // Rectangles as (left, top, right, bottom) with right and bottom excluded.
        auto r = [](int l, int t, int rr, int b) { return QRect(l, t, rr - l, b - t); };
        const int c = kCorner;
        const int t = kTail;
        // The body spans rows t to H - t, leaving a 21-row tail strip above and below: with H 82
        // the body is rows 21 to 60, its four 7x7 corners copied unscaled.
        copy(r(0, 0, 7, 7), r(0, t, c, t + c));
        copy(r(13, 0, 20, 7), r(W - c, t, W, t + c));
        copy(r(0, 8, 7, 15), r(0, H - t - c, c, H - t));
        copy(r(13, 8, 20, 15), r(W - c, H - t - c, W, H - t));
        // Edges and centre are one-pixel rows or columns of the style, stretched to fill the space
        // between the corners.
        copy(r(8, 0, 9, 7), r(c, t, W - c, t + c));
        copy(r(0, 7, 7, 8), r(0, t + c, c, H - t - c));
        copy(r(7, 8, 8, 15), r(c, H - t - c, W - c, H - t));
        copy(r(13, 7, 20, 8), r(W - c, t + c, W, H - t - c));
        copy(r(7, 7, 8, 8), r(c, t + c, W - c, H - t - c));
        // The tail's base row lands on the body's outline row and opens it under the tail.
        if (tailBelow) copy(r(0, 15, 20, 36), r(TailLeft, H - t - 1, TailLeft + TailWidth, H - 1));
        else copy(r(0, 36, 20, 57), r(TailLeft, 1, TailLeft + TailWidth, t + 1));
    }

    TailBelow = tailBelow;
    balloon_ = work;
    ImageBackground->setPixmap(QPixmap::fromImage(work));
    update();

    // Every key-coloured pixel is a hole. The mask is taken from the composed picture in one pass;
    // it is in the window's own (logical) coordinates, so scaled screens cut the same shape.
    // The region of this bitmap is exactly the pixels that are not of the key colour.
    const QImage keyBits = work.createMaskFromColor(key, Qt::MaskInColor);
    setMask(QRegion(QBitmap::fromImage(keyBits)));

    // A new mask can drop the window behind others; raising only while visible avoids bringing a
    // hidden tip forward.
    if (isVisible()) raise();
    Shaped = true;
}

void TFormTip::PlaceAt(int x, int y)
{
    int X = x - TailLeft - TailWidth;
    // With the tail below, the window sits above the point: y 500 and height 82 give a top of 418.
    int Y = TailBelow ? y - height() : y;
    // Clamps against the screen holding the target point, or the primary one; the right and bottom
    // checks come last, so they win when the window is larger than the screen.
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect s = screen->geometry();
        if (X < s.left()) X = s.left();
        if (X + width() > s.left() + s.width()) X = s.left() + s.width() - width();
        if (Y < s.top()) Y = s.top();
        if (Y + height() > s.top() + s.height()) Y = s.top() + s.height() - height();
    }
    move(X, Y);
}

void TFormTip::ShowFor(int milliseconds)
{
    // Zero or a negative time starts no timer, so the tip stays until dismissed.
    if (milliseconds > 0) {
        // Stopped first so a repeated message gets its full interval again.
        TimerAutoHide->stop();
        TimerAutoHide->setInterval(milliseconds);
        TimerAutoHide->start();
    }
    // The timer still runs while waiting; if it fires, hide() clears waitingForOwner_ through
    // setVisible and the tip never appears.
    if (ownerAway()) {
        waitingForOwner_ = true;
        return;
    }
    show();
    raise();
    activateWindow();
}

void TFormTip::followOwner(QWidget* owner)
{
    // Moves the filter from the previous owner; a null owner ends following.
    if (owner_) owner_->removeEventFilter(this);
    owner_ = owner;
    if (owner_) owner_->installEventFilter(this);
}

bool TFormTip::ownerAway() const
{
    // Without an owner the tip is never away.
    return owner_ && (owner_->isMinimized() || !owner_->isVisible());
}

void TFormTip::setVisible(bool visible)
{
    // Hidden by anyone but the owner's going away (the timer, OK, Escape, the start of a scan): the
    // message is over and does not come back with the owner.
    if (!visible && !hidingForOwner_) waitingForOwner_ = false;
    QWidget::setVisible(visible);
}

bool TFormTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == owner_ && owner_) {
        const QEvent::Type t = event->type();
        if (t == QEvent::WindowStateChange || t == QEvent::Hide || t == QEvent::Show) {
            if (ownerAway()) {
                if (isVisible()) {
                    // The flag tells setVisible this hide is the owner's, so waitingForOwner_
                    // survives and is then set for the owner's return.
                    hidingForOwner_ = true;
                    hide();
                    hidingForOwner_ = false;
                    waitingForOwner_ = true;
                }
            } else if (waitingForOwner_) {
                waitingForOwner_ = false;
                show();
                raise();
            }
        }
    }
    // Returns the base result, so the owner's events are observed, never consumed.
    return QWidget::eventFilter(watched, event);
}

void TFormTip::TimerAutoHideTimer()
{
    // Stopped so the timer acts once, like a single shot.
    TimerAutoHide->stop();
    hide();
}

void TFormTip::ImageClsClick()
{
    TimerAutoHide->stop();
    hide();
}

void TFormTip::ImageOKClick()
{
    TimerAutoHide->stop();
    hide();
}

void TFormTip::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Escape acts as the close button and Enter as OK; other keys go to QWidget.
    case Qt::Key_Escape:
        ImageClsClick();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ImageOKClick();
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

} // namespace gyvar
