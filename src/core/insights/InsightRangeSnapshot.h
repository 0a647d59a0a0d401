#pragma once

#include "core/Calendar.h"
#include "core/Json.h"
#include "core/ProjectedFocusSession.h"
#include "core/TimeBlock.h"

#include <QDateTime>

#include <optional>
#include <vector>

struct TodayZedeRiviViewState;

enum class InsightRange { day, week };

template <>
struct Json::EnumNames<InsightRange> {
    static constexpr std::array entries {
        std::pair { InsightRange::day, "日" },
        std::pair { InsightRange::week, "周" },
    };
};

// The span an insights page covers: one calendar day, or seven days from a Monday.
struct InsightRangeSelection {
    InsightRange kind = InsightRange::day;
    QDateTime anchorDate; // start of the anchor's calendar day, never after the start of today
    QDateTime startDate;
    QDateTime endDate; // exclusive
    QDateTime now;
    QString timeZoneId; // the calendar's zone

    // Weeks start on Monday with at least four days in the first week.
    static InsightRangeSelection make(
        InsightRange kind, const QDateTime& anchorDate, const QDateTime& now, const Calendar& calendar);

    // The selection's own calendar (always Monday first).
    Calendar calendar() const { return Calendar(timeZoneId); }
    InsightRangeSelection changingKind(InsightRange to) const;
    // Whether one step forward (a day, or a week) keeps the anchor within today.
    bool canMoveForward() const;
    // Whole days or weeks; a step past today lands on today's range.
    InsightRangeSelection moved(int steps) const;
    InsightRangeSelection selecting(const QDateTime& date) const;
    // The selection read again at `now`: one that held its own moment becomes the range that
    // holds `now` (after a day change, today's), another keeps its anchor.
    InsightRangeSelection current(const QDateTime& now, const Calendar& calendar) const;
    // "3月5日 · 周四", or "12月30日 - 1月5日".
    QString title() const;
    // "2025-03-05".
    static QString dateKey(const QDateTime& date, const Calendar& calendar);
    // How many days of the range have begun: 1 for a day, 1 to 7 for a week.
    int includedDayCount() const;
    // Whether the selection's own moment lies in the range.
    bool containsNow() const { return startDate <= now && now < endDate; }

    friend bool operator==(const InsightRangeSelection&, const InsightRangeSelection&) = default;
};

struct InsightRangeSnapshot {
    InsightRangeSelection selection;
    std::vector<TimeBlock> blocks;
    std::vector<ProjectedFocusSession> focusSessions;

    // The day range anchored at the day's date; the current time is `now`, else the day's.
    static InsightRangeSnapshot day(const TodayZedeRiviViewState& flow,
        const std::vector<ProjectedFocusSession>& focusSessions, const std::optional<QDateTime>& now,
        const Calendar& calendar);

    friend bool operator==(const InsightRangeSnapshot&, const InsightRangeSnapshot&) = default;
};
