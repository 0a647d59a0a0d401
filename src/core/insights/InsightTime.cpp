#include "core/insights/InsightTime.h"

#include "core/DefaultTodayData.h"
#include "core/FocusSessionClock.h"

#include <algorithm>
#include <cmath>

namespace InsightTime {

int rounded(double seconds) { return static_cast<int>(std::llround(seconds)); }

double duration(const std::vector<TimeBlock>& blocks, const QDateTime& now, const QDateTime& rangeStart,
    const QDateTime& rangeEnd)
{
    const qint64 from = rangeStart.toMSecsSinceEpoch();
    const qint64 to = rangeEnd.toMSecsSinceEpoch();
    const qint64 open = now.toMSecsSinceEpoch();
    std::vector<std::pair<qint64, qint64>> intervals;
    intervals.reserve(blocks.size());
    for (const TimeBlock& block : blocks) {
        const qint64 start = std::max(block.startAt.toMSecsSinceEpoch(), from);
        const qint64 end = std::min(block.endAt ? block.endAt->toMSecsSinceEpoch() : open, to);
        if (start < end)
            intervals.emplace_back(start, end);
    }
    if (intervals.empty())
        return 0;
    std::stable_sort(intervals.begin(), intervals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    qint64 sum = 0;
    auto current = intervals.front();
    for (std::size_t i = 1; i < intervals.size(); ++i) {
        if (intervals[i].first > current.second) {
            sum += current.second - current.first;
            current = intervals[i];
        } else {
            current.second = std::max(current.second, intervals[i].second);
        }
    }
    sum += current.second - current.first;
    return sum / 1000.0;
}

double blockDuration(const TimeBlock& block, const QDateTime& now, const QDateTime& rangeStart,
    const QDateTime& rangeEnd)
{
    const QDateTime start = std::max(block.startAt, rangeStart);
    const QDateTime end = std::min(block.endAt.value_or(now), rangeEnd);
    return std::max(0.0, seconds(start, end));
}

double focusDuration(const FocusTimelineSession& session, const QDateTime& now, const InsightRangeSelection& selection)
{
    const QDateTime start = session.startedAt();
    const QDateTime end = session.endedAt().value_or(now);
    const double clipped
        = std::max(0.0, seconds(std::max(selection.startDate, start), std::min(selection.endDate, end)));
    if (clipped <= 0)
        return 0;
    if (const FocusSession* manual = session.manualSession()) {
        const double total = std::max(1.0, seconds(start, end));
        const double elapsed = std::clamp(FocusSessionClock::elapsed(*manual, now), 0.0, total);
        return clipped * elapsed / total;
    }
    return std::min(clipped, std::max(0.0, seconds(start, end)));
}

QString durationText(double seconds)
{
    // Whole minutes, truncated; anything under one minute, no time included, reads "1m".
    const qint64 minutes = std::max<qint64>(1, static_cast<qint64>(seconds / 60));
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + QLatin1Char('h');
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

QString intervalText(const QDateTime& start, const QDateTime& end, const InsightRangeSelection& selection,
    const Calendar& calendar)
{
    if (selection.kind == InsightRange::day)
        return DefaultTodayData::timeString(start, calendar) + QStringLiteral(" - ")
            + DefaultTodayData::timeString(end, calendar);
    const auto text = [&](const QDateTime& moment) {
        const Calendar::Fields f = calendar.fields(moment);
        return QStringLiteral("%1/%2 %3").arg(f.month).arg(f.day).arg(DefaultTodayData::timeString(moment, calendar));
    };
    return text(start) + QStringLiteral(" - ") + text(end);
}

QString rangeText(const std::vector<TimeBlock>& blocks, const QDateTime& now, const InsightRangeSelection& selection,
    const Calendar& calendar)
{
    if (blocks.empty())
        return QStringLiteral("无来源");
    const QDateTime start = std::max(selection.startDate, blocks.front().startAt);
    const QDateTime end = std::min(selection.endDate, blocks.back().endAt.value_or(now));
    return intervalText(start, end, selection, calendar);
}

} // namespace InsightTime
