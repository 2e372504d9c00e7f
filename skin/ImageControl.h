#pragma once
// An image control: shows one picture at its own size or stretched to the control, and carries an
// integer tag the way the window code uses it (the picture code of the swash image, the image
// button an image drives). Pictures are compiled-in resources named by the `picture` property, so
// a Designer form can name them.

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    QString picture_;
    QPixmap pixmap_;
    bool stretch_ = false;
    int tag_ = 0;
};

} // namespace gyvar
