#pragma once

#include "core/Calendar.h"
#include "core/planning/ActionTodo.h"

#include <QDateTime>

#include <vector>

// The todo panel's four lists, for the day and the week of now. Todos of any other day
// or week are in none of them.
struct ActionTodoProjection {
    std::vector<ActionTodo> todayOpen; // oldest first
    std::vector<ActionTodo> thisWeekOpen; // oldest first
    std::vector<ActionTodo> todayProcessed; // latest state change first
    std::vector<ActionTodo> thisWeekProcessed; // latest state change first

    static ActionTodoProjection make(const std::vector<ActionTodo>& todos, const QDateTime& now, const Calendar& calendar);

    // Creation instant ascending, then identifier text ascending.
    static bool createdBefore(const ActionTodo& a, const ActionTodo& b);

    friend bool operator==(const ActionTodoProjection&, const ActionTodoProjection&) = default;
};
