#pragma once

#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/suggestion/TimeBlockSuggestionPayload.h"

#include <QDateTime>

#include <vector>

// The part of a block's outbound payload that needs only the block, `now` and the projects:
// span, local naming, up to six summaries of its own evidence, the labels and project names
// the service may answer with. Pure; the store adds the captured evidence and privacy rules.
namespace LocalTimeBlockSuggestionService {

TimeBlockSuggestionPayload payload(const TimeBlock& block, const QDateTime& now, const std::vector<Theme>& themes);

// The kinds app, visualIdentity, visualTopic, idle and switchFrequency, first six, no detail.
std::vector<TimeBlockSuggestionPayload::EvidenceSummary> summarizedEvidence(const std::vector<Evidence>& evidence);
// Unarchived names trimmed, blanks and exact repeats left out, in the given order.
std::vector<QString> availableThemeNames(const std::vector<Theme>& themes);

} // namespace LocalTimeBlockSuggestionService
