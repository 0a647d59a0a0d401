#pragma once

#include "core/Calendar.h"

#include <QDateTime>

#include <cstdint>
#include <optional>

// Calendar arithmetic for the planning rules that answer "none" where the calendar has no
// answer (a step out of range, a date the calendar cannot reach) instead of throwing.
namespace CalendarSteps {

std::optional<QDateTime> addingDays(const Calendar& calendar, std::int64_t days, const QDateTime& moment);
std::optional<QDateTime> startOfDay(const Calendar& calendar, const QDateTime& moment);

} // namespace CalendarSteps
