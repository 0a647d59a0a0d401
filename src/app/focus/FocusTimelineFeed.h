#pragma once

#include "core/FocusActivitySpan.h"
#include "core/FocusSession.h"
#include "core/focus/FocusActivitySpanBuilds.h"

#include <QDateTime>

#include <optional>
#include <vector>

struct ActivityCaptureUpdate;

// What the time flow hands the focus: each capture update (entertainment reminders), the
// refresh that follows a load or redraft of the shown day (inferred sessions and automatic
// breaks over the day's spans), and the running session a redraft keeps as declared context.
class FocusTimelineFeed {
public:
    virtual ~FocusTimelineFeed() = default;

    virtual void observeFocusAttention(const ActivityCaptureUpdate& update) = 0;
    virtual FocusActivitySpanBuilds::Built focusActivitySpans() const = 0;
    // `spans`: the day's activity spans when the caller already built them for this refresh
    // with focusActivitySpans(), whose spans are normal.
    virtual void refreshFocusTimeline(bool persistInferred, const FocusActivitySpanBuilds::Built* spans) = 0;
    virtual void refreshAutomaticBreakSessions(const FocusActivitySpanBuilds::Built* spans) = 0;
    virtual void restoreManualBreakRuntime(const QDateTime& now) = 0;
    virtual const std::optional<FocusSession>& activeFocusSession() const = 0;
};
