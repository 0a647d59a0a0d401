#include "core/Direction.h"

QJsonObject Direction::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("name", name)
        .set("colorToken", colorToken)
        .set("kind", kind)
        .set("desc", desc)
        .set("expectation", expectation)
        .set("labelIds", labelIds)
        .set("actualMinutesToday", actualMinutesToday)
        .set("actualMinutesWeek", actualMinutesWeek)
        .set("pendingCount", pendingCount);
}

Direction Direction::fromJson(const Json::Reader& r)
{
    return { r.required<QUuid>("id"), r.required<QString>("name"), r.required<ThemeColorToken>("colorToken"),
        r.required<DirectionKind>("kind"), r.required<QString>("desc"),
        r.optional<DirectionExpectation>("expectation"), r.required<std::vector<QUuid>>("labelIds"),
        r.required<std::int64_t>("actualMinutesToday"), r.required<std::int64_t>("actualMinutesWeek"),
        r.required<std::int64_t>("pendingCount") };
}
