#include "window/skin/PictureFile.h"

#include <QImage>
#include <QImageReader>

namespace gyvar::PictureFile {

QPixmap read(const QString& name)
{
    QImageReader reader(name);
    // The format from the name's ending alone, never from asking the plugins.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) return {};
    return QPixmap::fromImage(std::move(image));
}

} // namespace gyvar::PictureFile
