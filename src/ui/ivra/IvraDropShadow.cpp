#include "ui/ivra/IvraDropShadow.h"

#include "ui/controls/BlurredShadow.h"
#include "ui/style/AppColor.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QPainter>

#include <cmath>

IvraDropShadow IvraDropShadow::translated(QPointF by) const
{
    IvraDropShadow moved = *this;
    moved.shape = shape.translated(by);
    return moved;
}

QRectF IvraDropShadow::reach() const
{
    // A Gaussian of sigma blur / 2 fades out within three sigmas.
    const qreal grow = std::ceil(blur * 1.5);
    return shape.boundingRect().translated(offset).adjusted(-grow, -grow, grow, grow);
}

namespace IvraDropShadows {

namespace {

struct Entry {
    QImage image;
    QPointF origin;
};

QByteArray keyOf(const QPainterPath& atOrigin, qreal blur, QPointF offset)
{
    QByteArray key;
    QDataStream stream(&key, QIODevice::WriteOnly);
    stream << atOrigin << blur << offset;
    return key;
}

// Images by outline; a panel's card is a few hundred kilobytes, the tab's a few.
QCache<QByteArray, Entry>& cache()
{
    static QCache<QByteArray, Entry> images(16 * 1024);
    return images;
}

} // namespace

Rendered rendered(const IvraDropShadow& shadow)
{
    const QRectF bounds = shadow.shape.boundingRect();
    if (bounds.isEmpty())
        return {};
    const QPainterPath atOrigin = shadow.shape.translated(-bounds.topLeft());
    const QByteArray key = keyOf(atOrigin, shadow.blur, shadow.offset);
    if (const Entry* found = cache().object(key))
        return { found->image, found->origin };

    // Room for the blur's tails and the offset on every side.
    const qreal pad = std::ceil(shadow.blur * 2 + std::abs(shadow.offset.x()) + std::abs(shadow.offset.y()));
    const QSize size(int(std::ceil(bounds.width() + 2 * pad)), int(std::ceil(bounds.height() + 2 * pad)));
    auto* entry = new Entry;
    entry->image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    entry->image.fill(Qt::transparent);
    entry->origin = QPointF(-pad, -pad);
    {
        QPainter painter(&entry->image);
        painter.translate(pad, pad);
        BlurredShadow::paint(painter, atOrigin, BlurredShadow::Look { AppColor::shadow(), shadow.blur, shadow.offset });
    }
    const Rendered result { entry->image, entry->origin };
    const qsizetype kilobytes = std::max<qsizetype>(1, entry->image.sizeInBytes() / 1024);
    cache().insert(key, entry, kilobytes);
    return result;
}

void paint(QPainter& painter, const std::vector<IvraDropShadow>& shadows)
{
    for (const IvraDropShadow& shadow : shadows) {
        if (shadow.opacity <= 0)
            continue;
        const Rendered r = rendered(shadow);
        if (r.image.isNull())
            continue;
        painter.save();
        painter.setOpacity(painter.opacity() * shadow.opacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (shadow.opacity < 1) {
            // A fading view and its shadow fade as one: the shadow does not show through it.
            QPainterPath outside;
            outside.addRect(shadow.reach());
            painter.setClipPath(outside.subtracted(shadow.shape), Qt::IntersectClip);
        }
        painter.drawImage(shadow.shape.boundingRect().topLeft() + r.origin, r.image);
        painter.restore();
    }
}

} // namespace IvraDropShadows
