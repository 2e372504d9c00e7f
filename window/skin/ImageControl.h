#pragma once
// A picture on a window. The skinned windows are built of pictures (the frame and its buttons, the
// logo, the swash and mounting pictures on the pages), and a Designer form names each by its
// compiled-in resource in the `picture` property. A bitmap (XPM) shows at its own size or stretched to
// the control. A drawing (PNG, made by the build from the SVG in resources/ at 1x and, as
// "name@2x.png", at 2x) fills the control, at the larger size on screens scaled above 100 %.
//
// A picture is loaded when it is first painted or asked for, not when it is set: most of the
// window's pictures sit on pages that stay hidden until the first Load, and loading them all while
// the window is built was a large part of the start.
//
// The tag is a number the window keeps with a picture it copies in from elsewhere: the swash
// picture remembers which plate it shows, so the copy is made only when the choice changes.
//
// Whether a press belongs to the picture or to its window is what lets a frameless window be moved:
// an enabled image keeps its presses (it emits clicked() when a left press is released inside it);
// a disabled image lets presses and moves fall through to its window, which is how the frame
// pieces and the logo start a drag.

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
    void setPicture(const QString& resource);  // ":/pictures/logo.png"; a drawing fills the control
    bool stretch() const { return stretch_; }
    void setStretch(bool on);
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

    // Shows a copy of `pixmap` (the image buttons compose theirs).
    void setPixmap(const QPixmap& pixmap);
    QPixmap pixmap() const;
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The picture is to be loaded afresh at its next paint or request.
    void invalidate();
    void render() const;
    bool isDrawing() const;
    // 2 where the screen is scaled above 100 % and the drawing has a double-size picture, else 1.
    int wantedScale() const;
    static QString doubleSizeName(const QString& resource);  // ":/p/a.png" -> ":/p/a@2x.png"

    QString picture_;
    mutable QPixmap pixmap_;
    mutable bool stale_ = false;
    bool stretch_ = false;
    bool pressedInside_ = false;
    int tag_ = 0;
};

} // namespace gyvar
