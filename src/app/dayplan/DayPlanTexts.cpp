#include "app/dayplan/DayPlanTexts.h"

#include "app/today/ProjectColorPresentation.h"
#include "core/Json.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/CalendarSteps.h"

#include <QStringList>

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

std::vector<ActionTodo> todos(const QDateTime& on, const std::vector<ActionTodo>& from, const Calendar& calendar)
{
    const QString key = ActionFeedbackCalendar::dayKey(on, calendar);
    std::vector<ActionTodo> result;
    for (const ActionTodo& todo : from)
        if (todo.address.isDay(key) && todo.state != ActionTodoState::dropped)
            result.push_back(todo);
    std::stable_sort(result.begin(), result.end(), [](const ActionTodo& a, const ActionTodo& b) {
        const bool aOpen = a.state == ActionTodoState::open;
        const bool bOpen = b.state == ActionTodoState::open;
        if (aOpen != bOpen)
            return aOpen;
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return Json::uuidText(a.id) < Json::uuidText(b.id);
    });
    return result;
}

std::vector<ActionTodo> previewTodos(const std::vector<ActionTodo>& from, const std::optional<QUuid>& preferredID)
{
    std::vector<ActionTodo> preview(from.begin(), from.begin() + std::min<std::ptrdiff_t>(3, std::ssize(from)));
    if (from.size() <= 3 || !preferredID)
        return preview;
    const auto has = [&](const std::vector<ActionTodo>& list) {
        return std::any_of(list.begin(), list.end(), [&](const ActionTodo& t) { return t.id == *preferredID; });
    };
    if (has(preview) || !has(from))
        return preview;
    std::vector<ActionTodo> kept;
    for (const ActionTodo& todo : from) {
        if (kept.size() == 3)
            break;
        if (todo.id == from[0].id || todo.id == from[1].id || todo.id == *preferredID)
            kept.push_back(todo);
    }
    return kept;
}

QString shortLabel(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    const QDateTime day = calendar.startOfDay(date);
    const QDateTime today = calendar.startOfDay(now);
    if (day == today)
        return QStringLiteral("今天");
    for (const auto& [offset, label] : { std::pair { -1, u"昨天" }, std::pair { 1, u"明天" } }) {
        const auto other = CalendarSteps::addingDays(calendar, offset, today);
        if (other && calendar.startOfDay(*other) == day)
            return QString::fromUtf16(label);
    }
    return DayPlanDatePresentation::weekdayName(calendar.weekday(date));
}

QString dateLine(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    const QString label = shortLabel(date, now, calendar);
    const QString text = QStringLiteral("%1月%2日").arg(fields.month).arg(fields.day);
    if (label == QStringLiteral("昨天") || label == QStringLiteral("今天") || label == QStringLiteral("明天"))
        return text + QStringLiteral(" · ") + DayPlanDatePresentation::weekdayName(fields.weekday);
    return text;
}

QString accessibilityPreview(const std::vector<ActionTodo>& todos, const std::vector<Direction>& directions,
    const std::optional<QUuid>& preferredID)
{
    if (todos.empty())
        return QStringLiteral("留白");
    QStringList lines;
    for (const ActionTodo& todo : previewTodos(todos, preferredID))
        lines << todo.title + QStringLiteral("，Project：") + DayPlanProjectPresentation::make(todo, directions).name;
    if (todos.size() > 3)
        lines << QStringLiteral("另 %1 项").arg(todos.size() - 3);
    return lines.join(QStringLiteral("；"));
}

std::optional<QString> morningThoughtExcerpt(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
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
