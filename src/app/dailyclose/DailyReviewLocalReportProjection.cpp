#include "app/dailyclose/DailyReviewLocalReportProjection.h"

#include "app/today/TimeBlockPresentation.h"
#include "core/text/LocalizedTextOrder.h"

#include <algorithm>

namespace {

QString timeText(const QDateTime& moment, const Calendar& calendar)
{
    return calendar.format(moment, QStringLiteral("HH:mm"));
}

struct Clipped {
    TimeBlock block;
    QDateTime start;
    QDateTime end;
};

} // namespace

QString DailyReviewLocalReportProjection::durationText(double seconds)
{
    const auto minutes = static_cast<long long>(seconds / 60.0);
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("分钟");
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    QString text = QString::number(hours) + QStringLiteral("小时");
    if (rest != 0)
        text += QString::number(rest) + QStringLiteral("分钟");
    return text;
}

QString DailyReviewLocalReportProjection::dayText(const QDateTime& date, const Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    return QString::number(fields.month) + QStringLiteral("月") + QString::number(fields.day) + QStringLiteral("日");
}

double DailyReviewLocalReportProjection::unionDuration(std::vector<std::pair<QDateTime, QDateTime>> intervals)
{
    if (intervals.empty())
        return 0;
    std::stable_sort(intervals.begin(), intervals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    double total = 0;
    auto run = intervals.front();
    for (std::size_t i = 1; i < intervals.size(); ++i) {
        const auto& next = intervals[i];
        if (run.second < next.first) {
            total += run.first.msecsTo(run.second) / 1000.0;
            run = next;
        } else if (next.second > run.second) {
            run.second = next.second;
        }
    }
    total += run.first.msecsTo(run.second) / 1000.0;
    return total;
}

DailyReviewLocalReportProjection DailyReviewLocalReportProjection::make(const std::vector<TimeBlock>& blocks,
    const std::vector<ActivityEvent>& activityEvents, const std::vector<Theme>& themes, const QDateTime& reviewDate,
    const QDateTime& now, const Calendar& calendar)
{
    DailyReviewLocalReportProjection report;
    report.overview = dayText(reviewDate, calendar) + QStringLiteral("没有可见的时间记录。");
    const QDateTime dayStart = calendar.startOfDay(reviewDate);
    const QDateTime dayEnd = calendar.addingDays(1, dayStart);
    if (!dayStart.isValid() || !dayEnd.isValid())
        return report;
    const QDateTime limit = std::min(std::max(now, dayStart), dayEnd);

    std::vector<Clipped> clipped;
    for (const auto& block : blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        const QDateTime start = std::max(block.startAt, dayStart);
        const QDateTime end = block.endAt ? std::min(limit, *block.endAt) : limit;
        if (!(end > start))
            continue;
        Clipped item { block, start, end };
        item.block.startAt = start;
        item.block.endAt = end;
        clipped.push_back(std::move(item));
    }
    std::stable_sort(clipped.begin(), clipped.end(), [](const Clipped& a, const Clipped& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.block.id.toString(QUuid::WithoutBraces).toUpper() < b.block.id.toString(QUuid::WithoutBraces).toUpper();
    });
    if (clipped.empty())
        return report;

    const Clipped& first = clipped.front();
    const Clipped* latest = &clipped.front();
    std::vector<std::pair<QDateTime, QDateTime>> pairs;
    std::vector<TimeBlock> cut;
    for (const auto& item : clipped) {
        if (item.end > latest->end)
            latest = &item;
        pairs.emplace_back(item.start, item.end);
        cut.push_back(item.block);
    }
    report.recordedSeconds = unionDuration(std::move(pairs));
    report.projects = DaySummaryProjection::make(cut, activityEvents, themes, limit).projects;

    QString overview = dayText(reviewDate, calendar) + QStringLiteral("共追踪 ") + durationText(report.recordedSeconds);
    if (!report.projects.empty() && report.projects.front().title != QStringLiteral("未归类"))
        overview += QStringLiteral("，时间主要分配给 ") + report.projects.front().title;
    overview += QStringLiteral("，活动大致分布在 ") + timeText(first.start, calendar) + QStringLiteral(" 至 ")
        + timeText(latest->end, calendar) + QStringLiteral("。");
    report.overview = overview;
    report.activeRangeText = timeText(first.start, calendar) + QStringLiteral(" 至 ") + timeText(latest->end, calendar);

    static const QStringList placeholders { QString(), QStringLiteral("待确认"), QStringLiteral("未描述"), QStringLiteral("记录中") };
    for (const auto& item : clipped) {
        const QString title
            = TimeBlockPresentation::primaryText(item.block.title, item.block.state, item.block.suggestion).trimmed();
        if (placeholders.contains(title))
            continue;
        report.blocks.push_back({ item.block.id, title, item.start.msecsTo(item.end) / 1000.0 });
    }
    const LocalizedTextOrder order(QStringLiteral("zh_CN"));
    std::stable_sort(report.blocks.begin(), report.blocks.end(), [&](const BlockItem& a, const BlockItem& b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return order.lessThan(a.title, b.title);
    });
    if (report.blocks.size() > blockLimit)
        report.blocks.resize(blockLimit);
    return report;
}
