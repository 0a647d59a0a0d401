#include "ui/icons/AppIcons.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

static void initIconResources()
{
    // The resources live in a static library: they must be registered by name.
    Q_INIT_RESOURCE(icons);
}

namespace AppIcons {

namespace {

QString symbolPath(const QString& name)
{
    return QStringLiteral(":/icons/symbols/") + name + QStringLiteral(".svg");
}

void ensureResources()
{
    static const bool done = [] {
        initIconResources();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QStringList symbolNames()
{
    ensureResources();
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/icons/symbols")).entryList({ QStringLiteral("*.svg") }))
        names.append(file.chopped(4));
    return names;
}

bool hasSymbol(const QString& name)
{
    ensureResources();
    return !name.isEmpty() && QFile::exists(symbolPath(name));
}

QPixmap symbol(const QString& name, const QColor& color, int pixelSize, qreal devicePixelRatio)
{
    ensureResources();
    if (pixelSize <= 0 || !hasSymbol(name))
        return {};
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|')
        + QString::number(pixelSize) + QLatin1Char('|') + QString::number(devicePixelRatio);
    static QHash<QString, QPixmap> cache;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    const int side = std::max(1, int(std::ceil(pixelSize * devicePixelRatio)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QSvgRenderer renderer(symbolPath(name));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        // The drawings are black; the colour replaces it and keeps the coverage.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

QIcon symbolIcon(const QString& name, const QColor& color, int pixelSize)
{
    QIcon icon;
    for (const qreal ratio : { 1.0, 2.0 }) {
        const QPixmap pixmap = symbol(name, color, pixelSize, ratio);
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon applicationIcon()
{
    ensureResources();
    return QIcon::fromTheme(QStringLiteral("app.pallamo.Pallamo"), QIcon(QStringLiteral(":/icons/app/pallamo.svg")));
}

QIcon windowIcon()
{
    // Rendered at build time from the same SVG; a file is read only when its size is asked.
    QIcon own;
    for (const int size : { 16, 32, 64, 128 })
        own.addFile(QStringLiteral(":/icons/window/%1x%1/apps/app.pallamo.Pallamo.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("app.pallamo.Pallamo"), own);
}

} // namespace AppIcons
