#include "core/planning/DailyReview.h"

QJsonObject DailyReview::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("localDateKey", localDateKey)
        .set("firstOpenedAt", firstOpenedAt)
        .set("lastCompletedAt", lastCompletedAt)
        .set("progressDecision", progressDecision)
        .set("signalText", signalText)
        .set("tomorrowDecision", tomorrowDecision)
        .set("additionalTodoIDs", additionalTodoIDs)
        .set("evidenceBlockIDs", evidenceBlockIDs)
        .set("updatedAt", updatedAt);
}

DailyReview DailyReview::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("id"),
        r.required<QString>("localDateKey"),
        r.required<QDateTime>("firstOpenedAt"),
        r.required<QDateTime>("lastCompletedAt"),
        r.required<DailyProgressDecision>("progressDecision"),
        r.optional<QString>("signalText"),
        r.required<DailyTomorrowDecision>("tomorrowDecision"),
        r.value<std::vector<QUuid>>("additionalTodoIDs", {}),
        r.required<std::vector<QUuid>>("evidenceBlockIDs"),
        r.required<QDateTime>("updatedAt"),
    };
}
