#pragma once

#include "core/Json.h"
#include "core/planning/ActionTodoRecurrenceSchedule.h"

#include <QUuid>

// Carried by every occurrence of a recurring todo: the definition that made it and the
// schedule it had then, so the occurrence stays recognisable after the definition changes.
struct ActionTodoRecurrenceSnapshot {
    QUuid definitionID;
    ActionTodoRecurrenceSchedule schedule;

    friend bool operator==(const ActionTodoRecurrenceSnapshot&, const ActionTodoRecurrenceSnapshot&) = default;

    QJsonObject toJson() const { return Json::Writer().set("definitionID", definitionID).set("schedule", schedule); }
    static ActionTodoRecurrenceSnapshot fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("definitionID"), r.required<ActionTodoRecurrenceSchedule>("schedule") };
    }
};
