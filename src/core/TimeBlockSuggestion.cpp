#include "core/TimeBlockSuggestion.h"

TimeBlockSuggestionStatus TimeBlockSuggestion::statusAt(const QDateTime& now) const
{
    if (status != TimeBlockSuggestionStatus::pending)
        return status;
    return now < expiresAt ? TimeBlockSuggestionStatus::pending : TimeBlockSuggestionStatus::autoAccepted;
}

QJsonObject TimeBlockSuggestion::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("createdAt", createdAt)
        .set("expiresAt", expiresAt)
        .set("status", status)
        .set("source", source)
        .set("proposedTitle", proposedTitle)
        .set("proposedDescription", proposedDescription)
        .set("proposedLabel", proposedLabel)
        .set("proposedThemeName", proposedThemeName)
        .set("evidenceSummary", evidenceSummary)
        .set("payloadHash", payloadHash)
        .set("requestId", requestId)
        .set("routeVersion", routeVersion)
        .set("modelVersion", modelVersion)
        .set("fallbackReason", fallbackReason)
        .set("generatedBy", generatedBy)
        .set("onlineProjectRecommendation", onlineProjectRecommendation);
}

TimeBlockSuggestion TimeBlockSuggestion::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("id"),
        r.required<QDateTime>("createdAt"),
        r.required<QDateTime>("expiresAt"),
        r.required<TimeBlockSuggestionStatus>("status"),
        r.required<TimeBlockSuggestionSource>("source"),
        r.required<QString>("proposedTitle"),
        r.required<QString>("proposedDescription"),
        r.required<TimeBlockLabel>("proposedLabel"),
        r.optional<QString>("proposedThemeName"),
        r.required<std::vector<QString>>("evidenceSummary"),
        r.optional<QString>("payloadHash"),
        r.optional<QString>("requestId"),
        r.optional<QString>("routeVersion"),
        r.optional<QString>("modelVersion"),
        r.optional<QString>("fallbackReason"),
        r.optional<QString>("generatedBy"),
        r.optional<OnlineProjectRecommendation>("onlineProjectRecommendation"),
    };
}
