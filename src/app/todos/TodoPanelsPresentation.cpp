#include "app/todos/TodoPanelsPresentation.h"

#include "app/today/ProjectColorPresentation.h"
#include "core/Json.h"
#include "core/planning/BacklogBucket.h"

#include <algorithm>

namespace TodoPanelsPresentation {

namespace {

// Index 0 is Sunday, as the calendar's weekday 1.
constexpr std::array<const char16_t*, 7> fullNames { u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六" };
constexpr std::array<const char16_t*, 7> shortNames { u"日", u"一", u"二", u"三", u"四", u"五", u"六" };

bool isWeekday(int weekday) { return weekday >= 1 && weekday <= 7; }

} // namespace

QString weekdayName(int weekday)
{
    return isWeekday(weekday) ? QString::fromUtf16(fullNames[weekday - 1]) : QString();
}

QString weekdayShortName(int weekday)
{
    return isWeekday(weekday) ? QString::fromUtf16(shortNames[weekday - 1]) : QString();
}

std::optional<ActionTodoRecurrenceSchedule> toggledWeekday(
    const std::optional<ActionTodoRecurrenceSchedule>& schedule, int weekday)
{
    std::set<int> days;
    if (schedule && schedule->kind == ActionTodoRecurrenceSchedule::Kind::weekdays)
        days = schedule->weekdays;
    if (!days.erase(weekday))
        days.insert(weekday);
    if (days.empty())
        return std::nullopt;
    return ActionTodoRecurrenceSchedule::onWeekdays(std::move(days));
}

QString recurrenceSymbol(const std::optional<ActionTodoRecurrenceSchedule>& schedule)
{
    return schedule ? QStringLiteral("repeat.circle.fill") : QStringLiteral("repeat");
}

QString recurrenceHelp(const std::optional<ActionTodoRecurrenceSchedule>& schedule)
{
    return schedule ? schedule->displayText() : QStringLiteral("重复");
}

bool isWeekdayChosen(const std::optional<ActionTodoRecurrenceSchedule>& schedule, int weekday)
{
    return schedule && schedule->kind == ActionTodoRecurrenceSchedule::Kind::weekdays
        && schedule->weekdays.contains(weekday);
}

std::optional<Theme> theme(const std::vector<Theme>& themes, const std::optional<QUuid>& id, bool includesArchived)
{
    if (!id)
        return std::nullopt;
    for (const Theme& theme : themes) {
        if (theme.id == *id && (includesArchived || !theme.isArchived))
            return theme;
    }
    return std::nullopt;
}

std::vector<Theme> offeredThemes(const std::vector<Theme>& themes)
{
    std::vector<Theme> offered;
    std::copy_if(themes.begin(), themes.end(), std::back_inserter(offered), [](const Theme& t) { return !t.isArchived; });
    return offered;
}

ThemeColorToken rowProjectToken(const std::vector<Theme>& themes, const Theme& project)
{
    return ProjectColorPresentation::token(project, ProjectColorPresentation::resolvedTokens(themes));
}

QString emptyBucketText(ActionTodoBucket bucket)
{
    return bucket == ActionTodoBucket::today ? QStringLiteral("今天还没有待办") : QStringLiteral("本周还没有待办");
}

QString processedLabel(std::size_t count) { return QStringLiteral("已处理 %1").arg(count); }

QString processedSymbol(ActionTodoState state)
{
    return state == ActionTodoState::completed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("minus.circle");
}

std::vector<OccurrenceMarker> occurrenceMarkers(const std::vector<ActionTodo>& history)
{
    std::vector<OccurrenceMarker> markers;
    markers.reserve(history.size());
    for (const ActionTodo& todo : history) {
        const bool completed = todo.state == ActionTodoState::completed;
        const QString word = completed ? QStringLiteral("已完成") : QStringLiteral("未标记");
        markers.push_back({ todo.id, completed ? QStringLiteral("circle.fill") : QStringLiteral("circle"),
            todo.address.key + QStringLiteral(" · ") + word, todo.address.key + QLatin1Char(' ') + word });
    }
    return markers;
}

HabitTodayStatus habitTodayStatus(const std::optional<ActionTodo>& todayOccurrence,
    const ActionTodoRecurrenceDefinition& definition, const QDateTime& now, const Calendar& calendar)
{
    using Tone = HabitTodayStatus::Tone;
    if (!todayOccurrence) {
        const QString text = definition.isScheduled(now, calendar) ? QStringLiteral("今天 · 待生成")
                                                                   : QStringLiteral("今天未安排");
        return { false, QStringLiteral("minus.circle"), text, {}, Tone::faint, std::nullopt };
    }
    if (todayOccurrence->state == ActionTodoState::completed)
        return { true, QStringLiteral("checkmark.circle.fill"), QStringLiteral("今天 · 已完成"),
            QStringLiteral("标记为未完成"), Tone::success, ActionTodoState::open };
    return { true, QStringLiteral("circle"), QStringLiteral("今天 · 未标记"), QStringLiteral("标记为已完成"),
        Tone::muted, ActionTodoState::completed };
}

QString HabitEditorTarget::id() const
{
    return definition ? Json::uuidText(definition->id) : QStringLiteral("new");
}

QString BacklogEditorTarget::id() const { return item ? Json::uuidText(item->id) : QStringLiteral("new"); }

ActionTodoRecurrenceSchedule habitSchedule(bool usesSelectedWeekdays, const std::set<int>& weekdays)
{
    return usesSelectedWeekdays ? ActionTodoRecurrenceSchedule::onWeekdays(weekdays)
                                : ActionTodoRecurrenceSchedule::daily();
}

bool hasTitle(const QString& title) { return !title.trimmed().isEmpty(); }

bool canSaveHabit(const QString& title, bool usesSelectedWeekdays, const std::set<int>& weekdays)
{
    return hasTitle(title) && habitSchedule(usesSelectedWeekdays, weekdays).isValid();
}

QString backlogHeader(std::size_t openCount) { return QStringLiteral("%1 个候选").arg(openCount); }

QString droppedLabel(std::size_t count) { return QStringLiteral("已丢弃 %1").arg(count); }

std::vector<BacklogItem> droppedBacklogItems(const std::vector<BacklogItem>& items)
{
    std::vector<BacklogItem> dropped;
    std::copy_if(items.begin(), items.end(), std::back_inserter(dropped),
        [](const BacklogItem& item) { return item.state == BacklogItemState::dropped; });
    std::stable_sort(dropped.begin(), dropped.end(), [](const BacklogItem& a, const BacklogItem& b) {
        if (a.updatedAt != b.updatedAt)
            return a.updatedAt > b.updatedAt;
        return Json::uuidText(a.id) < Json::uuidText(b.id);
    });
    return dropped;
}

std::vector<BacklogBucket> moveTargets(BacklogBucket own)
{
    std::vector<BacklogBucket> targets;
    for (BacklogBucket bucket : { BacklogBucket::thisMonth, BacklogBucket::nextMonth, BacklogBucket::someday }) {
        if (bucket != own)
            targets.push_back(bucket);
    }
    return targets;
}

QString moveTitle(BacklogBucket target) { return QStringLiteral("移动到") + sectionTitle(target); }

} // namespace TodoPanelsPresentation
