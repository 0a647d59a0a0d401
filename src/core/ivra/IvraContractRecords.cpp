#include "core/ivra/IvraContractRecords.h"

#include <QVariant>

#include <cmath>

namespace IvraWire {

std::int64_t integer(const QJsonValue& value, const QString& path)
{
    if (!value.isDouble())
        Json::throwTypeMismatch(path, "Int", value);
    // The parser keeps integral numbers that fit exactly; anything else arrives as a double.
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return value.toInteger();
    const double d = value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(d) || std::trunc(d) != d || d < -limit || d >= limit)
        throw Json::DecodingError(Json::DecodingErrorKind::dataCorrupted, path,
            QStringLiteral("Parsed JSON number does not fit a 64-bit integer."));
    return static_cast<std::int64_t>(d);
}

std::optional<std::int64_t> optionalInteger(const Json::Reader& reader, const QString& key)
{
    const auto it = reader.object().constFind(key);
    if (it == reader.object().constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return integer(*it, reader.pathOf(key));
}

} // namespace IvraWire

QJsonObject IvraContractConversation::toJson() const
{
    return Json::Writer().set("kind", kind).set("anchor", anchor);
}

IvraContractConversation IvraContractConversation::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("kind"), r.optional<QString>("anchor") };
}

QJsonObject IvraContractClientMetadata::toJson() const
{
    return Json::Writer().set("appVersion", appVersion).set("locale", locale).set("timezone", timezone);
}

IvraContractClientMetadata IvraContractClientMetadata::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("appVersion"), r.required<QString>("locale"), r.required<QString>("timezone") };
}

QJsonObject IvraEncodedHistoryMessage::toJson() const
{
    return Json::Writer().set("role", role).set("text", text);
}

IvraEncodedHistoryMessage IvraEncodedHistoryMessage::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("role"), r.required<QString>("text") };
}

QJsonObject IvraResolvedQueryContract::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("capability", capability)
        .set("scopeKind", scopeKind)
        .set("scopeKey", scopeKey)
        .set("result", result);
}

IvraResolvedQueryContract IvraResolvedQueryContract::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("id"), r.required<IvraEvidenceCapability>("capability"),
        r.required<IvraResolvedScopeKind>("scopeKind"), r.required<QString>("scopeKey"), r.required<QString>("result") };
}

QJsonObject IvraResolvedPlanContract::toJson() const
{
    return Json::Writer().set("version", version).set("intent", intent).set("queries", queries);
}

IvraResolvedPlanContract IvraResolvedPlanContract::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("version"), r.required<QString>("intent"),
        r.required<std::vector<IvraResolvedQueryContract>>("queries") };
}

QJsonObject IvraContractRequest::toJson() const
{
    return Json::Writer()
        .set("requestId", requestId)
        .set("turnId", turnId)
        .set("conversation", conversation)
        .set("client", client)
        .set("history", history)
        .set("message", message)
        .set("context", context)
        .set("queryPlan", queryPlan);
}

IvraContractRequest IvraContractRequest::fromJson(const Json::Reader& r)
{
    return { r.required<QUuid>("requestId"), r.required<QUuid>("turnId"),
        r.required<IvraContractConversation>("conversation"), r.required<IvraContractClientMetadata>("client"),
        r.required<std::vector<IvraEncodedHistoryMessage>>("history"), r.required<QString>("message"),
        r.required<IvraContextSnapshot>("context"), r.optional<IvraResolvedPlanContract>("queryPlan") };
}

QJsonObject IvraResponseSegment::toJson() const
{
    return Json::Writer().set("kind", kind).set("text", text).set("sourceIds", sourceIds);
}

IvraResponseSegment IvraResponseSegment::fromJson(const Json::Reader& r)
{
    return { r.required<IvraResponseSegmentKind>("kind"), r.required<QString>("text"),
        r.required<std::vector<QString>>("sourceIds") };
}

QJsonObject IvraResponseNavigation::toJson() const
{
    return Json::Writer().set("label", label).set("sourceIds", sourceIds);
}

IvraResponseNavigation IvraResponseNavigation::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("label"), r.required<std::vector<QString>>("sourceIds") };
}

QJsonObject IvraResponseProvenance::toJson() const
{
    return Json::Writer()
        .set("routeVersion", routeVersion)
        .set("modelVersion", modelVersion)
        .set("fallbackReason", fallbackReason)
        .set("promptTokens", promptTokens)
        .set("outputTokens", outputTokens);
}

IvraResponseProvenance IvraResponseProvenance::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("routeVersion"), r.required<QString>("modelVersion"),
        r.optional<QString>("fallbackReason"), IvraWire::optionalInteger(r, QStringLiteral("promptTokens")),
        IvraWire::optionalInteger(r, QStringLiteral("outputTokens")) };
}

QJsonObject IvraContractResponse::toJson() const
{
    return Json::Writer()
        .set("requestId", requestId)
        .set("turnId", turnId)
        .set("source", source)
        .set("segments", segments)
        .set("navigation", navigation)
        .set("provenance", provenance);
}

IvraContractResponse IvraContractResponse::fromJson(const Json::Reader& r)
{
    return { r.required<QUuid>("requestId"), r.required<QUuid>("turnId"), r.required<QString>("source"),
        r.required<std::vector<IvraResponseSegment>>("segments"),
        r.required<std::vector<IvraResponseNavigation>>("navigation"), r.required<IvraResponseProvenance>("provenance") };
}
