#include "core/recognition/EventLabelBelief.h"

#include <algorithm>
#include <cmath>

EventLabelRecognitionProvenance EventLabelRecognitionProvenance::make(EventLabelRecognitionSource source,
    std::optional<QString> ruleID, std::vector<EventLabelRecognitionEvidenceKind> matchedEvidence,
    std::optional<EventLabelRecognitionRuleSource> ruleSource, std::int64_t supportCount,
    std::optional<std::int64_t> catalogVersion)
{
    const auto specificity = specificityOf(source, matchedEvidence);
    return { source, std::move(ruleID), std::move(matchedEvidence), specificity, ruleSource,
        std::max<std::int64_t>(supportCount, 0), catalogVersion };
}

QJsonObject EventLabelRecognitionProvenance::toJson() const
{
    return Json::Writer()
        .set("source", source)
        .set("ruleID", ruleID)
        .set("matchedEvidence", matchedEvidence)
        .set("specificity", specificity)
        .set("ruleSource", ruleSource)
        .set("supportCount", supportCount)
        .set("catalogVersion", catalogVersion);
}

EventLabelRecognitionProvenance EventLabelRecognitionProvenance::fromJson(const Json::Reader& r)
{
    return make(r.required<EventLabelRecognitionSource>("source"), r.optional<QString>("ruleID"),
        r.required<std::vector<EventLabelRecognitionEvidenceKind>>("matchedEvidence"),
        r.optional<EventLabelRecognitionRuleSource>("ruleSource"), r.value<std::int64_t>("supportCount", 0),
        r.optional<std::int64_t>("catalogVersion"));
}

EventLabelBelief EventLabelBelief::make(const LabelProbabilities& probabilities, double unresolvedProbability,
    std::vector<EventLabelRecognitionProvenance> provenance)
{
    LabelProbabilities kept;
    double sum = 0;
    for (const auto& [label, p] : probabilities) {
        if (isSelectable(label) && std::isfinite(p) && p > 0) {
            kept.emplace(label, p);
            sum += p;
        }
    }
    const double unresolved
        = std::isfinite(unresolvedProbability) && unresolvedProbability >= 0 ? unresolvedProbability : 0.0;
    const double total = unresolved + sum;
    if (!(total > 0))
        return { {}, 1.0, std::move(provenance) };
    for (auto& entry : kept)
        entry.second /= total;
    return { std::move(kept), unresolved / total, std::move(provenance) };
}

EventLabelBelief EventLabelBelief::unresolved(std::vector<EventLabelRecognitionProvenance> provenance)
{
    return { {}, 1.0, std::move(provenance) };
}

QJsonObject EventLabelBelief::toJson() const
{
    return Json::Writer()
        .setValue("probabilities", LabelProbabilityJson::encode(probabilities))
        .set("unresolvedProbability", unresolvedProbability)
        .set("provenance", provenance);
}

EventLabelBelief EventLabelBelief::fromJson(const Json::Reader& r)
{
    const auto probabilities = LabelProbabilityJson::decode(r, "probabilities");
    const auto unresolved = r.required<double>("unresolvedProbability");
    return make(
        probabilities, unresolved, r.required<std::vector<EventLabelRecognitionProvenance>>("provenance"));
}
