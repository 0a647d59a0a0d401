#pragma once

#include <QDateTime>

class Calendar;

// The vertical scale of the day timeline: the span it shows, the height of one hour and
// the empty space kept below the last hour. Sizes are pixels.
struct TimeScale {
    static constexpr double minimumDayPixelsPerHour = 96;
    static constexpr double maximumDayPixelsPerHour = 240;
    static constexpr double dayBottomPad = 36;

    QDateTime rangeStart;
    QDateTime rangeEnd;
    double pixelsPerHour = minimumDayPixelsPerHour;
    double bottomPad = dayBottomPad;

    // Raised to the minimum first, then lowered to the maximum (so NaN ends at the minimum).
    static double clampedPixelsPerHour(double requested);

    // The scale of the timeline day that begins on the calendar date of `shownDate`: its
    // 03:00-to-03:00 range from the day boundary, the requested scale clamped, the fixed pad.
    static TimeScale forDay(const QDateTime& shownDate, const Calendar& calendar, double requestedPixelsPerHour);

    friend bool operator==(const TimeScale&, const TimeScale&) = default;
};
