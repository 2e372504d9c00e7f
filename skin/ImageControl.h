#pragma once
// An image control: shows one picture at its own size or stretched to the control, and carries an
// integer tag the way the window code uses it (the picture code of the swash image and the like).
// Pictures are compiled-in resources named by the `picture` property, so a Designer form can name
// them.
//
// Mouse handling follows the borderless-window rules: an enabled image keeps its presses (it
// emits clicked() when a left press is released inside it); a disabled image lets presses and
// moves fall through to its window, which is how the frame pieces and the logo start a drag.

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace gyvar {

class ImageControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
    Q_PROPERTY(int tag READ tag WRITE setTag)

public:
    explicit ImageControl(QWidget* parent = nullptr);

    QString picture() const { return picture_; }
    void setPicture(const QString& resource);  // ":/pictures/logo.svg"; SVG is drawn at the control's size
    bool stretch() const { return stretch_; }
    void setStretch(bool on);
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

    // Shows a copy of `pixmap` (the image buttons compose theirs).
    void setPixmap(const QPixmap& pixmap);
    QPixmap pixmap() const { return pixmap_; }
    // Takes the picture of another image control (the swash picture is copied this way).
    void copyPictureFrom(const ImageControl& other);

    // Registers the compiled-in pictures. The resources live in a static library, whose
    // registration object the linker would otherwise drop; every image control calls this, and
    // code that loads ":/pictures/..." before any image exists may call it too. Idempotent.
    static void ensureResources();

Q_SIGNALS:
    // A left press inside the image followed by its release inside the image.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void render();
    bool isSvg() const;

    QString picture_;
    QPixmap pixmap_;
    bool stretch_ = false;
    bool pressedInside_ = false;
    int tag_ = 0;
};

} // namespace gyvar
