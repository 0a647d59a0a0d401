#pragma once

#include "core/Json.h"
#include "core/planning/ActionTodoAddress.h"
#include "core/planning/ActionTodoRecurrenceSnapshot.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

enum class ActionTodoState { open, completed, dropped };

template <>
struct Json::EnumNames<ActionTodoState> {
    static constexpr std::array entries { std::pair { ActionTodoState::open, "open" },
        std::pair { ActionTodoState::completed, "completed" }, std::pair { ActionTodoState::dropped, "dropped" } };
};

// One piece of planned work, addressed to a day or a week. Writers keep the title trimmed
// and non-empty, the note normalised and the address key well formed.
struct ActionTodo {
    QUuid id;
    QString title;
    std::optional<QString> note;
    std::optional<QUuid> projectID;
    ActionTodoAddress address;
    ActionTodoState state = ActionTodoState::open;
    QDateTime createdAt;
    QDateTime updatedAt;
    QDateTime stateChangedAt;
    // Present only on an occurrence of a recurring todo.
    std::optional<ActionTodoRecurrenceSnapshot> recurrence;

    // A todo made open at `at`, its note normalised.
    static ActionTodo newOpen(const QUuid& id, const QString& title, const std::optional<QString>& note,
        const std::optional<QUuid>& projectID, ActionTodoAddress address, const QDateTime& at);
    // Trimmed; blank becomes absent.
    static std::optional<QString> normalizedNote(const std::optional<QString>& note);

    // Completed and dropped todos count as processed.
    bool isProcessed() const { return state != ActionTodoState::open; }
    bool isOpenOnDay(const QString& dayKey) const
    {
        return state == ActionTodoState::open && address.isDay(dayKey);
    }
    // What a repository may store: a title that is not blank and a well-formed address key.
    bool isStorable() const;

    friend bool operator==(const ActionTodo&, const ActionTodo&) = default;

    QJsonObject toJson() const;
    static ActionTodo fromJson(const Json::Reader& reader);
};
