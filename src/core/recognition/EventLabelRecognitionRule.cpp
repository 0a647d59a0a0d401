#include "core/recognition/EventLabelRecognitionRule.h"

#include <algorithm>
#include <cmath>

QString normalizedIdentityText(const QString& text) { return text.trimmed().toLower(); }

EventLabelRecognitionRuleMatcher EventLabelRecognitionRuleMatcher::make(
    EventLabelRecognitionRuleMatchKind kind, const QStringList& rawPatterns)
{
    QStringList patterns;
    for (const QString& raw : rawPatterns) {
        const QString pattern = normalizedIdentityText(raw);
        if (!pattern.isEmpty())
            patterns.append(pattern);
    }
    std::sort(patterns.begin(), patterns.end());
    patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
    return { kind, patterns };
}

QJsonObject EventLabelRecognitionRuleMatcher::toJson() const
{
    return Json::Writer()
        .set("kind", kind)
        .set("patterns", std::vector<QString>(patterns.begin(), patterns.end()));
}

EventLabelRecognitionRuleMatcher EventLabelRecognitionRuleMatcher::fromJson(const Json::Reader& r)
{
    const auto patterns = r.required<std::vector<QString>>("patterns");
    return make(r.required<EventLabelRecognitionRuleMatchKind>("kind"),
        QStringList(patterns.begin(), patterns.end()));
}

EventLabelRecognitionRuleDistribution EventLabelRecognitionRuleDistribution::make(
    const LabelProbabilities& weights)
{
    LabelProbabilities kept;
    double sum = 0;
    for (const auto& [label, weight] : weights) {
        if (isSelectable(label) && std::isfinite(weight) && weight > 0) {
            kept.emplace(label, weight);
            sum += weight;
        }
    }
    if (!(sum > 0))
        return {};
    for (auto& entry : kept)
        entry.second /= sum;
    return { kept };
}

QJsonObject EventLabelRecognitionRuleDistribution::toJson() const
{
    return Json::Writer().setValue("probabilities", LabelProbabilityJson::encode(probabilities));
}

EventLabelRecognitionRuleDistribution EventLabelRecognitionRuleDistribution::fromJson(const Json::Reader& r)
{
    return make(LabelProbabilityJson::decode(r, "probabilities"));
}

EventLabelRecognitionRule EventLabelRecognitionRule::make(const QString& id,
    EventLabelRecognitionRuleMatcher matcher, EventLabelRecognitionRuleDistribution distribution,
    EventLabelRecognitionRuleSource source, double confidence, std::int64_t supportCount,
    std::int64_t catalogVersion, bool isEnabled)
{
    const double clamped = std::isfinite(confidence) ? std::clamp(confidence, 0.0, 1.0) : 0.0;
    return { id.trimmed(), std::move(matcher), std::move(distribution), source, clamped,
        std::max<std::int64_t>(supportCount, 0), std::max<std::int64_t>(catalogVersion, 1), isEnabled };
}

QJsonObject EventLabelRecognitionRule::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("matcher", matcher)
        .set("distribution", distribution)
        .set("source", source)
        .set("specificity", specificity())
        .set("confidence", confidence)
        .set("supportCount", supportCount)
        .set("catalogVersion", catalogVersion)
        .set("isEnabled", isEnabled);
}

EventLabelRecognitionRule EventLabelRecognitionRule::fromJson(const Json::Reader& r)
{
    auto matcher = r.required<EventLabelRecognitionRuleMatcher>("matcher");
    if (r.required<EventLabelRecognitionSpecificity>("specificity") != specificityOf(matcher.kind))
        throw Json::DecodingError(Json::DecodingErrorKind::dataCorrupted, r.pathOf("specificity"),
            QStringLiteral("Rule specificity must match its matcher kind."));
    const auto id = r.required<QString>("id");
    auto distribution = r.required<EventLabelRecognitionRuleDistribution>("distribution");
    const auto source = r.required<EventLabelRecognitionRuleSource>("source");
    const auto confidence = r.required<double>("confidence");
    const auto supportCount = r.required<std::int64_t>("supportCount");
    const auto catalogVersion = r.required<std::int64_t>("catalogVersion");
    const auto isEnabled = r.required<bool>("isEnabled");
    return make(id, std::move(matcher), std::move(distribution), source, confidence, supportCount,
        catalogVersion, isEnabled);
}
