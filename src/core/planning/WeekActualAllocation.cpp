#include "core/planning/WeekActualAllocation.h"

#include "core/Json.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Moments as milliseconds since the epoch: a week of blocks compares them often.
struct ClippedBlock {
    qint64 start;
    qint64 end;
    std::vector<TimeBlockProjectAllocation> projectAllocations;
};

double seconds(qint64 from, qint64 to)
{
    return static_cast<double>(to - from) / 1000.0;
}

// The block still being recorded today: the latest-starting open recording block of the
// limit's day that has begun by the limit.
const TimeBlock* liveBlock(const std::vector<TimeBlock>& blocks, const QDateTime& limit, const Calendar& calendar)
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

//   pieces     |----P----|
//                   |---none---|
//   segments   |-P-|-P+0-|-0--|
//   result     P gets both P segments, the last counts as unassigned,
//              the middle one adds its length to the overlap.
WeekActualAllocation WeekActualAllocation::make(
    const std::vector<TimeBlock>& blocks, const DateInterval& interval, const QDateTime& now, const Calendar& calendar)
{
    const QDateTime limit = std::min(interval.end, now);
    const TimeBlock* live = liveBlock(blocks, limit, calendar);

    std::vector<ClippedBlock> pieces;
    for (const TimeBlock& block : blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        const QDateTime start = std::max(interval.start, block.startAt);
        QDateTime end;
        if (block.endAt)
            end = *block.endAt;
        else if (live && live->id == block.id)
            end = limit;
        else
            continue;
        end = std::min(limit, end);
        if (end > start)
            pieces.push_back({ start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), block.projectAllocations() });
    }

    std::vector<qint64> boundaries;
    boundaries.reserve(pieces.size() * 2);
    for (const ClippedBlock& piece : pieces) {
        boundaries.push_back(piece.start);
        boundaries.push_back(piece.end);
    }
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());

    WeekActualAllocation result;
    std::map<QUuid, double> projectSeconds;
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const qint64 a = boundaries[i];
        const qint64 b = boundaries[i + 1];
        std::map<QUuid, double> weights;
        bool active = false;
        for (const ClippedBlock& piece : pieces) {
            if (piece.start >= b || piece.end <= a)
                continue;
            active = true;
            for (const TimeBlockProjectAllocation& share : piece.projectAllocations)
                weights[share.theme.id] += share.fraction;
        }
        if (!active)
            continue; // a gap counts nowhere
        double total = 0;
        for (const auto& [project, weight] : weights)
            total += weight;
        const double length = seconds(a, b);
        if (total == 0) {
            result.unassignedDuration += length;
            continue;
        }
        for (const auto& [project, weight] : weights)
            projectSeconds[project] += length * weight / total;
    }

    for (const auto& [project, duration] : projectSeconds) {
        if (duration > 0)
            result.projects.push_back({ project, duration });
    }
    std::sort(result.projects.begin(), result.projects.end(), [](const ProjectItem& x, const ProjectItem& y) {
        if (x.duration != y.duration)
            return x.duration > y.duration;
        return Json::uuidText(x.projectID) < Json::uuidText(y.projectID);
    });

    double counted = 0;
    for (const ClippedBlock& piece : pieces)
        counted += seconds(piece.start, piece.end);
    double overlap = counted - result.unassignedDuration;
    for (const ProjectItem& item : result.projects)
        overlap -= item.duration;
    result.overlappingDuration = std::isfinite(overlap) && overlap > 0 ? overlap : 0;
    return result;
}
