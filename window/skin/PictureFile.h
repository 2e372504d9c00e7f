#pragma once
// Reading the program's own pictures (":/pictures/..."), each named by its format (".png",
// ".xpm").

#include <QPixmap>
#include <QString>

namespace gyvar::PictureFile {

// The picture of the resource or file `name`, read by the format its name ends in; a null pixmap
// when it cannot be read. The same pixels as QPixmap(name), without Qt's guessing: left to guess,
// its reader first loads every image format plugin of the system (and the libraries behind them)
// to ask each whether it reads the format, before it turns to the PNG and XPM readers it has
// built in. That cost more than the rest of the frame's set-up, before the window could show.
QPixmap read(const QString& name);

} // namespace gyvar::PictureFile
