#include "core/planning/DailyProgressDecision.h"

#include "core/planning/PayloadCase.h"

namespace {

const QString textKind = QStringLiteral("text");
const QString noClearProgressKind = QStringLiteral("no_clear_progress");

} // namespace

DailyProgressDecision::StoredColumns DailyProgressDecision::storedColumns() const
{
    switch (kind) {
    case Kind::text:
        return { textKind, text.trimmed(), true };
    case Kind::noClearProgress:
        return { noClearProgressKind, std::nullopt, true };
    case Kind::notProvided:
        break;
    }
    return { noClearProgressKind, std::nullopt, false };
}

std::optional<DailyProgressDecision> DailyProgressDecision::fromStoredColumns(
    const QString& kind, const std::optional<QString>& text, bool provided)
{
    if (!provided)
        return notProvided();
    if (kind == textKind && text)
        return makeText(*text);
    if (kind == noClearProgressKind)
        return noClearProgress();
    return std::nullopt;
}

QJsonObject DailyProgressDecision::toJson() const
{
    switch (kind) {
    case Kind::text:
        return PayloadCase::wrap(QStringLiteral("text"), PayloadCase::single(text));
    case Kind::noClearProgress:
        return PayloadCase::wrap(QStringLiteral("noClearProgress"));
    case Kind::notProvided:
        break;
    }
    return PayloadCase::wrap(QStringLiteral("notProvided"));
}

DailyProgressDecision DailyProgressDecision::fromJson(const Json::Reader& reader)
{
    const QString name = PayloadCase::caseKey(reader, { "text", "noClearProgress", "notProvided" });
    const Json::Reader payload = reader.nested(name);
    if (name == QLatin1String("text"))
        return makeText(payload.required<QString>(QStringLiteral("_0")));
    if (name == QLatin1String("noClearProgress"))
        return noClearProgress();
    return notProvided();
}
