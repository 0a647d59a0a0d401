#include "core/insights/InsightRangeFocusSessions.h"

#include "core/focus/FocusSessionProjection.h"

#include <algorithm>

namespace InsightRangeFocusSessions {

QDateTime effectiveNow(const InsightRangeSelection& selection) { return std::min(selection.endDate, selection.now); }

std::vector<ProjectedFocusSession> project(const std::vector<FocusTimelineSession>& sessions,
    const std::vector<CapturedActivityEvent>& events, const std::vector<TimeBlock>& blocks,
    const std::vector<DirectionLabel>& labels, const InsightRangeSelection& selection)
{
    const QDateTime now = effectiveNow(selection);
    std::vector<ProjectedFocusSession> result;
    std::vector<FocusActivitySpan> spans;
    bool spansMade = false;
    for (const FocusTimelineSession& session : sessions) {
        if (const auto fromEvidence = ProjectedFocusSession::fromInferenceEvidence(session)) {
            result.push_back(*fromEvidence);
            continue;
        }
        const QDateTime start = std::max(session.startedAt(), selection.startDate);
        const QDateTime end = std::min(session.endedAt().value_or(now), now);
        if (!(start < end))
            continue;
        if (!spansMade) {
            spans = FocusSessionProjection::activitySpans(events, blocks, labels, now);
            spansMade = true;
        }
        std::optional<FocusTimelineSession> clipped;
        if (const FocusSession* manual = session.manualSession()) {
            FocusSession copy = *manual;
            copy.startedAt = start;
            copy.endedAt = end;
            clipped = FocusTimelineSession::manual(std::move(copy));
        } else if (const InferredFocusSession* inferred = session.inferredSession()) {
            InferredFocusSession copy = *inferred;
            copy.startedAt = start;
            copy.endedAt = end;
            clipped = FocusTimelineSession::inferred(std::move(copy));
        }
        auto projected = FocusSessionProjection::project({ *clipped }, spans, labels, now);
        if (projected.empty())
            continue;
        projected.front().session = session;
        result.push_back(std::move(projected.front()));
    }
    return result;
}

std::vector<ProjectedFocusSession> overlapping(
    const std::vector<ProjectedFocusSession>& sessions, const InsightRangeSelection& selection)
{
    const QDateTime now = effectiveNow(selection);
    std::vector<ProjectedFocusSession> result;
    for (const auto& s : sessions) {
        if (s.session.startedAt() < selection.endDate && s.session.endedAt().value_or(now) > selection.startDate)
            result.push_back(s);
    }
    return result;
}

} // namespace InsightRangeFocusSessions
