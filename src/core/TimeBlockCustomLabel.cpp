#include "core/TimeBlockCustomLabel.h"

QJsonObject TimeBlockCustomLabel::toJson() const
{
    return Json::Writer().set("id", id).set("name", name);
}

TimeBlockCustomLabel TimeBlockCustomLabel::fromJson(const Json::Reader& r)
{
    return { r.required<QUuid>("id"), r.required<QString>("name") };
}
