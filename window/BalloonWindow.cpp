/*
 * Builds the balloon popup and keeps it in step with its owner window. The constructor lays out
 * the background, close and OK images and loads the style picture. shapeBalloon composes body and
 * tail from that picture into one image, shows it as the background and cuts the window to it.
 * placeAt relies on the tail position and side that shapeBalloon stored, so shaping comes first.
 * showFor starts the auto-hide timer and shows the window unless the owner is away; the owner's
 * event filter and setVisible share waitingForOwner_ and hidingForOwner_ to decide whether a
 * hidden balloon returns with its owner.
 */
#include "window/BalloonWindow.h"

#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include "window/skin/ImageButton.h"
#include "window/skin/ImageControl.h"
#include "window/skin/WindowDrag.h"

namespace gyvar {

namespace {

// kCorner and kTail match the block sizes cut from the style picture in shapeBalloon (7-pixel
// corners, 21-row tail pieces); if they differ, the pieces are stretched instead of copied one to
// one.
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

BalloonWindow::BalloonWindow(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormTip"));
    setAutoFillBackground(true);
    // Pure green is the same colour keyColour() falls back to when the style picture is missing.
    setWindowColour(this, QColor(0, 255, 0));
    resize(231, 141);

    // The popup's face is the Chinese system font SimSun at 12 pixels; where it is not installed,
    // Qt picks the nearest face it has.
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun")});
    f.setPixelSize(12);
    setFont(f);

    imageStyle_ = new ImageControl(this);
    imageStyle_->setObjectName(QStringLiteral("ImageStyle"));
    imageStyle_->setPicture(QStringLiteral(":/pictures/tip_style.xpm"));
    imageStyle_->setGeometry(0, 0, 20, 57);
    imageStyle_->setEnabled(false);
    imageStyle_->hide();
    // Kept as a 32-bit copy so that shapeBalloon and keyColour can read its pixels; if the
    // resource fails to load it is null, and no body is drawn.
    style_ = QImage(QStringLiteral(":/pictures/tip_style.xpm")).convertToFormat(QImage::Format_RGB32);

    imageBackground_ = new ImageControl(this);
    imageBackground_->setObjectName(QStringLiteral("ImageBackground"));
    imageBackground_->setGeometry(0, 0, width(), height());
    imageBackground_->setEnabled(false);

    buttonImages_ = ImageList(QStringLiteral(":/pictures/tip_buttons.xpm"), QSize(kButton, kButton));
    imageCls_ = new ImageControl(this);
    imageCls_->setObjectName(QStringLiteral("ImageCls"));
    // The close image sits kCorner pixels in from the right edge and OK one pixel to its left,
    // both 25 down, the same top shapeBalloon computes as kTail + kCorner - 3.
    imageCls_->setGeometry(width() - kCorner - kButton, 25, kButton, kButton);
    imageCls_->setCursor(Qt::PointingHandCursor);
    imageOK_ = new ImageControl(this);
    imageOK_->setObjectName(QStringLiteral("ImageOK"));
    imageOK_->setGeometry(imageCls_->x() - kButton - 1, 25, kButton, kButton);
    imageOK_->setCursor(Qt::PointingHandCursor);

    autoHideTimer_ = new QTimer(this);
    autoHideTimer_->setObjectName(QStringLiteral("TimerAutoHide"));
    connect(autoHideTimer_, &QTimer::timeout, this, &BalloonWindow::hideOnTimeout);

    drag_ = new WindowDrag(this);
    // Both buttons take their pictures from the same strip of 18x18 images, each starting at its
    // own index.
    closeButton_ = new ImageButton(imageCls_, buttonImages_, 0);
    okButton_ = new ImageButton(imageOK_, buttonImages_, 3);
    connect(imageCls_, &ImageControl::clicked, this, &BalloonWindow::onCloseClicked);
    connect(imageOK_, &ImageControl::clicked, this, &BalloonWindow::onOkClicked);
}

// The timer and image controls are Qt children of the window and are destroyed with it; only the
// two buttons are deleted here.
BalloonWindow::~BalloonWindow()
{
    delete okButton_;
    delete closeButton_;
}

// The colour of the style picture's top-left pixel marks holes: shapeBalloon fills its canvas with
// it and cuts away every pixel of that colour.
QColor BalloonWindow::keyColour() const
{
    return style_.isNull() ? QColor(0, 255, 0) : QColor(style_.pixel(0, 0));
}

void BalloonWindow::shapeBalloon(int width, int height, int tailPos, bool tailBelow)
{
    if (width < 1) width = this->width();
    if (height < 1) height = this->height();
    // tailPos is not part of this check, so a call that only changes the tail position on a
    // balloon already shaped for this size and side keeps the old tail.
    if (shaped_ && width == this->width() && height == this->height() && tailBelow == tailBelow_) return;

    resize(width, height);
    const int W = width;
    const int H = height;
    imageBackground_->setGeometry(0, 0, W, H);
    imageBackground_->setEnabled(false);

    const QRgb key = keyColour().rgb();
    // Example: W = 231 and tailPos 0 give the centre 77, so tailLeft_ = 67 and the 20-pixel tail
    // covers columns 67 to 86.
    tailLeft_ = (tailPos > 0 ? tailPos : W / 3) - 10;

    const int buttonTop = kTail + kCorner - 3;
    imageCls_->move(W - kCorner - imageCls_->width(), buttonTop);
    // isVisibleTo checks the close image even while the balloon itself is not shown; when close is
    // hidden, OK takes its place.
    if (imageCls_->isVisibleTo(this)) imageOK_->move(imageCls_->x() - imageOK_->width() - 1, buttonTop);
    else imageOK_->move(imageCls_->x(), buttonTop);

    // The window's fill takes the style's pixel (7, 7), the same one stretched over the body's
    // centre below, so any area the background image leaves uncovered matches the body.
    const QColor fill = style_.isNull() ? QColor(255, 248, 220) : QColor(style_.pixel(7, 7));
    setWindowColour(this, fill);

    QImage work(W, H, QImage::Format_RGB32);
    // Starting from the key colour, every pixel the style picture does not paint becomes a hole;
    // with no style picture the whole image stays key-coloured.
    work.fill(key);
    if (!style_.isNull()) {
        QPainter p(&work);
        // Source mode writes the style's pixels unblended, so key-coloured pixels inside the
        // picture stay exact and are cut away too.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        auto copy = [&](QRect src, QRect dst) {
            // Targets of zero or negative size are skipped: a window no wider than two corners
            // gets no middle pieces, e.g. W = 14 leaves a top edge from 7 to 7.
            if (dst.width() > 0 && dst.height() > 0) p.drawImage(dst, style_, src);
        };
        // Rectangles as (left, top, right, bottom) with right and bottom excluded.
        auto r = [](int l, int t, int rr, int b) { return QRect(l, t, rr - l, b - t); };
        const int c = kCorner;
        const int t = kTail;
        // The four 7x7 corners are copied one to one; the edges and the centre stretch
        // single-pixel rows or columns across the rest. The body runs from kTail below the top to
        // kTail above the bottom, leaving room for the tail on either side.
        copy(r(0, 0, 7, 7), r(0, t, c, t + c));
        copy(r(13, 0, 20, 7), r(W - c, t, W, t + c));
        copy(r(0, 8, 7, 15), r(0, H - t - c, c, H - t));
        copy(r(13, 8, 20, 15), r(W - c, H - t - c, W, H - t));
        copy(r(8, 0, 9, 7), r(c, t, W - c, t + c));
        copy(r(0, 7, 7, 8), r(0, t + c, c, H - t - c));
        copy(r(7, 8, 8, 15), r(c, H - t - c, W - c, H - t));
        copy(r(13, 7, 20, 8), r(W - c, t + c, W, H - t - c));
        copy(r(7, 7, 8, 8), r(c, t + c, W - c, H - t - c));
        // The tail's base row lands on the body's outline row and opens it under the tail.
        if (tailBelow) copy(r(0, 15, 20, 36), r(tailLeft_, H - t - 1, tailLeft_ + kTailWidth, H - 1));
        else copy(r(0, 36, 20, 57), r(tailLeft_, 1, tailLeft_ + kTailWidth, t + 1));
    }

    tailBelow_ = tailBelow;
    balloon_ = work;
    imageBackground_->setPixmap(QPixmap::fromImage(work));
    update();

    // Every key-coloured pixel is a hole. The mask is taken from the composed picture in one pass;
    // it is in the window's own (logical) coordinates, so scaled screens cut the same shape.
    // The region of this bitmap is exactly the pixels that are not of the key colour.
    const QImage keyBits = work.createMaskFromColor(key, Qt::MaskInColor);
    setMask(QRegion(QBitmap::fromImage(keyBits)));

    if (isVisible()) raise();
    shaped_ = true;
}

void BalloonWindow::placeAt(int x, int y)
{
    // Example: with tailLeft_ = 67 and x = 500, X = 500 - 67 - 20 = 413, so the tail strip's right
    // end lands on x. With the tail below, the window's bottom edge sits on y, otherwise its top.
    int X = x - tailLeft_ - kTailWidth;
    int Y = tailBelow_ ? y - height() : y;
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect s = screen->geometry();
        // The right and bottom checks come last, so they decide the position when the window is
        // larger than the screen.
        if (X < s.left()) X = s.left();
        if (X + width() > s.left() + s.width()) X = s.left() + s.width() - width();
        if (Y < s.top()) Y = s.top();
        if (Y + height() > s.top() + s.height()) Y = s.top() + s.height() - height();
    }
    move(X, Y);
}

void BalloonWindow::showFor(int milliseconds)
{
    // A time of zero or less leaves the timer as it is, running or not. The timer also runs while
    // the balloon waits for an absent owner, so the time can run out unseen, and that hide ends
    // the wait.
    if (milliseconds > 0) {
        autoHideTimer_->stop();
        autoHideTimer_->setInterval(milliseconds);
        autoHideTimer_->start();
    }
    if (ownerAway()) {
        waitingForOwner_ = true;
        return;
    }
    show();
    raise();
    activateWindow();
}

void BalloonWindow::followOwner(QWidget* owner)
{
    // The filter moves from the old owner to the new one, so only one owner is watched at a time.
    if (owner_) owner_->removeEventFilter(this);
    owner_ = owner;
    if (owner_) owner_->installEventFilter(this);
}

bool BalloonWindow::ownerAway() const
{
    // owner_ is a QPointer, so a destroyed owner reads as null and the balloon is then never held
    // back.
    return owner_ && (owner_->isMinimized() || !owner_->isVisible());
}

void BalloonWindow::setVisible(bool visible)
{
    // Hidden by anyone but the owner's going away (the timer, OK, Escape, the start of a scan): the
    // message is over and does not come back with the owner.
    if (!visible && !hidingForOwner_) waitingForOwner_ = false;
    QWidget::setVisible(visible);
}

bool BalloonWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == owner_ && owner_) {
        const QEvent::Type t = event->type();
        // Minimising sends WindowStateChange, and hiding or showing the owner sends Hide or Show;
        // each case is settled by ownerAway.
        if (t == QEvent::WindowStateChange || t == QEvent::Hide || t == QEvent::Show) {
            if (ownerAway()) {
                if (isVisible()) {
                    // Raising hidingForOwner_ around hide() keeps setVisible from clearing the
                    // wait, which is then set so the balloon returns with the owner.
                    hidingForOwner_ = true;
                    hide();
                    hidingForOwner_ = false;
                    waitingForOwner_ = true;
                }
            } else if (waitingForOwner_) {
                // Only a balloon still waiting comes back; one dismissed or timed out meanwhile
                // had its wait cleared by setVisible.
                waitingForOwner_ = false;
                show();
                raise();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BalloonWindow::hideOnTimeout()
{
    autoHideTimer_->stop();
    hide();
}

void BalloonWindow::onCloseClicked()
{
    // Stopping the timer on every dismissal keeps an old countdown from hiding a balloon shown
    // again later with showFor(0), which leaves the timer untouched.
    autoHideTimer_->stop();
    hide();
}

void BalloonWindow::onOkClicked()
{
    autoHideTimer_->stop();
    hide();
}

void BalloonWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes and Return or Enter acknowledges; both stop the timer and hide. Other keys go
    // on to QWidget.
    switch (event->key()) {
    case Qt::Key_Escape:
        onCloseClicked();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onOkClicked();
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

} // namespace gyvar
