#include "core/planning/DailyCloseTomorrowDecision.h"

#include "core/planning/PayloadCase.h"

QJsonObject DailyCloseTomorrowDecision::toJson() const
{
    switch (kind) {
    case Kind::todo:
        return PayloadCase::wrap(QStringLiteral("todo"), PayloadCase::single(Json::uuidText(todoID)));
    case Kind::newTodo:
        return PayloadCase::wrap(QStringLiteral("new"), Json::Writer().set("title", title).set("projectID", projectID));
    case Kind::none:
        break;
    }
    return PayloadCase::wrap(QStringLiteral("none"));
}

DailyCloseTomorrowDecision DailyCloseTomorrowDecision::fromJson(const Json::Reader& reader)
{
    const QString name = PayloadCase::caseKey(reader, { "todo", "new", "none" });
    const Json::Reader payload = reader.nested(name);
    if (name == QLatin1String("todo"))
        return todo(payload.required<QUuid>(QStringLiteral("_0")));
    if (name == QLatin1String("new"))
        return newTodo(payload.required<QString>(QStringLiteral("title")), payload.optional<QUuid>(QStringLiteral("projectID")));
    return none();
}
