#pragma once

#include "core/Json.h"
#include "core/ivra/IvraMessageSource.h"
#include "core/ivra/IvraTurnErrorCategory.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

enum class IvraMessageRole { user, assistant };

template <>
struct Json::EnumNames<IvraMessageRole> {
    static constexpr std::array entries { std::pair { IvraMessageRole::user, "user" },
        std::pair { IvraMessageRole::assistant, "assistant" } };
};

enum class IvraMessageState { pending, complete, unavailable };

template <>
struct Json::EnumNames<IvraMessageState> {
    static constexpr std::array entries { std::pair { IvraMessageState::pending, "pending" },
        std::pair { IvraMessageState::complete, "complete" },
        std::pair { IvraMessageState::unavailable, "unavailable" } };
};

// One message of a conversation. A turn is one user message and at most one assistant
// message with the same `turnID`; the turn's state lives on its user message, and an
// assistant message is always complete.
struct IvraMessage {
    QUuid id;
    QUuid conversationID;
    QUuid turnID;
    std::int64_t ordinal = 0; // from 0, one per message of the conversation
    IvraMessageRole role = IvraMessageRole::user;
    QString body;
    IvraMessageState state = IvraMessageState::pending;
    QDateTime createdAt;
    std::optional<QString> routeVersion; // assistant messages only
    std::optional<QString> modelVersion; // assistant messages only
    std::optional<IvraTurnErrorCategory> errorCategory; // only while unavailable
    std::vector<IvraMessageSource> sources; // assistant messages only, in order of first citation

    friend bool operator==(const IvraMessage&, const IvraMessage&) = default;
};
