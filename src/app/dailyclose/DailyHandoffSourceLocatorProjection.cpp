#include "app/dailyclose/DailyHandoffSourceLocatorProjection.h"

#include "app/today/TimeBlockPresentation.h"
#include "core/TimelineDayBlockSlice.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace {

bool isPendingState(TimeBlockState state)
{
    return state == TimeBlockState::needsConfirmation || state == TimeBlockState::idle
        || state == TimeBlockState::mergeSuggested;
}

QString canonical(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

double hoursBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 3'600'000.0;
}

} // namespace

DailyHandoffSourceLocatorProjection DailyHandoffSourceLocatorProjection::make(const std::vector<QUuid>& sourceBlockIDs,
    const std::vector<TimeBlock>& blocks, const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    DailyHandoffSourceLocatorProjection projection;
    projection.dayStart = calendar.startOfDay(date);
    projection.dayEnd = calendar.addingDays(1, projection.dayStart);
    if (!projection.dayEnd.isValid() || !(projection.dayEnd > projection.dayStart))
        projection.dayEnd = projection.dayStart.addSecs(86400);
    const bool isToday = calendar.isSameDay(projection.dayStart, now);
    const auto isSource = [&](const QUuid& id) {
        return std::find(sourceBlockIDs.begin(), sourceBlockIDs.end(), id) != sourceBlockIDs.end();
    };

    std::map<QUuid, SourceBlock> sources;
    for (const TimeBlock& block : blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        const auto slice = TimelineDayBlockSlice::make(block, projection.dayStart, projection.dayEnd, now, isToday, calendar);
        if (!slice)
            continue;
        SourceBlock shown;
        shown.id = block.id;
        shown.startAt = slice->startAt;
        shown.endAt = slice->endAt;
        shown.isPending = isPendingState(block.state);
        const QString title
            = TimeBlockPresentation::timelinePrimaryText(block.title, block.state, block.suggestion).value_or(QString()).trimmed();
        shown.title = !title.isEmpty() ? title : shown.isPending ? QStringLiteral("待确认时间块") : QStringLiteral("时间块");
        shown.timeRangeText = slice->timeRangeText;
        shown.durationText = slice->durationText;
        if (block.theme) {
            shown.projectName = block.theme->name;
            shown.colorToken = block.theme->colorToken;
        }
        shown.isSource = isSource(block.id);
        if (shown.isSource)
            sources.insert_or_assign(block.id, shown);
        projection.blocks.push_back(std::move(shown));
    }
    std::stable_sort(projection.blocks.begin(), projection.blocks.end(), [](const SourceBlock& a, const SourceBlock& b) {
        if (a.startAt != b.startAt)
            return a.startAt < b.startAt;
        return canonical(a.id) < canonical(b.id);
    });
    for (const QUuid& id : sourceBlockIDs) {
        const auto found = sources.find(id);
        if (found != sources.end())
            projection.orderedSources.push_back(found->second);
    }
    projection.missingSourceCount = static_cast<int>(sourceBlockIDs.size() - projection.orderedSources.size());
    return projection;
}

DailyHandoffSourceLocatorLayout DailyHandoffSourceLocatorLayout::standard(const DailyHandoffSourceLocatorProjection& projection)
{
    DailyHandoffSourceLocatorLayout layout;
    layout.dayStart = projection.dayStart;
    layout.dayEnd = projection.dayEnd;
    return layout;
}

QString DailyHandoffSourceLocatorLayout::dayTimeString(const QDateTime& date, const QDateTime& dayEnd, const Calendar& calendar)
{
    if (date == dayEnd)
        return QStringLiteral("24:00");
    const auto fields = calendar.fields(date);
    return QStringLiteral("%1:%2").arg(fields.hour, 2, 10, QLatin1Char('0')).arg(fields.minute, 2, 10, QLatin1Char('0'));
}

std::vector<DailyHandoffSourceLocatorLayout::GridLine> DailyHandoffSourceLocatorLayout::gridLines(const Calendar& calendar) const
{
    std::vector<GridLine> lines;
    QDateTime cursor = dayStart;
    if (dayStart < dayEnd && gridHourStep > 0) {
        while (true) {
            lines.push_back({ cursor, dayTimeString(cursor, dayEnd, calendar) });
            const QDateTime next = cursor.addSecs(static_cast<qint64>(gridHourStep) * 3600);
            if (!next.isValid() || !(next > cursor))
                break;
            cursor = next;
            if (!(cursor < dayEnd) || lines.size() >= 32)
                break;
        }
    }
    if (lines.empty() || lines.back().date != dayEnd)
        lines.push_back({ dayEnd, QStringLiteral("24:00") });
    return lines;
}

double DailyHandoffSourceLocatorLayout::y(const QDateTime& date) const
{
    return topInset + std::max(0.0, hoursBetween(dayStart, date)) * pointsPerHour;
}

double DailyHandoffSourceLocatorLayout::height(const QDateTime& start, const QDateTime& end) const
{
    return std::max(0.0, hoursBetween(start, end)) * pointsPerHour;
}

double DailyHandoffSourceLocatorLayout::contentHeight() const
{
    return topInset + hoursBetween(dayStart, dayEnd) * pointsPerHour + bottomPad;
}

namespace DailyHandoffSourceLocatorText {

QString factualMeta(const DailyHandoffSourceLocatorProjection::SourceBlock& block)
{
    QStringList parts;
    if (block.projectName)
        parts.append(*block.projectName);
    if (block.isPending)
        parts.append(QStringLiteral("待确认"));
    return parts.isEmpty() ? QStringLiteral("未分配 Project") : parts.join(QStringLiteral(" · "));
}

QString summary(const std::optional<QString>& sourceLabel, const DailyHandoffSourceLocatorProjection& projection)
{
    QString text = sourceLabel.value_or(QStringLiteral("来源")) + QStringLiteral(" · ")
        + QString::number(projection.orderedSources.size()) + QStringLiteral(" 个来源");
    if (projection.missingSourceCount >= 1)
        text += QStringLiteral(" · ") + QString::number(projection.missingSourceCount) + QStringLiteral(" 段已不可用");
    return text;
}

QString range(const DailyHandoffSourceLocatorProjection& projection, const Calendar& calendar)
{
    const auto& sources = projection.orderedSources;
    if (sources.empty())
        return QStringLiteral("—");
    QDateTime start = sources.front().startAt;
    QDateTime end = sources.front().endAt;
    for (const auto& source : sources) {
        start = std::min(start, source.startAt);
        end = std::max(end, source.endAt);
    }
    return DailyHandoffSourceLocatorLayout::dayTimeString(start, projection.dayEnd, calendar) + QStringLiteral(" – ")
        + DailyHandoffSourceLocatorLayout::dayTimeString(end, projection.dayEnd, calendar);
}

} // namespace DailyHandoffSourceLocatorText
