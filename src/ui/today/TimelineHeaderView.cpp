#include "ui/today/TimelineHeaderView.h"

#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/today/NativeLayerFactory.h"
#include "ui/today/NativeTimelineSnapshot.h"

#include <QFontMetricsF>
#include <QPainter>

TimelineHeaderView::TimelineHeaderView(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(28);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TimelineHeaderView::setLaneWidth(int width)
{
    if (width == m_laneWidth)
        return;
    m_laneWidth = width;
    update();
}

void TimelineHeaderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::workbench());
    QFont font = NativeLayerFactory::font(AppUIFontSize::caption, QFont::Medium);
    painter.setFont(font);
    painter.setPen(AppColor::textMuted());
    const QRectF band(0, 0, width(), height());
    const double lanes = m_laneWidth > 0 ? m_laneWidth : width();
    const double focusX = NativeTimelineGeometry::focusLaneX(lanes);
    painter.drawText(QRectF(0, 0, AppLayout::laneTimeWidth - AppSpacing::x2, band.height()),
        Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("时间"));
    painter.drawText(QRectF(AppLayout::laneTimeWidth + AppSpacing::x3, 0,
                         AppLayout::laneActivityWidth - AppSpacing::x3, band.height()),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("活动"));
    painter.drawText(
        QRectF(NativeTimelineGeometry::blockLaneX + AppSpacing::x3, 0,
            std::max(0.0, focusX - NativeTimelineGeometry::blockLaneX - AppSpacing::x3), band.height()),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("时间块"));
    // One line in a 72-wide column: shrink to at most three quarters before it would clip.
    const QString focusTitle = QStringLiteral("专注 / 休息");
    const double available = NativeTimelineGeometry::focusWidth - AppSpacing::x2;
    const double natural = QFontMetricsF(font).horizontalAdvance(focusTitle);
    if (natural > available) {
        font.setPixelSize(
            std::max(static_cast<int>(AppUIFontSize::caption * std::max(0.75, available / natural)), 8));
        painter.setFont(font);
    }
    painter.drawText(QRectF(focusX + AppSpacing::x2, 0, available, band.height()),
        Qt::AlignLeft | Qt::AlignVCenter, focusTitle);
}
