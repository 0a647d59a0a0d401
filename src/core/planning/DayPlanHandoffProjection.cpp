#include "core/planning/DayPlanHandoffProjection.h"

#include "core/planning/PlanningText.h"

#include <algorithm>
#include <map>

DayPlanHandoffProjection DayPlanHandoffProjection::make(
    const DailyReview& review, const std::vector<ActionTodo>& todos, const QString& targetDayKey)
{
    std::map<QUuid, const ActionTodo*> candidates;
    for (const ActionTodo& todo : todos) {
        if (todo.isOpenOnDay(targetDayKey))
            candidates.emplace(todo.id, &todo);
    }

    DayPlanHandoffProjection result;
    result.reviewID = review.id;
    result.completedAt = review.lastCompletedAt;

    std::set<QUuid> seen;
    if (const auto next = review.tomorrowDecision.chosenTodoID()) {
        if (const auto found = candidates.find(*next); found != candidates.end()) {
            result.primary = *found->second;
            seen.insert(*next);
        }
    }
    for (const QUuid& id : review.additionalTodoIDs) {
        if (!seen.insert(id).second)
            continue;
        if (const auto found = candidates.find(id); found != candidates.end())
            result.additional.push_back(*found->second);
    }

    if (review.progressDecision.kind == DailyProgressDecision::Kind::text
        && !PlanningText::isBlank(review.progressDecision.text))
        result.savedWords.push_back(review.progressDecision.text);
    if (review.signalText && !PlanningText::isBlank(*review.signalText))
        result.savedWords.push_back(*review.signalText);
    return result;
}

std::vector<ActionTodo> DayPlanHandoffProjection::todos() const
{
    std::vector<ActionTodo> result;
    if (primary)
        result.push_back(*primary);
    result.insert(result.end(), additional.begin(), additional.end());
    return result;
}

DayPlanHandoffProjection DayPlanHandoffProjection::excluding(const std::set<QUuid>& selectedTodoIDs) const
{
    DayPlanHandoffProjection result = *this;
    if (primary && selectedTodoIDs.contains(primary->id))
        result.primary.reset();
    std::erase_if(result.additional, [&](const ActionTodo& todo) { return selectedTodoIDs.contains(todo.id); });
    return result;
}
