#pragma once

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A day key ("2025-03-07") read back as the start of that day in `calendar`: the pieces
// between hyphens that read as integers, when there are exactly three of them, are year,
// month and day. No range check: the calendar rolls numbers over as it computes dates.
namespace ThoughtDayKey {

std::optional<QDateTime> date(const QString& localDateKey, const Calendar& calendar);

} // namespace ThoughtDayKey
