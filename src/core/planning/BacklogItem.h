#pragma once

#include "core/Json.h"
#include "core/planning/BacklogBucket.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

enum class BacklogItemState { open, dropped };

template <>
struct Json::EnumNames<BacklogItemState> {
    static constexpr std::array entries { std::pair { BacklogItemState::open, "open" },
        std::pair { BacklogItemState::dropped, "dropped" } };
};

// Something to do some day, not yet on a day or a week. Promoting it to a todo removes it.
struct BacklogItem {
    QUuid id;
    QString title; // trimmed, never empty
    std::optional<QString> note;
    std::optional<QUuid> projectID;
    BacklogBucket bucket = BacklogBucket::someday;
    QDateTime createdAt;
    QDateTime updatedAt;
    BacklogItemState state = BacklogItemState::open;

    // Trimmed; blank becomes absent.
    static std::optional<QString> normalizedNote(const std::optional<QString>& note);

    friend bool operator==(const BacklogItem&, const BacklogItem&) = default;

    QJsonObject toJson() const;
    static BacklogItem fromJson(const Json::Reader& reader);
};
