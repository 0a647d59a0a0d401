#include "app/dailyclose/DailyReviewFactsPresentation.h"

#include "core/planning/DailyHandoffCueProjection.h"

#include <algorithm>

namespace DailyReviewFactsPresentation {

std::optional<QString> leadingProjectName(const DailyReviewLocalReportProjection& report)
{
    if (report.projects.empty() || report.projects.front().title == QStringLiteral("未归类"))
        return std::nullopt;
    return report.projects.front().title;
}

QString headline(const DailyReviewLocalReportProjection& report)
{
    if (const auto name = leadingProjectName(report))
        return QStringLiteral("今天的时间，主要留在了 ") + *name + QStringLiteral("。");
    if (report.recordedSeconds > 0)
        return QStringLiteral("今天留下了 ") + DailyHandoffCueProjection::durationText(report.recordedSeconds)
            + QStringLiteral(" 的时间记录。");
    return QStringLiteral("今天还没有可见的时间记录。");
}

std::optional<QString> rangeLine(const DailyReviewLocalReportProjection& report)
{
    if (!report.activeRangeText)
        return std::nullopt;
    QString range = *report.activeRangeText;
    return QStringLiteral("活动从 ") + range.replace(QStringLiteral(" 至 "), QStringLiteral(" 延续到 "));
}

double fractionBefore(const std::vector<DaySummaryProjection::Item>& items, std::size_t index)
{
    double total = 0;
    for (const auto& item : items)
        total += item.seconds;
    total = std::max(total, 1.0);
    double before = 0;
    for (std::size_t i = 0; i < std::min(index, items.size()); ++i)
        before += items[i].seconds;
    return before / total;
}

} // namespace DailyReviewFactsPresentation
