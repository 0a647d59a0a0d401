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

void ScaleFadeEffect::draw(QPainter* painter)
{
    if (m_opacity >= 1 && m_scale == 1) {
        drawSource(painter);
        return;
    }
    if (m_opacity <= 0)
        return;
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
