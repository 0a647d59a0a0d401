#pragma once

#include "core/Calendar.h"
#include "core/Theme.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/ActionTodoBucket.h"
#include "core/planning/ActionTodoRecurrenceDefinition.h"
#include "core/planning/BacklogItem.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <set>
#include <vector>

// What the todo, habit and later-list panels and their sheets show, computed from the
// store's published values without a display.
namespace TodoPanelsPresentation {

// Weekday numbers as the calendar counts them (1 Sunday ... 7 Saturday), shown Monday first.
inline constexpr std::array<int, 7> weekdaysMondayFirst { 2, 3, 4, 5, 6, 7, 1 };
// "周一" ... "周日"; empty outside 1...7.
QString weekdayName(int weekday);
// "一" ... "日"; empty outside 1...7.
QString weekdayShortName(int weekday);

// --- the repetition menu ---
// Toggles one weekday; daily starts from no day, and no day left means no repetition.
std::optional<ActionTodoRecurrenceSchedule> toggledWeekday(
    const std::optional<ActionTodoRecurrenceSchedule>& schedule, int weekday);
QString recurrenceSymbol(const std::optional<ActionTodoRecurrenceSchedule>& schedule);
QString recurrenceHelp(const std::optional<ActionTodoRecurrenceSchedule>& schedule);
bool isWeekdayChosen(const std::optional<ActionTodoRecurrenceSchedule>& schedule, int weekday);

// --- projects ---
// The first theme with that identifier; archived ones only when asked.
std::optional<Theme> theme(const std::vector<Theme>& themes, const std::optional<QUuid>& id, bool includesArchived);
// The themes a picker offers: the unarchived ones, in the store's order.
std::vector<Theme> offeredThemes(const std::vector<Theme>& themes);
// The colour token a row draws its project with (the list's token wins over the record's).
ThemeColorToken rowProjectToken(const std::vector<Theme>& themes, const Theme& project);

// --- the todo panel ---
QString emptyBucketText(ActionTodoBucket bucket);
QString processedLabel(std::size_t count);
QString processedSymbol(ActionTodoState state);

// --- recent occurrences ---
struct OccurrenceMarker {
    QUuid id;
    QString symbol; // "circle.fill" for a completed occurrence, else "circle"
    QString help; // "2026-03-05 · 已完成"
    QString accessibleName; // "2026-03-05 已完成"
    friend bool operator==(const OccurrenceMarker&, const OccurrenceMarker&) = default;
};
std::vector<OccurrenceMarker> occurrenceMarkers(const std::vector<ActionTodo>& history);

// --- habits ---
struct HabitTodayStatus {
    bool isButton = false; // only with an occurrence today
    QString symbol;
    QString text;
    QString accessibleName; // empty for the plain label
    enum class Tone { faint, muted, success } tone = Tone::faint;
    std::optional<ActionTodoState> nextState; // what a click sets; never dropped
    friend bool operator==(const HabitTodayStatus&, const HabitTodayStatus&) = default;
};
HabitTodayStatus habitTodayStatus(const std::optional<ActionTodo>& todayOccurrence,
    const ActionTodoRecurrenceDefinition& definition, const QDateTime& now, const Calendar& calendar);

// What an editor sheet edits: a new record, or the record as it was when opened. The
// identifier keys the sheet: "new", or the record's upper-case UUID text.
struct HabitEditorTarget {
    std::optional<ActionTodoRecurrenceDefinition> definition;
    QString id() const;
};
struct BacklogEditorTarget {
    std::optional<BacklogItem> item;
    QString id() const;
};

ActionTodoRecurrenceSchedule habitSchedule(bool usesSelectedWeekdays, const std::set<int>& weekdays);
bool canSaveHabit(const QString& title, bool usesSelectedWeekdays, const std::set<int>& weekdays);
bool hasTitle(const QString& title);

// --- the later list ---
QString backlogHeader(std::size_t openCount);
QString droppedLabel(std::size_t count);
// Dropped entries, the latest change first; ties by identifier text, then store order.
std::vector<BacklogItem> droppedBacklogItems(const std::vector<BacklogItem>& items);
// The two other buckets, in bucket order.
std::vector<BacklogBucket> moveTargets(BacklogBucket own);
QString moveTitle(BacklogBucket target);

} // namespace TodoPanelsPresentation
