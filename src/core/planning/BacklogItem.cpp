#include "core/planning/BacklogItem.h"

#include "core/planning/PlanningText.h"

std::optional<QString> BacklogItem::normalizedNote(const std::optional<QString>& note)
{
    return PlanningText::trimmedOrNil(note);
}

QJsonObject BacklogItem::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("title", title)
        .set("note", note)
        .set("projectID", projectID)
        .set("bucket", bucket)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("state", state);
}

BacklogItem BacklogItem::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("id"),
        r.required<QString>("title"),
        r.optional<QString>("note"),
        r.optional<QUuid>("projectID"),
        r.required<BacklogBucket>("bucket"),
        r.required<QDateTime>("createdAt"),
        r.required<QDateTime>("updatedAt"),
        r.required<BacklogItemState>("state"),
    };
}
