#pragma once

#include "core/planning/ProjectWeeklyContext.h"
#include "core/planning/WeeklyFeedbackJudgment.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// Storage of a week's project contexts and its feedback judgment. Every operation first
// refuses a week key without the strict key shape; writes return what was stored.
class WeekPlanRepository {
public:
    virtual ~WeekPlanRepository() = default;

    // Contexts of existing, unarchived projects, by stored position, then update time,
    // then project identifier; each normalized, with `order` its place in the result.
    virtual std::vector<ProjectWeeklyContext> loadProjectWeeklyContexts(const QString& localWeekStartKey) = 0;
    // Normalizes, stores as the project's one context of the week, returns it.
    virtual ProjectWeeklyContext saveProjectWeeklyContext(const ProjectWeeklyContext& context) = 0;
    // The same for several contexts in one transaction: all are stored or none.
    virtual std::vector<ProjectWeeklyContext> saveProjectWeeklyContexts(const std::vector<ProjectWeeklyContext>& contexts) = 0;
    // Removing a context that does not exist succeeds.
    virtual void removeProjectWeeklyContext(const QString& localWeekStartKey, const QUuid& projectID) = 0;
    // Texts trimmed, blank ones absent; none when the week has no judgment.
    virtual std::optional<WeeklyFeedbackJudgment> loadWeeklyFeedbackJudgment(const QString& localWeekStartKey) = 0;
    // Trims the texts, stores the week's one judgment, returns it.
    virtual WeeklyFeedbackJudgment saveWeeklyFeedbackJudgment(const WeeklyFeedbackJudgment& judgment) = 0;
};
