#include "ui/controls/ScaleFadeEffect.h"

#include <QPainter>

ScaleFadeEffect::ScaleFadeEffect(QPointF anchor, QObject* parent)
    : QGraphicsEffect(parent)
    , m_anchor(anchor)
{
}

void ScaleFadeEffect::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    // At rest, or gone, the layer is not drawn again.
    if (m_opacity >= 1 || m_opacity <= 0)
        m_layer = QImage();
    update();
}

void ScaleFadeEffect::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

void ScaleFadeEffect::setOffset(QPointF offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    // A moved picture is drawn where it is moved to, beyond the widget's own bounds.
    updateBoundingRect();
    update();
}

void ScaleFadeEffect::setShadow(const BlurredShadow::Look& shadow, qreal cornerRadius)
{
    m_shadow = shadow;
    m_cornerRadius = cornerRadius;
    updateBoundingRect();
    update();
}

QRectF ScaleFadeEffect::boundingRectFor(const QRectF& rect) const
{
    const QRectF drawn = m_shadow ? rect.united(BlurredShadow::reach(rect, *m_shadow)) : rect;
    return drawn.united(drawn.translated(m_offset));
}

void ScaleFadeEffect::draw(QPainter* painter)
{
    if (m_opacity <= 0)
        return;
    const bool still = m_opacity >= 1 && m_scale == 1 && m_offset.isNull();
    // With a shadow the widget is drawn from its picture at rest too: drawn straight, a source
    // whose bounds the shadow widens lands at twice its place in a render of twice the density.
    if (still && !m_shadow) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const qreal ratio = pixmap.devicePixelRatio();
    const QRectF source(QPointF(offset), QSizeF(pixmap.size()) / ratio);
    const QPointF pivot(source.left() + source.width() * m_anchor.x(), source.top() + source.height() * m_anchor.y());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(m_offset);
    painter->translate(pivot);
    painter->scale(m_scale, m_scale);
    painter->translate(-pivot);
    if (!m_shadow) {
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->drawPixmap(offset, pixmap);
    } else if (m_opacity >= 1) {
        BlurredShadow::paintRounded(*painter, source, m_cornerRadius, *m_shadow);
        painter->drawPixmap(offset, pixmap);
    } else {
        // Faded: the widget over its shadow as one layer, so the shadow does not show through it.
        const QRect reach = boundingRectFor(source).toAlignedRect();
        // One layer kept between frames: a fade repaints at every step.
        const QSize pixels = (QSizeF(reach.size()) * ratio).toSize();
        if (m_layer.size() != pixels)
            m_layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(ratio);
        m_layer.fill(Qt::transparent);
        {
            QPainter picture(&m_layer);
            picture.setRenderHint(QPainter::Antialiasing);
            picture.translate(-QPointF(reach.topLeft()));
            BlurredShadow::paintRounded(picture, source, m_cornerRadius, *m_shadow);
            picture.drawPixmap(offset, pixmap);
        }
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->drawImage(QPointF(reach.topLeft()), m_layer);
    }
    painter->restore();
}
