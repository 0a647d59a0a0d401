#pragma once

#include "core/ActivityEvent.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The day overview as one value: recorded time, the time and number of blocks that wait for
// review, time per project (with one bucket for time without a project) and the five
// applications or sites with the most time. Computed afresh from a day's blocks, activity
// rows and projects; only what the application catalog says of a name may be kept.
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
    // The day holds events, but every one is too short to count (under 5 seconds): how many.
    std::int64_t tooShortEvents = 0;

    static constexpr std::size_t evidenceLimit = 5;

    static DaySummaryProjection empty() { return {}; }

    static QString defaultLocaleName() { return QStringLiteral("zh_CN"); }

    // Whether an application is this program or another time tracker, as the catalog says,
    // kept from one projection to the next: the catalog never changes while the program runs.
    class KnownApplications {
    public:
        bool isTimeAwareness(const QString& name, const std::optional<QString>& bundleId);

    private:
        // An absent identifier reads as an empty one to the catalog.
        QHash<std::pair<QString, QString>, bool> m_known;
    };

    // Open blocks run to `now`; nothing is clipped to the day or to `now`. Equal seconds are
    // ordered by title as file managers order names, under `localeName`.
    static DaySummaryProjection make(const std::vector<TimeBlock>& blocks,
        const std::vector<ActivityEvent>& activityEvents, const std::vector<Theme>& themes, const QDateTime& now,
        const QString& localeName = defaultLocaleName());
    // The same, asking `known` about the applications of the activity rows.
    static DaySummaryProjection make(const std::vector<TimeBlock>& blocks,
        const std::vector<ActivityEvent>& activityEvents, const std::vector<Theme>& themes, const QDateTime& now,
        const QString& localeName, KnownApplications& known);

    friend bool operator==(const DaySummaryProjection&, const DaySummaryProjection&) = default;
};
