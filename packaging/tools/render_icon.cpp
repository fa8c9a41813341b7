// Renders the application's icon, drawn once as SVG, into a PNG of one size: the icon theme's
// sizes and the pixmaps the program embeds all come from the one drawing.
//
// Usage: render_icon <icon.svg> <out.png> <side in pixels>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_icon <icon.svg> <out.png> <side>\n");
        return 2;
    }
    bool isNumber = false;
    const int side = QByteArray(argv[3]).toInt(&isNumber);
    if (!isNumber || side <= 0 || side > 1024) {
        std::fprintf(stderr, "render_icon: %s is not a size\n", argv[3]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render_icon: can't read %s\n", argv[1]);
        return 1;
    }
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "render_icon: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
