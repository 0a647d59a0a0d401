#include "core/planning/DayPlanSelection.h"

#include <algorithm>

bool DayPlanSelection::contains(const QUuid& todoID) const
{
    if (coreTodoID == todoID)
        return true;
    return std::find(taskTodoIDs.begin(), taskTodoIDs.end(), todoID) != taskTodoIDs.end();
}

DayPlanSelection DayPlanSelection::normalized(const std::set<QUuid>& validTodoIDs) const
{
    DayPlanSelection result = *this;
    if (coreTodoID && !validTodoIDs.contains(*coreTodoID))
        result.coreTodoID.reset();
    std::set<QUuid> seen;
    if (result.coreTodoID)
        seen.insert(*result.coreTodoID);
    result.taskTodoIDs.clear();
    for (const QUuid& id : taskTodoIDs) {
        if (validTodoIDs.contains(id) && seen.insert(id).second)
            result.taskTodoIDs.push_back(id);
    }
    return result;
}

QJsonObject DayPlanSelection::toJson() const
{
    return Json::Writer()
        .set("localDateKey", localDateKey)
        .set("coreTodoID", coreTodoID)
        .set("taskTodoIDs", taskTodoIDs)
        .set("updatedAt", updatedAt)
        .set("hasManualTaskOrder", hasManualTaskOrder);
}

DayPlanSelection DayPlanSelection::fromJson(const Json::Reader& r)
{
    return {
        r.required<QString>("localDateKey"),
        r.optional<QUuid>("coreTodoID"),
        r.required<std::vector<QUuid>>("taskTodoIDs"),
        r.required<QDateTime>("updatedAt"),
        r.optional<bool>("hasManualTaskOrder"),
    };
}
