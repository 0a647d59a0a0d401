#pragma once

#include "core/Theme.h"
#include "core/suggestion/TimeBlockSemanticContext.h"
#include "timeline/EventLabelRecognizing.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QSet>

#include <functional>
#include <map>
#include <vector>

namespace TimeBlockEvidenceProjector {

// Label seconds of one application while a block's belief is summed.
struct SemanticAccumulator {
    QString appName;
    std::optional<QString> bundleId;
    double duration = 0;
    std::map<TimeBlockLabel, double> labelSeconds;
    double unresolvedSeconds = 0;
    QSet<QString> sources;
    QSet<QString> specificities;

    void add(double seconds, const EventLabelRecognition& recognition);
};

TimeBlockSemanticContext::BeliefSummary beliefSummary(const SemanticAccumulator& accumulator);

// The block's label belief and that of its six longest applications, each event weighted
// by its time inside the block. Throws only what `cancellationCheck` throws.
TimeBlockSemanticContext semanticContext(const std::vector<TimeBlockEvidenceOverlap>& overlaps,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer,
    const std::function<void()>& cancellationCheck);

} // namespace TimeBlockEvidenceProjector
