#include "app/weeklyfeedback/WeeklyFeedbackPresentation.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace WeeklyFeedbackPresentation {

QString durationText(double seconds)
{
    const double whole = std::trunc(seconds / 60);
    const long long minutes = whole > 0 ? static_cast<long long>(whole) : 0;
    if (minutes <= 59)
        return QStringLiteral("%1m").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("%1h").arg(minutes / 60);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

int factsWidth(int offeredWidth) { return std::max(static_cast<int>(std::lround(0.57 * offeredWidth)), 500); }

int editorWidth(int offeredWidth) { return std::max(offeredWidth - factsWidth(offeredWidth) - 1, 0); }

int judgmentFieldWidth(int offeredWidth) { return std::min(std::max(offeredWidth - 68, 1), 520); }

ThemeColorToken projectToken(
    const QUuid& projectID, const ProjectLookup& project, const ProjectColorPresentation::ResolvedTokens& tokens)
{
    return ProjectColorPresentation::token(project(projectID), tokens);
}

std::vector<Slice> allocationSlices(const WeekActualAllocation& allocation, const ProjectLookup& project,
    const ProjectColorPresentation::ResolvedTokens& tokens)
{
    std::vector<Slice> slices;
    slices.reserve(allocation.projects.size() + 1);
    for (const auto& item : allocation.projects) {
        const auto record = project(item.projectID);
        slices.push_back({ item.projectID.toString(QUuid::WithoutBraces).toUpper(),
            record ? record->name : removedProjectName, ProjectColorPresentation::token(record, tokens), item.duration });
    }
    if (allocation.unassignedDuration > 0)
        slices.push_back({ unassignedSliceID, QStringLiteral("未分配"), std::nullopt, allocation.unassignedDuration });
    return slices;
}

std::vector<Slice> legendSlices(const std::vector<Slice>& slices)
{
    if (slices.size() <= 6)
        return slices;
    if (slices.back().id == unassignedSliceID) {
        std::vector<Slice> legend(slices.begin(), slices.begin() + 5);
        legend.push_back(slices.back());
        return legend;
    }
    return std::vector<Slice>(slices.begin(), slices.begin() + 6);
}

std::vector<WeekActualAllocation::ProjectItem> outsidePlanItems(
    const WeekActualAllocation& allocation, const std::vector<ProjectWeeklyContext>& contexts)
{
    std::set<QUuid> planned;
    for (const auto& context : contexts)
        planned.insert(context.projectID);
    std::vector<WeekActualAllocation::ProjectItem> items;
    std::copy_if(allocation.projects.begin(), allocation.projects.end(), std::back_inserter(items),
        [&](const auto& item) { return !planned.contains(item.projectID); });
    return items;
}

bool showsOutsideSection(const WeekActualAllocation& allocation, const std::vector<ProjectWeeklyContext>& contexts)
{
    return allocation.unassignedDuration > 0 || !outsidePlanItems(allocation, contexts).empty();
}

double projectDuration(const WeekActualAllocation& allocation, const QUuid& projectID)
{
    const auto found = std::find_if(allocation.projects.begin(), allocation.projects.end(),
        [&](const auto& item) { return item.projectID == projectID; });
    return found == allocation.projects.end() ? 0 : found->duration;
}

double ringTotal(const WeekActualAllocation& allocation)
{
    double total = allocation.unassignedDuration;
    for (const auto& item : allocation.projects)
        total += item.duration;
    return total;
}

std::vector<RingSegment> ringSegments(const std::vector<Slice>& slices, double total)
{
    std::vector<RingSegment> segments;
    if (!(total > 0))
        return segments;
    double running = 0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        RingSegment segment { static_cast<int>(i), slices[i].token, running, 0 };
        running += slices[i].duration / total;
        segment.end = running;
        segments.push_back(segment);
    }
    return segments;
}

std::pair<int, int> arcAngles(const RingSegment& segment)
{
    // Fraction 0 at 12 o'clock and clockwise; Qt counts counter-clockwise from 3 o'clock.
    const int start = static_cast<int>(std::lround((90.0 - segment.start * 360.0) * 16));
    const int span = -static_cast<int>(std::lround((segment.end - segment.start) * 360.0 * 16));
    return { start, span };
}

QString ringAccessibleName(const WeekActualAllocation& allocation)
{
    return QStringLiteral("本周已记录 ") + durationText(ringTotal(allocation));
}

QString goalText(const ProjectWeeklyContext& context)
{
    return context.goalText ? *context.goalText : QStringLiteral("没有目标文字");
}

QString timeReferenceText(const ProjectWeeklyContext& context)
{
    if (!context.timeReferenceKind || !context.durationMinutes)
        return QStringLiteral("没有时间参照");
    return (*context.timeReferenceKind == WeeklyTimeReferenceKind::desired ? QStringLiteral("希望投入 ")
                                                                             : QStringLiteral("最多投入 "))
        + durationText(static_cast<double>(*context.durationMinutes) * 60);
}

QString reviewAccessibilityValue(
    const ProjectWeeklyContext& context, double actualSeconds, std::size_t todoCount, bool isExpanded)
{
    return goalText(context) + QStringLiteral("，实际 ") + durationText(actualSeconds) + QStringLiteral("，")
        + QString::number(todoCount) + QStringLiteral(" 个本周行动，")
        + (isExpanded ? QStringLiteral("已展开") : QStringLiteral("已收起"));
}

QString reviewAccessibilityHint(bool isExpanded)
{
    return isExpanded ? QStringLiteral("收起计划与行动") : QStringLiteral("展开计划与行动");
}

TodoRow todoRow(const ActionTodo& todo)
{
    TodoRow row;
    switch (todo.state) {
    case ActionTodoState::open:
        row = { QStringLiteral("square"), QStringLiteral("仍打开"), false, ActionTodoState::completed };
        break;
    case ActionTodoState::completed:
        row = { QStringLiteral("checkmark.square.fill"), QStringLiteral("已完成"), true, ActionTodoState::open };
        row.struckThrough = true;
        break;
    case ActionTodoState::dropped:
        row = { QStringLiteral("minus.circle"), QStringLiteral("已放下"), true, std::nullopt };
        break;
    }
    if (row.target) {
        const bool completes = *row.target == ActionTodoState::completed;
        row.tooltip = completes ? QStringLiteral("标记为已完成") : QStringLiteral("恢复为仍打开");
        row.accessibleName = QStringLiteral("将 ") + todo.title + QLatin1Char(' ') + row.tooltip;
    }
    return row;
}

QString componentTitle(WeeklyFeedbackReportComponent component)
{
    switch (component) {
    case WeeklyFeedbackReportComponent::changes:
        return QStringLiteral("本周的变化");
    case WeeklyFeedbackReportComponent::understanding:
        return QStringLiteral("Ivra 的理解");
    case WeeklyFeedbackReportComponent::nextWeek:
        return QStringLiteral("下周值得考虑");
    }
    return {};
}

QString componentSuffix(WeeklyFeedbackReportComponent component)
{
    switch (component) {
    case WeeklyFeedbackReportComponent::changes:
        return QStringLiteral("changes");
    case WeeklyFeedbackReportComponent::understanding:
        return QStringLiteral("understanding");
    case WeeklyFeedbackReportComponent::nextWeek:
        return QStringLiteral("nextWeek");
    }
    return {};
}

bool componentHasContent(WeeklyFeedbackReportComponent component, const WeeklyFeedbackReport& report)
{
    switch (component) {
    case WeeklyFeedbackReportComponent::changes:
        return report.overallView.has_value();
    case WeeklyFeedbackReportComponent::understanding:
        return !report.insights.empty();
    case WeeklyFeedbackReportComponent::nextWeek:
        return !report.suggestions.empty();
    }
    return false;
}

std::optional<QString> componentStatusLine(ReportComponentPhase phase, bool hasContent)
{
    switch (phase) {
    case ReportComponentPhase::idle:
    case ReportComponentPhase::loading:
    case ReportComponentPhase::ready:
        return std::nullopt;
    case ReportComponentPhase::empty:
        return QStringLiteral("Ivra 这次没有补充。");
    case ReportComponentPhase::failed:
    case ReportComponentPhase::unavailable:
        return hasContent ? QStringLiteral("更新未完成，保留上次内容。") : QStringLiteral("这部分暂时未能生成，可重试。");
    }
    return std::nullopt;
}

bool showsCopyButton(const WeeklyFeedbackReport& report)
{
    return report.overallView || !report.insights.empty() || !report.suggestions.empty();
}

CopyButton copyButton(bool copied)
{
    if (copied)
        return { QStringLiteral("已复制"), QStringLiteral("checkmark"), true, QStringLiteral("AI 报告已复制到剪贴板"),
            QStringLiteral("AI 报告已复制") };
    return { QStringLiteral("复制报告"), QStringLiteral("doc.on.doc"), false, QStringLiteral("复制 AI 报告"),
        QStringLiteral("复制 AI 报告") };
}

} // namespace WeeklyFeedbackPresentation
