#include "app/weekplan/WeekPlanPagePresentation.h"

#include "core/planning/CalendarSteps.h"
#include "core/planning/WeekPlanCalendar.h"

#include <algorithm>

namespace WeekPlanPagePresentation {

QString weekTitle(const QString& weekKey, const Calendar& calendar)
{
    const auto start = WeekPlanCalendar::startDate(weekKey, calendar);
    if (!start)
        return weekKey;
    const auto end = CalendarSteps::addingDays(calendar, 6, *start);
    if (!end)
        return weekKey;
    const auto from = calendar.fields(*start);
    const auto to = calendar.fields(*end);
    if (from.month == to.month)
        return QStringLiteral("%1月%2日 - %3日").arg(from.month).arg(from.day).arg(to.day);
    return QStringLiteral("%1月%2日 - %3月%4日").arg(from.month).arg(from.day).arg(to.month).arg(to.day);
}

int contextPanelWidth(double offeredWidth)
{
    return offeredWidth < 1120 ? 340 : 380;
}

const std::vector<GlobalRightContextItem>& contextItems()
{
    static const std::vector<GlobalRightContextItem> items {
        { QStringLiteral("previousContexts"), QStringLiteral("上周留下"), QStringLiteral("clock.arrow.circlepath"), false },
        { QStringLiteral("goals"), QStringLiteral("本周目标"), QStringLiteral("flag"), false },
        { QStringLiteral("habits"), QStringLiteral("习惯"), QStringLiteral("repeat"), true },
        { QStringLiteral("backlog"), QStringLiteral("Backlog"), QStringLiteral("archivebox"), false },
    };
    return items;
}

QString contextTitle(WeekPlanContextSource source)
{
    const QString name = Json::enumName(source);
    for (const auto& item : contextItems()) {
        if (item.source == name)
            return item.title;
    }
    return {};
}

QString deleteMessage(const std::vector<ActionTodo>& weekTodos, const std::optional<QString>& projectName)
{
    const auto kept = std::count_if(weekTodos.begin(), weekTodos.end(),
        [](const ActionTodo& todo) { return todo.state != ActionTodoState::dropped; });
    if (kept == 0)
        return QStringLiteral("目标会从本周目标和本周方向中移除。");
    return QStringLiteral("目标会被移除；下面的 %1 个 Todo 仍保留为 %2 的 This Week Todo。")
        .arg(qint64(kept))
        .arg(projectName.value_or(QStringLiteral("这个 Project")));
}

QStringList judgmentLines(const QString& text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalized.split(QLatin1Char('\n'));
}

} // namespace WeekPlanPagePresentation
