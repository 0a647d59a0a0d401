#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"
#include "core/TodaySummary.h"

#include <vector>

// The header summary of the day on screen.
namespace TimelineDaySummaries {

// Today: the generator's summary with the waiting count of the final blocks and, while a
// block records, its title and running time up to `now`.
TodaySummary today(const TodaySummary& generated, const std::vector<TimeBlock>& blocks, const QDateTime& now);

// Any other day, from its stored blocks; open blocks run to `now`.
TodaySummary selectedDay(const QDateTime& date, const std::vector<TimeBlock>& blocks, const QDateTime& now,
    const Calendar& calendar);

} // namespace TimelineDaySummaries
