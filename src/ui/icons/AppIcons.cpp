#include "ui/icons/AppIcons.h"

#include <QDir>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QResource>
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

namespace {

// Our icon as the SVG draws it, but naming the sizes whose pixels the build rendered, so the
// X11 platform asks only those and takes them as they are instead of drawing the SVG. Any
// other size, mode or state is the SVG's own drawing.
class RenderedSizesIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        svg().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return svg().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode == QIcon::Normal && state == QIcon::Off && renderedSizes().contains(size)) {
            const int side = size.width();
            const QByteArray pixels = QResource(QStringLiteral(":/icons/window/%1.argb32").arg(side)).uncompressedData();
            if (pixels.size() == qsizetype(side) * side * 4) {
                const QImage borrowed(reinterpret_cast<const uchar*>(pixels.constData()), side, side, side * 4,
                    QImage::Format_ARGB32_Premultiplied);
                // The image only borrows the bytes; the pixmap keeps a copy of its own.
                return QPixmap::fromImage(borrowed.copy());
            }
        }
        return svg().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return renderedSizes(); }
    QIconEngine* clone() const override { return new RenderedSizesIconEngine; }
    QString key() const override { return QStringLiteral("PallamoRenderedSizes"); }

private:
    static QList<QSize> renderedSizes() { return { QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128) }; }
    QIcon& svg()
    {
        if (m_svg.isNull())
            m_svg = QIcon(QStringLiteral(":/icons/app/pallamo.svg"));
        return m_svg;
    }

    QIcon m_svg;
};

} // namespace

QIcon windowIcon()
{
    ensureResources();
    return QIcon::fromTheme(QStringLiteral("app.pallamo.Pallamo"), QIcon(new RenderedSizesIconEngine));
}

} // namespace AppIcons
