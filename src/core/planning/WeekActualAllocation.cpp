#include "core/planning/WeekActualAllocation.h"

#include "core/Json.h"
#include "core/summary/CoveredTime.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

double seconds(qint64 from, qint64 to)
{
    return static_cast<double>(to - from) / 1000.0;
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
    const std::vector<CoveredTime::Piece> pieces
        = CoveredTime::pieces(blocks, interval.start, limit, CoveredTime::OpenBlocks::liveRecordingOnly, &calendar);
    std::vector<std::vector<TimeBlockProjectAllocation>> shares;
    shares.reserve(pieces.size());
    for (const CoveredTime::Piece& piece : pieces)
        shares.push_back(piece.block->projectAllocations());

    std::vector<qint64> boundaries;
    boundaries.reserve(pieces.size() * 2);
    for (const CoveredTime::Piece& piece : pieces) {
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
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].start >= b || pieces[k].end <= a)
                continue;
            active = true;
            for (const TimeBlockProjectAllocation& share : shares[k])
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
    for (const CoveredTime::Piece& piece : pieces)
        counted += seconds(piece.start, piece.end);
    double overlap = counted - result.unassignedDuration;
    for (const ProjectItem& item : result.projects)
        overlap -= item.duration;
    result.overlappingDuration = std::isfinite(overlap) && overlap > 0 ? overlap : 0;
    return result;
}
