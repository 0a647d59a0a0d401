#include "core/planning/DailyTomorrowDecision.h"

#include "core/planning/PayloadCase.h"

namespace {

const QString todoKind = QStringLiteral("todo");
const QString noneKind = QStringLiteral("none");

} // namespace

DailyTomorrowDecision::StoredColumns DailyTomorrowDecision::storedColumns() const
{
    switch (kind) {
    case Kind::todo:
        return { todoKind, todoID, true };
    case Kind::none:
        return { noneKind, std::nullopt, true };
    case Kind::notProvided:
        break;
    }
    return { noneKind, std::nullopt, false };
}

std::optional<DailyTomorrowDecision> DailyTomorrowDecision::fromStoredColumns(
    const QString& kind, const std::optional<QString>& nextTodoID, bool provided)
{
    if (!provided)
        return notProvided();
    if (kind == todoKind) {
        if (const auto id = nextTodoID ? Json::parseUuidText(*nextTodoID) : std::nullopt)
            return todo(*id);
        return std::nullopt;
    }
    if (kind == noneKind)
        return none();
    return std::nullopt;
}

QJsonObject DailyTomorrowDecision::toJson() const
{
    switch (kind) {
    case Kind::todo:
        return PayloadCase::wrap(QStringLiteral("todo"), PayloadCase::single(Json::uuidText(todoID)));
    case Kind::none:
        return PayloadCase::wrap(QStringLiteral("none"));
    case Kind::notProvided:
        break;
    }
    return PayloadCase::wrap(QStringLiteral("notProvided"));
}

DailyTomorrowDecision DailyTomorrowDecision::fromJson(const Json::Reader& reader)
{
    const QString name = PayloadCase::caseKey(reader, { "todo", "none", "notProvided" });
    const Json::Reader payload = reader.nested(name);
    if (name == QLatin1String("todo"))
        return todo(payload.required<QUuid>(QStringLiteral("_0")));
    if (name == QLatin1String("none"))
        return none();
    return notProvided();
}
