#pragma once

#include <QString>

#include <cstdint>

// The one-line texts over a day's timeline and its number of blocks waiting for review.
struct TodaySummary {
    QString dateTitle;
    QString currentFocus; // what is going on and for how long, joined by " · "
    std::int64_t pendingCount = 0;
    QString entertainmentDelta; // a duration text, "0m" when none
    QString insight;

    friend bool operator==(const TodaySummary&, const TodaySummary&) = default;
};
