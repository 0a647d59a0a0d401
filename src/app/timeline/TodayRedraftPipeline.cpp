#include "app/timeline/TodayRedraftPipeline.h"

#include "timeline/FinalTimelineActivityProjection.h"
#include "timeline/LiveDraftBlockMerger.h"
#include "timeline/LiveDraftBlockReconciler.h"
#include "timeline/LiveDraftEvidenceIdentifiers.h"
#include "timeline/TimeBlockDraftGenerator.h"

namespace TodayRedraftPipeline {

std::optional<Result> run(const Inputs& inputs, const std::vector<CapturedActivityEvent>& events,
    const EventLabelRecognizing& recognizer, const Calendar& calendar, const IdentifierSource& newIdentifier)
{
    auto draft = inputs.classifiedReuse
        ? TimeBlockDraftGenerator::makeReusing(events, inputs.themes, inputs.correctionSignals,
              inputs.manualFocusSessions, inputs.granularity, idleGapThreshold, recognizer, inputs.evidenceRange,
              inputs.now, calendar, *inputs.classifiedReuse, newIdentifier)
        : TimeBlockDraftGenerator::make(events, inputs.themes, inputs.correctionSignals, inputs.manualFocusSessions,
              inputs.granularity, idleGapThreshold, recognizer, inputs.evidenceRange, inputs.now, calendar,
              newIdentifier);
    if (!draft)
        return std::nullopt;
    Result result;
    result.now = draft->now;
    // Each step takes the draft's blocks over from the one before.
    auto reconciled = LiveDraftBlockReconciler::make(
        std::move(draft->blocks), inputs.previousBlocks, events, idleGapThreshold, draft->now);
    // A drafted block wholly after now (events a file holds from later than the clock) has no
    // time yet: none is shown or saved where no time passed.
    std::erase_if(reconciled.draftBlocks, [&](const TimeBlock& block) { return block.startAt > draft->now; });
    result.blocks = LiveDraftBlockMerger::merge(
        std::move(reconciled.draftBlocks), reconciled.protectedBlocks, inputs.evidenceRange, draft->now);
    LiveDraftEvidenceIdentifiers::adoptUnchanged(result.blocks, inputs.previousBlocks);
    result.activityEvents = inputs.laneMemo
        ? FinalTimelineActivityProjection::make(result.blocks, events, draft->now, *inputs.laneMemo)
        : FinalTimelineActivityProjection::make(result.blocks, events, draft->now);
    result.draftSummary = draft->summary;
    return result;
}

std::vector<FocusSession> manualFocusSessions(
    const std::vector<FocusTimelineSession>& sessions, const std::optional<FocusSession>& activeSession)
{
    std::vector<FocusSession> result;
    for (const FocusTimelineSession& s : sessions) {
        if (const FocusSession* manual = s.manualSession()) {
            if (!activeSession || manual->id != activeSession->id)
                result.push_back(*manual);
        }
    }
    if (activeSession)
        result.push_back(*activeSession);
    return result;
}

QDateTime correctionWindowStart(const QDateTime& now, const Calendar& calendar)
{
    return calendar.addingDays(-correctionWindowDays, now);
}

} // namespace TodayRedraftPipeline
