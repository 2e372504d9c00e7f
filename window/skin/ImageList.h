#pragma once
// A horizontal strip of equal pictures, addressed by index from 0 (left). One picture file holds
// every state of a button (or of several buttons), so their states cannot drift apart in size;
// the image buttons take their three pictures from one.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace gyvar {

class ImageList {
public:
    ImageList() = default;
    // `strip` holds count = strip width / picture width pictures side by side.
    ImageList(const QPixmap& strip, QSize pictureSize);
    // Loads the strip from a resource such as ":/pictures/btn_close.xpm".
    ImageList(const QString& resource, QSize pictureSize);
    // The strip from XPM text compiled into the program (an .xpm file is C source).
    ImageList(const char* const xpm[], QSize pictureSize);

    int count() const;
    QSize pictureSize() const { return size_; }
    // Picture `index`; an index outside the list gives a null pixmap.
    QPixmap picture(int index) const;

private:
    QPixmap strip_;
    QSize size_;
};

} // namespace gyvar
