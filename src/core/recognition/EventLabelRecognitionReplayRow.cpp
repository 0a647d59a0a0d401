#include "core/recognition/EventLabelRecognitionReplayRow.h"

QJsonObject EventLabelRecognitionReplayRow::toJson() const
{
    return Json::Writer()
        .set("eventID", eventID)
        .set("capturedStartAt", capturedStartAt)
        .set("capturedEndAt", capturedEndAt)
        .set("effectiveStartAt", effectiveStartAt)
        .set("effectiveEndAt", effectiveEndAt)
        .set("belief", belief)
        .set("compatibilityLabel", compatibilityLabel)
        .set("systemFact", systemFact)
        .set("ruleDiagnostics", ruleDiagnostics);
}

EventLabelRecognitionReplayRow EventLabelRecognitionReplayRow::fromJson(const Json::Reader& r)
{
    return { r.required<QUuid>("eventID"), r.required<QDateTime>("capturedStartAt"),
        r.optional<QDateTime>("capturedEndAt"), r.required<QDateTime>("effectiveStartAt"),
        r.required<QDateTime>("effectiveEndAt"), r.required<EventLabelBelief>("belief"),
        r.required<TimeBlockLabel>("compatibilityLabel"), r.optional<EventLabelSystemFact>("systemFact"),
        r.required<std::vector<EventLabelRecognitionRuleDiagnostic>>("ruleDiagnostics") };
}
