#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The part of one block that lies inside one time-flow day, with the texts the timeline
// and the daily handoff show for it: "23:10 – 03:00 · 延续至次日 03:40" marks a block that
// runs on past the day, "始于前日" one that began before it.
struct TimelineDayBlockSlice {
    QDateTime startAt;
    QDateTime endAt; // always after startAt
    QString timeRangeText;
    QString durationText;

    friend bool operator==(const TimelineDayBlockSlice&, const TimelineDayBlockSlice&) = default;

    // None when nothing of the block lies inside [dayStart, dayEnd]. On today's day a block
    // still recording, or an away block still open, runs up to `now` and ends in "现在".
    // Clock texts are in the calendar's zone; a day end at local midnight reads "24:00".
    static std::optional<TimelineDayBlockSlice> make(const TimeBlock& block, const QDateTime& dayStart,
        const QDateTime& dayEnd, const QDateTime& now, bool isToday, const Calendar& calendar);
};
