#include "ui/controls/BlurredShadow.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <cmath>
#include <vector>

namespace {

// A soft shadow loses nothing at a quarter of the resolution, and blurs sixteen times faster;
// a tight one (an aura, a small glow) is blurred at up to the full resolution.
double renderScale(double radius) { return std::clamp(4 / std::max(radius, 1e-3), 0.25, 1.0); }

// One box pass over the alpha bytes of each row (or column), in place.
void boxPass(uchar* data, int length, int stride, int count, int step, int r, std::vector<int>& line)
{
    if (r <= 0)
        return;
    line.resize(std::size_t(length));
    const int window = 2 * r + 1;
    for (int n = 0; n < count; ++n) {
        uchar* p = data + std::ptrdiff_t(n) * step;
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = p[std::ptrdiff_t(i) * stride];
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += i >= 0 && i < length ? line[std::size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            p[std::ptrdiff_t(i) * stride] = uchar(sum / window);
            const int add = i + r + 1;
            const int drop = i - r;
            sum += (add < length ? line[std::size_t(add)] : 0) - (drop >= 0 ? line[std::size_t(drop)] : 0);
        }
    }
}

// The half width of the box whose three passes make a Gaussian of `sigma`.
int boxFor(double sigma) { return std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2))); }

struct Entry {
    QImage image;
    QPointF origin; // relative to the shape's bounds
};

QByteArray keyOf(const QPainterPath& atOrigin, const BlurredShadow::Look& look)
{
    QByteArray key;
    QDataStream stream(&key, QIODevice::WriteOnly);
    stream << atOrigin << look.radius << look.offset << look.colour.rgba();
    return key;
}

// Images by shape; a panel's is a few tens of kilobytes at a quarter of the resolution.
QCache<QByteArray, Entry>& cache()
{
    static QCache<QByteArray, Entry> images(16 * 1024);
    return images;
}

} // namespace

namespace {

// The silhouette `fill` draws inside `bounds`, blurred and tinted.
QImage renderSilhouette(const QRectF& bounds, const std::function<void(QPainter&)>& fill, const BlurredShadow::Look& look,
    QPointF* topLeft)
{
    // A Gaussian of sigma radius/2 in three box passes; at a smaller scale the boxes shrink too.
    const double scale = renderScale(look.radius);
    const double sigma = look.radius / 2 * scale;
    const int box = boxFor(sigma);
    const int pad = 3 * box + 2;
    const QSize size(int(std::ceil(bounds.width() * scale)) + 2 * pad, int(std::ceil(bounds.height() * scale)) + 2 * pad);
    if (bounds.isEmpty() || size.isEmpty())
        return {};
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(pad, pad);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft());
        fill(p);
    }
    std::vector<int> line;
    uchar* bits = mask.bits();
    const int stride = int(mask.bytesPerLine());
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(bits, size.width(), 1, size.height(), stride, box, line);
        boxPass(bits, size.height(), stride, size.width(), 1, box, line);
    }
    QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), look.colour);
    }
    if (topLeft)
        *topLeft = bounds.topLeft() + QPointF(-pad / scale, -pad / scale) + look.offset;
    return tinted;
}

} // namespace

QImage BlurredShadow::render(const QPainterPath& shape, const Look& look, QPointF* topLeft)
{
    return renderSilhouette(shape.boundingRect(), [&](QPainter& p) { p.fillPath(shape, Qt::black); }, look, topLeft);
}

void BlurredShadow::paint(QPainter& painter, const QPainterPath& shape, const Look& look)
{
    const QRectF bounds = shape.boundingRect();
    if (bounds.isEmpty() || look.colour.alpha() == 0)
        return;
    const QPainterPath atOrigin = shape.translated(-bounds.topLeft());
    // Kept opaque and drawn at the colour's opacity: a fading shadow is blurred once.
    Look opaque = look;
    opaque.colour.setAlpha(255);
    const QByteArray key = keyOf(atOrigin, opaque);
    const Entry* entry = cache().object(key);
    if (!entry) {
        auto* made = new Entry;
        made->image = render(atOrigin, opaque, &made->origin);
        if (made->image.isNull()) {
            delete made;
            return;
        }
        cache().insert(key, made, std::max<qsizetype>(1, made->image.sizeInBytes() / 1024));
        entry = cache().object(key);
        if (!entry)
            return;
    }
    // The fill painted next covers the part under the shape.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * look.colour.alphaF());
    // Drawn larger by as much as it was made smaller to blur.
    painter.drawImage(QRectF(bounds.topLeft() + entry->origin, QSizeF(entry->image.size()) / renderScale(look.radius)), entry->image,
        entry->image.rect());
    painter.restore();
}

QRectF BlurredShadow::reach(const QRectF& shape, const Look& look)
{
    // A Gaussian of sigma radius / 2 fades out within three sigmas.
    const qreal grow = std::ceil(look.radius * 1.5) + 1;
    return shape.translated(look.offset).adjusted(-grow, -grow, grow, grow);
}

void BlurredShadow::paintRounded(QPainter& painter, const QRectF& rect, qreal cornerRadius, const Look& look)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    paint(painter, shape, look);
}

void BlurredShadow::paintImage(QPainter& painter, const QImage& image, const QRectF& target, const Look& look)
{
    if (image.isNull() || target.isEmpty() || look.colour.alpha() == 0)
        return;
    Look opaque = look;
    opaque.colour.setAlpha(255);
    QPointF at;
    const QImage shadow = renderSilhouette(
        target, [&](QPainter& p) { p.drawImage(target, image); }, opaque, &at);
    if (shadow.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * look.colour.alphaF());
    painter.drawImage(QRectF(at, QSizeF(shadow.size()) / renderScale(look.radius)), shadow, shadow.rect());
    painter.restore();
}

void BlurredShadow::blurImage(QImage& image, qreal radius)
{
    if (image.isNull() || radius <= 0)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int box = boxFor(radius / 2);
    std::vector<int> line;
    uchar* bits = image.bits();
    const int stride = int(image.bytesPerLine());
    // Each of the four bytes of a pixel on its own: premultiplied channels blur independently.
    for (int channel = 0; channel < 4; ++channel)
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(bits + channel, image.width(), 4, image.height(), stride, box, line);
            boxPass(bits + channel, image.height(), stride, image.width(), 4, box, line);
        }
}
