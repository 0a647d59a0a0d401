#pragma once

#include "core/planning/ActionTodo.h"
#include "core/planning/DailyReview.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <set>
#include <vector>

// What last night's close handed to the day being planned: its tomorrow todo and further
// todos as far as they are still open todos of that day, with the words the user wrote.
struct DayPlanHandoffProjection {
    QUuid reviewID;
    QDateTime completedAt;
    std::vector<QString> savedWords; // progress text, then signal text, each as written
    std::optional<ActionTodo> primary;
    std::vector<ActionTodo> additional; // review order, no repeats, never the primary

    static DayPlanHandoffProjection make(
        const DailyReview& review, const std::vector<ActionTodo>& todos, const QString& targetDayKey);

    // The primary, then the further todos.
    std::vector<ActionTodo> todos() const;
    DayPlanHandoffProjection excluding(const std::set<QUuid>& selectedTodoIDs) const;

    friend bool operator==(const DayPlanHandoffProjection&, const DayPlanHandoffProjection&) = default;
};
