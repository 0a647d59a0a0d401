#pragma once

#include "core/ActivityEvent.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

// The day overview as one value: recorded time, the time and number of blocks that wait for
// review, time per project (with one bucket for time without a project) and the five
// applications or sites with the most time. Computed afresh from a day's blocks, activity
// rows and projects; nothing is cached.
struct DaySummaryProjection {
    struct Item {
        // A project's upper-case UUID text or "unassigned"; an application name or evidence title.
        QString id;
        QString title;
        double seconds = 0;
        ThemeColorToken colorToken = ThemeColorToken::unconfirmed;

        friend bool operator==(const Item&, const Item&) = default;
    };

    double recordedSeconds = 0;
    double pendingSeconds = 0;
    std::int64_t pendingCount = 0;
    std::vector<Item> projects; // larger first; the seconds add up to recordedSeconds
    std::vector<Item> evidence; // larger first, at most five

    static constexpr std::size_t evidenceLimit = 5;

    static DaySummaryProjection empty() { return {}; }

    // Open blocks run to `now`; nothing is clipped to the day or to `now`. Equal seconds are
    // ordered by title as file managers order names, under `localeName`.
    static DaySummaryProjection make(const std::vector<TimeBlock>& blocks,
        const std::vector<ActivityEvent>& activityEvents, const std::vector<Theme>& themes, const QDateTime& now,
        const QString& localeName = QStringLiteral("zh_CN"));

    friend bool operator==(const DaySummaryProjection&, const DaySummaryProjection&) = default;
};
