#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"
#include "core/planning/DateInterval.h"

#include <QDateTime>
#include <QUuid>

#include <vector>

// Where the recorded time of one week went: seconds per project, covered seconds that no
// project claims, and seconds counted more than once because blocks overlap. Overlapping
// blocks share their common time in proportion to their project fractions.
struct WeekActualAllocation {
    struct ProjectItem {
        QUuid projectID;
        double duration = 0; // seconds, always above 0
        const QUuid& id() const { return projectID; }
        friend bool operator==(const ProjectItem&, const ProjectItem&) = default;
    };

    std::vector<ProjectItem> projects; // longest first, ties by identifier text
    double unassignedDuration = 0;
    double overlappingDuration = 0;

    // Blocks may lie partly or wholly outside the interval. Nothing after the earlier of
    // the interval's end and `now` counts; of the open blocks only today's latest
    // recording one counts, up to that limit.
    static WeekActualAllocation make(
        const std::vector<TimeBlock>& blocks, const DateInterval& interval, const QDateTime& now, const Calendar& calendar);

    friend bool operator==(const WeekActualAllocation&, const WeekActualAllocation&) = default;
};
