#pragma once

#include "core/Calendar.h"
#include "core/planning/ProjectDetailSnapshot.h"
#include "core/planning/ProjectWeeklyContext.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <stdexcept>
#include <vector>

// One project's detail from the stored non-skipped blocks. A block counts with the
// project's share: whole as the only project (or when both projects are the same), the
// secondary fraction limited to 0.01...0.99 as secondary project, and the rest of it as
// primary project beside another one. Blocks are cut to `now`; weekly sums do not divide
// overlaps.
namespace ProjectDetailProjection {

// What the detail reads of a stored block.
struct BlockRow {
    QUuid id;
    std::optional<QUuid> projectID;
    QDateTime startAt;
    QDateTime endAt; // the stored end, else the last update, else the start
    QString title;
    std::optional<QUuid> secondaryProjectID;
    std::optional<double> secondaryFraction;
};

// A week of the detail could not be formed in the calendar.
class WeekError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

inline constexpr const char* currentWeekMessage = "Project detail requires a stable current week.";
inline constexpr const char* localWeekMessage = "Project detail requires a stable local week.";

// The project's share of a block, or none when the block does not count for it.
std::optional<double> share(const BlockRow& block, const QUuid& projectID);

// `storedContext` is the project's stored weekly context of the current week, if any;
// it comes back normalized. Throws WeekError when a week cannot be formed.
ProjectDetailSnapshot make(const QUuid& projectID, const std::vector<BlockRow>& blocks, const QDateTime& now,
    const Calendar& calendar, const std::optional<ProjectWeeklyContext>& storedContext);

} // namespace ProjectDetailProjection
