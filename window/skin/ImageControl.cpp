#include "window/skin/ImageControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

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

bool ImageControl::isSvg() const
{
    return picture_.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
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
    // Shown until the copy is drawn at this control's own size, at its next paint or request; the
    // other is not drawn for it (it usually sits hidden on a page).
    pixmap_ = other.pixmap_;
    invalidate();
}

void ImageControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isSvg()) invalidate();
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
    if (isSvg()) {
        if (size().isEmpty()) return;
        // Drawn at the device pixel ratio of the screen, so pictures stay sharp when scaled.
        const qreal dpr = devicePixelRatioF();
        QPixmap pm(size() * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QSvgRenderer svg(picture_);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size())));
        pixmap_ = pm;
    } else {
        pixmap_ = QPixmap(picture_);
    }
}

void ImageControl::paintEvent(QPaintEvent*)
{
    // A window moved to a screen of another scale gets its vector pictures drawn afresh.
    if (stale_ || (isSvg() && !qFuzzyCompare(pixmap_.devicePixelRatio(), devicePixelRatioF()))) render();
    if (pixmap_.isNull()) return;
    QPainter p(this);
    if (stretch_) p.drawPixmap(rect(), pixmap_);
    else p.drawPixmap(0, 0, pixmap_);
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
