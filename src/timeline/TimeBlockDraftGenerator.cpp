#include "timeline/TimeBlockDraftGenerator.h"

#include "core/ZedeRiviDayBoundary.h"
#include "timeline/ActivityLane.h"
#include "timeline/DeclaredFocusContexts.h"
#include "timeline/TimeBlockComposition.h"
#include "timeline/TimeBlockDraftRecognition.h"
#include "timeline/TimeBlockDraftSegmentation.h"
#include "timeline/TimeBlockDraftSummary.h"
#include "timeline/draft/GroupDrafts.h"

#include <algorithm>

namespace TimeBlockDraftGenerator {

namespace {

// Takes the block and rows of a group of a day's unchanged first events from the last draft
// of them, and notes those of every group for the next; the identifiers are drawn as making
// them draws them.
class GroupDraftReuse {
public:
    explicit GroupDraftReuse(const ClassifiedDay* day)
        : m_day(day && day->groupDrafts ? day : nullptr)
    {
    }

    // Whether the group's block and rows were appended from the last draft.
    bool take(const ActivityGroup& group, double gapThreshold, const QDateTime& now,
        const IdentifierSource& newIdentifier, GeneratedTodayFlowDraft& draft)
    {
        const auto stretch = stretchOf(group);
        if (!stretch || !m_day->previousGroupDrafts || stretch->second > m_day->unchangedActive
            || endsNearPresent(group, now))
            return false;
        std::vector<GroupDrafts::Group>& previous = m_day->previousGroupDrafts->groups;
        while (m_next < previous.size() && previous[m_next].begin < stretch->first)
            ++m_next;
        if (m_next == previous.size())
            return false;
        GroupDrafts::Group& kept = previous[m_next];
        if (kept.begin != stretch->first || kept.end != stretch->second || kept.gapThreshold != gapThreshold
            || !(kept.classification == group.classification))
            return false;
        TimeBlock& block = draft.blocks.emplace_back(kept.block);
        for (const std::optional<size_t>& line : kept.draws) {
            QUuid id = newIdentifier();
            if (line)
                block.evidence[*line].id = id;
        }
        draft.activityEvents.insert(draft.activityEvents.end(), kept.rows.begin(), kept.rows.end());
        m_day->groupDrafts->groups.push_back(std::move(kept));
        kept.end = 0; // taken
        return true;
    }

    // Notes what was made of a group that `take` did not give: the block appended last, the
    // rows appended from `rowsBefore` on, the identifiers `drawn` in turn.
    void note(const ActivityGroup& group, double gapThreshold, const QDateTime& now, const std::vector<QUuid>& drawn,
        const GeneratedTodayFlowDraft& draft, size_t rowsBefore)
    {
        const auto stretch = stretchOf(group);
        if (!stretch || endsNearPresent(group, now))
            return;
        const TimeBlock& block = draft.blocks.back();
        // Each drawn identifier names at most one line, and a line is named by the draw that
        // gave its identifier; drawn identifiers alike could not be told apart.
        std::vector<std::optional<size_t>> draws;
        draws.reserve(drawn.size());
        std::vector<char> named(block.evidence.size(), 0);
        for (size_t d = 0; d < drawn.size(); ++d) {
            if (drawn[d].isNull() || std::count(drawn.begin(), drawn.end(), drawn[d]) != 1)
                return;
            std::optional<size_t> line;
            for (size_t k = 0; k < block.evidence.size(); ++k) {
                if (block.evidence[k].id == drawn[d]) {
                    line = k;
                    named[k] = 1;
                    break;
                }
            }
            draws.push_back(line);
        }
        m_day->groupDrafts->groups.push_back({ stretch->first, stretch->second, group.classification, gapThreshold,
            block, std::move(draws),
            std::vector<ActivityEvent>(draft.activityEvents.begin() + static_cast<std::ptrdiff_t>(rowsBefore),
                draft.activityEvents.end()) });
    }

    bool active() const { return m_day != nullptr; }

private:
    // The group's stretch of the day's active array, when it views that array.
    std::optional<std::pair<size_t, size_t>> stretchOf(const ActivityGroup& group) const
    {
        if (!m_day || group.owner.get() != m_day->active.get() || group.events.empty())
            return std::nullopt;
        const auto begin = static_cast<size_t>(group.events.data() - m_day->active->data());
        return std::pair { begin, begin + group.events.size() };
    }

    const ClassifiedDay* m_day;
    size_t m_next = 0;
};

using Span = std::pair<QDateTime, QDateTime>;

// The idle event the day ends in while it reaches the present: an away that is forming, still
// too short to be one. `lastActiveEnd` is the latest end of the day's active events.
std::optional<Span> formingAway(
    const ClassifiedEvent* lastIdle, const std::optional<QDateTime>& lastActiveEnd, const QDateTime& now)
{
    if (!lastIdle || (lastActiveEnd && *lastActiveEnd > lastIdle->startAt))
        return std::nullopt;
    if (lastIdle->endAt.msecsTo(now) > static_cast<qint64>(recordingTolerance * 1000))
        return std::nullopt;
    return Span { lastIdle->startAt, lastIdle->endAt };
}

std::optional<Span> formingAway(std::span<const ClassifiedEvent> events, const QDateTime& now)
{
    const ClassifiedEvent* lastIdle = nullptr;
    std::optional<QDateTime> lastActiveEnd;
    for (const ClassifiedEvent& event : events) {
        if (!event.classification.isIdle) {
            if (!lastActiveEnd || event.endAt > *lastActiveEnd)
                lastActiveEnd = event.endAt;
        } else if (!lastIdle || event.endAt > lastIdle->endAt) {
            lastIdle = &event;
        }
    }
    return formingAway(lastIdle, lastActiveEnd, now);
}

// The draft of the day's groups and away stretches; `apart`, when given, is the day apart the
// groups were cut from.
GeneratedTodayFlowDraft draftOf(std::vector<ActivityGroup> groups, const std::vector<AwayStretch>& away,
    const std::optional<Span>& forming, const std::vector<FocusSession>& manualFocusSessions,
    const TimeBlockSegmentationPolicy& policy, double idleGapThreshold, const QDateTime& now,
    const Calendar& calendar, const IdentifierSource& newIdentifier, const ClassifiedDay* apart = nullptr)
{
    std::vector<Span> awaySpans;
    awaySpans.reserve(away.size() + 1);
    for (const AwayStretch& stretch : away) {
        if (!stretch.group.events.empty())
            awaySpans.emplace_back(stretch.group.startAt(), stretch.group.endAt());
    }
    // A short stretch of work between two aways stays while the second one forms, not only
    // once it is long enough to be asked about.
    if (forming && (awaySpans.empty() || awaySpans.back().second < forming->first))
        awaySpans.push_back(*forming);
    const std::vector<ActivityGroup> primary
        = primaryGroups(std::move(groups), now, policy.minimumVisibleDuration(), awaySpans);

    GeneratedTodayFlowDraft draft;
    draft.blocks.reserve(primary.size() + away.size());
    // A group's block and lane row share its totals; the rows draw no identifiers, so the
    // sequence the blocks draw stays the same.
    GroupDraftReuse reuse(apart);
    std::vector<QUuid> drawn;
    const IdentifierSource noting = [&] { return drawn.emplace_back(newIdentifier()); };
    for (const ActivityGroup& group : primary) {
        if (reuse.take(group, idleGapThreshold, now, newIdentifier, draft))
            continue;
        const GroupKeyTotals totals = keyTotals(group);
        const size_t rowsBefore = draft.activityEvents.size();
        drawn.clear();
        draft.blocks.push_back(block(group, totals, now, reuse.active() ? noting : newIdentifier));
        appendActivityLaneRows(draft.activityEvents, group, idleGapThreshold, &totals.applications);
        reuse.note(group, idleGapThreshold, now, drawn, draft, rowsBefore);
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
    std::optional<QDateTime> lastActiveEnd;
    for (const ClassifiedEvent& event : *day.active) {
        if (!lastActiveEnd || event.endAt > *lastActiveEnd)
            lastActiveEnd = event.endAt;
    }
    const ClassifiedEvent* lastIdle = nullptr;
    for (const ClassifiedEvent& event : *day.idle) {
        if (!lastIdle || event.endAt > lastIdle->endAt)
            lastIdle = &event;
    }
    return draftOf(std::move(groups), away, formingAway(lastIdle, lastActiveEnd, now), manualFocusSessions, policy,
        idleGapThreshold, now, calendar, newIdentifier, &day);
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
    const std::optional<Span> forming = formingAway(classified, now);
    std::vector<AwayStretch> away;
    std::vector<ActivityGroup> groups = segment(std::move(classified), classify, policy, idleGapThreshold, &away);
    return draftOf(
        std::move(groups), away, forming, manualFocusSessions, policy, idleGapThreshold, now, calendar, newIdentifier);
}

} // namespace TimeBlockDraftGenerator
