#pragma once

#include "core/planning/ActionTodo.h"

#include <QString>
#include <QUuid>

#include <vector>

// The rows of one day's recurring-todo occurrences for the day report; dropped
// occurrences are left out.
struct DailyRecurringTodoProjection {
    struct Item {
        QUuid id;
        QString title;
        QString stateText; // "已完成" or "未标记"
        bool isCompleted = false;
        friend bool operator==(const Item&, const Item&) = default;
    };

    std::vector<Item> items;

    static DailyRecurringTodoProjection make(const std::vector<ActionTodo>& todos, const QString& localDateKey);

    friend bool operator==(const DailyRecurringTodoProjection&, const DailyRecurringTodoProjection&) = default;
};
