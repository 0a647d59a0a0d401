#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/DailyHandoffCue.h"

#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

// Up to three factual cues about the local day of `now`, from its visible blocks cut to
// the day (an open block runs until `now`): time waiting for confirmation, time on the
// project of one of today's open todos, the project with the largest share, the longest
// block of an hour or more, and the part of the day holding most of the time. Clock
// times in the texts are those of `calendar`.
namespace DailyHandoffCueProjection {

std::vector<DailyHandoffCue> make(
    const std::vector<TimeBlock>& blocks, const std::vector<ActionTodo>& todos, const QDateTime& now, const Calendar& calendar);

// Whole minutes, compactly: 0m, 45m, 2h, 1h 5m. Negative durations read as 0m.
QString durationText(double seconds);

// Seconds covered by the union of [start, end) pairs; touching pairs join, empty ones drop.
double unionDuration(std::vector<std::pair<QDateTime, QDateTime>> intervals);

} // namespace DailyHandoffCueProjection
