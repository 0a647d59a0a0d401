#include "app/timeline/TimelineDaySummaries.h"

#include "app/today/TimeBlockPresentation.h"
#include "core/DefaultTodayData.h"

#include <QTimeZone>

namespace TimelineDaySummaries {

namespace {

bool waits(const TimeBlock& b)
{
    return b.state == TimeBlockState::needsConfirmation || b.state == TimeBlockState::idle
        || b.state == TimeBlockState::mergeSuggested;
}

const QString separator = QStringLiteral(" · ");

} // namespace

TodaySummary today(const TodaySummary& generated, const std::vector<TimeBlock>& blocks, const QDateTime& now)
{
    TodaySummary result = generated;
    result.pendingCount = 0;
    const TimeBlock* current = nullptr;
    for (const TimeBlock& b : blocks) {
        if (!b.isVisibleInZedeRivi())
            continue;
        if (waits(b))
            ++result.pendingCount;
        if (b.state == TimeBlockState::recording)
            current = &b;
    }
    if (current)
        result.currentFocus
            = current->title + separator + DefaultTodayData::durationString(current->startAt, now);
    return result;
}

TodaySummary selectedDay(const QDateTime& date, const std::vector<TimeBlock>& blocks, const QDateTime& now,
    const Calendar& calendar)
{
    TodaySummary result;
    const TimeBlock* last = nullptr;
    qint64 entertainmentMs = 0;
    for (const TimeBlock& b : blocks) {
        if (!b.isVisibleInZedeRivi())
            continue;
        last = &b;
        if (waits(b))
            ++result.pendingCount;
        if (b.label == TimeBlockLabel::entertainment)
            entertainmentMs += std::max<qint64>(0, b.startAt.msecsTo(b.endAt.value_or(now)));
    }
    result.currentFocus = last ? TimeBlockPresentation::primaryText(last->title, last->state, last->suggestion) + separator
            + DefaultTodayData::durationString(last->startAt, last->endAt.value_or(now))
                               : QStringLiteral("没有记录 · 0m");
    result.dateTitle = DefaultTodayData::dateTitle(date, calendar, now);
    const QDateTime origin = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    result.entertainmentDelta = DefaultTodayData::durationString(origin, origin.addMSecs(entertainmentMs));
    result.insight = last ? QStringLiteral("已载入当天记录") : QStringLiteral("当天没有本机记录");
    return result;
}

} // namespace TimelineDaySummaries
