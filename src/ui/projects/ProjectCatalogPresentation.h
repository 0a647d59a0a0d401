#pragma once

#include "core/Calendar.h"
#include "core/Theme.h"
#include "core/planning/ProjectCatalogRecord.h"
#include "core/planning/ProjectDetailSnapshot.h"
#include "core/planning/ProjectLifecycleStatus.h"
#include "core/planning/ProjectRecentTimeBlock.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "core/planning/WeekActualAllocation.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The blocks of one local calendar day of a project's week, earliest first.
struct ProjectActualDayGroup {
    QDateTime date; // the day's first moment
    std::vector<ProjectRecentTimeBlock> blocks;

    friend bool operator==(const ProjectActualDayGroup&, const ProjectActualDayGroup&) = default;
};

// What the project page and detail write about projects. Days here are calendar days of
// the calendar passed in, midnight to midnight.
namespace ProjectCatalogPresentation {

// Records of `status` whose name contains the trimmed query (case-blind), in given order.
std::vector<ProjectCatalogRecord> filtered(
    const std::vector<ProjectCatalogRecord>& records, ProjectLifecycleStatus status, const QString& query);
// Whole minutes, never rounded up: "45m", "2h", "1h 30m"; negative or not finite is 0m.
QString durationText(double seconds);
QString timeReferenceText(const std::optional<ProjectWeeklyContext>& context);
QString recentContactText(
    const std::optional<QDateTime>& date, const QDateTime& now, const Calendar& calendar);
QString timeRangeText(const ProjectRecentTimeBlock& block, const Calendar& calendar);
QString actualDayLabel(const QDateTime& day, const QDateTime& now, const Calendar& calendar);
// None from 0.999 up (and for a share that is not a number).
std::optional<QString> allocationText(double fraction);
QString weekLabel(const QDateTime& weekStart, const Calendar& calendar);
// The week's blocks by the day each starts on, newest day first.
std::vector<ProjectActualDayGroup> actualDayGroups(
    const std::vector<ProjectRecentTimeBlock>& blocks, const Calendar& calendar);
// The project's time in the loaded week of the allocation; 0 when it has none.
double allocationDuration(const WeekActualAllocation& allocation, const QUuid& projectID);
// The colour each project of the catalog is drawn with (ended ones too).
QHash<QUuid, ThemeColorToken> resolvedColors(const std::vector<ProjectCatalogRecord>& catalog);
QString statusName(ProjectLifecycleStatus status); // "进行中", "已结束"

} // namespace ProjectCatalogPresentation

// The ledger's columns for a content width: shared by the header and every row.
struct ProjectLedgerColumns {
    bool showsContext = false;
    bool showsRecentContact = false;
    int projectWidth = 170;
    int actualWidth = 116;
    int recentWidth = 116;
    int statusWidth = 112;

    static ProjectLedgerColumns forWidth(int width);
    friend bool operator==(const ProjectLedgerColumns&, const ProjectLedgerColumns&) = default;
};

// The page's texts that depend on its view state.
namespace ProjectPagePresentation {

QString emptyStateText(const QString& queryAsTyped, ProjectLifecycleStatus tab);
QString endConfirmationTitle(const QString& name);
QString deleteConfirmationTitle(const QString& name);
inline constexpr const char* endConfirmationMessage
    = "过去的时间、周目标和时间参考会保留。之后仍可重新开始。";
inline constexpr const char* deleteConfirmationMessage
    = "已有时间会保留为未分配，周目标、时间参考和 Project 关联会移除。这个操作不能撤销。";
// The name the modal hands on after an edit: none when blank or unchanged.
std::optional<QString> committedName(const QString& draft, const QString& currentName);

} // namespace ProjectPagePresentation
