#pragma once

#include "core/Calendar.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "core/planning/WeekActualAllocation.h"
#include "core/planning/WeekPlanPersistenceIssue.h"
#include "core/planning/WeeklyFeedbackJudgment.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

class ActionFeedbackRepository;
class WeekPlanRepository;
class ZedeRiviRepository;

// A removal of a week's context whose write failed.
struct WeekPlanRemoval {
    QString weekKey;
    QUuid projectID;
    friend bool operator==(const WeekPlanRemoval&, const WeekPlanRemoval&) = default;
};

// The week-plan writes that failed and wait for a retry; a successful load drops them.
struct WeekPlanPendingWrites {
    std::vector<ProjectWeeklyContext> contexts; // written again together, in one transaction
    std::optional<WeekPlanRemoval> removal;
    std::optional<WeeklyFeedbackJudgment> judgment;

    void clear() { *this = {}; }
    friend bool operator==(const WeekPlanPendingWrites&, const WeekPlanPendingWrites&) = default;
};

// Everything one week shows, read in one go before any of it is published.
struct WeekPlanLoadedWeek {
    QString weekKey;
    std::vector<ProjectWeeklyContext> contexts;
    std::vector<ProjectWeeklyContext> previousContexts;
    WeeklyFeedbackJudgment judgment;
    std::optional<WeeklyFeedbackJudgment> previousJudgment;
    WeekActualAllocation allocation;
    std::vector<ActionTodo> todos;
};

namespace WeekPlanLoad {

// The repositories a week is read from; any may be absent. Without the block repository the
// week has no recorded time, without the todo one it keeps `currentTodos`.
struct Sources {
    WeekPlanRepository* weekPlan = nullptr;
    ZedeRiviRepository* blocks = nullptr;
    ActionFeedbackRepository* todos = nullptr;
    const std::vector<ActionTodo>* currentTodos = nullptr;
};

// The week of `weekKey`, or the load issue (any error of the reads becomes its message).
std::variant<WeekPlanLoadedWeek, WeekPlanPersistenceIssue> read(
    const Sources& sources, const QString& weekKey, const QDateTime& now, const Calendar& calendar);

// The week the weekly feedback opens on: last week while its judgment is missing or blank,
// else the week of `now` (also when last week cannot be read).
QString defaultFeedbackWeek(WeekPlanRepository* repository, const QDateTime& now, const Calendar& calendar);

} // namespace WeekPlanLoad
