#include "timeline/TimeBlockAutomaticSplitPlanner.h"

#include "core/ZedeRiviDayBoundary.h"
#include "timeline/TimeBlockDraftGenerator.h"

#include <algorithm>

namespace TimeBlockAutomaticSplitPlanner {

namespace {

constexpr double idleGapThreshold = 300;
// `now` a little after the block's end: no drafted group counts as ending at the present,
// so every piece must reach the generator's minimum length on its own.
constexpr qint64 presentAfterEndSeconds = 13;
constexpr qint64 seamToleranceMilliseconds = 1000;

bool withinASecond(const QDateTime& a, const QDateTime& b)
{
    return std::abs(a.msecsTo(b)) <= seamToleranceMilliseconds;
}

} // namespace

std::optional<CapturedActivityEvent> clipped(
    const CapturedActivityEvent& event, const QDateTime& from, const QDateTime& to)
{
    const QDateTime start = std::max(event.startedAt, from);
    const QDateTime end = std::min(to, event.endedAt.value_or(to));
    if (end <= start)
        return std::nullopt;
    CapturedActivityEvent result = event;
    result.startedAt = start;
    result.endedAt = end;
    return result;
}

bool hasContinuousCoverage(const std::vector<TimeBlock>& blocks, const QDateTime& from, const QDateTime& to)
{
    if (blocks.empty() || !blocks.back().endAt)
        return false;
    if (!withinASecond(blocks.front().startAt, from) || !withinASecond(*blocks.back().endAt, to))
        return false;
    for (size_t i = 1; i < blocks.size(); ++i) {
        const TimeBlock& earlier = blocks[i - 1];
        if (!earlier.endAt || !withinASecond(*earlier.endAt, blocks[i].startAt))
            return false;
    }
    return true;
}

std::vector<TimeBlock> plannedBlocks(const TimeBlock& block, const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer,
    TimeBlockGranularityProfile granularity, const Calendar& calendar, const IdentifierSource& newIdentifier)
{
    if (!block.isVisibleInZedeRivi() || block.state == TimeBlockState::recording
        || block.state == TimeBlockState::idle || !block.endAt || *block.endAt <= block.startAt)
        return {};
    const QDateTime start = block.startAt;
    const QDateTime end = *block.endAt;

    std::vector<CapturedActivityEvent> inside;
    for (const CapturedActivityEvent& event : events) {
        if (auto part = clipped(event, start, end))
            inside.push_back(std::move(*part));
    }
    if (inside.empty())
        return {};

    // Without a range the generator would read the calendar day of `now`, which lies after
    // midnight for a block ending in the last seconds before it, and before the events
    // for a block that runs past midnight: the block's 03:00 day holds them all.
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::rangeContaining(start, calendar);
    const ClosedDateRange evidenceRange { day.start, std::max(day.end, end) };
    const QDateTime now = end.addSecs(presentAfterEndSeconds);
    const auto draft = TimeBlockDraftGenerator::make(inside, themes, {}, {}, granularity, idleGapThreshold,
        recognizer, evidenceRange, now, calendar, newIdentifier);
    if (!draft)
        return {};

    std::vector<TimeBlock> plan;
    for (const TimeBlock& piece : draft->blocks) {
        if (piece.state != TimeBlockState::skipped && piece.state != TimeBlockState::recording && piece.endAt)
            plan.push_back(piece);
    }
    std::stable_sort(
        plan.begin(), plan.end(), [](const TimeBlock& a, const TimeBlock& b) { return a.startAt < b.startAt; });
    if (plan.size() < 2 || !hasContinuousCoverage(plan, start, end))
        return {};
    return plan;
}

} // namespace TimeBlockAutomaticSplitPlanner

bool DetachedAutomaticSplitAvailabilityRequest::run(
    const std::function<bool()>& isCancelled, const IdentifierSource& newIdentifier) const
{
    const auto check = [&] {
        if (isCancelled && isCancelled())
            throw SplitAvailabilityCancelled();
    };
    check();
    // The snapshot already holds plain values; copying them item by item keeps the checks
    // between items that let a long day stop early.
    std::vector<CapturedActivityEvent> capturedEvents;
    capturedEvents.reserve(events.size());
    for (const CapturedActivityEvent& event : events) {
        check();
        capturedEvents.push_back(event);
    }
    std::vector<Theme> projects;
    projects.reserve(themes.size());
    for (const Theme& theme : themes) {
        check();
        projects.push_back(theme);
    }
    if (!recognizer)
        return false;

    TimeBlock block;
    block.id = blockID;
    block.startAt = blockStartAt;
    block.endAt = blockEndAt;
    block.state = Json::enumFromName<TimeBlockState>(blockStateRawValue).value_or(TimeBlockState::confirmed);
    block.label = TimeBlockLabel::unclear;
    block.confidence = ConfidenceLevel::low;

    const TimeBlockGranularityProfile granularity
        = Json::enumFromName<TimeBlockGranularityProfile>(granularityRawValue)
              .value_or(TimeBlockGranularityProfile::moreContinuous);
    const auto plan = [&](TimeBlockGranularityProfile profile) {
        return TimeBlockAutomaticSplitPlanner::plannedBlocks(
            block, capturedEvents, projects, *recognizer, profile, calendar, newIdentifier);
    };
    if (!plan(granularity).empty())
        return true;
    check();
    const auto finer = nextFinerProfile(granularity);
    return finer && !plan(*finer).empty();
}
