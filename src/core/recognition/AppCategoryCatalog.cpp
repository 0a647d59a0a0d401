#include "core/recognition/AppCategoryCatalog.h"

#include "core/recognition/EventLabelAppCatalog.h"

namespace {

struct Candidate {
    AppCategoryAssignment assignment;
    int sourceRank = 1;
    double confidence = 0;
    std::int64_t supportCount = 0;
    QString ruleID;
};

int sourceRank(EventLabelRecognitionRuleSource source)
{
    switch (source) {
    case EventLabelRecognitionRuleSource::personalMemory:
        return 3;
    case EventLabelRecognitionRuleSource::boundedAI:
        return 2;
    case EventLabelRecognitionRuleSource::systemDefault:
        break;
    }
    return 1;
}

bool wins(const Candidate& challenger, const Candidate& stored)
{
    if (challenger.sourceRank != stored.sourceRank)
        return challenger.sourceRank > stored.sourceRank;
    if (challenger.confidence != stored.confidence)
        return challenger.confidence > stored.confidence;
    if (challenger.supportCount != stored.supportCount)
        return challenger.supportCount > stored.supportCount;
    return challenger.ruleID < stored.ruleID;
}

// The most probable label; ties stay with the earlier selectable label.
std::optional<TimeBlockLabel> dominantLabel(const EventLabelRecognitionRuleDistribution& distribution)
{
    std::optional<TimeBlockLabel> best;
    double bestProbability = 0;
    for (TimeBlockLabel label : selectableTimeBlockLabels) {
        const double p = probabilityOf(distribution.probabilities, label);
        if (p > 0 && (!best || p > bestProbability)) {
            best = label;
            bestProbability = p;
        }
    }
    return best;
}

} // namespace

AppCategoryCatalog::AppCategoryCatalog(const std::vector<EventLabelRecognitionRule>& rules)
{
    std::map<QString, Candidate> apps;
    std::map<QString, Candidate> bundles;
    for (const auto& rule : rules) {
        const auto kind = rule.matcher.kind;
        if (!rule.isEnabled
            || (kind != EventLabelRecognitionRuleMatchKind::app
                && kind != EventLabelRecognitionRuleMatchKind::bundle))
            continue;
        const auto label = dominantLabel(rule.distribution);
        if (!label)
            continue;
        const bool personal = rule.source == EventLabelRecognitionRuleSource::personalMemory;
        const Candidate candidate { { label, personal, false }, sourceRank(rule.source), rule.confidence,
            rule.supportCount, rule.id };
        auto& candidates = kind == EventLabelRecognitionRuleMatchKind::bundle ? bundles : apps;
        for (const QString& pattern : rule.matcher.patterns) {
            const QString key = normalizedIdentityText(pattern);
            if (key.isEmpty())
                continue;
            const auto [it, inserted] = candidates.emplace(key, candidate);
            if (!inserted && wins(candidate, it->second))
                it->second = candidate;
        }
    }
    for (const auto& [key, candidate] : apps)
        appAssignments.emplace(key, candidate.assignment);
    for (const auto& [key, candidate] : bundles)
        bundleAssignments.emplace(key, candidate.assignment);
}

AppCategoryAssignment AppCategoryCatalog::assignment(
    const std::optional<QString>& appName, const std::optional<QString>& bundleID) const
{
    const auto name = AppCategoryIdentity::normalizedValue(appName);
    const auto bundle = AppCategoryIdentity::normalizedValue(bundleID);
    const auto lookup = [](const std::map<QString, AppCategoryAssignment>& map,
                            const std::optional<QString>& key) -> const AppCategoryAssignment* {
        if (!key)
            return nullptr;
        const auto it = map.find(*key);
        return it == map.end() ? nullptr : &it->second;
    };
    const AppCategoryAssignment* byBundle = lookup(bundleAssignments, bundle);
    const AppCategoryAssignment* byName = lookup(appAssignments, name);
    if (byBundle && byBundle->isPersonal)
        return *byBundle;
    if (byName && byName->isPersonal)
        return *byName;
    if (EventLabelAppCatalog::isContextClassified(appName, bundleID))
        return { std::nullopt, false, true };
    if (byBundle)
        return *byBundle;
    if (byName)
        return *byName;
    return {};
}
