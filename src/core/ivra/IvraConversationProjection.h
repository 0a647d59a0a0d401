#pragma once

#include "core/ivra/IvraConversation.h"
#include "core/ivra/IvraMessage.h"

#include <optional>
#include <vector>

// The lens of a conversation about to start; a new one starts with both `free`.
struct IvraLensDraft {
    IvraLens suggestedLens;
    IvraLens selectedLens;

    friend bool operator==(const IvraLensDraft&, const IvraLensDraft&) = default;
};

// One row of the conversation history.
struct IvraConversationSummary {
    QUuid id;
    QString title;
    IvraLens lens;
    QDateTime updatedAt;

    friend bool operator==(const IvraConversationSummary&, const IvraConversationSummary&) = default;
};

// Compact question state or the full conversation; never stored.
enum class IvraConversationPresentationMode { question, expanded };

// Everything the conversation panel shows, published by the runtime as one value.
struct IvraConversationProjection {
    std::optional<IvraLensDraft> draft;
    std::optional<IvraConversation> conversation;
    std::vector<IvraMessage> messages; // in ordinal order
    std::vector<IvraConversationSummary> history; // most recently changed first, then by identifier text
    bool isTurnInFlight = false;
    std::optional<IvraTurnErrorCategory> lastErrorCategory;
    IvraConversationPresentationMode presentationMode = IvraConversationPresentationMode::question;

    friend bool operator==(const IvraConversationProjection&, const IvraConversationProjection&) = default;
};
