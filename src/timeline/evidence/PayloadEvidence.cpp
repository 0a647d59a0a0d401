#include "timeline/evidence/PayloadEvidence.h"

#include "core/visual/VisualContextMetadata.h"
#include "timeline/evidence/EvidenceOrder.h"

#include <QHash>

#include <algorithm>

namespace TimeBlockEvidenceProjector {

namespace {

constexpr size_t maximumAppLines = 6;
constexpr size_t maximumLines = 14;

struct VisualIdentityAccumulator {
    QString key;
    QString identity;
    VisualContextEvidenceRole role = VisualContextEvidenceRole::productIdentity;
    QString appName;
    std::optional<QString> appBundleId;
    double duration = 0;
    std::int64_t sampleCount = 0;
    bool hasPointObservations = false;
    std::optional<QDateTime> firstObservedAt;
};

struct DomainAccumulator {
    QString key;
    QString domain;
    QString appName;
    std::optional<QString> appBundleId;
    double duration = 0;
    std::int64_t sampleCount = 0;
};

template <typename Accumulator>
Accumulator& entryFor(std::vector<Accumulator>& entries, QHash<QString, size_t>& index, const QString& key,
    const auto& start)
{
    const auto found = index.constFind(key);
    if (found != index.constEnd())
        return entries[*found];
    index.insert(key, entries.size());
    entries.push_back(start());
    return entries.back();
}

void visualPass(const std::vector<TimeBlockEvidenceOverlap>& overlaps, const std::function<void()>& check,
    std::vector<VisualIdentityAccumulator>& entries)
{
    QHash<QString, size_t> index;
    for (const TimeBlockEvidenceOverlap& overlap : overlaps) {
        const CapturedActivityEvent& event = *overlap.event;
        if (!isApplicationEvent(event))
            continue;
        check();
        const QString name = event.appName.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        const QString appKey = applicationKey(event, name);

        const auto contribute = [&](const VisualIdentityEvidence& evidence, const std::optional<QDateTime>& at) {
            const QString key = appKey + QLatin1Char('|') + visualContextRoleText(evidence.role) + QLatin1Char('|')
                + evidence.name;
            VisualIdentityAccumulator& entry = entryFor(entries, index, key, [&] {
                return VisualIdentityAccumulator { key, evidence.name, evidence.role, name, event.bundleId };
            });
            if (at) {
                entry.hasPointObservations = true;
                if (!entry.firstObservedAt || *at < *entry.firstObservedAt)
                    entry.firstObservedAt = *at;
            } else {
                entry.duration += overlap.seconds();
            }
            entry.sampleCount += 1;
        };

        for (const auto& observation : VisualContextMetadata::observations(event.metadata)) {
            if (observation.observedAt >= overlap.start && observation.observedAt < overlap.end)
                contribute(observation.evidence, observation.observedAt);
        }
        if (const auto evidence = VisualContextMetadata::validatedEvidence(event.metadata))
            contribute(*evidence, std::nullopt);
    }
}

void domainPass(const std::vector<TimeBlockEvidenceOverlap>& overlaps, const std::function<void()>& check,
    std::vector<DomainAccumulator>& entries)
{
    QHash<QString, size_t> index;
    for (const TimeBlockEvidenceOverlap& overlap : overlaps) {
        const CapturedActivityEvent& event = *overlap.event;
        if (!isApplicationEvent(event))
            continue;
        check();
        if (!event.url)
            continue;
        const QString domain = event.url->host().trimmed().toLower();
        if (domain.isEmpty())
            continue;
        const QString name = event.appName.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        const QString key = applicationKey(event, name) + QLatin1Char('|') + domain;
        DomainAccumulator& entry = entryFor(entries, index, key, [&] {
            return DomainAccumulator { key, domain, name, event.bundleId };
        });
        entry.duration += overlap.seconds();
        entry.sampleCount += 1;
    }
}

} // namespace

std::vector<TimeBlockSuggestionPayload::EvidenceSummary> payloadEvidence(const std::vector<AppUsage>& apps,
    const std::vector<TimeBlockEvidenceOverlap>& overlaps, const std::function<void()>& cancellationCheck)
{
    std::vector<TimeBlockSuggestionPayload::EvidenceSummary> lines;
    for (size_t i = 0; i < apps.size() && i < maximumAppLines; ++i) {
        const AppUsage& app = apps[i];
        lines.push_back({ EvidenceKind::app, app.name, std::nullopt, app.duration, app.bundleId, std::nullopt,
            app.sampleCount });
    }

    std::vector<VisualIdentityAccumulator> visuals;
    visualPass(overlaps, cancellationCheck, visuals);
    {
        std::vector<std::pair<OrderKey, OrderKey>> keys; // identity, then the whole key as the final order
        keys.reserve(visuals.size());
        for (const auto& entry : visuals)
            keys.push_back({ OrderKey::of(entry.identity), OrderKey::of(entry.key) });
        std::vector<size_t> order(visuals.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const auto& x = visuals[a];
            const auto& y = visuals[b];
            if (x.firstObservedAt != y.firstObservedAt) {
                if (!x.firstObservedAt || !y.firstObservedAt)
                    return x.firstObservedAt.has_value();
                return *x.firstObservedAt < *y.firstObservedAt;
            }
            if (x.duration != y.duration)
                return x.duration > y.duration;
            if (!(keys[a].first == keys[b].first))
                return keys[a].first < keys[b].first;
            return keys[a].second < keys[b].second;
        });
        for (size_t i : order) {
            if (lines.size() >= maximumLines)
                break;
            const auto& entry = visuals[i];
            lines.push_back({ entry.role == VisualContextEvidenceRole::workTopic ? EvidenceKind::visualTopic
                                                                                 : EvidenceKind::visualIdentity,
                entry.identity, entry.appName,
                entry.hasPointObservations ? std::nullopt : std::optional<double>(entry.duration), entry.appBundleId,
                std::nullopt, entry.sampleCount });
        }
    }

    std::vector<DomainAccumulator> domains;
    domainPass(overlaps, cancellationCheck, domains);
    {
        struct Keys {
            OrderKey domain, appName, key;
        };
        std::vector<Keys> keys;
        keys.reserve(domains.size());
        for (const auto& entry : domains)
            keys.push_back({ OrderKey::of(entry.domain), OrderKey::of(entry.appName), OrderKey::of(entry.key) });
        std::vector<size_t> order(domains.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (domains[a].duration != domains[b].duration)
                return domains[a].duration > domains[b].duration;
            if (!(keys[a].domain == keys[b].domain))
                return keys[a].domain < keys[b].domain;
            if (!(keys[a].appName == keys[b].appName))
                return keys[a].appName < keys[b].appName;
            return keys[a].key < keys[b].key;
        });
        for (size_t i : order) {
            if (lines.size() >= maximumLines)
                break;
            const auto& entry = domains[i];
            lines.push_back({ EvidenceKind::url, entry.domain, entry.appName, entry.duration, entry.appBundleId,
                entry.domain, entry.sampleCount });
        }
    }
    return lines;
}

} // namespace TimeBlockEvidenceProjector
