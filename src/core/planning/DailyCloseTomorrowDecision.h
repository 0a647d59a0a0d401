#pragma once

#include "core/Json.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// Tomorrow's primary todo while a close is being edited: an existing todo, a todo still
// to be created, or explicitly no core task. A close holds it optionally: absent means
// nothing is chosen yet, which is not `none`.
struct DailyCloseTomorrowDecision {
    enum class Kind { todo, newTodo, none };

    Kind kind = Kind::none;
    QUuid todoID; // `todo`
    QString title; // `newTodo`, as typed
    std::optional<QUuid> projectID; // `newTodo`

    static DailyCloseTomorrowDecision todo(const QUuid& id) { return { Kind::todo, id, {}, std::nullopt }; }
    static DailyCloseTomorrowDecision newTodo(const QString& title, const std::optional<QUuid>& projectID)
    {
        return { Kind::newTodo, {}, title, projectID };
    }
    static DailyCloseTomorrowDecision none() { return {}; }

    bool isTodo(const QUuid& id) const { return kind == Kind::todo && todoID == id; }

    friend bool operator==(const DailyCloseTomorrowDecision&, const DailyCloseTomorrowDecision&) = default;

    // {"todo": {"_0": id}}, {"new": {"title": t, "projectID": p}} or {"none": {}}.
    QJsonObject toJson() const;
    static DailyCloseTomorrowDecision fromJson(const Json::Reader& reader);
};
