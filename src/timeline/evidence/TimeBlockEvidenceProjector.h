#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/Theme.h"
#include "core/suggestion/TimeBlockSuggestionPayload.h"
#include "timeline/EventLabelRecognizing.h"
#include "timeline/evidence/TaskCancelledError.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

// Turns the captured events under one block into the block's evidence, and adds that
// evidence to an outbound description payload. Pure functions over their arguments.
namespace TimeBlockEvidenceProjector {

// Returns, or throws to end the projection; whatever it throws reaches the caller unchanged.
using CancellationCheck = std::function<void()>;

// Events outside [blockStartAt, blockEndAt) are ignored, so callers may pass the whole day;
// an open block (no end) and open events run to `now`. Never throws.
TimeBlockEvidenceProjection project(const QDateTime& blockStartAt, const std::optional<QDateTime>& blockEndAt,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes,
    const EventLabelRecognizing& recognizer, const QDateTime& now);

// The same, but throws TaskCancelledError as soon as it sees `stop` requested.
TimeBlockEvidenceProjection projectCancellable(const QDateTime& blockStartAt,
    const std::optional<QDateTime>& blockEndAt, const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer, const QDateTime& now,
    std::stop_token stop);

// The pipeline both variants share.
TimeBlockEvidenceProjection project(const QDateTime& blockStartAt, const std::optional<QDateTime>& blockEndAt,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes,
    const EventLabelRecognizing& recognizer, const QDateTime& now, const CancellationCheck& cancellationCheck);

// Only the `apps` of a projection: the same clipping and ranking, for callers that need
// nothing else (the activity lane beside the blocks).
std::vector<AppUsage> applicationUsages(const QDateTime& blockStartAt, const std::optional<QDateTime>& blockEndAt,
    const std::vector<const CapturedActivityEvent*>& events, const QDateTime& now);

// One event-log row for an event and its part inside a block.
EventLogItem eventLogItem(const CapturedActivityEvent& event, const QDateTime& startAt, const QDateTime& endAt);

// The payload with its evidence merged with the projection's (at most 14 lines) and the
// projection's semantic context; every other field unchanged. Never throws.
TimeBlockSuggestionPayload enrich(const TimeBlockSuggestionPayload& payload,
    const TimeBlockEvidenceProjection& projection, bool includingWindowTitleClues);

} // namespace TimeBlockEvidenceProjector
