/*
 * Keeps a picture resource and the pixmap drawn from it. render() draws an SVG into a pixmap the
 * size of the control at the screen's pixel ratio, or loads any other resource as it is, and
 * paintEvent draws that pixmap at the top left or stretched over the control. SVG pictures are
 * drawn again on each resize, and a pixmap given to setPixmap stays until the next render.
 */
#include "skin/ImageControl.h"

#include <QPainter>
#include <QSvgRenderer>

namespace gyvar {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {}

void ImageControl::setPicture(const QString& resource)
{
    picture_ = resource;
    render();
}

void ImageControl::setStretch(bool on)
{
    stretch_ = on;
    update();
}

void ImageControl::setPixmap(const QPixmap& pixmap)
{
    pixmap_ = pixmap;
    update();
}

void ImageControl::copyPictureFrom(const ImageControl& other)
{
    picture_ = other.picture_;
    pixmap_ = other.pixmap_;
    render();
}

void ImageControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (picture_.endsWith(QLatin1String(".svg"))) render();
}

void ImageControl::render()
{
    // An empty picture keeps the current pixmap, so one given through setPixmap stays shown.
    if (picture_.isEmpty()) {
        update();
        return;
    }
    if (picture_.endsWith(QLatin1String(".svg"))) {
        // Drawn at the device pixel ratio of the screen, so pictures stay sharp when scaled.
        const qreal dpr = devicePixelRatioF();
        QPixmap pm(size() * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QSvgRenderer svg(picture_);
        QPainter p(&pm);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size())));
        pixmap_ = pm;
    } else {
        pixmap_ = QPixmap(picture_);
    }
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (pixmap_.isNull()) return;
    QPainter p(this);
    if (stretch_) p.drawPixmap(rect(), pixmap_);
    else p.drawPixmap(0, 0, pixmap_);
}

} // namespace gyvar
