#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/MorningThought.h"
#include "core/planning/ThoughtDay.h"

#include <QString>

#include <optional>
#include <vector>

// One day's thoughts from its sources: the morning note first, then block notes and todo
// notes by time. Everything is filed under the key passed in. Clock times in the block
// titles are those of `calendar`.
namespace ThoughtsProjection {

ThoughtDay day(const QString& localDateKey, const std::optional<MorningThought>& morning,
    const std::vector<TimeBlock>& blocks, const std::vector<ActionTodo>& todos, const Calendar& calendar);

// Whether `a` comes before `b`: the morning item first, then by time (absent earliest),
// equal times by the identifiers' text form.
bool ordering(const ThoughtItem& a, const ThoughtItem& b);

} // namespace ThoughtsProjection
