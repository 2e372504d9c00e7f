#include "window/skin/ImageControl.h"

#include <QMouseEvent>
#include <QFile>
#include <QPainter>

#include "window/skin/PictureFile.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initGyvarPictures()
{
    Q_INIT_RESOURCE(gyvar);
}

namespace gyvar {

void ImageControl::ensureResources()
{
    static const bool done = [] {
        initGyvarPictures();
        return true;
    }();
    (void)done;
}

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    ensureResources();
    // Moves without a button must reach a disabled image so that it can hand them on to its
    // window (the window clears the hovered image button on every move over its surface).
    setMouseTracking(true);
}

bool ImageControl::isDrawing() const
{
    return picture_.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

QString ImageControl::doubleSizeName(const QString& resource)
{
    const qsizetype dot = resource.lastIndexOf(QLatin1Char('.'));
    if (dot <= resource.lastIndexOf(QLatin1Char('/'))) return resource + QLatin1String("@2x");
    return resource.left(dot) + QLatin1String("@2x") + resource.mid(dot);
}

int ImageControl::wantedScale() const
{
    return isDrawing() && devicePixelRatioF() > 1.0 && QFile::exists(doubleSizeName(picture_)) ? 2 : 1;
}

void ImageControl::setPicture(const QString& resource)
{
    picture_ = resource;
    invalidate();
}

void ImageControl::setStretch(bool on)
{
    stretch_ = on;
    update();
}

void ImageControl::setPixmap(const QPixmap& pixmap)
{
    pixmap_ = pixmap;
    stale_ = false;
    update();
}

QPixmap ImageControl::pixmap() const
{
    if (stale_) render();
    return pixmap_;
}

void ImageControl::copyPictureFrom(const ImageControl& other)
{
    picture_ = other.picture_;
    // Shown until the copy is loaded at this control's own scale, at its next paint or request.
    pixmap_ = other.pixmap_;
    invalidate();
}

void ImageControl::invalidate()
{
    stale_ = true;
    update();
}

void ImageControl::render() const
{
    stale_ = false;
    if (picture_.isEmpty()) return;
    // A drawing comes at the screen's scale where the build made one for it (1x and 2x), so that
    // it stays sharp at 200 %; a bitmap always comes at its own size.
    if (wantedScale() == 2) {
        pixmap_ = PictureFile::read(doubleSizeName(picture_));
        pixmap_.setDevicePixelRatio(2.0);
    } else {
        pixmap_ = PictureFile::read(picture_);
    }
}

void ImageControl::paintEvent(QPaintEvent*)
{
    // A window moved to a screen of another scale gets the drawings made for that scale.
    if (stale_ || (isDrawing() && !qFuzzyCompare(pixmap_.devicePixelRatio(), qreal(wantedScale())))) render();
    if (pixmap_.isNull()) return;
    QPainter p(this);
    // A drawing fills its control, as a stretched bitmap does. The drawings are made at the size
    // they are shown, so nothing is scaled; the one that is stretched (the progress strip) is the
    // same in every column, which stretching pixel by pixel keeps exact.
    if (stretch_ || isDrawing()) {
        p.drawPixmap(rect(), pixmap_);
    } else {
        p.drawPixmap(0, 0, pixmap_);
    }
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    // Accepted, so a press on an enabled image never reaches the window and never drags it.
    pressedInside_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const bool click = pressedInside_ && rect().contains(event->position().toPoint());
    pressedInside_ = false;
    if (click) Q_EMIT clicked();
}

} // namespace gyvar
