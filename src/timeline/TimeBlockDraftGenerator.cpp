#include "timeline/TimeBlockDraftGenerator.h"

#include "core/ZedeRiviDayBoundary.h"
#include "timeline/ActivityLane.h"
#include "timeline/DeclaredFocusContexts.h"
#include "timeline/TimeBlockComposition.h"
#include "timeline/TimeBlockDraftRecognition.h"
#include "timeline/TimeBlockDraftSegmentation.h"
#include "timeline/TimeBlockDraftSummary.h"

#include <algorithm>

namespace TimeBlockDraftGenerator {

namespace {

// The draft of the day's groups and away stretches.
GeneratedTodayFlowDraft draftOf(std::vector<ActivityGroup> groups, const std::vector<AwayStretch>& away,
    const std::vector<FocusSession>& manualFocusSessions, const TimeBlockSegmentationPolicy& policy,
    double idleGapThreshold, const QDateTime& now, const Calendar& calendar, const IdentifierSource& newIdentifier)
{
    std::vector<std::pair<QDateTime, QDateTime>> awaySpans;
    awaySpans.reserve(away.size());
    for (const AwayStretch& stretch : away) {
        if (!stretch.group.events.empty())
            awaySpans.emplace_back(stretch.group.startAt(), stretch.group.endAt());
    }
    const std::vector<ActivityGroup> primary
        = primaryGroups(std::move(groups), now, policy.minimumVisibleDuration(), awaySpans);

    GeneratedTodayFlowDraft draft;
    draft.blocks.reserve(primary.size() + away.size());
    // A group's block and lane row share its totals; the rows draw no identifiers, so the
    // sequence the blocks draw stays the same.
    for (const ActivityGroup& group : primary) {
        const GroupKeyTotals totals = keyTotals(group);
        draft.blocks.push_back(block(group, totals, now, newIdentifier));
        appendActivityLaneRows(draft.activityEvents, group, idleGapThreshold, &totals.applications);
    }
    const auto activeBlocks = static_cast<std::ptrdiff_t>(draft.blocks.size());
    for (const AwayStretch& stretch : away) {
        if (auto idle = idleBlock(stretch, now, idleGapThreshold, newIdentifier))
            draft.blocks.push_back(std::move(*idle));
    }
    std::inplace_merge(draft.blocks.begin(), draft.blocks.begin() + activeBlocks, draft.blocks.end(),
        [](const TimeBlock& a, const TimeBlock& b) { return a.startAt < b.startAt; });
    applyDeclaredFocusContexts(manualFocusSessions, draft.blocks, now, newIdentifier);

    draft.now = now;
    draft.date = ZedeRiviDayBoundary::identifier(now, calendar);
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(draft.date, calendar);
    draft.timeRange = { day.start, day.end };
    draft.summary = summary(draft.blocks, now, calendar);
    return draft;
}

} // namespace

std::optional<GeneratedTodayFlowDraft> make(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const std::vector<TimeBlockCorrectionSignal>& correctionSignals,
    const std::vector<FocusSession>& manualFocusSessions, TimeBlockGranularityProfile granularity,
    double idleGapThreshold, const EventLabelRecognizing& recognizer,
    const std::optional<ClosedDateRange>& evidenceRange, const QDateTime& now, const Calendar& calendar,
    const IdentifierSource& newIdentifier)
{
    // No stage of the draft reads the rule diagnostics, the provenance or the captured metadata.
    return makeFromRecognized(recognizeEvents(events, themes, recognizer, evidenceRange, now, calendar,
                                  RecognitionDiagnostics::leftWithProvenance, CapturedMetadata::left),
        themes, correctionSignals, manualFocusSessions, granularity, idleGapThreshold, now, calendar, newIdentifier);
}

std::optional<GeneratedTodayFlowDraft> makeReusing(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const std::vector<TimeBlockCorrectionSignal>& correctionSignals,
    const std::vector<FocusSession>& manualFocusSessions, TimeBlockGranularityProfile granularity,
    double idleGapThreshold, const EventLabelRecognizing& recognizer, const ClosedDateRange& evidenceRange,
    const QDateTime& now, const Calendar& calendar, ClassifiedEventReuse& reuse, const IdentifierSource& newIdentifier)
{
    // makeFromClassified's work over the day apart, which `reuse` keeps for the next draft.
    const ClassifiedDay day = classifiedDayReusing(events, themes, recognizer, evidenceRange, now, calendar,
        DisplayCorrectionProjection::make(correctionSignals), reuse);
    if (day.empty())
        return std::nullopt;
    const TimeBlockSegmentationPolicy policy = TimeBlockSegmentationPolicy::of(granularity);
    const GroupClassifier classify = [&](std::span<const ClassifiedEvent> group) {
        return compatibilityClassification(group, themes, newIdentifier);
    };
    std::vector<AwayStretch> away;
    std::vector<ActivityGroup> groups = segment(day, classify, policy, idleGapThreshold, &away);
    return draftOf(std::move(groups), away, manualFocusSessions, policy, idleGapThreshold, now, calendar, newIdentifier);
}

std::optional<GeneratedTodayFlowDraft> makeFromRecognized(std::vector<RecognizedEvent> recognized,
    const std::vector<Theme>& themes, const std::vector<TimeBlockCorrectionSignal>& correctionSignals,
    const std::vector<FocusSession>& manualFocusSessions, TimeBlockGranularityProfile granularity,
    double idleGapThreshold, const QDateTime& now, const Calendar& calendar, const IdentifierSource& newIdentifier)
{
    if (recognized.empty())
        return std::nullopt;
    return makeFromClassified(
        classifiedEvents(std::move(recognized), DisplayCorrectionProjection::make(correctionSignals), themes), themes,
        manualFocusSessions, granularity, idleGapThreshold, now, calendar, newIdentifier);
}


std::optional<GeneratedTodayFlowDraft> makeFromClassified(std::vector<ClassifiedEvent> classified,
    const std::vector<Theme>& themes, const std::vector<FocusSession>& manualFocusSessions,
    TimeBlockGranularityProfile granularity, double idleGapThreshold, const QDateTime& now, const Calendar& calendar,
    const IdentifierSource& newIdentifier)
{
    const TimeBlockSegmentationPolicy policy = TimeBlockSegmentationPolicy::of(granularity);

    if (classified.empty())
        return std::nullopt;

    const GroupClassifier classify = [&](std::span<const ClassifiedEvent> group) {
        return compatibilityClassification(group, themes, newIdentifier);
    };
    std::vector<AwayStretch> away;
    std::vector<ActivityGroup> groups = segment(std::move(classified), classify, policy, idleGapThreshold, &away);
    return draftOf(std::move(groups), away, manualFocusSessions, policy, idleGapThreshold, now, calendar, newIdentifier);
}

} // namespace TimeBlockDraftGenerator
