#include "core/TodayDogfoodMetrics.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace {

double seconds(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

double lengthAtLeastOneSecond(const QDateTime& start, const std::optional<QDateTime>& end, const QDateTime& now)
{
    return std::max(1.0, seconds(start, end.value_or(now)));
}

// The same from milliseconds since the epoch of valid moments, without copying them.
double lengthAtLeastOneSecond(std::int64_t startMs, std::int64_t endMs)
{
    return std::max(1.0, static_cast<double>(endMs - startMs) / 1000.0);
}

// The events' captured length and active span reckoned in milliseconds, or none when a
// moment is invalid (QDateTime orders and measures those its own way).
struct EventFigures {
    double capturedDuration = 0;
    double activeSpan = 0;
};

std::optional<EventFigures> validEventFigures(
    const std::vector<CapturedActivityEvent>& activityEvents, const QDateTime& now)
{
    if (!now.isValid())
        return std::nullopt;
    const std::int64_t nowMs = now.toMSecsSinceEpoch();
    EventFigures figures;
    std::int64_t earliestStart = std::numeric_limits<std::int64_t>::max();
    std::int64_t latestEnd = std::numeric_limits<std::int64_t>::min();
    for (const CapturedActivityEvent& event : activityEvents) {
        if (!event.startedAt.isValid() || (event.endedAt && !event.endedAt->isValid()))
            return std::nullopt;
        const std::int64_t start = event.startedAt.toMSecsSinceEpoch();
        const std::int64_t end = event.endedAt ? event.endedAt->toMSecsSinceEpoch() : nowMs;
        figures.capturedDuration += lengthAtLeastOneSecond(start, end);
        earliestStart = std::min(earliestStart, start);
        latestEnd = std::max(latestEnd, end);
    }
    figures.activeSpan = std::max(0.0, static_cast<double>(latestEnd - earliestStart) / 1000.0);
    return figures;
}

std::int64_t countKind(const std::vector<TimeBlockCorrectionSignal>& corrections, TimeBlockCorrectionKind kind)
{
    return std::count_if(corrections.begin(), corrections.end(),
        [kind](const TimeBlockCorrectionSignal& signal) { return signal.kind == kind; });
}

bool isUnclassifiedOrIdle(const TimeBlock& block)
{
    return block.state == TimeBlockState::idle || block.label == TimeBlockLabel::unclear
        || (block.theme && block.theme->colorToken == ThemeColorToken::unconfirmed);
}

} // namespace

TodayDogfoodMetrics TodayDogfoodMetrics::make(const std::vector<TimeBlock>& blocks,
    const std::vector<CapturedActivityEvent>& activityEvents,
    const std::vector<TimeBlockCorrectionSignal>& corrections, const QDateTime& now)
{
    TodayDogfoodMetrics metrics;

    if (const auto figures = activityEvents.empty() ? std::nullopt : validEventFigures(activityEvents, now)) {
        metrics.capturedDuration = figures->capturedDuration;
        metrics.activeSpan = figures->activeSpan;
    } else if (!activityEvents.empty()) {
        QDateTime earliestStart = activityEvents.front().startedAt;
        QDateTime latestEnd = activityEvents.front().endedAt.value_or(now);
        for (const CapturedActivityEvent& event : activityEvents) {
            metrics.capturedDuration += lengthAtLeastOneSecond(event.startedAt, event.endedAt, now);
            earliestStart = std::min(earliestStart, event.startedAt);
            latestEnd = std::max(latestEnd, event.endedAt.value_or(now));
        }
        metrics.activeSpan = std::max(0.0, seconds(earliestStart, latestEnd));
    }
    metrics.activityEventCount = static_cast<std::int64_t>(activityEvents.size());

    std::vector<double> lengths;
    lengths.reserve(blocks.size());
    const std::optional<std::int64_t> nowMs = now.isValid() ? std::optional(now.toMSecsSinceEpoch()) : std::nullopt;
    for (const TimeBlock& block : blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        const bool valid = nowMs && block.startAt.isValid() && (!block.endAt || block.endAt->isValid());
        const double length = valid
            ? lengthAtLeastOneSecond(
                block.startAt.toMSecsSinceEpoch(), block.endAt ? block.endAt->toMSecsSinceEpoch() : *nowMs)
            : lengthAtLeastOneSecond(block.startAt, block.endAt, now);
        lengths.push_back(length);
        if (isUnclassifiedOrIdle(block))
            metrics.unclassifiedOrIdleDuration += length;
        if (block.state == TimeBlockState::confirmed || block.state == TimeBlockState::deviated)
            ++metrics.confirmedCount;
        if (block.state == TimeBlockState::needsConfirmation || block.state == TimeBlockState::idle
            || block.state == TimeBlockState::mergeSuggested)
            ++metrics.pendingCount;
    }
    metrics.generatedBlockCount = static_cast<std::int64_t>(lengths.size());
    if (!lengths.empty()) {
        std::sort(lengths.begin(), lengths.end());
        const size_t count = lengths.size();
        metrics.averageBlockDuration = std::accumulate(lengths.begin(), lengths.end(), 0.0) / static_cast<double>(count);
        metrics.medianBlockDuration
            = count % 2 == 1 ? lengths[count / 2] : (lengths[count / 2 - 1] + lengths[count / 2]) / 2;
        metrics.longestBlockDuration = lengths.back();
        metrics.shortBlockCount
            = std::count_if(lengths.begin(), lengths.end(), [](double length) { return length < 300; });
    }

    metrics.renamedCount = countKind(corrections, TimeBlockCorrectionKind::rename);
    metrics.splitCount = countKind(corrections, TimeBlockCorrectionKind::split);
    metrics.mergedCount = countKind(corrections, TimeBlockCorrectionKind::merge);
    metrics.labelChangedCount = countKind(corrections, TimeBlockCorrectionKind::labelChange);
    metrics.directionChangedCount = countKind(corrections, TimeBlockCorrectionKind::directionChange);
    metrics.skippedCount = countKind(corrections, TimeBlockCorrectionKind::skip);
    if (metrics.skippedCount == 0)
        metrics.skippedCount = std::count_if(blocks.begin(), blocks.end(),
            [](const TimeBlock& block) { return block.state == TimeBlockState::skipped; });
    return metrics;
}
