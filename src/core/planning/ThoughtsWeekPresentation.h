#pragma once

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The week paging of the expanded thoughts reading: weeks begin on Monday.
namespace ThoughtsWeekPresentation {

QDateTime weekStart(const QDateTime& date, const Calendar& calendar);
// The local midnights of the seven days from `start`.
std::vector<QDateTime> dates(const QDateTime& start, const Calendar& calendar);
// "3月3日 - 9日", or with both months "3月31日 - 4月6日".
QString rangeTitle(const QDateTime& start, const Calendar& calendar);

} // namespace ThoughtsWeekPresentation
