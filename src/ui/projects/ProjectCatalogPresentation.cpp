#include "ui/projects/ProjectCatalogPresentation.h"

#include "app/today/ProjectColorPresentation.h"
#include "core/text/TextContainment.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ProjectCatalogPresentation {

namespace {

QString clock(const QDateTime& moment, const Calendar& calendar)
{
    const auto f = calendar.fields(moment);
    return QString::asprintf("%02d:%02d", f.hour, f.minute);
}

QString monthDay(const QDateTime& moment, const Calendar& calendar)
{
    const auto f = calendar.fields(moment);
    return QString::number(f.month) + QStringLiteral("月") + QString::number(f.day) + QStringLiteral("日");
}

bool isYesterday(const QDateTime& moment, const QDateTime& now, const Calendar& calendar)
{
    return calendar.isSameDay(moment, calendar.addingDays(-1, now));
}

} // namespace

std::vector<ProjectCatalogRecord> filtered(
    const std::vector<ProjectCatalogRecord>& records, ProjectLifecycleStatus status, const QString& query)
{
    const QString needle = TextContainment::folded(query.trimmed());
    std::vector<ProjectCatalogRecord> result;
    for (const auto& record : records) {
        if (record.status == status && TextContainment::containsFolded(record.name, needle))
            result.push_back(record);
    }
    return result;
}

QString durationText(double seconds)
{
    // A duration that is not finite counts as none before any integer conversion.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const auto minutes = static_cast<long long>(std::trunc(std::min(seconds, 9.0e15) / 60.0));
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m");
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + QStringLiteral("h");
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + QStringLiteral("m");
}

QString timeReferenceText(const std::optional<ProjectWeeklyContext>& context)
{
    if (!context || !context->timeReferenceKind || !context->durationMinutes)
        return QStringLiteral("未设置时间参考");
    return composerLabel(*context->timeReferenceKind) + QLatin1Char(' ')
        + durationText(static_cast<double>(*context->durationMinutes) * 60.0);
}

QString recentContactText(
    const std::optional<QDateTime>& date, const QDateTime& now, const Calendar& calendar)
{
    if (!date)
        return QStringLiteral("尚无实际时间");
    if (calendar.isSameDay(*date, now))
        return QStringLiteral("今天 ") + clock(*date, calendar);
    if (isYesterday(*date, now, calendar))
        return QStringLiteral("昨天 ") + clock(*date, calendar);
    return monthDay(*date, calendar);
}

QString timeRangeText(const ProjectRecentTimeBlock& block, const Calendar& calendar)
{
    return clock(block.startAt, calendar) + QStringLiteral("–") + clock(block.endAt, calendar);
}

QString actualDayLabel(const QDateTime& day, const QDateTime& now, const Calendar& calendar)
{
    if (calendar.isSameDay(day, now))
        return QStringLiteral("今天");
    if (isYesterday(day, now, calendar))
        return QStringLiteral("昨天");
    return monthDay(day, calendar);
}

std::optional<QString> allocationText(double fraction)
{
    if (std::isnan(fraction) || fraction >= 0.999)
        return std::nullopt;
    const double percent = std::round(fraction * 100.0); // halves away from zero
    return QStringLiteral("占该时间块 ") + QString::number(static_cast<long long>(percent))
        + QStringLiteral("%");
}

QString weekLabel(const QDateTime& weekStart, const Calendar& calendar)
{
    const QDateTime end = calendar.addingDays(6, weekStart);
    const bool sameYear = calendar.fields(weekStart).year == calendar.fields(end).year;
    const QString pattern = sameYear ? QStringLiteral("M/d") : QStringLiteral("yyyy/M/d");
    return calendar.format(weekStart, pattern) + QStringLiteral("–") + calendar.format(end, pattern);
}

std::vector<ProjectActualDayGroup> actualDayGroups(
    const std::vector<ProjectRecentTimeBlock>& blocks, const Calendar& calendar)
{
    std::map<QDateTime, std::vector<ProjectRecentTimeBlock>> byDay;
    for (const auto& block : blocks)
        byDay[calendar.startOfDay(block.startAt)].push_back(block);
    std::vector<ProjectActualDayGroup> groups;
    for (auto it = byDay.rbegin(); it != byDay.rend(); ++it) {
        auto dayBlocks = it->second;
        std::stable_sort(dayBlocks.begin(), dayBlocks.end(), [](const auto& a, const auto& b) {
            if (a.startAt != b.startAt)
                return a.startAt < b.startAt;
            return a.id.toString(QUuid::WithoutBraces).toUpper()
                < b.id.toString(QUuid::WithoutBraces).toUpper();
        });
        groups.push_back({ it->first, std::move(dayBlocks) });
    }
    return groups;
}

double allocationDuration(const WeekActualAllocation& allocation, const QUuid& projectID)
{
    for (const auto& item : allocation.projects) {
        if (item.projectID == projectID)
            return item.duration;
    }
    return 0;
}

QHash<QUuid, ThemeColorToken> resolvedColors(const std::vector<ProjectCatalogRecord>& catalog)
{
    std::vector<Theme> themes;
    themes.reserve(catalog.size());
    for (const auto& r : catalog)
        themes.push_back(Theme { r.id, r.name, r.colorToken, r.status == ProjectLifecycleStatus::ended });
    return ProjectColorPresentation::resolvedTokens(themes);
}

QString statusName(ProjectLifecycleStatus status)
{
    return status == ProjectLifecycleStatus::ongoing ? QStringLiteral("进行中") : QStringLiteral("已结束");
}

} // namespace ProjectCatalogPresentation

ProjectLedgerColumns ProjectLedgerColumns::forWidth(int width)
{
    ProjectLedgerColumns columns;
    columns.showsContext = width >= 720;
    columns.showsRecentContact = width >= 940;
    columns.projectWidth = width < 840 ? 170 : 210;
    return columns;
}

namespace ProjectPagePresentation {

QString emptyStateText(const QString& queryAsTyped, ProjectLifecycleStatus tab)
{
    if (!queryAsTyped.isEmpty())
        return QStringLiteral("没有匹配的 Project");
    return QStringLiteral("这里还没有") + ProjectCatalogPresentation::statusName(tab)
        + QStringLiteral("的 Project");
}

QString endConfirmationTitle(const QString& name)
{
    return QStringLiteral("结束“") + name + QStringLiteral("”？");
}
QString deleteConfirmationTitle(const QString& name)
{
    return QStringLiteral("删除“") + name + QStringLiteral("”？");
}

std::optional<QString> committedName(const QString& draft, const QString& currentName)
{
    const QString trimmed = draft.trimmed();
    if (trimmed.isEmpty() || trimmed == currentName)
        return std::nullopt;
    return trimmed;
}

} // namespace ProjectPagePresentation
