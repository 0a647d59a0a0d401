#pragma once

#include "core/Json.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One further todo in tomorrow's queue of a close: an existing todo, or a todo still to
// be created that carries its own identifier while it waits in the queue. Entries are
// matched by `id`, so two unequal entries can share an identity.
struct DailyCloseExtraTodo {
    enum class Kind { existing, newTodo };

    Kind kind = Kind::existing;
    QUuid id; // the todo's identifier for `existing`, the entry's own for `newTodo`
    QString title; // `newTodo`, as typed
    std::optional<QUuid> projectID; // `newTodo`

    static DailyCloseExtraTodo existing(const QUuid& todoID) { return { Kind::existing, todoID, {}, std::nullopt }; }
    static DailyCloseExtraTodo newTodo(const QUuid& id, const QString& title, const std::optional<QUuid>& projectID)
    {
        return { Kind::newTodo, id, title, projectID };
    }

    friend bool operator==(const DailyCloseExtraTodo&, const DailyCloseExtraTodo&) = default;

    // {"existing": {"_0": id}} or {"new": {"id": i, "title": t, "projectID": p}}.
    QJsonObject toJson() const;
    static DailyCloseExtraTodo fromJson(const Json::Reader& reader);
};
