#include "ui/weeklyfeedback/WeekAllocationRing.h"

#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/weeklyfeedback/WeeklyFeedbackPresentation.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QFontMetrics>
#include <QPainter>

using namespace WeeklyFeedbackPresentation;

WeekAllocationRing::WeekAllocationRing(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setFixedSize(side, side);
    refresh();
}

void WeekAllocationRing::refresh()
{
    setAccessibleName(ringAccessibleName(m_store.weekPlan().weekActualAllocation()));
    update();
}

void WeekAllocationRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& allocation = m_store.weekPlan().weekActualAllocation();
    const ProjectLookup lookup = [this](const QUuid& id) { return m_store.weekPlan().weekPlanProject(id); };
    const auto slices = allocationSlices(allocation, lookup, ProjectColorPresentation::resolvedTokens(m_store.projects().direction().directions));
    const double total = ringTotal(allocation);
    const QRectF circle = QRectF(rect()).adjusted(22, 22, -22, -22);
    QPen pen(AppColor::ringTrack(), 32, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    for (const auto& segment : ringSegments(slices, total)) {
        const auto [start, span] = arcAngles(segment);
        if (span == 0)
            continue;
        pen.setColor(segment.token ? AppColor::projectColor(*segment.token) : AppColor::projectNeutral());
        painter.setPen(pen);
        painter.drawArc(circle, start, span);
    }
    const QFont totalFont = DrawerPainting::font(AppUIFontSize::heading, QFont::DemiBold, true);
    const QFont captionFont = DrawerPainting::font(AppUIFontSize::caption, QFont::Normal);
    const QFontMetrics totalMetrics(totalFont);
    const QFontMetrics captionMetrics(captionFont);
    const int block = totalMetrics.height() + AppSpacing::x1 + captionMetrics.height();
    const int top = (height() - block) / 2;
    painter.setFont(totalFont);
    painter.setPen(AppColor::textPrimary());
    painter.drawText(QRect(0, top, width(), totalMetrics.height()), Qt::AlignCenter, durationText(total));
    painter.setFont(captionFont);
    painter.setPen(AppColor::textMuted());
    painter.drawText(QRect(0, top + totalMetrics.height() + AppSpacing::x1, width(), captionMetrics.height()),
        Qt::AlignCenter, QStringLiteral("已记录"));
}
