#include "core/planning/ProjectWeeklyContext.h"

#include "core/planning/PlanningText.h"

#include <algorithm>

std::optional<QString> ProjectWeeklyContext::trimmedOrNil(const std::optional<QString>& text)
{
    return PlanningText::trimmedOrNil(text);
}

ProjectWeeklyContext ProjectWeeklyContext::normalized() const
{
    ProjectWeeklyContext result = *this;
    result.goalText = trimmedOrNil(goalText);
    result.order = std::max<std::int64_t>(order, 0);
    if (!timeReferenceKind) {
        result.durationMinutes.reset();
    } else {
        const std::int64_t minutes = std::min(durationMinutes.value_or(defaultDurationMinutes), maximumDurationMinutes);
        result.durationMinutes = std::max(minutes, minimumDurationMinutes);
    }
    return result;
}

QJsonObject ProjectWeeklyContext::toJson() const
{
    return Json::Writer()
        .set("localWeekStartKey", localWeekStartKey)
        .set("projectID", projectID)
        .set("goalText", goalText)
        .set("timeReferenceKind", timeReferenceKind)
        .set("durationMinutes", durationMinutes)
        .set("order", order)
        .set("isInDirection", isInDirection)
        .set("updatedAt", updatedAt);
}

ProjectWeeklyContext ProjectWeeklyContext::fromJson(const Json::Reader& r)
{
    return {
        r.required<QString>("localWeekStartKey"),
        r.required<QUuid>("projectID"),
        r.optional<QString>("goalText"),
        r.optional<WeeklyTimeReferenceKind>("timeReferenceKind"),
        r.optional<std::int64_t>("durationMinutes"),
        r.required<std::int64_t>("order"),
        r.required<bool>("isInDirection"),
        r.required<QDateTime>("updatedAt"),
    };
}
