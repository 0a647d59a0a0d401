#pragma once

#include "core/summary/DaySummaryProjection.h"

#include <QString>

#include <utility>
#include <vector>

// The texts and figures the day overview panel draws from a projection.
namespace DaySummaryPresentation {

// Whole minutes, cut toward zero and never negative: "0m", "45m", "2h", "1h 5m".
QString durationText(double seconds);
// "没有待确认时间块", or "25m 待确认 · 3 段".
QString pendingSummary(const DaySummaryProjection& projection);
// What the evidence list says while it is empty: that it waits, or why the day's events count
// for no time.
QString evidenceEmptyText(const DaySummaryProjection& projection);
// seconds / max(total, 1) in whole percent, halves away from zero.
long long percent(double seconds, double total);
// The sum over every project, not only those in the legend.
double distributionTotal(const DaySummaryProjection& projection);
// The sum over the evidence items shown.
double evidenceTotal(const DaySummaryProjection& projection);
// "Design 42% 1h 5m": what a legend row is announced as.
QString legendAccessibilityLabel(const DaySummaryProjection::Item& item, double total);
// The filled part of an evidence bar `availableWidth` wide.
double evidenceBarWidth(double availableWidth, double seconds, double total);
// Start and end fraction of each item's arc, in order; together they close the circle.
std::vector<std::pair<double, double>> ringArcs(const std::vector<DaySummaryProjection::Item>& items);

inline constexpr std::size_t legendLimit = 4;

} // namespace DaySummaryPresentation
