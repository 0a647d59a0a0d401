#pragma once

#include "app/online/ReportStates.h"
#include "app/online/reports/WeeklyFeedbackReport.h"
#include "app/today/ProjectColorPresentation.h"
#include "core/Direction.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "core/planning/WeekActualAllocation.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What the weekly feedback page shows, computed from the store's values without widgets.
namespace WeeklyFeedbackPresentation {

// Whole minutes, never days: "0m", "59m", "1h", "1h 30m", "25h"; negative reads "0m".
QString durationText(double seconds);

// The facts take 57 % of the page, never less than 500 px; the editor the rest after the 1 px divider.
int factsWidth(int offeredWidth);
int editorWidth(int offeredWidth);
// The judgment fields: the offered width less both 34 px margins, 1 ... 520 px.
int judgmentFieldWidth(int offeredWidth);

// A project as the page names it: none when it is gone or only pending.
using ProjectLookup = std::function<std::optional<Direction>(const QUuid&)>;
inline const QString removedProjectName = QStringLiteral("已移除的 Project");

// One named share of the week's recorded time; no token means the neutral unassigned colour.
struct Slice {
    QString id; // project identifier text, or "unassigned"
    QString name;
    std::optional<ThemeColorToken> token;
    double duration = 0;
    friend bool operator==(const Slice&, const Slice&) = default;
};
inline const QString unassignedSliceID = QStringLiteral("unassigned");

ThemeColorToken projectToken(const QUuid& projectID, const ProjectLookup& project,
    const ProjectColorPresentation::ResolvedTokens& tokens);
// Every project entry in the allocation's order, then the unassigned time when above 0.
std::vector<Slice> allocationSlices(const WeekActualAllocation& allocation, const ProjectLookup& project,
    const ProjectColorPresentation::ResolvedTokens& tokens);
// At most six legend rows; the unassigned slice stays visible.
std::vector<Slice> legendSlices(const std::vector<Slice>& slices);

// Projects with time but no context this week, in the allocation's order.
std::vector<WeekActualAllocation::ProjectItem> outsidePlanItems(
    const WeekActualAllocation& allocation, const std::vector<ProjectWeeklyContext>& contexts);
bool showsOutsideSection(const WeekActualAllocation& allocation, const std::vector<ProjectWeeklyContext>& contexts);
double projectDuration(const WeekActualAllocation& allocation, const QUuid& projectID);

// One arc of the ring: fractions of the circle from 12 o'clock, clockwise.
struct RingSegment {
    int id = 0;
    std::optional<ThemeColorToken> token;
    double start = 0;
    double end = 0;
    friend bool operator==(const RingSegment&, const RingSegment&) = default;
};
double ringTotal(const WeekActualAllocation& allocation);
std::vector<RingSegment> ringSegments(const std::vector<Slice>& slices, double total);
// QPainter::drawArc's start and span in 1/16 degree (counter-clockwise from 3 o'clock).
std::pair<int, int> arcAngles(const RingSegment& segment);
QString ringAccessibleName(const WeekActualAllocation& allocation);

// Project reviews.
QString goalText(const ProjectWeeklyContext& context);
QString timeReferenceText(const ProjectWeeklyContext& context);
QString reviewAccessibilityValue(
    const ProjectWeeklyContext& context, double actualSeconds, std::size_t todoCount, bool isExpanded);
QString reviewAccessibilityHint(bool isExpanded);

struct TodoRow {
    QString symbol;
    QString stateText;
    bool processed = false;
    std::optional<ActionTodoState> target; // none: not a button
    QString accessibleName;
    QString tooltip;
    bool struckThrough = false;
};
TodoRow todoRow(const ActionTodo& todo);

// The report section.
QString componentTitle(WeeklyFeedbackReportComponent component);
QString componentSuffix(WeeklyFeedbackReportComponent component);
bool componentHasContent(WeeklyFeedbackReportComponent component, const WeeklyFeedbackReport& report);
std::optional<QString> componentStatusLine(ReportComponentPhase phase, bool hasContent);
bool showsCopyButton(const WeeklyFeedbackReport& report);
struct CopyButton {
    QString text;
    QString symbol;
    bool teal = false;
    QString tooltip;
    QString accessibleName;
};
CopyButton copyButton(bool copied);
inline constexpr int copyConfirmationMilliseconds = 1800;
inline const QString noHostText = QStringLiteral("此版本未配置在线服务，无法生成 AI 报告；本周事实与判断照常可用。");

} // namespace WeeklyFeedbackPresentation
