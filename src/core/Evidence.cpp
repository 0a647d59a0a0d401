#include "core/Evidence.h"

QJsonObject Evidence::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("kind", kind)
        .set("title", title)
        .set("detail", detail)
        .set("duration", duration);
}

Evidence Evidence::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("id"),
        r.required<EvidenceKind>("kind"),
        r.required<QString>("title"),
        r.optional<QString>("detail"),
        r.optional<double>("duration"),
    };
}
