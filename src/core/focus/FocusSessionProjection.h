#pragma once

#include "core/BreakSession.h"
#include "core/CapturedActivityEvent.h"
#include "core/DirectionLabel.h"
#include "core/FocusActivitySpan.h"
#include "core/FocusSession.h"
#include "core/FocusTimelineSession.h"
#include "core/InferredFocusSession.h"
#include "core/ProjectedFocusSession.h"
#include "core/TimeBlock.h"
#include "core/focus/FocusActivitySpanMemo.h"

#include <QDateTime>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

// The activity under the day's focus sessions and the sessions the timeline shows. Pure
// functions: the same arguments always give the same records and identifiers.
namespace FocusSessionProjection {

// The day's events cut at the edges of the kept (not skipped) blocks, each piece carrying
// the direction label of the block under it; normalized, ascending. An open event or
// block reaches until `now`.
std::vector<FocusActivitySpan> activitySpans(const std::vector<CapturedActivityEvent>& events,
    const std::vector<TimeBlock>& blocks, const std::vector<DirectionLabel>& labels, const QDateTime& now);

// The same spans with empty identifiers, for readers that never look at them (inference,
// break detection): the identifiers are the costly part of a day's worth of spans. They are
// normal (`isNormal` holds), so those readers need not check them again.
std::vector<FocusActivitySpan> activitySpansWithoutIdentifiers(const std::vector<CapturedActivityEvent>& events,
    const std::vector<TimeBlock>& blocks, const std::vector<DirectionLabel>& labels, const QDateTime& now);

// All the activity spans read of one block: whether it is skipped, its start and end in
// milliseconds (none: open) and its label. Blocks read alike, in the same order, give the same
// spans with the same events, labels and `now`.
struct ActivitySpanBlockReading {
    bool skipped = false;
    std::int64_t start = 0;
    std::optional<std::int64_t> end;
    TimeBlockLabel label = TimeBlockLabel::unclear;

    friend bool operator==(const ActivitySpanBlockReading&, const ActivitySpanBlockReading&) = default;
};
std::vector<ActivitySpanBlockReading> activitySpanBlockReadings(const std::vector<TimeBlock>& blocks);

// The same, taking from `memo` the pieces of events that read what they read at the last
// call (none: build every piece), and leaving there this call's.
std::vector<FocusActivitySpan> activitySpansWithoutIdentifiers(const std::vector<CapturedActivityEvent>& events,
    const std::vector<TimeBlock>& blocks, const std::vector<DirectionLabel>& labels, const QDateTime& now,
    FocusActivitySpanMemo* memo);

// The direction label standing for a block label: its fixed identifier when a selectable
// system label of the list carries it.
std::optional<QUuid> legacyLabelID(TimeBlockLabel label, const std::vector<DirectionLabel>& labels);

// Manual sessions that do not start inside an earlier kept one, then inferred sessions that
// overlap no manual session, no manual break and no earlier kept inferred one; by start.
std::vector<FocusTimelineSession> timelineSessions(const std::vector<FocusSession>& manualSessions,
    const std::vector<InferredFocusSession>& inferredSessions, const std::vector<BreakSession>& breakSessions,
    const QDateTime& now);

// Fresh sessions merged into the stored ones by identifier: a stored session keeps its
// start and evidence (taking the fresh evidence only when it has none) and its end moves
// later only.
std::vector<InferredFocusSession> reconcileInferredSessions(
    const std::vector<InferredFocusSession>& stored, const std::vector<InferredFocusSession>& fresh);

// One projection per session with a positive duration, in the given order. An inferred
// session with evidence repeats its evidence; every other one is measured on the spans.
std::vector<ProjectedFocusSession> project(const std::vector<FocusTimelineSession>& sessions,
    const std::vector<FocusActivitySpan>& spans, const std::vector<DirectionLabel>& labels,
    const QDateTime& now);

// Earlier start first, then earlier end, then the identifier text.
bool inferredSessionOrder(const InferredFocusSession& a, const InferredFocusSession& b);

// The focus share as a score from 0 to 100: clamped to 0...1, times 100, halves away from
// zero; 0 for a share that is not a finite number.
inline int score(double focusShare)
{
    if (!std::isfinite(focusShare))
        return 0;
    const double clamped = focusShare < 0 ? 0 : (focusShare > 1 ? 1 : focusShare);
    return static_cast<int>(std::round(clamped * 100));
}

} // namespace FocusSessionProjection

namespace FocusActivitySpanNormalization {

// Non-overlapping spans in ascending order: each stretch goes to the span that wins it
// (idle first, then the later start, the later end, the smaller event and span identifier
// texts); touching pieces with the same evidence are joined. Idempotent.
std::vector<FocusActivitySpan> normalize(const std::vector<FocusActivitySpan>& spans);

// Whether the spans are already normal: each positive, in order, none overlapping, no
// touching pair with the same evidence (normalizing them changes nothing but identifiers).
bool isNormal(const std::vector<FocusActivitySpan>& spans);

// The same for spans whose first `first` are known to be a normal run already.
bool isNormalFrom(const std::vector<FocusActivitySpan>& spans, std::size_t first);

// The same spans with their identifiers left as they came in, for readers that never look
// at span identifiers (projection, inference, break detection): identifiers are the
// costly part of a day's worth of spans.
std::vector<FocusActivitySpan> normalizeWithoutIdentifiers(const std::vector<FocusActivitySpan>& spans);

} // namespace FocusActivitySpanNormalization
