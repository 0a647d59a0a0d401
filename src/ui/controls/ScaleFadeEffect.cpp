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
    update();
}

void ScaleFadeEffect::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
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
    return m_shadow ? rect.united(BlurredShadow::reach(rect, *m_shadow)) : rect;
}

void ScaleFadeEffect::draw(QPainter* painter)
{
    if (m_opacity <= 0)
        return;
    const bool still = m_opacity >= 1 && m_scale == 1;
    if (m_shadow) {
        const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
        const QPointF pivot(source.left() + source.width() * m_anchor.x(), source.top() + source.height() * m_anchor.y());
        painter->save();
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->translate(pivot);
        painter->scale(m_scale, m_scale);
        painter->translate(-pivot);
        BlurredShadow::paintRounded(*painter, source, m_cornerRadius, *m_shadow);
        painter->restore();
    }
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
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const QPointF pivot(offset.x() + size.width() * m_anchor.x(), offset.y() + size.height() * m_anchor.y());
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(pivot);
    painter->scale(m_scale, m_scale);
    painter->translate(-pivot);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
