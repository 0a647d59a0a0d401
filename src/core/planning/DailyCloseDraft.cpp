#include "core/planning/DailyCloseDraft.h"

#include "core/planning/PlanningText.h"

#include <algorithm>
#include <set>

bool DailyCloseDraft::isTodayTodo(const QUuid& id) const
{
    return std::find(currentTodayTodoIDs.begin(), currentTodayTodoIDs.end(), id) != currentTodayTodoIDs.end();
}

bool DailyCloseDraft::hasAdditional(const QUuid& id) const
{
    return std::any_of(additionalTodos.begin(), additionalTodos.end(),
        [&](const DailyCloseExtraTodo& entry) { return entry.id == id; });
}

bool DailyCloseDraft::hasPrimaryResolutionConflict() const
{
    if (!tomorrowDecision || tomorrowDecision->kind != DailyCloseTomorrowDecision::Kind::todo)
        return false;
    const QUuid& todo = tomorrowDecision->todoID;
    if (!isTodayTodo(todo))
        return false;
    const auto resolution = todoResolutions.find(todo);
    return resolution == todoResolutions.end() || resolution->second != DailyCloseTodoResolution::tomorrow;
}

bool DailyCloseDraft::hasExplicitNoneConflict() const
{
    if (!tomorrowDecision || tomorrowDecision->kind != DailyCloseTomorrowDecision::Kind::none)
        return false;
    for (const auto& [todo, resolution] : todoResolutions) {
        if (resolution == DailyCloseTodoResolution::tomorrow)
            return true;
    }
    return std::any_of(additionalTodos.begin(), additionalTodos.end(), [](const DailyCloseExtraTodo& entry) {
        return entry.kind == DailyCloseExtraTodo::Kind::existing || !PlanningText::isBlank(entry.title);
    });
}

bool DailyCloseDraft::isReady() const
{
    if (!tomorrowDecision)
        return true;
    switch (tomorrowDecision->kind) {
    case DailyCloseTomorrowDecision::Kind::todo:
        return !hasPrimaryResolutionConflict();
    case DailyCloseTomorrowDecision::Kind::newTodo:
        return !PlanningText::isBlank(tomorrowDecision->title);
    case DailyCloseTomorrowDecision::Kind::none:
        break;
    }
    return !hasExplicitNoneConflict();
}

std::vector<QUuid> DailyCloseDraft::evidenceBlockIDs() const
{
    std::vector<QUuid> candidates = reportEvidenceBlockIDs;
    if (candidates.empty()) {
        for (const DailyHandoffCue& cue : cues)
            candidates.insert(candidates.end(), cue.sourceBlockIDs.begin(), cue.sourceBlockIDs.end());
    }
    std::vector<QUuid> result;
    std::set<QUuid> seen;
    for (const QUuid& id : candidates) {
        if (seen.insert(id).second)
            result.push_back(id);
    }
    return result;
}

void DailyCloseDraft::promoteAdditionalToPrimary(const QUuid& id, const std::function<QUuid()>& makeID)
{
    const auto entry = std::find_if(additionalTodos.begin(), additionalTodos.end(),
        [&](const DailyCloseExtraTodo& candidate) { return candidate.id == id; });
    if (entry == additionalTodos.end())
        return;

    DailyCloseTomorrowDecision primary;
    if (entry->kind == DailyCloseExtraTodo::Kind::existing) {
        primary = DailyCloseTomorrowDecision::todo(entry->id);
    } else {
        if (PlanningText::isBlank(entry->title))
            return;
        // The entry's own identifier only named it in the queue.
        primary = DailyCloseTomorrowDecision::newTodo(entry->title.trimmed(), entry->projectID);
    }

    std::erase_if(additionalTodos, [&](const DailyCloseExtraTodo& candidate) { return candidate.id == id; });
    demoteCurrentPrimaryToAdditional(makeID);
    tomorrowDecision = primary;
    if (primary.kind == DailyCloseTomorrowDecision::Kind::todo && isTodayTodo(primary.todoID))
        todoResolutions[primary.todoID] = DailyCloseTodoResolution::tomorrow;
}

void DailyCloseDraft::demoteCurrentPrimaryToAdditional(const std::function<QUuid()>& makeID)
{
    if (!tomorrowDecision)
        return;
    switch (tomorrowDecision->kind) {
    case DailyCloseTomorrowDecision::Kind::todo:
        if (!hasAdditional(tomorrowDecision->todoID))
            additionalTodos.push_back(DailyCloseExtraTodo::existing(tomorrowDecision->todoID));
        return;
    case DailyCloseTomorrowDecision::Kind::newTodo:
        // A blank primary is lost when the caller replaces it.
        if (!PlanningText::isBlank(tomorrowDecision->title))
            additionalTodos.push_back(DailyCloseExtraTodo::newTodo(
                makeID(), tomorrowDecision->title.trimmed(), tomorrowDecision->projectID));
        return;
    case DailyCloseTomorrowDecision::Kind::none:
        return;
    }
}
