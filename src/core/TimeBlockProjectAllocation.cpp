#include "core/TimeBlockProjectAllocation.h"

QJsonObject TimeBlockProjectAllocation::toJson() const
{
    return Json::Writer().set("theme", theme).set("fraction", fraction);
}

TimeBlockProjectAllocation TimeBlockProjectAllocation::fromJson(const Json::Reader& r)
{
    return { r.required<Theme>("theme"), r.required<double>("fraction") };
}
