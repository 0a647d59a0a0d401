#pragma once

#include "core/Calendar.h"
#include "core/planning/ThoughtDay.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Day keys and dates as the thoughts views show them.
namespace ThoughtsDatePresentation {

// "2025-03-07" -> that day's start in `calendar`; none unless three numbers.
std::optional<QDateTime> date(const QString& localDateKey, const Calendar& calendar);
// "3 月 7 日"; a key without three pieces comes back unchanged.
QString title(const QString& localDateKey);
// "周日" ... "周六".
QString weekdayTitle(const QDateTime& date, const Calendar& calendar);

} // namespace ThoughtsDatePresentation

namespace ThoughtsPanelPresentation {

QString iconName(ThoughtSourceKind kind);
// The kinds' labels in item order, each once, joined by "、".
QString sourceSummary(const ThoughtDay& day);
QString countText(std::size_t count); // "3 条"

} // namespace ThoughtsPanelPresentation

// The expanded sheet's sizes.
namespace ThoughtsExpandedLayout {
inline constexpr int minimumWidth = 760;
inline constexpr int minimumHeight = 540;
inline constexpr int idealWidth = 1520;
inline constexpr int idealHeight = 820;
} // namespace ThoughtsExpandedLayout
