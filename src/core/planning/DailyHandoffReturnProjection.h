#pragma once

#include "core/Calendar.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/DailyReview.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The return view of one saved daily close: the todo it named first for the next day, the
// further todos it handed on, each with where it stands now, and how many fact sources the
// close cites. Built fresh from the review and the current todos; kept only in memory.
struct DailyHandoffReturnProjection {
    struct TodoLine {
        struct CanonicalState {
            enum class Kind { open, completed, dropped, moved, missing };
            Kind kind = Kind::missing;
            QString movedTo; // only for `moved`: a day key, or a week key followed by " 当周"
            friend bool operator==(const CanonicalState&, const CanonicalState&) = default;
        };

        QUuid id;
        std::optional<QString> title; // absent exactly when no todo has this identifier
        CanonicalState state;
        bool isPrimary = false;

        friend bool operator==(const TodoLine&, const TodoLine&) = default;
    };

    DailyReview review;
    std::optional<TodoLine> primaryLine;
    std::vector<TodoLine> additionalLines;
    std::int64_t sourceCount = 0;

    static DailyHandoffReturnProjection make(
        const DailyReview& review, const std::vector<ActionTodo>& todos, const QString& targetDateKey);
    // The day key after the day of `reviewKey` ("%04d-%02d-%02d"); none when the key does not
    // hold exactly three numbers naming a date.
    static std::optional<QString> addressedDateKey(const QString& reviewKey, const Calendar& calendar);

    // "1 项首先继续 + 2", "+ 2", "1 项首先继续" or "没有留下待办".
    QString traceTodoSummary() const;

    friend bool operator==(const DailyHandoffReturnProjection&, const DailyHandoffReturnProjection&) = default;
};
