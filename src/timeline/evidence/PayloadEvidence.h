#pragma once

#include "core/suggestion/TimeBlockSuggestionPayload.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <functional>
#include <vector>

namespace TimeBlockEvidenceProjector {

// The outbound lines of a block, at most 14: up to 6 applications, then what the visual
// context saw on screen, then web domains. Throws only what `cancellationCheck` throws.
std::vector<TimeBlockSuggestionPayload::EvidenceSummary> payloadEvidence(const std::vector<AppUsage>& apps,
    const std::vector<TimeBlockEvidenceOverlap>& overlaps, const std::function<void()>& cancellationCheck);

} // namespace TimeBlockEvidenceProjector
