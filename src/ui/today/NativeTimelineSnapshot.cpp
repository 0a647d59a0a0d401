#include "ui/today/NativeTimelineSnapshot.h"

#include "core/DefaultTodayData.h"

#include <algorithm>
#include <cmath>

double NativeTimelineSnapshot::documentHeight(double pixelsPerHour) const
{
    const double seconds = std::max(static_cast<double>(dayStart.msecsTo(dayEnd)) / 1000.0, 1.0);
    return NativeTimelineGeometry::topContentInset + pixelsPerHour * seconds / 3600.0 + 36.0;
}

const NativeTimelineSnapshot::Block* NativeTimelineSnapshot::block(const QUuid& id) const
{
    const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const Block& b) { return b.id == id; });
    return found != blocks.end() ? &*found : nullptr;
}

namespace NativeTimelineGeometry {

double y(const QDateTime& moment, const QDateTime& dayStart, double pixelsPerHour)
{
    const double seconds = std::max(0.0, static_cast<double>(dayStart.msecsTo(moment)) / 1000.0);
    return topContentInset + pixelsPerHour * seconds / 3600.0;
}

double height(const QDateTime& from, const QDateTime& to, double pixelsPerHour)
{
    return std::max(0.0, pixelsPerHour * static_cast<double>(from.msecsTo(to)) / 1000.0 / 3600.0);
}

QDateTime moment(double y, const QDateTime& dayStart, double pixelsPerHour)
{
    const double seconds = std::max(0.0, y - topContentInset) / pixelsPerHour * 3600.0;
    return dayStart.addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

double focusLaneX(double viewportWidth) { return std::max(blockLaneX, viewportWidth - focusWidth); }

double blockLaneWidth(double viewportWidth)
{
    return std::max(focusLaneX(viewportWidth) - blockLaneX, minimumBlockLaneWidth);
}

double blockLanePointerWidth(double viewportWidth) { return std::max(focusLaneX(viewportWidth) - blockLaneX, 0.0); }

} // namespace NativeTimelineGeometry

namespace NativeTimelineFocusProjection {

QString helpText(FocusSessionSource source, const QDateTime& startAt, const QDateTime& endAt)
{
    const QString word = source == FocusSessionSource::inferred ? QStringLiteral("自动识别") : QStringLiteral("手动开始");
    return word + QStringLiteral(" · ") + DefaultTodayData::durationString(startAt, endAt);
}

std::vector<NativeTimelineSnapshot::Focus> make(const std::vector<FocusTimelineSession>& sessions,
    const QDateTime& now)
{
    std::vector<NativeTimelineSnapshot::Focus> items;
    items.reserve(sessions.size());
    for (const FocusTimelineSession& session : sessions) {
        NativeTimelineSnapshot::Focus item;
        item.id = session.id();
        item.startAt = session.startedAt();
        item.endAt = session.endedAt().value_or(now);
        item.source = session.source();
        item.helpText = helpText(item.source, item.startAt, item.endAt);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace NativeTimelineFocusProjection
