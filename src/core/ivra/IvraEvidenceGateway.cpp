#include "core/ivra/IvraEvidenceGateway.h"

#include <algorithm>

namespace {

using Kind = IvraContextSourceKind;

bool allows(IvraEvidenceCapability capability, Kind kind)
{
    switch (capability) {
    case IvraEvidenceCapability::timePlacement:
        return kind == Kind::timeBlock;
    case IvraEvidenceCapability::todos:
        return kind == Kind::todo;
    case IvraEvidenceCapability::project:
        return kind == Kind::project || kind == Kind::timeBlock;
    case IvraEvidenceCapability::dailyReview:
        return kind == Kind::dailyReview;
    case IvraEvidenceCapability::weeklyAllocation:
        return kind == Kind::project || kind == Kind::weeklyFeedback;
    case IvraEvidenceCapability::recentSources:
        break;
    }
    return false;
}

// Only equality is asked of the items; the first occurrence stays in place.
template <typename T>
std::vector<T> unique(const std::vector<T>& items)
{
    std::vector<T> kept;
    for (const T& item : items) {
        if (std::find(kept.begin(), kept.end(), item) == kept.end())
            kept.push_back(item);
    }
    return kept;
}

template <typename T>
void keepCiting(const std::vector<T>& items, const std::vector<IvraLocalSourceReference>& kept, std::vector<T>& into)
{
    for (const T& item : items) {
        if (item.references.empty())
            continue;
        const bool inside = std::all_of(item.references.begin(), item.references.end(), [&](const auto& reference) {
            return std::find(kept.begin(), kept.end(), reference) != kept.end();
        });
        if (inside)
            into.push_back(item);
    }
}

} // namespace

IvraEvidenceGateway::IvraEvidenceGateway(std::shared_ptr<IvraQueryEvidenceProviding> provider)
    : m_provider(std::move(provider))
{
}

IvraCanonicalContextProjection IvraEvidenceGateway::boundedProjection(
    const IvraCanonicalContextProjection& projection, IvraEvidenceCapability capability)
{
    IvraCanonicalContextProjection bounded;
    bounded.resolvedLens = projection.resolvedLens;
    std::vector<IvraLocalSourceReference> references;
    for (const IvraCanonicalContextSource& source : projection.sources) {
        if (allows(capability, source.kind)) {
            bounded.sources.push_back(source);
            references.push_back(source.reference);
        }
    }
    keepCiting(projection.facts, references, bounded.facts);
    keepCiting(projection.userTexts, references, bounded.userTexts);
    keepCiting(projection.uncertainty, references, bounded.uncertainty);
    return bounded;
}

bool IvraEvidenceGateway::containsEvidence(const IvraCanonicalContextProjection& projection)
{
    if (!projection.facts.empty() || !projection.userTexts.empty() || !projection.uncertainty.empty())
        return true;
    return std::any_of(projection.sources.begin(), projection.sources.end(), [](const IvraCanonicalContextSource& source) {
        if (source.kind != Kind::project)
            return true;
        return std::any_of(source.fields.begin(), source.fields.end(), [](const IvraContextField& field) {
            return field.key != IvraContextFieldKey::name && field.key != IvraContextFieldKey::lifecycle;
        });
    });
}

IvraCanonicalContextProjection IvraEvidenceGateway::merge(const std::vector<IvraCanonicalContextProjection>& projections)
{
    IvraCanonicalContextProjection merged;
    merged.resolvedLens = IvraLens::free();
    std::vector<IvraCanonicalContextFact> facts;
    std::vector<IvraCanonicalUserText> userTexts;
    std::vector<IvraCanonicalUncertainty> uncertainty;
    for (const IvraCanonicalContextProjection& projection : projections) {
        for (const IvraCanonicalContextSource& source : projection.sources) {
            const auto recorded = std::find_if(merged.sources.begin(), merged.sources.end(),
                [&](const IvraCanonicalContextSource& kept) { return kept.reference == source.reference; });
            if (recorded == merged.sources.end())
                merged.sources.push_back(source);
            else if (source.fields.size() > recorded->fields.size())
                *recorded = source;
        }
        facts.insert(facts.end(), projection.facts.begin(), projection.facts.end());
        userTexts.insert(userTexts.end(), projection.userTexts.begin(), projection.userTexts.end());
        uncertainty.insert(uncertainty.end(), projection.uncertainty.begin(), projection.uncertainty.end());
    }
    merged.facts = unique(facts);
    merged.userTexts = unique(userTexts);
    merged.uncertainty = unique(uncertainty);
    return merged;
}

IvraEvidenceExecution IvraEvidenceGateway::execute(const IvraResolvedQueryPlan& plan, const QDateTime& now) const
{
    using Scope = IvraResolvedEvidenceScope::Case;
    std::vector<IvraCanonicalContextProjection> projections;
    std::vector<bool> found;
    for (const IvraResolvedEvidenceQuery& query : plan.queries) {
        std::optional<IvraCanonicalContextProjection> projection;
        switch (query.scope.scopeCase) {
        case Scope::day:
            projection = m_provider->projection(query.capability == IvraEvidenceCapability::dailyReview
                    ? IvraLens::dailyReview(query.scope.key)
                    : IvraLens::today(query.scope.key),
                now);
            break;
        case Scope::week:
            projection = m_provider->projection(IvraLens::weeklyFeedback(query.scope.key), now);
            break;
        case Scope::project:
            projection = m_provider->projection(IvraLens::project(query.scope.projectID), now);
            break;
        case Scope::projectWeek:
            projection = m_provider->projectWeekProjection(query.scope.projectID, query.scope.key, now);
            break;
        case Scope::sources:
            break;
        }
        if (projection) {
            projections.push_back(boundedProjection(*projection, query.capability));
            found.push_back(containsEvidence(projections.back()));
        } else {
            found.push_back(false);
        }
    }

    const IvraAssembledContext assembled = IvraCanonicalProjectionEncoder::encode(merge(projections));
    IvraContextSnapshot snapshot;
    snapshot.lensKind = QStringLiteral("queryPlan");
    snapshot.sources = assembled.snapshot.sources;
    snapshot.facts = assembled.snapshot.facts;
    snapshot.userTexts = assembled.snapshot.userTexts;
    snapshot.uncertainty = assembled.snapshot.uncertainty;
    snapshot = IvraCanonicalProjectionEncoder::assigningRevision(std::move(snapshot));

    const auto projectSourceID = [&](const QUuid& id) {
        const IvraLocalSourceReference reference = IvraLocalSourceReference::project(id);
        for (const auto& [wireID, local] : assembled.sourceMap.referencesByID) {
            if (local == reference)
                return wireID;
        }
        throw IvraContractFailure(IvraContractError::invalidProjection);
    };
    IvraResolvedPlanContract contract { QStringLiteral("ivra-query-plan-v1"), plan.intent, {} };
    for (std::size_t index = 0; index < plan.queries.size(); ++index) {
        const IvraResolvedEvidenceQuery& query = plan.queries[index];
        IvraResolvedQueryContract entry;
        entry.id = query.id;
        entry.capability = query.capability;
        switch (query.scope.scopeCase) {
        case Scope::day:
            entry.scopeKind = IvraResolvedScopeKind::day;
            entry.scopeKey = query.scope.key;
            break;
        case Scope::week:
            entry.scopeKind = IvraResolvedScopeKind::week;
            entry.scopeKey = query.scope.key;
            break;
        case Scope::project:
            entry.scopeKind = IvraResolvedScopeKind::project;
            entry.scopeKey = projectSourceID(query.scope.projectID);
            break;
        case Scope::projectWeek:
            entry.scopeKind = IvraResolvedScopeKind::projectWeek;
            entry.scopeKey = projectSourceID(query.scope.projectID) + QLatin1Char('@') + query.scope.key;
            break;
        case Scope::sources:
            entry.scopeKind = IvraResolvedScopeKind::sources;
            entry.scopeKey = QStringLiteral("recent");
            break;
        }
        entry.result = found[index] ? QStringLiteral("found") : QStringLiteral("empty");
        contract.queries.push_back(std::move(entry));
    }
    return { std::move(snapshot), assembled.sourceMap, std::move(contract) };
}
