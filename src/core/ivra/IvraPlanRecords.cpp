#include "core/ivra/IvraPlanRecords.h"

QJsonObject IvraPlanSurface::toJson() const
{
    return Json::Writer().set("kind", kind).set("dayKey", dayKey).set("weekKey", weekKey);
}

IvraPlanSurface IvraPlanSurface::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("kind"), r.optional<QString>("dayKey"), r.optional<QString>("weekKey") };
}

QJsonObject IvraPlanEnvironment::toJson() const
{
    return Json::Writer().set("now", now).set("timezone", timezone).set("locale", locale).set("surface", surface);
}

IvraPlanEnvironment IvraPlanEnvironment::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("now"), r.required<QString>("timezone"), r.required<QString>("locale"),
        r.required<IvraPlanSurface>("surface") };
}

QJsonObject IvraPlanRequest::toJson() const
{
    return Json::Writer()
        .set("requestId", requestId)
        .set("turnId", turnId)
        .set("history", history)
        .set("message", message)
        .set("environment", environment);
}

IvraPlanRequest IvraPlanRequest::fromJson(const Json::Reader& r)
{
    return { r.required<QUuid>("requestId"), r.required<QUuid>("turnId"),
        r.required<std::vector<IvraEncodedHistoryMessage>>("history"), r.required<QString>("message"),
        r.required<IvraPlanEnvironment>("environment") };
}

QJsonObject IvraSymbolicTime::toJson() const
{
    return Json::Writer().set("kind", kind).set("offset", offset).set("year", year).set("month", month).set("day", day);
}

IvraSymbolicTime IvraSymbolicTime::fromJson(const Json::Reader& r)
{
    return { r.required<IvraSymbolicTimeKind>("kind"), IvraWire::optionalInteger(r, QStringLiteral("offset")),
        IvraWire::optionalInteger(r, QStringLiteral("year")), IvraWire::optionalInteger(r, QStringLiteral("month")),
        IvraWire::optionalInteger(r, QStringLiteral("day")) };
}

QJsonObject IvraPlanQuery::toJson() const
{
    return Json::Writer().set("id", id).set("capability", capability).set("time", time).set("entityMention", entityMention);
}

IvraPlanQuery IvraPlanQuery::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("id"), r.required<IvraEvidenceCapability>("capability"),
        r.optional<IvraSymbolicTime>("time"), r.optional<QString>("entityMention") };
}

QJsonObject IvraPlanResponse::toJson() const
{
    return Json::Writer()
        .set("requestId", requestId)
        .set("turnId", turnId)
        .set("outcome", outcome)
        .set("intent", intent)
        .set("queries", queries)
        .set("answer", answer)
        .set("provenance", provenance);
}

IvraPlanResponse IvraPlanResponse::fromJson(const Json::Reader& r)
{
    return { r.required<QUuid>("requestId"), r.required<QUuid>("turnId"), r.required<IvraPlanOutcomeKind>("outcome"),
        r.required<QString>("intent"), r.required<std::vector<IvraPlanQuery>>("queries"), r.optional<QString>("answer"),
        r.required<IvraResponseProvenance>("provenance") };
}
