#include "ui/today/NativeManualBlockLayers.h"
#include "ui/controls/BlurredShadow.h"
#include "ui/controls/FocusRing.h"

#include "ui/style/AppKitColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppUIFontSize.h"

#include <QPainterPath>

#include <algorithm>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

// Qt's contains() takes the right and bottom edges too; the timeline's rectangles do not.
bool containsHalfOpen(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

} // namespace

NativeManualBlockLaneHoverLayer::NativeManualBlockLaneHoverLayer()
{
    m_zPosition = 4;
    m_hidden = true;
}

void NativeManualBlockLaneHoverLayer::apply(const QRectF& frame)
{
    m_frame = frame;
    m_hidden = false;
}

QRectF NativeManualBlockLaneHoverLayer::trailingBorderFrame() const
{
    return QRectF(std::max(m_frame.width() - 1, 0.0), 0, 1, m_frame.height());
}

void NativeManualBlockLaneHoverLayer::paint(QPainter& painter) const
{
    if (m_hidden)
        return;
    painter.fillRect(m_frame, AppKitColor::selection());
    painter.fillRect(
        QRectF(m_frame.left(), m_frame.top(), 2, m_frame.height()), AppKitColor::selectionBorder());
    painter.fillRect(trailingBorderFrame().translated(m_frame.topLeft()), AppKitColor::border());
}

NativeManualBlockSelectionLayer::NativeManualBlockSelectionLayer()
    : m_title(
        NativeLayerFactory::textLayer(NativeLayerFactory::font(AppUIFontSize::caption, QFont::Medium, true),
            AppKitColor::textPrimary(), Qt::AlignLeft))
{
    m_zPosition = 5;
    m_hidden = true;
}

void NativeManualBlockSelectionLayer::apply(const QRectF& frame, const QString& title)
{
    m_frame = frame;
    m_title.setText(title);
    m_title.setFrame(QRectF(8, 6, 142, 20));
    m_title.setOpacity(frame.height() >= 26 ? 1 : 0);
    m_hidden = false;
}

void NativeManualBlockSelectionLayer::paint(QPainter& painter) const
{
    if (m_hidden)
        return;
    painter.fillRect(m_frame, withAlpha(AppKitColor::temporalSignal(), 0.1));
    const QRectF edge = m_frame.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(AppKitColor::temporalSignal(), 0.45), 1));
    const double radius = AppRadius::cornerRadius(AppRadius::small, edge);
    painter.drawRoundedRect(edge, radius, radius);
    if (m_title.opacity() > 0) {
        const QRectF badge = m_title.frame().translated(m_frame.topLeft());
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppKitColor::raisedSurface());
        painter.drawRoundedRect(badge, AppRadius::small, AppRadius::small);
        m_title.paint(painter, m_frame.topLeft());
    }
}

NativeManualBlockActionLayer::NativeManualBlockActionLayer()
    : m_primaryTitle(NativeLayerFactory::textLayer(
        NativeLayerFactory::font(11, QFont::DemiBold), AppKitColor::textPrimary(), Qt::AlignHCenter))
    , m_cancelTitle(NativeLayerFactory::textLayer(
          NativeLayerFactory::font(11, QFont::Medium), AppKitColor::textMuted(), Qt::AlignHCenter))
{
    m_zPosition = 120;
    m_hidden = true;
    m_primaryTitle.setText(QStringLiteral("创建时间块"));
    m_cancelTitle.setText(QStringLiteral("取消"));
}

void NativeManualBlockActionLayer::apply(const QRectF& frame)
{
    m_frame = frame;
    m_primaryTitle.setFrame(createArea.adjusted(8, 8, -8, -8));
    m_cancelTitle.setFrame(cancelArea.adjusted(6, 8, -6, -8));
    m_hidden = false;
}

std::optional<NativeManualBlockAction> NativeManualBlockActionLayer::action(const QPointF& point) const
{
    if (m_hidden || !containsHalfOpen(m_frame, point))
        return std::nullopt;
    const QPointF local = point - m_frame.topLeft();
    if (containsHalfOpen(createArea, local))
        return NativeManualBlockAction::create;
    if (containsHalfOpen(cancelArea, local))
        return NativeManualBlockAction::cancel;
    return std::nullopt;
}

void NativeManualBlockActionLayer::paint(QPainter& painter) const
{
    if (m_hidden)
        return;
    painter.save();
    BlurredShadow::paintRounded(painter, m_frame, 6, BlurredShadow::Look { QColor(0, 0, 0, 71), 8, QPointF(0, 3) });
    painter.setBrush(AppKitColor::raisedSurface());
    painter.setPen(QPen(AppKitColor::controlBorder(), 1));
    painter.drawRoundedRect(m_frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.translate(m_frame.topLeft());
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppKitColor::action());
    painter.drawRoundedRect(createArea, 6, 6);
    painter.fillRect(QRectF(151, 9, 1, 22), AppKitColor::border());
    m_primaryTitle.paint(painter, {});
    m_cancelTitle.paint(painter, {});
    if (m_ringed)
        FocusRing::stroke(painter, *m_ringed == NativeManualBlockAction::create ? createArea : cancelArea, 6);
    painter.restore();
}
