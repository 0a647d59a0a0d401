#include "ui/today/NativeTimelineSnapshotBuilder.h"

#include "app/today/ProjectColorPresentation.h"
#include "app/today/TimeBlockPresentation.h"
#include "core/DefaultTodayData.h"
#include "core/TimelineDayBlockSlice.h"
#include "core/ZedeRiviDayBoundary.h"
#include "timeline/FinalTimelineActivityProjection.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace NativeTimelineSnapshotBuilder {

namespace {

struct Clipped {
    QDateTime startAt;
    QDateTime endAt;
};

std::optional<Clipped> clip(const QDateTime& start, const QDateTime& end, const ZedeRiviDayRange& day)
{
    Clipped clipped { std::max(start, day.start), std::min(end, day.end) };
    if (!(clipped.endAt > clipped.startAt))
        return std::nullopt;
    return clipped;
}

} // namespace

std::optional<QString> timelinePrimaryText(const TimeBlock& block)
{
    if (block.isUserEdited && block.state == TimeBlockState::needsConfirmation
        && block.title.trimmed().isEmpty() && !block.suggestion && block.evidence.empty())
        return QStringLiteral("手动添加");
    return TimeBlockPresentation::timelinePrimaryText(block.title, block.state, block.suggestion);
}

std::optional<QString> blockMetaText(const TimeBlock& block)
{
    QStringList parts;
    const QString reference = TimeBlockPresentation::primaryText(block.title, block.state, block.suggestion);
    const bool settled = block.state == TimeBlockState::confirmed || block.state == TimeBlockState::recording
        || block.state == TimeBlockState::needsConfirmation;
    if (!settled && block.statusText != reference)
        parts.push_back(block.statusText);
    const auto allocations = block.projectAllocations();
    if (allocations.size() == 2) {
        const int primaryPercent = static_cast<int>(std::round(allocations[0].fraction * 100.0));
        parts.push_back(QStringLiteral("%1 %2% · %3 %4%")
                            .arg(allocations[0].theme.name)
                            .arg(primaryPercent)
                            .arg(allocations[1].theme.name)
                            .arg(100 - primaryPercent));
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> blockDetailText(const TimeBlock& block, const QDateTime& timelineNow)
{
    if (block.state == TimeBlockState::idle) {
        return QStringLiteral("刚刚离开了 ")
            + DefaultTodayData::durationString(block.startAt, block.endAt.value_or(timelineNow))
            + QStringLiteral("。这段时间是？");
    }
    if (block.state == TimeBlockState::recording && block.note
        && (*block.note == QStringLiteral("正在生成整理摘要。")
            || *block.note == QStringLiteral("正在重新生成整理摘要。")))
        return QStringLiteral("正在生成描述…");
    return std::nullopt;
}

NativeTimelineSnapshot make(const Input& input, const Calendar& calendar)
{
    NativeTimelineSnapshot snapshot;
    if (!input.day)
        return snapshot;
    const TodayZedeRiviViewState& flow = *input.day;
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(flow.date, calendar);
    const auto tokens = ProjectColorPresentation::resolvedTokens(flow.themes);

    snapshot.dayStart = day.start;
    snapshot.dayEnd = day.end;
    snapshot.now = input.timelineNow;
    snapshot.selectedBlockID = flow.selectedBlockId;
    snapshot.selectedBlockIDs = input.selectedTimeBlockIDs;
    snapshot.selectedFocusID = flow.selectedFocusSessionId;
    snapshot.selectionFocusRevision = input.selectionFocusRevision;

    // The entry of a block being recorded was made at the last redraft: it runs on to the
    // present with its block, so both tell the same minutes.
    std::map<QUuid, TimelineDayBlockSlice> recording;
    if (input.isToday) {
        for (const TimeBlock& block : flow.blocks) {
            if (block.state != TimeBlockState::recording || (block.endAt && *block.endAt <= input.timelineNow))
                continue;
            if (auto slice = TimelineDayBlockSlice::make(block, day.start, day.end, input.timelineNow, true, calendar))
                recording.emplace(FinalTimelineActivityProjection::entryID(block.id), std::move(*slice));
        }
    }
    snapshot.activities.reserve(flow.activityEvents.size());
    for (const ActivityEvent& event : flow.activityEvents) {
        if (event.isIdle || !(event.endAt > event.startAt))
            continue;
        auto clipped = clip(event.startAt, event.endAt, day);
        if (!clipped)
            continue;
        QString durationText = event.durationText;
        if (const auto live = recording.find(event.id); live != recording.end() && live->second.endAt > clipped->endAt) {
            clipped->endAt = live->second.endAt;
            durationText = live->second.durationText;
        }
        NativeTimelineSnapshot::Activity item { event.id, clipped->startAt, clipped->endAt, event.appName,
            durationText, {} };
        for (const ActivityEventApp& app : event.apps) {
            if (app.bundleId)
                item.bundleIDs.push_back(*app.bundleId);
        }
        snapshot.activities.push_back(std::move(item));
    }

    snapshot.blocks.reserve(flow.blocks.size());
    for (const TimeBlock& block : flow.blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        const auto slice = TimelineDayBlockSlice::make(
            block, day.start, day.end, input.timelineNow, input.isToday, calendar);
        if (!slice)
            continue;
        NativeTimelineSnapshot::Block item;
        item.id = block.id;
        item.startAt = slice->startAt;
        item.endAt = slice->endAt;
        item.primaryText = timelinePrimaryText(block);
        item.metaText = blockMetaText(block);
        item.detailText = blockDetailText(block, input.timelineNow);
        item.timeRangeText = slice->timeRangeText;
        item.durationText = slice->durationText;
        item.colorToken = ProjectColorPresentation::token(block.theme, tokens);
        if (const auto secondary = block.normalizedSecondaryProjectAllocation())
            item.secondaryColorToken = ProjectColorPresentation::token(secondary->theme, tokens);
        const auto allocations = block.projectAllocations();
        item.primaryProjectFraction = allocations.empty() ? 1.0 : allocations.front().fraction;
        item.state = block.state;
        item.usesDashedRail = block.usesDashedRail();
        if (block.state == TimeBlockState::idle)
            item.confirmationOptions = block.confirmationOptions;
        snapshot.blocks.push_back(std::move(item));
    }

    for (NativeTimelineSnapshot::Focus& focus :
        NativeTimelineFocusProjection::make(flow.focusSessions, input.timelineNow)) {
        const auto clipped = clip(focus.startAt, focus.endAt, day);
        if (!clipped)
            continue;
        focus.startAt = clipped->startAt;
        focus.endAt = clipped->endAt;
        focus.helpText = NativeTimelineFocusProjection::helpText(focus.source, focus.startAt, focus.endAt);
        snapshot.focuses.push_back(std::move(focus));
    }

    for (const BreakSession& session : flow.breakSessions) {
        const auto clipped = clip(session.startedAt, session.endedAt, day);
        if (!clipped)
            continue;
        snapshot.breaks.push_back({ session.id, clipped->startAt, clipped->endAt,
            QStringLiteral("休息 · ") + DefaultTodayData::timeString(clipped->startAt, calendar)
                + QStringLiteral(" - ") + DefaultTodayData::timeString(clipped->endAt, calendar)
                + QStringLiteral(" · ")
                + DefaultTodayData::durationString(clipped->startAt, clipped->endAt) });
    }
    return snapshot;
}

} // namespace NativeTimelineSnapshotBuilder
