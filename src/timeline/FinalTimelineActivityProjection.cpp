#include "timeline/FinalTimelineActivityProjection.h"

#include "core/DefaultTodayData.h"
#include "core/Json.h"
#include "core/SameIdentifier.h"
#include "core/StableID.h"
#include "timeline/BlockEvidence.h"
#include "timeline/EventTextKey.h"
#include "timeline/evidence/TimeBlockEvidenceProjector.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace FinalTimelineActivityProjection {

namespace {

constexpr size_t maximumApps = 12;

bool startsBefore(const TimeBlock* a, const TimeBlock* b)
{
    if (a->startAt != b->startAt)
        return a->startAt < b->startAt;
    return Json::uuidText(a->id) < Json::uuidText(b->id);
}

} // namespace

QUuid entryID(const QUuid& blockID)
{
    return StableID::uuid(QStringLiteral("final-timeline-activity"), { Json::uuidText(blockID) });
}

QString durationText(double seconds)
{
    // The draft's writer gives these very texts, without formatting.
    return TimeBlockDraftGenerator::durationText(seconds);
}

namespace {

// The application events, picked once per lane rather than once per block.
std::vector<const CapturedActivityEvent*> applicationEvents(const std::vector<CapturedActivityEvent>& events)
{
    std::vector<const CapturedActivityEvent*> picked;
    picked.reserve(events.size());
    for (const CapturedActivityEvent& event : events) {
        // Idle, sleep and lock-screen time is no application's.
        if (event.eventType == CapturedActivityEventType::appActive
            || event.eventType == CapturedActivityEventType::urlActive)
            picked.push_back(&event);
    }
    return picked;
}

} // namespace

std::vector<ApplicationUsage> applicationUsages(const QDateTime& blockStartAt,
    const std::optional<QDateTime>& blockEndAt, const std::vector<CapturedActivityEvent>& events,
    const QDateTime& now)
{
    return TimeBlockEvidenceProjector::applicationUsages(
        blockStartAt, blockEndAt, applicationEvents(events), now);
}

namespace {

std::optional<ActivityEvent> entryOf(const TimeBlock& block, const std::vector<const CapturedActivityEvent*>& candidates,
    const QDateTime& now)
{
    // Only which applications ran matters here, so the user's personal rules, which
    // change labels and nothing else, take no part.
    const std::vector<ApplicationUsage> usages
        = TimeBlockEvidenceProjector::applicationUsages(block.startAt, block.endAt, candidates, now);
    if (usages.empty())
        return std::nullopt;
    ActivityEvent entry;
    entry.id = entryID(block.id);
    QStringList names;
    for (size_t i = 0; i < usages.size() && i < maximumApps; ++i) {
        const ApplicationUsage& usage = usages[i];
        entry.apps.push_back({ usage.name, usage.bundleId, durationText(usage.duration), usage.duration });
        names << usage.name;
    }
    entry.appName = names.join(QStringLiteral(" \u00B7 "));
    entry.isIdle = false;
    return entry;
}

std::vector<ActivityEvent> project(const std::vector<TimeBlock>& blocks,
    const std::vector<CapturedActivityEvent>& capturedEvents, const QDateTime& now, FinalTimelineActivityMemo* memo)
{
    std::vector<const TimeBlock*> shown;
    for (const TimeBlock& block : blocks) {
        if (block.state != TimeBlockState::skipped && block.state != TimeBlockState::idle)
            shown.push_back(&block);
    }
    std::stable_sort(shown.begin(), shown.end(), startsBefore);

    const std::vector<const CapturedActivityEvent*> applications = applicationEvents(capturedEvents);
    // Each block hands the projector only the events that can overlap it, found by
    // milliseconds; what the projector keeps of them is what it would keep of all. An event
    // with an invalid moment is always handed over.
    struct Span {
        qint64 start;
        qint64 end;
        bool exact;
    };
    std::vector<Span> spans;
    spans.reserve(applications.size());
    for (const CapturedActivityEvent* event : applications) {
        const QDateTime& end = event->endedAt ? *event->endedAt : now;
        spans.push_back({ event->startedAt.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(),
            event->startedAt.isValid() && end.isValid() });
    }
    // With every moment valid and starts in order, a block's candidates lie between the
    // first event whose running latest end passes the block's start and the first event
    // that starts at or after its end: no event outside that run can overlap it.
    const bool ordered = std::all_of(spans.begin(), spans.end(), [](const Span& s) { return s.exact; })
        && std::is_sorted(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    std::vector<qint64> latestEnds;
    if (ordered) {
        latestEnds.reserve(spans.size());
        for (const Span& span : spans)
            latestEnds.push_back(latestEnds.empty() ? span.end : std::max(latestEnds.back(), span.end));
    }
    std::vector<const CapturedActivityEvent*> candidates;
    std::vector<size_t> candidateIndexes;
    std::vector<ActivityEvent> lane;
    QHash<QUuid, FinalTimelineActivityMemo::Kept> kept;
    for (const TimeBlock* block : shown) {
        const QDateTime end = block->endAt.value_or(now);
        if (end <= block->startAt)
            continue;
        const QDateTime clippedEnd = std::max(std::min(now, end), block->startAt);
        const bool blockExact = block->startAt.isValid() && clippedEnd.isValid();
        const qint64 lower = block->startAt.toMSecsSinceEpoch();
        const qint64 upper = clippedEnd.toMSecsSinceEpoch();
        candidates.clear();
        candidateIndexes.clear();
        size_t first = 0;
        size_t last = spans.size();
        if (ordered && blockExact) {
            first = static_cast<size_t>(
                std::upper_bound(latestEnds.begin(), latestEnds.end(), lower) - latestEnds.begin());
            last = static_cast<size_t>(std::partition_point(spans.begin(), spans.end(),
                                           [upper](const Span& span) { return span.start < upper; })
                - spans.begin());
        }
        for (size_t i = first; i < last; ++i) {
            if (!blockExact || !spans[i].exact || (spans[i].start < upper && spans[i].end > lower)) {
                candidates.push_back(applications[i]);
                candidateIndexes.push_back(i);
            }
        }
        // Every moment the entry reads is then a millisecond count: the memo can key it.
        const bool keyed = memo && ordered && blockExact;
        std::optional<ActivityEvent> entry;
        FinalTimelineActivityMemo::Kept* keptHere = nullptr;
        bool found = false;
        if (keyed) {
            const auto previous = memo->blocks.find(block->id);
            if (previous != memo->blocks.end() && previous->start == lower && previous->clippedEnd == upper
                && previous->candidates.size() == candidateIndexes.size()) {
                found = true;
                for (size_t c = 0; c < candidateIndexes.size() && found; ++c) {
                    const FinalTimelineActivityMemo::Candidate& was = previous->candidates[c];
                    const CapturedActivityEvent& event = *candidates[c];
                    const Span& span = spans[candidateIndexes[c]];
                    found = was.start == span.start && was.end == span.end && sameIdentifier(was.id, event.id)
                        && EventTextKey::sameStoredText(was.appName, event.appName)
                        && EventTextKey::sameStoredText(was.bundleId, event.bundleId);
                }
                if (found) {
                    entry = previous->entry;
                    // Taken out: a second block of that identifier reads it no more.
                    keptHere = &*kept.emplace(block->id, std::move(*previous));
                    memo->blocks.erase(previous);
                }
            }
        }
        if (!found) {
            entry = entryOf(*block, candidates, now);
            if (keyed) {
                FinalTimelineActivityMemo::Kept key { lower, upper, {}, entry };
                key.candidates.reserve(candidateIndexes.size());
                for (size_t c = 0; c < candidateIndexes.size(); ++c) {
                    const Span& span = spans[candidateIndexes[c]];
                    key.candidates.push_back({ candidates[c]->id, span.start, span.end, candidates[c]->appName,
                        candidates[c]->bundleId });
                }
                keptHere = &*kept.emplace(block->id, std::move(key));
            }
        }
        if (!entry)
            continue;
        entry->startAt = block->startAt;
        entry->endAt = end;
        // The text reads only the milliseconds between two valid moments.
        const std::optional<qint64> length
            = keptHere && end.isValid() ? std::optional(end.toMSecsSinceEpoch() - lower) : std::nullopt;
        if (length && keptHere->durationText && keptHere->durationText->first == *length) {
            entry->durationText = keptHere->durationText->second;
        } else {
            entry->durationText = DefaultTodayData::durationString(block->startAt, end);
            if (length)
                keptHere->durationText.emplace(*length, entry->durationText);
        }
        lane.push_back(std::move(*entry));
    }
    if (memo)
        memo->blocks = std::move(kept);
    return lane;
}

} // namespace

std::vector<ActivityEvent> make(const std::vector<TimeBlock>& blocks,
    const std::vector<CapturedActivityEvent>& capturedEvents, const QDateTime& now)
{
    return project(blocks, capturedEvents, now, nullptr);
}

std::vector<ActivityEvent> make(const std::vector<TimeBlock>& blocks,
    const std::vector<CapturedActivityEvent>& capturedEvents, const QDateTime& now, FinalTimelineActivityMemo& memo)
{
    return project(blocks, capturedEvents, now, &memo);
}

} // namespace FinalTimelineActivityProjection
