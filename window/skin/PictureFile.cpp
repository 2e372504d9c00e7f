#include "window/skin/PictureFile.h"

#include <QImage>
#include <QImageReader>

namespace gyvar::PictureFile {

QPixmap read(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > name.lastIndexOf(QLatin1Char('/'))) {
        // The format the name ends in, and no other: the reader asks no plugin.
        QImageReader reader(name, name.mid(dot + 1).toLower().toLatin1());
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull()) return QPixmap::fromImage(std::move(image));
    }
    // A name without an ending, or a picture not in the format its name says: Qt's guess, as ever.
    return QPixmap(name);
}

} // namespace gyvar::PictureFile
