// Renders the program's drawings (SVG) into PNG files at build time, so that the programs need no
// SVG renderer of their own, and writes the program icon for Windows. The one renderer for all:
//   svgtopng INPUT.svg SIZE OUTPUT.png       a square picture of SIZE pixels (the desktop icons)
//   svgtopng INPUT.svg xN OUTPUT.png         the drawing's own size times N (the window's pictures
//                                            at 1x, and at 2x for screens at 200 %)
//   svgtopng INPUT.svg ico OUTPUT.ico S...   a Windows icon with one PNG picture per size S
// Drawn as the window drew its vector pictures itself: antialiased, on transparency, the whole
// drawing fitted to the picture.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

QImage render(QSvgRenderer& svg, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

// An icon file (ICONDIR, one ICONDIRENTRY per picture, then the pictures) holding PNG pictures,
// which Windows reads since Vista; 256 is written as 0 in the one-byte size fields.
bool writeIco(const QString& path, const std::vector<QImage>& images)
{
    QByteArray out;
    auto put16 = [&out](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xFFFF)); put16(quint16(v >> 16)); };
    std::vector<QByteArray> pngs;
    for (const QImage& image : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return false;
        pngs.push_back(png);
    }
    put16(0);
    put16(1);
    put16(quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.append(char(images[i].width() >= 256 ? 0 : images[i].width()));
        out.append(char(images[i].height() >= 256 ? 0 : images[i].height()));
        out.append(char(0)).append(char(0));  // no palette, reserved
        put16(1);                              // colour planes
        put16(32);                             // bits per pixel
        put32(quint32(pngs[i].size()));
        put32(offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs) out.append(png);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

int usage()
{
    std::fprintf(stderr, "usage: svgtopng INPUT.svg SIZE|xN OUTPUT.png\n"
                         "       svgtopng INPUT.svg ico OUTPUT.ico SIZE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return usage();
    // No window is shown; the offscreen platform needs no display at build time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QByteArray how(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    QSvgRenderer svg(input);
    if (!svg.isValid()) {
        std::fprintf(stderr, "svgtopng: cannot read %s\n", argv[1]);
        return 1;
    }
    auto number = [](const QByteArray& text, int& value) {
        bool ok = false;
        value = text.toInt(&ok);
        return ok && value >= 1 && value <= 4096;
    };

    if (how == "ico") {
        std::vector<QImage> images;
        for (int i = 4; i < argc; ++i) {
            int size = 0;
            if (!number(argv[i], size) || size > 256) return usage();
            images.push_back(render(svg, QSize(size, size)));
        }
        if (images.empty()) return usage();
        if (!writeIco(output, images)) {
            std::fprintf(stderr, "svgtopng: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }

    if (argc != 4) return usage();
    QSize size;
    int n = 0;
    if (how.startsWith('x') && number(how.mid(1), n) && n <= 8) {
        size = svg.defaultSize() * n;
    } else if (number(how, n)) {
        size = QSize(n, n);
    } else {
        std::fprintf(stderr, "svgtopng: cannot render %s at size %s\n", argv[1], argv[2]);
        return 1;
    }
    if (size.isEmpty() || !render(svg, size).save(output, "PNG")) {
        std::fprintf(stderr, "svgtopng: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
