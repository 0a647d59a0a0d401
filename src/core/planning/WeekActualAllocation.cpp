#include "core/planning/WeekActualAllocation.h"

#include "core/Json.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

struct ClippedBlock {
    QDateTime start;
    QDateTime end;
    std::vector<TimeBlockProjectAllocation> projectAllocations;
};

double seconds(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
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
            pieces.push_back({ start, end, block.projectAllocations() });
    }

    std::set<QDateTime> boundarySet;
    for (const ClippedBlock& piece : pieces) {
        boundarySet.insert(piece.start);
        boundarySet.insert(piece.end);
    }
    const std::vector<QDateTime> boundaries(boundarySet.begin(), boundarySet.end());

    WeekActualAllocation result;
    std::map<QUuid, double> projectSeconds;
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const QDateTime& a = boundaries[i];
        const QDateTime& b = boundaries[i + 1];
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
