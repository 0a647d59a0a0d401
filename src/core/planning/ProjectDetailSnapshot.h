#pragma once

#include "core/planning/ProjectRecentTimeBlock.h"
#include "core/planning/ProjectWeekActual.h"
#include "core/planning/ProjectWeeklyContext.h"

#include <QUuid>

#include <optional>
#include <vector>

// One project's detail: its total, six weeks ending with the current one, its latest
// blocks and the current week's blocks, and this week's goal.
struct ProjectDetailSnapshot {
    QUuid projectID;
    double totalDuration = 0; // seconds, weighted by share
    std::vector<ProjectWeekActual> weeklyActuals; // six, oldest first
    std::vector<ProjectRecentTimeBlock> recentBlocks; // at most three, newest first
    std::vector<ProjectRecentTimeBlock> currentWeekBlocks; // cut to the week, earliest first
    std::optional<ProjectWeeklyContext> weeklyContext;

    friend bool operator==(const ProjectDetailSnapshot&, const ProjectDetailSnapshot&) = default;
};
