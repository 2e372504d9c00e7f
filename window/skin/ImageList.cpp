/*
 * Cuts equal pictures out of one strip, reading only its top row of picture height.
 */
#include "window/skin/ImageList.h"

#include "window/skin/ImageControl.h"
#include "window/skin/PictureFile.h"

namespace gyvar {

ImageList::ImageList(const QPixmap& strip, QSize pictureSize) : strip_(strip), size_(pictureSize) {}

ImageList::ImageList(const QString& resource, QSize pictureSize) : size_(pictureSize)
{
    ImageControl::ensureResources();
    strip_ = PictureFile::read(resource);
}

ImageList::ImageList(const char* const xpm[], QSize pictureSize) : strip_(xpm), size_(pictureSize) {}

int ImageList::count() const
{
    // An unreadable strip or an empty picture size gives no pictures.
    if (strip_.isNull() || size_.width() <= 0 || size_.height() <= 0) return 0;
    if (strip_.height() < size_.height()) return 0;
    // A 129-pixel strip of 43-wide pictures holds 3; leftover columns are ignored.
    return strip_.width() / size_.width();
}

QPixmap ImageList::picture(int index) const
{
    if (index < 0 || index >= count()) return {};
    return strip_.copy(index * size_.width(), 0, size_.width(), size_.height());
}

} // namespace gyvar
