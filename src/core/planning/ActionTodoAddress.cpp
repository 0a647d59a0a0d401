#include "core/planning/ActionTodoAddress.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/PayloadCase.h"

std::optional<ActionTodoAddress> ActionTodoAddress::make(ActionTodoAddressKind kind, const QString& key)
{
    if (!ActionFeedbackCalendar::isWellFormedKey(key))
        return std::nullopt;
    return ActionTodoAddress { kind, key };
}

QJsonObject ActionTodoAddress::toJson() const
{
    return PayloadCase::wrap(Json::enumName(kind), PayloadCase::single(key));
}

ActionTodoAddress ActionTodoAddress::fromJson(const Json::Reader& reader)
{
    const QString name = PayloadCase::caseKey(reader, { "day", "week" });
    const Json::Reader payload = reader.nested(name);
    return { *Json::enumFromName<ActionTodoAddressKind>(name), payload.required<QString>(QStringLiteral("_0")) };
}
