#include "core/DirectionViewState.h"

QJsonObject DirectionViewState::toJson() const
{
    return Json::Writer()
        .set("segment", segment)
        .set("directions", directions)
        .set("labels", labels)
        .set("selectedDirectionId", selectedDirectionId)
        .set("pendingBlockCount", pendingBlockCount);
}

DirectionViewState DirectionViewState::fromJson(const Json::Reader& r)
{
    return { r.required<DirectionSegment>("segment"), r.required<std::vector<Direction>>("directions"),
        r.required<std::vector<DirectionLabel>>("labels"), r.optional<QUuid>("selectedDirectionId"),
        r.required<std::int64_t>("pendingBlockCount") };
}
