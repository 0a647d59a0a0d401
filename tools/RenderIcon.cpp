// Renders the application's SVG icon as square PNGs for the desktop's icon theme:
//   pallamo_render_icon <icon.svg> <output folder> <size>...
// writes <output folder>/<size>x<size>/apps/app.pallamo.Pallamo.png for each size.
//   pallamo_render_icon --png <icon.svg> <output.png> <size>     one square PNG of the icon
//   pallamo_render_icon --portrait <output.png> <size>           the first-run portrait
//   pallamo_render_icon --raw <icon.svg> <output folder> <size>...
// writes <output folder>/<size>.argb32: the icon's premultiplied ARGB pixels in this
// machine's byte order, row by row, for a window icon that needs no image decoder.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Our own narrator portrait: a quiet figure facing a vertical lit line. The line's foot
// lies at 62.8 % of the width and 61.4 % of the height and it rises 34.4 % of the side,
// where the welcome's time axis hands over to it.
QImage portrait(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 100.0, size / 100.0);
    const QColor signal(0x6F, 0x9F, 0xD0);
    QRadialGradient halo(QPointF(62.8, 44), 46);
    halo.setColorAt(0, QColor(0x6F, 0x9F, 0xD0, 70));
    halo.setColorAt(0.55, QColor(0x52, 0x7A, 0x9E, 24));
    halo.setColorAt(1, QColor(0x52, 0x7A, 0x9E, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(QPointF(62.8, 44), 46, 46);
    // The figure: head and shoulders, lit from the line on its right.
    QLinearGradient body(20, 0, 62, 0);
    body.setColorAt(0, QColor(0x1A, 0x1F, 0x23));
    body.setColorAt(1, QColor(0x3A, 0x4A, 0x58));
    painter.setBrush(body);
    painter.drawEllipse(QPointF(38, 40), 11.5, 13);
    QPainterPath shoulders;
    shoulders.moveTo(14, 96);
    shoulders.cubicTo(14, 70, 24, 60, 38, 60);
    shoulders.cubicTo(52, 60, 60, 70, 60, 96);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    // The lit line with its glow and the spark at its foot.
    for (int i = 4; i >= 1; --i) {
        painter.setBrush(QColor(0x6F, 0x9F, 0xD0, 18));
        painter.drawRoundedRect(QRectF(62.8 - i * 0.9, 61.4 - 34.4 - i * 0.6, i * 1.8, 34.4 + i * 1.2), i, i);
    }
    QLinearGradient line(0, 61.4 - 34.4, 0, 61.4);
    line.setColorAt(0, QColor(0x6F, 0x9F, 0xD0, 40));
    line.setColorAt(1, QColor(0xEE, 0xF1, 0xF2, 240));
    painter.setBrush(line);
    painter.drawRect(QRectF(62.8 - 0.35, 61.4 - 34.4, 0.7, 34.4));
    painter.setBrush(signal);
    painter.drawEllipse(QPointF(62.8, 61.4), 1.3, 1.3);
    return image;
}

// The icon drawn square at `size` pixels.
QImage rendered(QSvgRenderer& svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, size, size));
    }
    return image;
}

// A size argument of the folder modes; 0 when it is not one.
int folderSize(const QString& argument)
{
    bool ok = false;
    const int size = argument.toInt(&ok);
    return ok && size > 0 && size <= 1024 ? size : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--portrait")) {
        const int size = arguments[3].toInt();
        if (size <= 0 || size > 2048 || !portrait(size).save(arguments[2])) {
            std::fputs("could not write the portrait\n", stderr);
            return 1;
        }
        return 0;
    }
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--png")) {
        QSvgRenderer svg(arguments[2]);
        const int size = arguments[4].toInt();
        if (!svg.isValid() || size <= 0 || size > 2048) {
            std::fputs("the icon is not a valid SVG file or the size is wrong\n", stderr);
            return 1;
        }
        if (!rendered(svg, size).save(arguments[3])) {
            std::fputs("could not write the icon\n", stderr);
            return 1;
        }
        return 0;
    }
    if (arguments.size() >= 5 && arguments[1] == QLatin1String("--raw")) {
        QSvgRenderer svg(arguments[2]);
        if (!svg.isValid()) {
            std::fputs("the icon is not a valid SVG file\n", stderr);
            return 1;
        }
        if (!QDir().mkpath(arguments[3])) {
            std::fputs("could not make the output folder\n", stderr);
            return 1;
        }
        for (int i = 4; i < arguments.size(); ++i) {
            const int size = folderSize(arguments[i]);
            if (size == 0) {
                std::fputs("sizes are whole numbers from 1 to 1024\n", stderr);
                return 2;
            }
            const QImage image = rendered(svg, size);
            QFile file(QStringLiteral("%1/%2.argb32").arg(arguments[3]).arg(size));
            const qsizetype bytes = qsizetype(image.bytesPerLine()) * size;
            if (image.bytesPerLine() != size * 4 || !file.open(QIODevice::WriteOnly)
                || file.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes) {
                std::fputs("could not write the icon\n", stderr);
                return 1;
            }
        }
        return 0;
    }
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
        const int size = folderSize(arguments[i]);
        if (size == 0) {
            std::fputs("sizes are whole numbers from 1 to 1024\n", stderr);
            return 2;
        }
        const QImage image = rendered(renderer, size);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[2]).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/app.pallamo.Pallamo.png"))) {
            std::fputs("could not write the icon\n", stderr);
            return 1;
        }
    }
    return 0;
}
