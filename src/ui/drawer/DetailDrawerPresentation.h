#pragma once

#include "core/Calendar.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/planning/ActionFeedbackDrawerRootTab.h"
#include "core/planning/DailyProgressDecision.h"
#include "core/planning/DayPlanContextSource.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <set>
#include <vector>

// What the drawer shows in its content area, first match wins.
enum class DetailDrawerContent { focusDetail, batchDetail, blockDetail, root };

// One tab of the drawer's rail.
// The decisions of the drawer, computed afresh on every redraw from the store's state.
namespace DetailDrawerPresentation {

// The block whose identifier is selected, if it is among the day's blocks.
std::optional<TimeBlock> selectedBlock(const TodayZedeRiviViewState& day);
// The multi-selection that is not skipped, by start time (stable).
std::vector<TimeBlock> selectedTimeBlocks(const TodayZedeRiviViewState& day, const std::set<QUuid>& selectedIDs);
// The selected focus session, if the day holds it.
std::optional<FocusTimelineSession> selectedFocusSession(const TodayZedeRiviViewState& day);

DetailDrawerContent content(bool hasFocusSession, std::size_t selectedBlockCount, bool hasSelectedBlock);
// Looks at the selection identifiers, not at what they resolve to.
bool isShowingDetail(const TodayZedeRiviViewState& day, bool hasSelectedBlock, std::size_t selectedBlockCount);
// Another day shows the overview, unless thoughts were chosen.
DayPlanContextSource displayedRootSource(DayPlanContextSource rootSource, bool isToday);
bool showsRoundedDaySummary(bool isShowingDetail, DayPlanContextSource displayed);
DayPlanContextSource rootSource(ActionFeedbackDrawerRootTab tab);
// All eight sources for today; the overview and thoughts for any other day.
std::set<DayPlanContextSource> availableSources(bool isToday);

// The eight planning context items and the drawer's six (no handoff, no calendar).
// The rail's title of a source (the shell's right context policy).
QString title(DayPlanContextSource source);

// The reference end of a focus session: its end, or `now` while a manual one runs.
QDateTime focusReferenceEnd(const FocusTimelineSession& session, const QDateTime& now);

// The day whose close can be opened from the overview: the shown day's start when it is the
// calendar day of `now` or the one before, otherwise none.
std::optional<QDateTime> dailyHandoffReviewDate(const QDateTime& shownDay, const QDateTime& now, const Calendar& calendar);
// "查看今天留下", "查看这天留下" or "收好今天".
QString handoffEntryTitle(bool hasSavedReviewForShownDay, bool isToday);
// The trace's line under its headline.
QString returnTraceProgressText(const DailyProgressDecision& decision);

} // namespace DetailDrawerPresentation
