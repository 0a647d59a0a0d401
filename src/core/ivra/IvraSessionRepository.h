#pragma once

#include "core/ivra/IvraConversation.h"
#include "core/ivra/IvraInvitationReceipt.h"
#include "core/ivra/IvraMessage.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <vector>

// Storage of the companion's conversations, their turns, the sources answers cite and
// the invitation receipts. Every call is synchronous and throws the store's error; every
// multi-step write is one transaction, so a failed call stores nothing.
class IvraSessionRepository {
public:
    virtual ~IvraSessionRepository() = default;

    // Most recently updated first, equal times by identifier text; unreadable rows left out.
    virtual std::vector<IvraConversation> loadIvraConversations() = 0;
    // Oldest first.
    virtual std::vector<IvraInvitationReceipt> loadIvraInvitationReceipts() = 0;
    // In ordinal order, each with its sources in stored order.
    virtual std::vector<IvraMessage> loadIvraMessages(const QUuid& conversationID) = 0;
    // The first message must be the conversation's user message at ordinal 0. Identities
    // already stored are kept as they are.
    virtual void createIvraConversation(const IvraConversation& conversation, const IvraMessage& firstMessage) = 0;
    // Stores a user message and moves the conversation's update time to the message's.
    virtual void appendIvraUserMessage(const IvraMessage& message) = 0;
    // Every pending turn becomes unavailable as interrupted.
    virtual void recoverInterruptedIvraTurns() = 0;
    virtual void markIvraTurnPending(const QUuid& conversationID, const QUuid& turnID) = 0;
    // Completes the turn; a turn that already has an answer keeps it.
    virtual void completeIvraTurn(const QUuid& conversationID, const QUuid& turnID, const IvraMessage& assistantMessage)
        = 0;
    virtual void markIvraTurnUnavailable(const QUuid& conversationID, const QUuid& turnID, IvraTurnErrorCategory category)
        = 0;
    // The title is trimmed and must not be empty.
    virtual void renameIvraConversation(const QUuid& id, const QString& title, const QDateTime& updatedAt) = 0;
    // With its messages and their sources.
    virtual void deleteIvraConversation(const QUuid& id) = 0;
    // Receipts stay.
    virtual void clearIvraConversations() = 0;
    // Replaces the receipt stored under the same event key.
    virtual void saveIvraInvitationReceipt(const IvraInvitationReceipt& receipt) = 0;
    // Every conversation and every receipt, in one transaction.
    virtual void clearAllIvraData() = 0;
};
