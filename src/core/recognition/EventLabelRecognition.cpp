#include "core/recognition/EventLabelRecognition.h"

QJsonObject EventLabelRecognitionRuleDiagnostic::toJson() const
{
    return Json::Writer()
        .set("ruleID", ruleID)
        .set("decision", decision)
        .set("reason", reason)
        .set("matchedEvidence", matchedEvidence)
        .set("specificity", specificity)
        .set("source", source)
        .set("supportCount", supportCount)
        .set("catalogVersion", catalogVersion);
}

EventLabelRecognitionRuleDiagnostic EventLabelRecognitionRuleDiagnostic::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("ruleID"), r.required<EventLabelRecognitionRuleDecision>("decision"),
        r.optional<EventLabelRecognitionRuleSuppressionReason>("reason"),
        r.required<std::vector<EventLabelRecognitionEvidenceKind>>("matchedEvidence"),
        r.required<EventLabelRecognitionSpecificity>("specificity"),
        r.required<EventLabelRecognitionRuleSource>("source"), r.required<std::int64_t>("supportCount"),
        r.required<std::int64_t>("catalogVersion") };
}
