// Renders the application's SVG icon as square PNGs for the desktop's icon theme:
//   pallamo_render_icon <icon.svg> <output folder> <size>...
// writes <output folder>/<size>x<size>/apps/app.pallamo.Pallamo.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fputs("usage: pallamo_render_icon <icon.svg> <output folder> <size>...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        std::fputs("the icon is not a valid SVG file\n", stderr);
        return 1;
    }
    for (int i = 3; i < arguments.size(); ++i) {
        bool ok = false;
        const int size = arguments[i].toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fputs("sizes are whole numbers from 1 to 1024\n", stderr);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, size, size));
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[2]).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/app.pallamo.Pallamo.png"))) {
            std::fputs("could not write the icon\n", stderr);
            return 1;
        }
    }
    return 0;
}
