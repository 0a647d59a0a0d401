#pragma once

#include "core/Calendar.h"
#include "core/DefaultThemes.h"
#include "core/Theme.h"
#include "core/TodayZedeRiviViewState.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The placeholder day shown before a day's records load, and the three texts the whole
// interface writes days, durations and clock times with.
namespace DefaultTodayData {

// The day that holds `now`, with no records: the timeline spans nine o'clock to the later
// of `now` and eighteen o'clock, and the summary waits for the first record.
TodayZedeRiviViewState emptyToday(const QDateTime& now, const Calendar& calendar, const std::vector<Theme>& themes);

// That day's summary alone: its date and the wait for the first record.
TodaySummary emptySummary(const QDateTime& now, const Calendar& calendar);

// "今天 · 3月5日 · 周三", "昨天 · 3月4日 · 周二", or "3月2日 · 周日" for other days;
// `now` tells today and yesterday apart.
QString dateTitle(const QDateTime& moment, const Calendar& calendar, const QDateTime& now);

// Whole minutes from `from` to `to`, cut toward zero and never negative: "59m", "1h",
// "1h 1m", "25h" (hours are never folded into days).
QString durationString(const QDateTime& from, const QDateTime& to);

// "HH:mm" on a 24-hour clock in the calendar's zone ("09:05", "21:30", "00:10").
QString timeString(const QDateTime& moment, const Calendar& calendar);

} // namespace DefaultTodayData
