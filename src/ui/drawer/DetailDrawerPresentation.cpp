#include "ui/drawer/DetailDrawerPresentation.h"

#include "app/shell/GlobalRightContextPolicy.h"

#include <algorithm>

namespace DetailDrawerPresentation {

std::optional<TimeBlock> selectedBlock(const TodayZedeRiviViewState& day)
{
    if (!day.selectedBlockId)
        return std::nullopt;
    for (const TimeBlock& block : day.blocks) {
        if (block.id == *day.selectedBlockId)
            return block;
    }
    return std::nullopt;
}

std::vector<TimeBlock> selectedTimeBlocks(const TodayZedeRiviViewState& day, const std::set<QUuid>& selectedIDs)
{
    std::vector<TimeBlock> blocks;
    for (const TimeBlock& block : day.blocks) {
        if (selectedIDs.count(block.id) > 0 && block.state != TimeBlockState::skipped)
            blocks.push_back(block);
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const TimeBlock& a, const TimeBlock& b) { return a.startAt < b.startAt; });
    return blocks;
}

std::optional<FocusTimelineSession> selectedFocusSession(const TodayZedeRiviViewState& day)
{
    if (!day.selectedFocusSessionId)
        return std::nullopt;
    for (const FocusTimelineSession& session : day.focusSessions) {
        if (session.id() == *day.selectedFocusSessionId)
            return session;
    }
    return std::nullopt;
}

DetailDrawerContent content(bool hasFocusSession, std::size_t selectedBlockCount, bool hasSelectedBlock)
{
    if (hasFocusSession)
        return DetailDrawerContent::focusDetail;
    if (selectedBlockCount >= 2)
        return DetailDrawerContent::batchDetail;
    if (hasSelectedBlock)
        return DetailDrawerContent::blockDetail;
    return DetailDrawerContent::root;
}

bool isShowingDetail(const TodayZedeRiviViewState& day, bool hasSelectedBlock, std::size_t selectedBlockCount)
{
    return day.selectedFocusSessionId.has_value() || hasSelectedBlock || selectedBlockCount > 0;
}

DayPlanContextSource displayedRootSource(DayPlanContextSource rootSource, bool isToday)
{
    if (isToday)
        return rootSource;
    return rootSource == DayPlanContextSource::thoughts ? DayPlanContextSource::thoughts : DayPlanContextSource::overview;
}

bool showsRoundedDaySummary(bool isShowingDetail, DayPlanContextSource displayed)
{
    return !isShowingDetail && displayed == DayPlanContextSource::overview;
}

DayPlanContextSource rootSource(ActionFeedbackDrawerRootTab tab)
{
    return tab == ActionFeedbackDrawerRootTab::todo ? DayPlanContextSource::todos : DayPlanContextSource::overview;
}

std::set<DayPlanContextSource> availableSources(bool isToday)
{
    std::set<DayPlanContextSource> sources;
    for (const QString& name : GlobalRightContextPolicy::availableSources(isToday)) {
        if (const auto source = Json::enumFromName<DayPlanContextSource>(name))
            sources.insert(*source);
    }
    return sources;
}

QString title(DayPlanContextSource source)
{
    return GlobalRightContextPolicy::title(source);
}

QDateTime focusReferenceEnd(const FocusTimelineSession& session, const QDateTime& now)
{
    return session.endedAt().value_or(now);
}

std::optional<QDateTime> dailyHandoffReviewDate(const QDateTime& shownDay, const QDateTime& now, const Calendar& calendar)
{
    if (!shownDay.isValid())
        return std::nullopt;
    if (calendar.isSameDay(shownDay, now) || calendar.isYesterday(shownDay, now))
        return calendar.startOfDay(shownDay);
    return std::nullopt;
}

QString handoffEntryTitle(bool hasSavedReviewForShownDay, bool isToday)
{
    if (hasSavedReviewForShownDay)
        return isToday ? QStringLiteral("查看今天留下") : QStringLiteral("查看这天留下");
    return QStringLiteral("收好今天");
}

QString returnTraceProgressText(const DailyProgressDecision& decision)
{
    switch (decision.kind) {
    case DailyProgressDecision::Kind::text:
        return decision.text;
    case DailyProgressDecision::Kind::noClearProgress:
        return QStringLiteral("昨天没有明确推进。");
    case DailyProgressDecision::Kind::notProvided:
        return QStringLiteral("昨天没有填写判断。");
    }
    return {};
}

} // namespace DetailDrawerPresentation
