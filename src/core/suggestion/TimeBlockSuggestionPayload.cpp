#include "core/suggestion/TimeBlockSuggestionPayload.h"

QJsonObject TimeBlockSuggestionPayload::EvidenceSummary::toJson() const
{
    return Json::Writer()
        .set("kind", kind)
        .set("title", title)
        .set("detail", detail)
        .set("duration", duration)
        .set("appBundleId", appBundleId)
        .set("urlDomain", urlDomain)
        .set("sampleCount", sampleCount);
}

TimeBlockSuggestionPayload::EvidenceSummary TimeBlockSuggestionPayload::EvidenceSummary::fromJson(
    const Json::Reader& r)
{
    return {
        r.required<EvidenceKind>("kind"),
        r.required<QString>("title"),
        r.optional<QString>("detail"),
        r.optional<double>("duration"),
        r.optional<QString>("appBundleId"),
        r.optional<QString>("urlDomain"),
        r.optional<std::int64_t>("sampleCount"),
    };
}

QJsonObject TimeBlockSuggestionPayload::OutboundPrivacyRule::toJson() const
{
    return Json::Writer().set("target", target).set("action", action);
}

TimeBlockSuggestionPayload::OutboundPrivacyRule TimeBlockSuggestionPayload::OutboundPrivacyRule::fromJson(
    const Json::Reader& r)
{
    return { r.required<QString>("target"), r.required<Action>("action") };
}

QJsonObject TimeBlockSuggestionPayload::toJson() const
{
    return Json::Writer()
        .set("blockId", blockId)
        .set("startAt", startAt)
        .set("endAt", endAt)
        .set("localTitle", localTitle)
        .set("localLabel", localLabel)
        .set("localThemeName", localThemeName)
        .set("duration", duration)
        .set("state", state)
        .set("evidence", evidence)
        .set("availableLabels", availableLabels)
        .set("availableThemeNames", availableThemeNames)
        .set("semanticContext", semanticContext)
        .set("outboundPrivacyRules", outboundPrivacyRules);
}

TimeBlockSuggestionPayload TimeBlockSuggestionPayload::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("blockId"),
        r.required<QDateTime>("startAt"),
        r.optional<QDateTime>("endAt"),
        r.required<QString>("localTitle"),
        r.required<TimeBlockLabel>("localLabel"),
        r.optional<QString>("localThemeName"),
        r.required<double>("duration"),
        r.required<TimeBlockState>("state"),
        r.required<std::vector<EvidenceSummary>>("evidence"),
        r.required<std::vector<TimeBlockLabel>>("availableLabels"),
        r.required<std::vector<QString>>("availableThemeNames"),
        r.required<TimeBlockSemanticContext>("semanticContext"),
        r.required<std::vector<OutboundPrivacyRule>>("outboundPrivacyRules"),
    };
}
