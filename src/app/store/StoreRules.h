#pragma once

#include "core/BreakSession.h"
#include "core/Calendar.h"
#include "core/Direction.h"
#include "core/FocusViewState.h"
#include "core/TimeBlock.h"
#include "core/TodayZedeRiviViewState.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// How the shown day relates to the present under the 03:00 day boundary.
enum class ZedeRiviDateSelection { today, yesterday, otherDay };

// The pure rules behind the store's derived values and refreshes; each takes the moment
// and the calendar it needs.
namespace StoreRules {

ZedeRiviDateSelection dateSelection(const QDateTime& shownDate, const QDateTime& now, const Calendar& calendar);
// For today the later of the clock's and the flow's time; otherwise the flow's.
QDateTime presentationNow(ZedeRiviDateSelection selection, const QDateTime& clockNow, const QDateTime& flowNow);

// The manual break running at `at` (both ends included); the latest start, the first on ties.
std::optional<BreakSession> manualBreak(const std::vector<BreakSession>& breaks, const QDateTime& at);

// The ended session that waits for its completion receipt, and its duration text.
std::optional<FocusSession> focusCompletionSession(
    const FocusViewState& focus, const std::optional<QUuid>& pendingSessionID);
std::optional<QString> focusCompletionDurationText(
    const FocusViewState& focus, const std::optional<QUuid>& pendingSessionID, const QDateTime& flowNow);

// The block recording now: only when the shown day is the present 03:00 day; an open,
// visible recording block that started by `now` within that day, latest start first.
std::optional<TimeBlock> currentRecordingBlock(
    const std::vector<TimeBlock>& blocks, const QDateTime& shownDate, const QDateTime& now, const Calendar& calendar);
// The block the light actions of the top panel act on.
std::optional<TimeBlock> currentLightActionBlock(
    const std::vector<TimeBlock>& blocks, const QDateTime& now, const std::optional<QUuid>& selectedBlockId);

// Blocks waiting for review: visible and needing confirmation, idle or merge suggested.
std::int64_t pendingReviewCount(const std::vector<TimeBlock>& blocks);
// The header's "what is going on now" text.
QString currentFocusText(const TodayZedeRiviViewState& flow, const FocusViewState& focus);

// The day's projects brought in line with the directions; blocks carry their project's
// current name and colour.
void syncThemesFromDirections(TodayZedeRiviViewState& flow, const std::vector<Direction>& directions);

// The block a quick note attaches to.
std::optional<TimeBlock> resolveQuickNoteTarget(const std::optional<QUuid>& requestedBlockID,
    const std::optional<QDateTime>& fallbackAnchor, const std::vector<TimeBlock>& blocks);

// Whether this open should show the day plan: a last open is known, at least four hours
// have passed and the present lies in a later 03:00 day.
bool shouldOpenDayPlan(const std::optional<QDateTime>& lastOpen, const QDateTime& now, const Calendar& calendar);

// A stored hover entry delay clamped into 0.1 ... 1.0 seconds.
double clampedHoverEntryDelay(double seconds);

} // namespace StoreRules
