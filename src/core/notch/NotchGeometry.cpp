#include "core/notch/NotchGeometry.h"

#include "core/DefaultTodayData.h"

#include <algorithm>
#include <cmath>

namespace NotchExpandedMastheadGeometry {

MastheadFrames mastheadFrames(double surfaceWidth, double cameraWidth, double physicalNotchHeight)
{
    const double w = surfaceWidth;
    const double left = std::max((w - cameraWidth) * 0.5, 0.0);
    const double housing = std::min(std::max(cameraWidth, 0.0), w);
    const double right = left + housing;
    const double height = std::max(minimumHeight, std::ceil(physicalNotchHeight));
    return { QRectF(0, 0, left, height), QRectF(left, 0, right - left, height), QRectF(right, 0, w - right, height) };
}

FocusActionFrames focusActionFrames(double contentWidth)
{
    const double primary = std::max(contentWidth - focusEndControlWidth - focusNoteControlWidth
            - focusSoundControlWidth - 3 * focusActionSpacing,
        0.0);
    const double endX = primary + focusActionSpacing;
    const double noteX = endX + focusEndControlWidth + focusActionSpacing;
    const double soundX = noteX + focusNoteControlWidth + focusActionSpacing;
    return { QRectF(0, 0, primary, 30), QRectF(endX, 0, focusEndControlWidth, 30),
        QRectF(noteX, 0, focusNoteControlWidth, 30), QRectF(soundX, 0, focusSoundControlWidth, 30) };
}

} // namespace NotchExpandedMastheadGeometry

double NotchDistributedScaleGeometry::tickCenterX(int index, int tickCount, double availableWidth)
{
    if (tickCount < 2)
        return availableWidth / 2;
    const double edge = std::min(availableWidth / 2, maximumTickWidth / 2);
    return edge + (double(index) / double(tickCount - 1)) * std::max(availableWidth - 2 * edge, 0.0);
}

NotchScalePresentation NotchScalePresentation::focus(const QDateTime& startedAt,
    const std::optional<QDateTime>& plannedEnd, const QDateTime& now, const Calendar& calendar)
{
    return { NotchScaleRhythm::focus, DefaultTodayData::timeString(startedAt, calendar),
        DefaultTodayData::timeString(plannedEnd ? *plannedEnd : now.addSecs(1800), calendar) };
}

std::vector<NotchTodoSelectionItem> NotchTodoProjection::make(
    const std::optional<ActionTodo>& core, const std::vector<ActionTodo>& tasks)
{
    std::vector<NotchTodoSelectionItem> items;
    items.reserve(tasks.size() + 1);
    if (core && !core->recurrence)
        items.push_back({ *core, true });
    for (const ActionTodo& todo : tasks) {
        if (!todo.recurrence)
            items.push_back({ todo, false });
    }
    return items;
}

namespace NotchPanelGeometry {

bool containsSurface(const QPointF& point, const QRectF& frame, double cornerRadius, double tolerance)
{
    const QRectF r = frame.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    const double x = point.x();
    const double y = point.y();
    if (x < r.left() || x > r.right() || y < r.top() || y > r.bottom())
        return false;
    const double radius = std::min({ r.height() / 2, r.width() / 2, cornerRadius + tolerance });
    if (radius <= 0 || y <= r.bottom() - radius)
        return true;
    double cx = 0;
    if (x < r.left() + radius)
        cx = r.left() + radius;
    else if (x > r.right() - radius)
        cx = r.right() - radius;
    else
        return true;
    return std::hypot(x - cx, y - (r.bottom() - radius)) <= radius;
}

bool isHeaderPoint(const QPointF& point, const QRectF& bounds, double headerHeight)
{
    return point.y() >= bounds.top() && point.y() <= bounds.top() + headerHeight;
}

QRectF topCentred(const QRectF& area, double width, double height)
{
    return QRectF(std::floor(area.center().x() - width / 2), area.top(), width, height);
}

} // namespace NotchPanelGeometry
