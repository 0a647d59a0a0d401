#pragma once

#include "core/ivra/IvraContractRecords.h"
#include "core/ivra/IvraMessage.h"

// The capped history a turn carries: the conversation's usable messages in ordinal order,
// the current user message always kept, whole older turns dropped first until at most 12
// messages and 12,000 characters remain. User bodies must pass the privacy boundary (else
// invalidProjection); assistant bodies are sent redacted. Pure.
namespace IvraHistoryBuilder {

inline constexpr qsizetype maximumMessages = 12;
inline constexpr qsizetype maximumCharacters = 12000;
inline constexpr qsizetype messageCharacters = 480;
inline constexpr std::size_t maximumUserTexts = 24;

// Throws IvraContractFailure: invalidHistory without the current turn's user message,
// invalidProjection when a user body fails the privacy boundary.
std::vector<IvraEncodedHistoryMessage> build(
    const std::vector<IvraMessage>& messages, const QUuid& conversationID, const QUuid& currentTurnID);

// Adds the history's user messages to a context's user texts, numbered "u<n>" after the
// texts already there, each cut to 480 characters; at most 24 user texts remain.
void appendUserTexts(std::vector<IvraContextUserText>& userTexts, const std::vector<IvraEncodedHistoryMessage>& history);

} // namespace IvraHistoryBuilder
