#pragma once

#include "core/ActivityEvent.h"
#include "core/ActivitySegment.h"
#include "core/BreakSession.h"
#include "core/ClosedDateRange.h"
#include "core/FocusTimelineSession.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/TodaySummary.h"

#include <QDateTime>
#include <QUuid>

#include <optional>
#include <vector>

// One day of the timeline as the views receive it. Selections refer to blocks and focus
// sessions by identifier, never by position. It lives only in memory.
struct TodayZedeRiviViewState {
    QDateTime date; // a moment inside the day shown
    QDateTime now; // where the current-time line is drawn
    ClosedDateRange timeRange; // the span the timeline covers
    std::vector<Theme> themes; // projects offered for the day's blocks
    std::vector<ActivitySegment> activitySegments;
    std::vector<ActivityEvent> activityEvents; // the activity lane
    std::vector<TimeBlock> blocks;
    std::optional<QUuid> selectedBlockId;
    std::vector<FocusTimelineSession> focusSessions;
    std::optional<QUuid> selectedFocusSessionId;
    std::vector<BreakSession> breakSessions;
    TodaySummary summary;
};
