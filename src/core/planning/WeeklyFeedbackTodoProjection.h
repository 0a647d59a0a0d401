#pragma once

#include "core/Calendar.h"
#include "core/planning/ActionTodo.h"

#include <QString>
#include <QUuid>

#include <vector>

// A project's todos of one week: those the caller counts as its week todos (by identifier)
// and those addressed to a day inside the week, oldest first, ties by identifier text.
namespace WeeklyFeedbackTodoProjection {

std::vector<ActionTodo> make(const QUuid& projectID, const QString& localWeekStartKey,
    const std::vector<ActionTodo>& weekAddressedTodos, const std::vector<ActionTodo>& todos, const Calendar& calendar);

} // namespace WeeklyFeedbackTodoProjection
