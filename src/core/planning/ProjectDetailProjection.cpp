#include "core/planning/ProjectDetailProjection.h"

#include "core/Json.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/CalendarSteps.h"
#include "core/planning/WeekPlanCalendar.h"

#include <algorithm>
#include <cmath>

namespace ProjectDetailProjection {

namespace {

constexpr double minimumSecondaryShare = 0.01;
constexpr double maximumSecondaryShare = 0.99;

struct Kept {
    const BlockRow* row;
    QDateTime end; // cut to now
    double share;
};

double overlapSeconds(const QDateTime& start, const QDateTime& end, const QDateTime& from, const QDateTime& to)
{
    const QDateTime a = std::max(start, from);
    const QDateTime b = std::min(end, to);
    return b > a ? static_cast<double>(a.msecsTo(b)) / 1000.0 : 0.0;
}

bool startsBefore(const ProjectRecentTimeBlock& a, const ProjectRecentTimeBlock& b)
{
    if (a.startAt != b.startAt)
        return a.startAt < b.startAt;
    return Json::uuidText(a.id) < Json::uuidText(b.id);
}

} // namespace

std::optional<double> share(const BlockRow& block, const QUuid& projectID)
{
    const bool hasFraction = block.secondaryFraction && std::isfinite(*block.secondaryFraction);
    const double fraction
        = hasFraction ? std::clamp(*block.secondaryFraction, minimumSecondaryShare, maximumSecondaryShare) : 0.0;
    if (block.projectID == projectID) {
        // A block whose two projects are the same belongs to that project whole.
        if (!block.secondaryProjectID || *block.secondaryProjectID == projectID || !hasFraction)
            return 1.0;
        return 1.0 - fraction;
    }
    if (block.secondaryProjectID == projectID && hasFraction)
        return fraction;
    return std::nullopt;
}

ProjectDetailSnapshot make(const QUuid& projectID, const std::vector<BlockRow>& blocks, const QDateTime& now,
    const Calendar& calendar, const std::optional<ProjectWeeklyContext>& storedContext)
{
    std::vector<Kept> kept;
    for (const BlockRow& row : blocks) {
        const auto portion = share(row, projectID);
        if (!portion)
            continue;
        const QDateTime end = std::min(row.endAt, now);
        if (row.startAt < now && end > row.startAt)
            kept.push_back({ &row, end, *portion });
    }

    const QString currentKey = ActionFeedbackCalendar::weekKey(now, calendar);
    const auto currentWeek = WeekPlanCalendar::interval(currentKey, calendar);
    if (!currentWeek)
        throw WeekError(currentWeekMessage);

    ProjectDetailSnapshot snapshot;
    snapshot.projectID = projectID;
    for (int offset = -5; offset <= 0; ++offset) {
        const auto moved = CalendarSteps::addingDays(calendar, 7 * offset, currentWeek->start);
        if (!moved)
            throw WeekError(localWeekMessage);
        const auto start = WeekPlanCalendar::startDate(ActionFeedbackCalendar::weekKey(*moved, calendar), calendar);
        const auto end = start ? CalendarSteps::addingDays(calendar, 7, *start) : std::nullopt;
        if (!end)
            throw WeekError(localWeekMessage);
        double duration = 0;
        for (const Kept& block : kept)
            duration += overlapSeconds(block.row->startAt, block.end, *start, *end) * block.share;
        snapshot.weeklyActuals.push_back({ *start, duration });
    }

    const QDateTime weekLimit = std::min(currentWeek->end, now);
    std::vector<ProjectRecentTimeBlock> all;
    for (const Kept& block : kept) {
        const double fraction = std::clamp(block.share, 0.0, 1.0);
        all.push_back({ block.row->id, block.row->startAt, block.end, block.row->title, fraction });
        snapshot.totalDuration += static_cast<double>(block.row->startAt.msecsTo(block.end)) / 1000.0 * block.share;
        const QDateTime start = std::max(block.row->startAt, currentWeek->start);
        const QDateTime end = std::min(block.end, weekLimit);
        if (start < end)
            snapshot.currentWeekBlocks.push_back({ block.row->id, start, end, block.row->title, fraction });
    }
    std::stable_sort(snapshot.currentWeekBlocks.begin(), snapshot.currentWeekBlocks.end(), startsBefore);
    std::stable_sort(all.begin(), all.end(), [](const ProjectRecentTimeBlock& a, const ProjectRecentTimeBlock& b) {
        if (a.startAt != b.startAt)
            return a.startAt > b.startAt;
        return Json::uuidText(a.id) < Json::uuidText(b.id);
    });
    all.resize(std::min<size_t>(all.size(), 3));
    snapshot.recentBlocks = std::move(all);

    if (storedContext)
        snapshot.weeklyContext = storedContext->normalized();
    return snapshot;
}

} // namespace ProjectDetailProjection
