#pragma once

#include "app/dailyclose/DailyReviewLocalReportProjection.h"

#include <QString>

#include <optional>
#include <vector>

// The words and shares of the day report's opening and time portrait.
namespace DailyReviewFactsPresentation {

// The largest project's title unless that is the bucket of unassigned time.
std::optional<QString> leadingProjectName(const DailyReviewLocalReportProjection& report);
QString headline(const DailyReviewLocalReportProjection& report);
// "活动从 08:55 延续到 23:10"; none without a range.
std::optional<QString> rangeLine(const DailyReviewLocalReportProjection& report);
// The share of the turn before item `index` (0...count); the total is at least one second.
double fractionBefore(const std::vector<DaySummaryProjection::Item>& items, std::size_t index);

inline constexpr std::size_t legendLimit = 6;
inline constexpr std::size_t memoryCardLimit = 3;

} // namespace DailyReviewFactsPresentation
