#pragma once

#include "core/Json.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// The next day's core task as saved with a closed day: a todo, explicitly none, or the
// question left open.
struct DailyTomorrowDecision {
    enum class Kind { todo, none, notProvided };

    Kind kind = Kind::notProvided;
    QUuid todoID; // only for `todo`

    static DailyTomorrowDecision todo(const QUuid& id) { return { Kind::todo, id }; }
    static DailyTomorrowDecision none() { return { Kind::none, {} }; }
    static DailyTomorrowDecision notProvided() { return { Kind::notProvided, {} }; }

    std::optional<QUuid> chosenTodoID() const
    {
        return kind == Kind::todo ? std::optional<QUuid>(todoID) : std::nullopt;
    }

    // The three columns of a review row: kind "todo" or "none", the todo's identifier,
    // and whether the question was answered.
    struct StoredColumns {
        QString kind;
        std::optional<QUuid> nextTodoID;
        bool provided = true;
        friend bool operator==(const StoredColumns&, const StoredColumns&) = default;
    };
    StoredColumns storedColumns() const;
    // None for a combination that names no decision (kind "todo" without a readable
    // identifier, an unknown kind).
    static std::optional<DailyTomorrowDecision> fromStoredColumns(
        const QString& kind, const std::optional<QString>& nextTodoID, bool provided);

    friend bool operator==(const DailyTomorrowDecision&, const DailyTomorrowDecision&) = default;

    // {"todo": {"_0": "<UUID>"}}, {"none": {}} or {"notProvided": {}}.
    QJsonObject toJson() const;
    static DailyTomorrowDecision fromJson(const Json::Reader& reader);
};
