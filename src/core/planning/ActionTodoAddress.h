#pragma once

#include "core/Json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

enum class ActionTodoAddressKind { day, week };

template <>
struct Json::EnumNames<ActionTodoAddressKind> {
    static constexpr std::array entries { std::pair { ActionTodoAddressKind::day, "day" },
        std::pair { ActionTodoAddressKind::week, "week" } };
};

// The day or the week a todo is planned for, by its day key or week key.
struct ActionTodoAddress {
    ActionTodoAddressKind kind = ActionTodoAddressKind::day;
    QString key;

    static ActionTodoAddress day(const QString& key) { return { ActionTodoAddressKind::day, key }; }
    static ActionTodoAddress week(const QString& key) { return { ActionTodoAddressKind::week, key }; }
    // Rebuilds a stored address; no address when the key is not well formed.
    static std::optional<ActionTodoAddress> make(ActionTodoAddressKind kind, const QString& key);

    bool isDay(const QString& dayKey) const { return kind == ActionTodoAddressKind::day && key == dayKey; }
    bool isWeek(const QString& weekKey) const { return kind == ActionTodoAddressKind::week && key == weekKey; }

    friend bool operator==(const ActionTodoAddress&, const ActionTodoAddress&) = default;

    // {"day": {"_0": "2025-03-05"}}; the key's shape is not checked on reading.
    QJsonObject toJson() const;
    static ActionTodoAddress fromJson(const Json::Reader& reader);
};
