#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/DirectionLabel.h"
#include "core/ProjectedFocusSession.h"
#include "core/TimeBlock.h"
#include "core/insights/InsightRangeSnapshot.h"

#include <vector>

// The focus sessions of a range, each projected at the earlier of the range's end and its
// moment: an inferred session with its evidence from that evidence, any other one clipped
// to the range and measured on the events and blocks; an empty clip gives no session. The
// projections keep the session as stored.
namespace InsightRangeFocusSessions {

QDateTime effectiveNow(const InsightRangeSelection& selection);
std::vector<ProjectedFocusSession> project(const std::vector<FocusTimelineSession>& sessions,
    const std::vector<CapturedActivityEvent>& events, const std::vector<TimeBlock>& blocks,
    const std::vector<DirectionLabel>& labels, const InsightRangeSelection& selection);
// Sessions already projected (today's, without storage) that overlap the range.
std::vector<ProjectedFocusSession> overlapping(
    const std::vector<ProjectedFocusSession>& sessions, const InsightRangeSelection& selection);

} // namespace InsightRangeFocusSessions
