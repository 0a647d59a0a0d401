#include "core/Theme.h"

QJsonObject Theme::toJson() const
{
    return Json::Writer().set("id", id).set("name", name).set("colorToken", colorToken).set("isArchived", isArchived);
}

Theme Theme::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("id"),
        r.required<QString>("name"),
        r.required<ThemeColorToken>("colorToken"),
        r.required<bool>("isArchived"),
    };
}
