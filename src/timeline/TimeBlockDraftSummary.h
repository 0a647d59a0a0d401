#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"
#include "core/TodaySummary.h"

#include <QDateTime>

#include <vector>

// The header line of a drafted day, made last from the final draft blocks.
namespace TimeBlockDraftGenerator {

TodaySummary summary(const std::vector<TimeBlock>& blocks, const QDateTime& now, const Calendar& calendar);

// "今天 · 12月15日 · 周二", whatever day `date` is.
QString dateTitle(const QDateTime& date, const Calendar& calendar);

} // namespace TimeBlockDraftGenerator
