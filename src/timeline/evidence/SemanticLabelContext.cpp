#include "timeline/evidence/SemanticLabelContext.h"

#include "timeline/evidence/EvidenceOrder.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace TimeBlockEvidenceProjector {

namespace {

constexpr size_t maximumActivities = 6;

double quantised(double share)
{
    const double clamped = std::clamp(share, 0.0, 1.0);
    return std::round(clamped * 10'000.0) / 10'000.0; // std::round rounds halves away from zero
}

std::vector<QString> sortedTexts(const QSet<QString>& texts)
{
    std::vector<QString> result(texts.begin(), texts.end());
    std::sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return OrderKey::of(a) < OrderKey::of(b);
    });
    return result;
}

} // namespace

void SemanticAccumulator::add(double seconds, const EventLabelRecognition& recognition)
{
    duration += seconds;
    const EventLabelBelief& belief = recognition.belief;
    for (const TimeBlockLabel label : selectableTimeBlockLabels) {
        const double p = belief.probability(label);
        if (p > 0)
            labelSeconds[label] += p * seconds;
    }
    unresolvedSeconds += seconds * belief.unresolvedProbability;
    for (const auto& provenance : belief.provenance) {
        sources.insert(Json::enumName(provenance.source));
        specificities.insert(Json::enumName(provenance.specificity));
    }
}

TimeBlockSemanticContext::BeliefSummary beliefSummary(const SemanticAccumulator& accumulator)
{
    if (!(accumulator.duration > 0))
        return TimeBlockSemanticContext::empty().blockBelief;
    TimeBlockSemanticContext::BeliefSummary summary;
    for (const TimeBlockLabel label : selectableTimeBlockLabels) {
        const auto found = accumulator.labelSeconds.find(label);
        const double share = (found == accumulator.labelSeconds.end() ? 0.0 : found->second) / accumulator.duration;
        if (share > 0.0001)
            summary.probabilities.push_back({ label, quantised(share) });
    }
    summary.unresolvedProbability = quantised(accumulator.unresolvedSeconds / accumulator.duration);
    summary.duration = accumulator.duration;
    summary.sources = sortedTexts(accumulator.sources);
    summary.specificities = sortedTexts(accumulator.specificities);
    return summary;
}

TimeBlockSemanticContext semanticContext(const std::vector<TimeBlockEvidenceOverlap>& overlaps,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer,
    const std::function<void()>& cancellationCheck)
{
    struct Counted {
        size_t accumulator;
        double seconds;
    };
    std::vector<SemanticAccumulator> accumulators;
    std::vector<QString> keys;
    QHash<QString, size_t> index;
    std::vector<Counted> counted;
    std::vector<const CapturedActivityEvent*> events;
    for (const TimeBlockEvidenceOverlap& overlap : overlaps) {
        const CapturedActivityEvent& event = *overlap.event;
        if (!isApplicationEvent(event))
            continue;
        cancellationCheck();
        const QString name = event.appName.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        const double seconds = overlap.seconds();
        if (!(seconds > 0))
            continue;
        const QString key = applicationKey(event, name);
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            found = index.insert(key, accumulators.size());
            accumulators.push_back({ name, event.bundleId });
            keys.push_back(key);
        }
        counted.push_back({ *found, seconds });
        events.push_back(&event);
    }

    // One recognition per counted event; alike events share the recognizer's work.
    const std::vector<EventLabelRecognition> recognitions = recognizer.recognizeAll(events, themes);
    for (size_t i = 0; i < counted.size(); ++i)
        accumulators[counted[i].accumulator].add(counted[i].seconds, recognitions[i]);

    std::vector<size_t> order(accumulators.size());
    std::vector<std::pair<OrderKey, OrderKey>> orderKeys;
    orderKeys.reserve(accumulators.size());
    for (size_t i = 0; i < accumulators.size(); ++i) {
        order[i] = i;
        orderKeys.push_back({ OrderKey::of(accumulators[i].appName), OrderKey::of(keys[i]) });
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (accumulators[a].duration != accumulators[b].duration)
            return accumulators[a].duration > accumulators[b].duration;
        if (!(orderKeys[a].first == orderKeys[b].first))
            return orderKeys[a].first < orderKeys[b].first;
        return orderKeys[a].second < orderKeys[b].second;
    });

    SemanticAccumulator block;
    for (size_t i : order) {
        const SemanticAccumulator& entry = accumulators[i];
        block.duration += entry.duration;
        for (const auto& [label, seconds] : entry.labelSeconds)
            block.labelSeconds[label] += seconds;
        block.unresolvedSeconds += entry.unresolvedSeconds;
        block.sources.unite(entry.sources);
        block.specificities.unite(entry.specificities);
    }

    TimeBlockSemanticContext context;
    context.blockBelief = beliefSummary(block);
    for (size_t n = 0; n < order.size() && n < maximumActivities; ++n) {
        const SemanticAccumulator& entry = accumulators[order[n]];
        context.activities.push_back({ entry.appName, entry.bundleId, entry.duration, beliefSummary(entry) });
    }
    return context;
}

} // namespace TimeBlockEvidenceProjector
