#include "core/summary/CoveredTime.h"

#include <algorithm>

namespace CoveredTime {

namespace {

const TimeBlock* liveRecordingBlock(const std::vector<TimeBlock>& blocks, const QDateTime& limit, const Calendar& calendar)
{
    const TimeBlock* live = nullptr;
    for (const TimeBlock& block : blocks) {
        if (!block.isVisibleInZedeRivi() || block.state != TimeBlockState::recording || block.endAt
            || block.startAt > limit || !calendar.isSameDay(block.startAt, limit))
            continue;
        if (!live || block.startAt > live->startAt)
            live = &block;
    }
    return live;
}

} // namespace

std::vector<Piece> pieces(const std::vector<TimeBlock>& blocks, const QDateTime& rangeStart, const QDateTime& limit,
    OpenBlocks open, const Calendar* calendar)
{
    const TimeBlock* live
        = open == OpenBlocks::liveRecordingOnly && calendar ? liveRecordingBlock(blocks, limit, *calendar) : nullptr;
    const qint64 from = rangeStart.toMSecsSinceEpoch();
    const qint64 to = limit.toMSecsSinceEpoch();
    std::vector<Piece> result;
    result.reserve(blocks.size());
    for (const TimeBlock& block : blocks) {
        if (!block.isVisibleInZedeRivi())
            continue;
        qint64 end = to;
        if (block.endAt)
            end = std::min(to, block.endAt->toMSecsSinceEpoch());
        else if (open == OpenBlocks::liveRecordingOnly && &block != live)
            continue;
        const qint64 start = std::max(from, block.startAt.toMSecsSinceEpoch());
        if (start < end)
            result.push_back({ start, end, &block });
    }
    return result;
}

std::vector<std::pair<qint64, qint64>> stretches(const std::vector<Piece>& pieces)
{
    std::vector<std::pair<qint64, qint64>> sorted;
    sorted.reserve(pieces.size());
    for (const Piece& piece : pieces)
        sorted.emplace_back(piece.start, piece.end);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<qint64, qint64>> merged;
    for (const auto& interval : sorted) {
        if (!merged.empty() && interval.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, interval.second);
        else
            merged.push_back(interval);
    }
    return merged;
}

} // namespace CoveredTime
