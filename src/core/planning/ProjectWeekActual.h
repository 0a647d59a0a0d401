#pragma once

#include <QDateTime>

// Time spent on a project in one week, weighted by its share of each block.
struct ProjectWeekActual {
    QDateTime weekStart; // Monday's first instant
    double duration = 0; // seconds

    const QDateTime& id() const { return weekStart; }

    friend bool operator==(const ProjectWeekActual&, const ProjectWeekActual&) = default;
};
