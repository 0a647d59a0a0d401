#include "core/planning/ActionTodoRecurrenceDefinition.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/PlanningText.h"

bool ActionTodoRecurrenceDefinition::isScheduled(const QDateTime& moment, const Calendar& calendar) const
{
    const QString key = ActionFeedbackCalendar::dayKey(moment, calendar);
    if (key < startsOn)
        return false;
    if (endedAfter && *endedAfter < key)
        return false;
    return schedule.fallsOnWeekday(calendar.weekday(moment));
}

bool ActionTodoRecurrenceDefinition::isStorable() const
{
    return !PlanningText::isBlank(title) && schedule.isValid() && ActionFeedbackCalendar::isWellFormedKey(startsOn)
        && (!endedAfter || ActionFeedbackCalendar::isWellFormedKey(*endedAfter));
}

QJsonObject ActionTodoRecurrenceDefinition::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("title", title)
        .set("note", note)
        .set("projectID", projectID)
        .set("schedule", schedule)
        .set("startsOn", startsOn)
        .set("endedAfter", endedAfter)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt);
}

ActionTodoRecurrenceDefinition ActionTodoRecurrenceDefinition::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("id"),
        r.required<QString>("title"),
        r.optional<QString>("note"),
        r.optional<QUuid>("projectID"),
        r.required<ActionTodoRecurrenceSchedule>("schedule"),
        r.required<QString>("startsOn"),
        r.optional<QString>("endedAfter"),
        r.required<QDateTime>("createdAt"),
        r.required<QDateTime>("updatedAt"),
    };
}
