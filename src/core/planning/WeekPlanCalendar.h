#pragma once

#include "core/Calendar.h"
#include "core/planning/DateInterval.h"

#include <QDateTime>
#include <QString>

#include <optional>

// From a week key back to time: the week's first instant, its interval (seven calendar
// days, so 167 or 169 hours across a clock change) and neighbouring weeks. Any text that
// yields exactly three integers between hyphens is read; the strict key shape is the
// repository's check.
namespace WeekPlanCalendar {

std::optional<QDateTime> startDate(const QString& key, const Calendar& calendar);
std::optional<DateInterval> interval(const QString& key, const Calendar& calendar);
// The week key `weeks` weeks away; by 0 it turns any day key into its Monday's key.
std::optional<QString> shifting(const QString& localWeekStartKey, int weeks, const Calendar& calendar);

} // namespace WeekPlanCalendar
