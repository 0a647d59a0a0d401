#pragma once

#include "core/Calendar.h"
#include "core/Direction.h"
#include "core/Theme.h"
#include "core/planning/ActionTodo.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

enum class DayPlanDateSelection { today, yesterday, other };

// Whether a date is today or yesterday, and the page title of a plan day.
namespace DayPlanDatePresentation {

DayPlanDateSelection selection(const QDateTime& date, const QDateTime& now, const Calendar& calendar);
// "今天，5月12日，周一"; "昨天，" for yesterday; no prefix otherwise.
QString title(const QDateTime& date, const QDateTime& now, const Calendar& calendar);
// "周日" ... "周六" by the calendar's weekday number (1 Sunday), clamped to 1...7.
QString weekdayName(int weekday);
// Whether the start of the date's day is not before the start of today.
bool isPlanEditable(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

} // namespace DayPlanDatePresentation

// The seven days around a plan day.
namespace DayPlanNearbyPresentation {

std::vector<QDateTime> dates(const QDateTime& around, const Calendar& calendar);
// "5月29日—6月4日", or "5月9日—15日" within one month.
QString rangeLabel(const QDateTime& around, const Calendar& calendar);
// The day's open, then completed todos (never dropped ones), each by creation, then identifier.
std::vector<ActionTodo> todos(const QDateTime& on, const std::vector<ActionTodo>& from, const Calendar& calendar);
// At most three, keeping the preferred todo in view.
std::vector<ActionTodo> previewTodos(const std::vector<ActionTodo>& from, const std::optional<QUuid>& preferredID);
// "今天", "昨天", "明天", else the weekday.
QString shortLabel(const QDateTime& date, const QDateTime& now, const Calendar& calendar);
// "5月12日", or "5月12日 · 周一" beside the labels 昨天, 今天 and 明天.
QString dateLine(const QDateTime& date, const QDateTime& now, const Calendar& calendar);
QString accessibilityPreview(const std::vector<ActionTodo>& todos, const std::vector<Direction>& directions,
    const std::optional<QUuid>& preferredID);
std::optional<QString> morningThoughtExcerpt(const QString& text);

} // namespace DayPlanNearbyPresentation

// Name and colour token of a todo's project; pending and unknown projects read "未分配".
struct DayPlanProjectPresentation {
    QString name;
    ThemeColorToken token = ThemeColorToken::unconfirmed; // unconfirmed: the neutral colour

    static DayPlanProjectPresentation make(const ActionTodo& todo, const std::vector<Direction>& directions);
    friend bool operator==(const DayPlanProjectPresentation&, const DayPlanProjectPresentation&) = default;
};

// Todos counted per project, in order of first appearance.
struct DayPlanOverviewProjectCount {
    QString id; // "unassigned" or "project-<UUID>"
    QString name;
    int value = 0;

    static std::vector<DayPlanOverviewProjectCount> make(
        const std::vector<ActionTodo>& todos, const std::vector<Direction>& directions);
    friend bool operator==(const DayPlanOverviewProjectCount&, const DayPlanOverviewProjectCount&) = default;
};

// The directions a todo may take as its project: every kind but pending, in order.
std::vector<Direction> dayPlanProjects(const std::vector<Direction>& directions);
