#include "app/weekplan/WeekPlanLoad.h"

#include "app/store/AppStoreErrors.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/WeekPlanCalendar.h"
#include "core/planning/WeekPlanRepository.h"
#include "core/repositories/ZedeRiviRepository.h"

namespace WeekPlanLoad {

std::variant<WeekPlanLoadedWeek, WeekPlanPersistenceIssue> read(
    const Sources& sources, const QString& weekKey, const QDateTime& now, const Calendar& calendar)
{
    auto issue = [&](QString message) {
        return WeekPlanPersistenceIssue {
            WeekPlanPersistenceIssue::Operation::load, weekKey, std::nullopt, std::move(message) };
    };
    const auto interval = WeekPlanCalendar::interval(weekKey, calendar);
    const auto previousKey = WeekPlanCalendar::shifting(weekKey, -1, calendar);
    if (!sources.weekPlan || !interval || !previousKey)
        return issue(QString::fromLatin1(WeekPlanPersistenceIssue::unavailableMessage));
    WeekPlanLoadedWeek week;
    week.weekKey = weekKey;
    try {
        week.contexts = sources.weekPlan->loadProjectWeeklyContexts(weekKey);
        week.previousContexts = sources.weekPlan->loadProjectWeeklyContexts(*previousKey);
        auto judgment = sources.weekPlan->loadWeeklyFeedbackJudgment(weekKey);
        week.previousJudgment = sources.weekPlan->loadWeeklyFeedbackJudgment(*previousKey);
        if (judgment) {
            week.judgment = std::move(*judgment);
        } else {
            week.judgment.localWeekStartKey = weekKey;
            week.judgment.updatedAt = now;
        }
        const std::vector<TimeBlock> blocks
            = sources.blocks ? sources.blocks->loadTimeBlocks(interval->start, interval->end) : std::vector<TimeBlock> {};
        if (sources.todos)
            week.todos = sources.todos->loadActionTodos();
        else if (sources.currentTodos)
            week.todos = *sources.currentTodos;
        week.allocation = WeekActualAllocation::make(blocks, *interval, now, calendar);
    } catch (...) {
        return issue(AppStoreErrors::describeCurrent());
    }
    return week;
}

QString defaultFeedbackWeek(WeekPlanRepository* repository, const QDateTime& now, const Calendar& calendar)
{
    const QString current = ActionFeedbackCalendar::weekKey(now, calendar);
    const auto previous = WeekPlanCalendar::shifting(current, -1, calendar);
    if (!previous || !repository)
        return current;
    try {
        const auto judgment = repository->loadWeeklyFeedbackJudgment(*previous);
        return !judgment || judgment->isEmpty() ? *previous : current;
    } catch (...) {
        return current;
    }
}

} // namespace WeekPlanLoad
