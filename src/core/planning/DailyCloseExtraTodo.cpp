#include "core/planning/DailyCloseExtraTodo.h"

#include "core/planning/PayloadCase.h"

QJsonObject DailyCloseExtraTodo::toJson() const
{
    if (kind == Kind::existing)
        return PayloadCase::wrap(QStringLiteral("existing"), PayloadCase::single(Json::uuidText(id)));
    return PayloadCase::wrap(
        QStringLiteral("new"), Json::Writer().set("id", id).set("title", title).set("projectID", projectID));
}

DailyCloseExtraTodo DailyCloseExtraTodo::fromJson(const Json::Reader& reader)
{
    const QString name = PayloadCase::caseKey(reader, { "existing", "new" });
    const Json::Reader payload = reader.nested(name);
    if (name == QLatin1String("existing"))
        return existing(payload.required<QUuid>(QStringLiteral("_0")));
    return newTodo(payload.required<QUuid>(QStringLiteral("id")), payload.required<QString>(QStringLiteral("title")),
        payload.optional<QUuid>(QStringLiteral("projectID")));
}
