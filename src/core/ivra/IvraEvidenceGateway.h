#pragma once

#include "core/ivra/IvraProjectionEncoder.h"
#include "core/ivra/IvraQueryResolver.h"

#include <memory>

// What one resolved plan found: the merged evidence as one wire snapshot, the map back to
// its local records, and the plan as the service is told it was read.
struct IvraEvidenceExecution {
    IvraContextSnapshot snapshot; // lensKind "queryPlan", no anchor, its own revision
    IvraRequestSourceMap sourceMap;
    IvraResolvedPlanContract plan;

    friend bool operator==(const IvraEvidenceExecution&, const IvraEvidenceExecution&) = default;
};

// Answers a resolved plan from the local store: each query's projection, bounded to the
// source kinds its capability may see, merged, encoded and described query by query.
class IvraEvidenceGateway {
public:
    explicit IvraEvidenceGateway(std::shared_ptr<IvraQueryEvidenceProviding> provider);

    // Throws the provider's error, the encoder's, or invalidProjection when a project
    // query's project has no source in the encoded context.
    IvraEvidenceExecution execute(const IvraResolvedQueryPlan& plan, const QDateTime& now) const;

    static IvraCanonicalContextProjection boundedProjection(
        const IvraCanonicalContextProjection& projection, IvraEvidenceCapability capability);
    static bool containsEvidence(const IvraCanonicalContextProjection& projection);
    static IvraCanonicalContextProjection merge(const std::vector<IvraCanonicalContextProjection>& projections);

private:
    std::shared_ptr<IvraQueryEvidenceProviding> m_provider;
};
