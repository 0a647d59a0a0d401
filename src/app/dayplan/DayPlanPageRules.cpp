#include "app/dayplan/DayPlanPageRules.h"

#include <algorithm>

namespace DayPlanPageRules {

int contextWidth(int pageWidth) { return pageWidth < 1120 ? 356 : 392; }

QRect composerFrame(int boardWidth, int height)
{
    const int width = std::clamp(boardWidth - 48, 420, 640);
    return QRect(std::max(boardWidth - width - 24, 24), 92, width, height);
}

QString durationText(std::int64_t minutes)
{
    if (minutes % 60 == 0)
        return QStringLiteral("%1h").arg(minutes / 60);
    if (minutes < 61)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

std::optional<QString> weeklyReferenceText(const ProjectWeeklyContext& context)
{
    if (!context.timeReferenceKind || !context.durationMinutes)
        return std::nullopt;
    const QString lead = *context.timeReferenceKind == WeeklyTimeReferenceKind::desired
        ? QStringLiteral("希望投入")
        : QStringLiteral("最多投入");
    return lead + QLatin1Char(' ') + durationText(*context.durationMinutes);
}

QString weeklyCaption(const std::optional<QString>& projectName)
{
    return projectName.value_or(QStringLiteral("已移除的 Project")) + QStringLiteral(" · This Week");
}

QString weeklyGoalAddName(const std::optional<QString>& projectName)
{
    return QStringLiteral("为 ") + projectName.value_or(QStringLiteral("这个 Project")) + QStringLiteral(" 添加本周行动");
}

HandoffSection handoffSection(const std::optional<DayPlanHandoffProjection>& full,
    const DayPlanSelection& selection, std::vector<DayPlanResidualTodo> residual, bool isDailyReview,
    bool isEditable)
{
    HandoffSection section;
    section.shown = full;
    if (!isDailyReview && full) {
        std::set<QUuid> planned(selection.taskTodoIDs.begin(), selection.taskTodoIDs.end());
        if (selection.coreTodoID)
            planned.insert(*selection.coreTodoID);
        section.shown = full->excluding(planned);
    }
    if (section.shown)
        section.handedOver = section.shown->todos();
    if (!isDailyReview && isEditable)
        section.leftovers = std::move(residual);
    section.showsNote = !isDailyReview && section.shown && !section.shown->savedWords.empty();
    if (section.handedOver.empty() && section.leftovers.empty()) {
        if (isDailyReview || !full || full->todos().empty())
            section.emptyText = QStringLiteral("昨晚没有留下可用的 Todo");
        else
            section.emptyText = isEditable ? QStringLiteral("昨晚留下的 Todo 已放入今天")
                                           : QStringLiteral("昨晚留下的 Todo 已在当日计划中");
    }
    return section;
}

} // namespace DayPlanPageRules
