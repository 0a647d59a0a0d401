#pragma once

#include "core/planning/ActionTodo.h"

#include <QString>
#include <QUuid>

// An open todo left on one of the previous days.
struct DayPlanResidualTodo {
    ActionTodo todo;
    int daysAgo = 1;

    const QUuid& id() const { return todo.id; }
    // "昨天", "前天", or the number followed by "天前".
    QString originText() const;

    friend bool operator==(const DayPlanResidualTodo&, const DayPlanResidualTodo&) = default;
};
