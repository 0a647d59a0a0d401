#pragma once

#include "core/Direction.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/ProjectWeeklyContext.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The week plan's rules over one week's contexts, pure: which contexts are goal cards, which
// projects may take a goal, a project's week todos, and the contexts an edit writes. The
// store writes what these return and publishes what the repository gives back.
namespace WeekPlanRules {

// Contexts in the week's directions that have a goal text (even empty), by order (stable).
std::vector<ProjectWeeklyContext> directionContexts(const std::vector<ProjectWeeklyContext>& contexts);
// Directions, in their order, that are not pending and have no context with a goal text.
std::vector<Direction> goalAvailableProjects(
    const std::vector<ProjectWeeklyContext>& contexts, const std::vector<Direction>& directions);
// The first direction with that identifier unless it is pending.
std::optional<Direction> project(const std::vector<Direction>& directions, const QUuid& projectID);
// The project's todos addressed to the week: open first, then by creation, then identifier text.
std::vector<ActionTodo> weekTodos(
    const std::vector<ActionTodo>& todos, const QString& weekKey, const QUuid& projectID, bool includeProcessed);

const ProjectWeeklyContext* find(const std::vector<ProjectWeeklyContext>& contexts, const QUuid& projectID);
// Stored contexts replace those of their projects in place; new ones are appended and the
// list sorted by order (stable).
std::vector<ProjectWeeklyContext> withSaved(
    std::vector<ProjectWeeklyContext> contexts, const std::vector<ProjectWeeklyContext>& saved);
// Without the project's contexts, the rest renumbered by place (in memory only).
std::vector<ProjectWeeklyContext> withoutProject(std::vector<ProjectWeeklyContext> contexts, const QUuid& projectID);

// A new context last in the week, copying goal and time reference from `source`.
ProjectWeeklyContext addedProject(const std::vector<ProjectWeeklyContext>& contexts, const QString& weekKey,
    const QUuid& projectID, const ProjectWeeklyContext* source, const QDateTime& now);
// The context a goal composer writes; none for a blank title.
std::optional<ProjectWeeklyContext> createdGoal(const std::vector<ProjectWeeklyContext>& contexts,
    const QString& weekKey, const QString& title, const QUuid& projectID,
    const std::optional<WeeklyTimeReferenceKind>& kind, const std::optional<std::int64_t>& minutes, const QDateTime& now);
// A goal put in or out of the directions; back in it goes after the last card.
ProjectWeeklyContext withDirection(
    const std::vector<ProjectWeeklyContext>& contexts, ProjectWeeklyContext context, bool included, const QDateTime& now);
// Every context of the week renumbered from 0 with `moved` placed before `before` among the
// goal cards (last when absent, itself or not a card); none when `moved` has no goal.
std::optional<std::vector<ProjectWeeklyContext>> reordered(const std::vector<ProjectWeeklyContext>& contexts,
    const QUuid& moved, const std::optional<QUuid>& before, const QDateTime& now);

} // namespace WeekPlanRules
