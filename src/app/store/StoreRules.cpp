#include "app/store/StoreRules.h"

#include "core/DefaultTodayData.h"
#include "core/FocusDuration.h"
#include "core/FocusSessionClock.h"
#include "core/ZedeRiviDayBoundary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace StoreRules {

ZedeRiviDateSelection dateSelection(const QDateTime& shownDate, const QDateTime& now, const Calendar& calendar)
{
    const QDateTime today = ZedeRiviDayBoundary::identifier(now, calendar);
    if (calendar.isSameDay(shownDate, today))
        return ZedeRiviDateSelection::today;
    QDateTime yesterday = calendar.addingDays(-1, today);
    if (!yesterday.isValid())
        yesterday = today;
    if (calendar.isSameDay(shownDate, yesterday))
        return ZedeRiviDateSelection::yesterday;
    return ZedeRiviDateSelection::otherDay;
}

QDateTime presentationNow(ZedeRiviDateSelection selection, const QDateTime& clockNow, const QDateTime& flowNow)
{
    if (selection != ZedeRiviDateSelection::today || !clockNow.isValid())
        return flowNow;
    return clockNow > flowNow ? clockNow : flowNow;
}

std::optional<BreakSession> manualBreak(const std::vector<BreakSession>& breaks, const QDateTime& at)
{
    const BreakSession* best = nullptr;
    for (const auto& session : breaks) {
        if (session.source != BreakSessionSource::manual || session.startedAt > at || session.endedAt < at)
            continue;
        if (!best || session.startedAt > best->startedAt)
            best = &session;
    }
    return best ? std::optional<BreakSession>(*best) : std::nullopt;
}

std::optional<FocusSession> focusCompletionSession(
    const FocusViewState& focus, const std::optional<QUuid>& pendingSessionID)
{
    if (!pendingSessionID || !focus.lastEndedSession || focus.lastEndedSession->id != *pendingSessionID)
        return std::nullopt;
    return focus.lastEndedSession;
}

std::optional<QString> focusCompletionDurationText(
    const FocusViewState& focus, const std::optional<QUuid>& pendingSessionID, const QDateTime& flowNow)
{
    const auto session = focusCompletionSession(focus, pendingSessionID);
    if (!session)
        return std::nullopt;
    const QDateTime end = session->endedAt.value_or(flowNow);
    const double elapsed = FocusSessionClock::elapsed(*session, end);
    return DefaultTodayData::durationString(
        session->startedAt, session->startedAt.addMSecs(static_cast<qint64>(std::llround(elapsed * 1000.0))));
}

std::optional<TimeBlock> currentRecordingBlock(
    const std::vector<TimeBlock>& blocks, const QDateTime& shownDate, const QDateTime& now, const Calendar& calendar)
{
    // Between 00:00 and 03:00 the block recording now still belongs to the evening's day.
    const QDateTime today = ZedeRiviDayBoundary::identifier(now, calendar);
    if (!calendar.isSameDay(shownDate, today))
        return std::nullopt;
    const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(today, calendar);
    const TimeBlock* best = nullptr;
    for (const auto& block : blocks) {
        if (!block.isVisibleInZedeRivi() || block.state != TimeBlockState::recording || block.endAt)
            continue;
        if (block.startAt > now || !range.contains(block.startAt))
            continue;
        if (!best || block.startAt > best->startAt)
            best = &block;
    }
    return best ? std::optional<TimeBlock>(*best) : std::nullopt;
}

std::optional<TimeBlock> currentLightActionBlock(
    const std::vector<TimeBlock>& blocks, const QDateTime& now, const std::optional<QUuid>& selectedBlockId)
{
    std::vector<const TimeBlock*> candidates;
    for (const auto& block : blocks) {
        if (block.state != TimeBlockState::skipped)
            candidates.push_back(&block);
    }
    if (candidates.empty())
        return std::nullopt;
    auto latestStart = [](const std::vector<const TimeBlock*>& list) -> const TimeBlock* {
        const TimeBlock* best = nullptr;
        for (const auto* block : list) {
            if (!best || block->startAt > best->startAt)
                best = block;
        }
        return best;
    };
    std::vector<const TimeBlock*> recording;
    std::vector<const TimeBlock*> containing;
    const TimeBlock* endedLast = nullptr;
    for (const auto* block : candidates) {
        if (block->state == TimeBlockState::recording)
            recording.push_back(block);
        const QDateTime end = block->endAt.value_or(now);
        if (block->startAt <= now && end >= now)
            containing.push_back(block);
        if (block->endAt && *block->endAt <= now) {
            if (!endedLast || *block->endAt > *endedLast->endAt
                || (*block->endAt == *endedLast->endAt && block->startAt < endedLast->startAt))
                endedLast = block;
        }
    }
    if (const auto* block = latestStart(recording))
        return *block;
    if (const auto* block = latestStart(containing))
        return *block;
    if (endedLast)
        return *endedLast;
    if (selectedBlockId) {
        for (const auto* block : candidates) {
            if (block->id == *selectedBlockId)
                return *block;
        }
    }
    return *latestStart(candidates);
}

namespace {

bool waitsForReview(TimeBlockState state)
{
    return state == TimeBlockState::needsConfirmation || state == TimeBlockState::idle
        || state == TimeBlockState::mergeSuggested;
}

} // namespace

std::int64_t pendingReviewCount(const std::vector<TimeBlock>& blocks)
{
    return std::count_if(blocks.begin(), blocks.end(), [](const TimeBlock& block) {
        return block.state != TimeBlockState::skipped && waitsForReview(block.state);
    });
}

QString currentFocusText(const TodayZedeRiviViewState& flow, const FocusViewState& focus)
{
    static const QString separator = QStringLiteral(" · ");
    if (focus.activeSession) {
        const double elapsed = FocusSessionClock::elapsed(*focus.activeSession, flow.now);
        const auto planned = FocusDurations::seconds(focus.activeSession->plannedDuration);
        QString clock;
        if (!planned) {
            clock = FocusSessionClock::clock(elapsed);
        } else {
            const double remaining = static_cast<double>(*planned) - elapsed;
            clock = remaining > 0 ? FocusSessionClock::clock(remaining) : QStringLiteral("0:00");
        }
        return QStringLiteral("专注中") + separator + clock;
    }
    const TimeBlock* lastRecording = nullptr;
    const TimeBlock* lastVisible = nullptr;
    for (const auto& block : flow.blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        lastVisible = &block;
        if (block.state == TimeBlockState::recording)
            lastRecording = &block;
    }
    if (lastRecording)
        return lastRecording->title + separator + DefaultTodayData::durationString(lastRecording->startAt, flow.now);
    if (lastVisible)
        return lastVisible->title + separator
            + DefaultTodayData::durationString(lastVisible->startAt, lastVisible->endAt.value_or(flow.now));
    return QStringLiteral("等待记录 · 0m");
}

void syncThemesFromDirections(TodayZedeRiviViewState& flow, const std::vector<Direction>& directions)
{
    std::vector<Theme> directionThemes;
    for (const auto& direction : directions) {
        if (direction.kind == DirectionKind::pending)
            continue;
        Theme theme;
        theme.id = direction.id;
        theme.name = direction.name.trimmed().isEmpty() ? QStringLiteral("未命名方向") : direction.name;
        theme.colorToken = direction.colorToken;
        theme.isArchived = false;
        directionThemes.push_back(std::move(theme));
    }
    std::set<QUuid> keep;
    for (const auto& block : flow.blocks) {
        if (block.theme)
            keep.insert(block.theme->id);
    }
    for (const auto& theme : directionThemes)
        keep.insert(theme.id);
    std::vector<Theme> themes;
    for (const auto& theme : flow.themes) {
        if (keep.contains(theme.id))
            themes.push_back(theme);
    }
    for (const auto& theme : directionThemes) {
        auto it = std::find_if(themes.begin(), themes.end(), [&](const Theme& t) { return t.id == theme.id; });
        if (it != themes.end())
            *it = theme;
        else
            themes.push_back(theme);
    }
    flow.themes = std::move(themes);
    // The first project of an identifier wins should the list ever hold two.
    std::map<QUuid, Theme> lookup;
    for (const auto& theme : flow.themes)
        lookup.emplace(theme.id, theme);
    for (auto& block : flow.blocks) {
        if (!block.theme)
            continue;
        const auto found = lookup.find(block.theme->id);
        if (found != lookup.end())
            block.theme = found->second;
    }
}

std::optional<TimeBlock> resolveQuickNoteTarget(const std::optional<QUuid>& requestedBlockID,
    const std::optional<QDateTime>& fallbackAnchor, const std::vector<TimeBlock>& blocks)
{
    if (requestedBlockID) {
        for (const auto& block : blocks) {
            if (block.id == *requestedBlockID)
                return block;
        }
    }
    if (!fallbackAnchor)
        return std::nullopt;
    const QDateTime& anchor = *fallbackAnchor;
    const TimeBlock* containing = nullptr;
    const TimeBlock* recent = nullptr;
    for (const auto& block : blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        if (block.startAt <= anchor && (!block.endAt || *block.endAt >= anchor)) {
            if (!containing || block.startAt > containing->startAt)
                containing = &block;
        }
        if (block.endAt && *block.endAt <= anchor && block.endAt->msecsTo(anchor) <= 300'000) {
            if (!recent || *block.endAt > *recent->endAt)
                recent = &block;
        }
    }
    if (containing)
        return *containing;
    if (recent)
        return *recent;
    return std::nullopt;
}

bool shouldOpenDayPlan(const std::optional<QDateTime>& lastOpen, const QDateTime& now, const Calendar& calendar)
{
    if (!lastOpen || !lastOpen->isValid())
        return false;
    if (lastOpen->msecsTo(now) < 14'400'000)
        return false;
    return ZedeRiviDayBoundary::identifier(now, calendar) > ZedeRiviDayBoundary::identifier(*lastOpen, calendar);
}

double clampedHoverEntryDelay(double seconds)
{
    if (!std::isfinite(seconds))
        return 0.15;
    return std::clamp(seconds, 0.1, 1.0);
}

} // namespace StoreRules
