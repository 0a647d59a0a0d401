#pragma once

#include "core/Calendar.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// What the source locator draws: the calendar day that holds the flow's date, its shown
// blocks in time order (sources marked), the sources in the order the item gives them and
// how many of them are no longer shown (merged away, skipped, deleted or on another day).
struct DailyHandoffSourceLocatorProjection {
    struct SourceBlock {
        QUuid id;
        QDateTime startAt; // clipped to the day
        QDateTime endAt;
        QString title;
        QString timeRangeText;
        QString durationText;
        std::optional<QString> projectName;
        ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
        bool isPending = false;
        bool isSource = false;
        friend bool operator==(const SourceBlock&, const SourceBlock&) = default;
    };

    QDateTime dayStart; // midnight, not the time flow's 03:00
    QDateTime dayEnd;
    std::vector<SourceBlock> blocks;
    std::vector<SourceBlock> orderedSources;
    int missingSourceCount = 0;

    static DailyHandoffSourceLocatorProjection make(const std::vector<QUuid>& sourceBlockIDs,
        const std::vector<TimeBlock>& blocks, const QDateTime& date, const QDateTime& now, const Calendar& calendar);
    friend bool operator==(const DailyHandoffSourceLocatorProjection&, const DailyHandoffSourceLocatorProjection&) = default;
};

// The vertical geometry of the locator's timeline: y grows by `pointsPerHour` from
// `topInset` at the day's start, with `bottomPad` below the day's end.
struct DailyHandoffSourceLocatorLayout {
    struct GridLine {
        QDateTime date;
        QString label;
        friend bool operator==(const GridLine&, const GridLine&) = default;
    };

    QDateTime dayStart;
    QDateTime dayEnd;
    double pointsPerHour = 40.0;
    double topInset = 16.0;
    double bottomPad = 16.0;
    int gridHourStep = 2;

    // Width of the lane of hour labels; blocks start 8 px to its right.
    static constexpr double timeLaneWidth = 40.0;
    // A block drawn shorter than this also gets a position tick.
    static constexpr double visibilityThreshold = 3.0;

    // The view's layout of a projection.
    static DailyHandoffSourceLocatorLayout standard(const DailyHandoffSourceLocatorProjection& projection);

    // A line every `gridHourStep` hours from the day's start, at most 32, then "24:00" at its end.
    std::vector<GridLine> gridLines(const Calendar& calendar) const;
    // "24:00" at the day's end, else the calendar's "HH:mm".
    static QString dayTimeString(const QDateTime& date, const QDateTime& dayEnd, const Calendar& calendar);

    double y(const QDateTime& date) const; // dates before the day sit at topInset
    double height(const QDateTime& start, const QDateTime& end) const; // 0 when end is before start
    double contentHeight() const;
    bool needsPositionTick(const QDateTime& start, const QDateTime& end) const
    {
        return height(start, end) < visibilityThreshold;
    }
};

// The locator's texts.
namespace DailyHandoffSourceLocatorText {
// The project's name, then "待确认" when pending, joined by " · "; "未分配 Project" with neither.
QString factualMeta(const DailyHandoffSourceLocatorProjection::SourceBlock& block);
// "<label> · 2 个来源 · 1 段已不可用"; "来源" stands for a missing label.
QString summary(const std::optional<QString>& sourceLabel, const DailyHandoffSourceLocatorProjection& projection);
// "09:00 – 11:30" from the first start to the last end of the sources; "—" without any.
QString range(const DailyHandoffSourceLocatorProjection& projection, const Calendar& calendar);
} // namespace DailyHandoffSourceLocatorText
