#include "app/dayplan/DayPlanTexts.h"

#include "app/today/ProjectColorPresentation.h"
#include "core/Json.h"
#include "core/planning/CalendarSteps.h"

#include <algorithm>

namespace DayPlanDatePresentation {

DayPlanDateSelection selection(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    const QDateTime day = calendar.startOfDay(date);
    const QDateTime today = calendar.startOfDay(now);
    if (day == today)
        return DayPlanDateSelection::today;
    if (const auto yesterday = CalendarSteps::addingDays(calendar, -1, today);
        yesterday && calendar.startOfDay(*yesterday) == day)
        return DayPlanDateSelection::yesterday;
    return DayPlanDateSelection::other;
}

QString weekdayName(int weekday)
{
    static const char16_t* names[] = { u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六" };
    return QString::fromUtf16(names[std::clamp(weekday, 1, 7) - 1]);
}

QString title(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    QString text
        = QStringLiteral("%1月%2日，%3").arg(fields.month).arg(fields.day).arg(weekdayName(fields.weekday));
    switch (selection(date, now, calendar)) {
    case DayPlanDateSelection::today:
        return QStringLiteral("今天，") + text;
    case DayPlanDateSelection::yesterday:
        return QStringLiteral("昨天，") + text;
    case DayPlanDateSelection::other:
        break;
    }
    return text;
}

bool isPlanEditable(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    return calendar.startOfDay(date) >= calendar.startOfDay(now);
}

} // namespace DayPlanDatePresentation

namespace DayPlanNearbyPresentation {

std::vector<QDateTime> dates(const QDateTime& around, const Calendar& calendar)
{
    const QDateTime anchor = calendar.startOfDay(around);
    std::vector<QDateTime> result;
    for (int offset : { -1, 0, 1, 2, 3, 4, 5 }) {
        if (const auto day = CalendarSteps::addingDays(calendar, offset, anchor))
            result.push_back(*day);
    }
    return result;
}

QString rangeLabel(const QDateTime& around, const Calendar& calendar)
{
    const auto days = dates(around, calendar);
    if (days.empty())
        return {};
    const auto first = calendar.fields(days.front());
    const auto last = calendar.fields(days.back());
    QString text = QStringLiteral("%1月%2日—").arg(first.month).arg(first.day);
    if (last.month != first.month)
        text += QStringLiteral("%1月").arg(last.month);
    return text + QStringLiteral("%1日").arg(last.day);
}

} // namespace DayPlanNearbyPresentation

namespace {

std::optional<Direction> projectOf(const ActionTodo& todo, const std::vector<Direction>& directions)
{
    if (!todo.projectID)
        return std::nullopt;
    for (const Direction& direction : directions) {
        if (direction.id == *todo.projectID && direction.kind != DirectionKind::pending)
            return direction;
    }
    return std::nullopt;
}

} // namespace

DayPlanProjectPresentation DayPlanProjectPresentation::make(
    const ActionTodo& todo, const std::vector<Direction>& directions)
{
    const auto project = projectOf(todo, directions);
    if (!project)
        return { QStringLiteral("未分配"), ThemeColorToken::unconfirmed };
    const QString name = project->name.trimmed().isEmpty() ? QStringLiteral("未命名 Project") : project->name;
    return { name,
        ProjectColorPresentation::token(project, ProjectColorPresentation::resolvedTokens(directions)) };
}

std::vector<DayPlanOverviewProjectCount> DayPlanOverviewProjectCount::make(
    const std::vector<ActionTodo>& todos, const std::vector<Direction>& directions)
{
    std::vector<DayPlanOverviewProjectCount> result;
    for (const ActionTodo& todo : todos) {
        const auto project = projectOf(todo, directions);
        const QString key = project ? QStringLiteral("project-") + Json::uuidText(project->id)
                                    : QStringLiteral("unassigned");
        auto entry = std::find_if(result.begin(), result.end(), [&](const auto& e) { return e.id == key; });
        if (entry == result.end()) {
            result.push_back({ key, DayPlanProjectPresentation::make(todo, directions).name, 0 });
            entry = result.end() - 1;
        }
        ++entry->value;
    }
    return result;
}

std::vector<Direction> dayPlanProjects(const std::vector<Direction>& directions)
{
    std::vector<Direction> result;
    std::copy_if(directions.begin(), directions.end(), std::back_inserter(result),
        [](const Direction& d) { return d.kind != DirectionKind::pending; });
    return result;
}
