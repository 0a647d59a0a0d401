#include "persistence/SQLiteZedeRiviRepository.h"

#include <cmath>

namespace {

const QString readOnlyMessage = QStringLiteral("Read-only repository cannot save Ivra data.");

// The Ivra tables keep instants as real seconds since 1970; moments carry whole
// milliseconds, so the round trip is exact.
double unixSeconds(const QDateTime& moment)
{
    return static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime fromUnixSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
}

const QString messageColumns = QStringLiteral("id, conversation_id, turn_id, ordinal, role, body, state, created_at,"
                                              " route_version, model_version, error_category");

SQLiteBinding categoryBinding(const std::optional<IvraTurnErrorCategory>& category)
{
    return category ? SQLiteBinding(Json::enumName(*category)) : SQLiteBinding::null();
}

} // namespace

std::vector<IvraConversation> SQLiteZedeRiviRepository::loadIvraConversations()
{
    std::vector<IvraConversation> conversations;
    m_database->query(QStringLiteral("SELECT id, lens_kind, anchor_key, title, created_at, updated_at"
                                     " FROM ivra_conversations ORDER BY updated_at DESC, id ASC"),
        {}, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto kind = row.text(1);
            const auto lens = kind ? IvraLens::decode(*kind, row.text(2)) : std::nullopt;
            const auto title = row.text(3);
            const auto createdAt = row.real(4);
            const auto updatedAt = row.real(5);
            if (!id || !lens || !title || !createdAt || !updatedAt)
                return;
            conversations.push_back(
                { *id, *lens, *title, fromUnixSeconds(*createdAt), fromUnixSeconds(*updatedAt) });
        });
    return conversations;
}

std::vector<IvraInvitationReceipt> SQLiteZedeRiviRepository::loadIvraInvitationReceipts()
{
    std::vector<IvraInvitationReceipt> receipts;
    m_database->query(QStringLiteral("SELECT event_key, kind, disposition, occurred_at FROM ivra_invitation_receipts"
                                     " ORDER BY occurred_at ASC"),
        {}, [&](const SQLiteRow& row) {
            const auto eventKey = row.text(0);
            const auto kind = row.text(1);
            const auto dispositionText = row.text(2);
            const auto disposition = dispositionText
                ? Json::enumFromName<IvraInvitationReceiptDisposition>(*dispositionText)
                : std::nullopt;
            const auto occurredAt = row.real(3);
            if (!eventKey || !kind || !disposition || !occurredAt)
                return;
            receipts.push_back({ { *eventKey }, *kind, *disposition, fromUnixSeconds(*occurredAt) });
        });
    return receipts;
}

std::vector<IvraMessage> SQLiteZedeRiviRepository::loadIvraMessages(const QUuid& conversationID)
{
    std::vector<IvraMessage> messages;
    m_database->query(QStringLiteral("SELECT %1 FROM ivra_messages WHERE conversation_id = ? ORDER BY ordinal ASC")
                          .arg(messageColumns),
        { Json::uuidText(conversationID) }, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto turnID = Json::parseUuidText(row.text(2).value_or(QString()));
            const auto roleText = row.text(4);
            const auto role = roleText ? Json::enumFromName<IvraMessageRole>(*roleText) : std::nullopt;
            const auto body = row.text(5);
            const auto stateText = row.text(6);
            const auto state = stateText ? Json::enumFromName<IvraMessageState>(*stateText) : std::nullopt;
            const auto createdAt = row.real(7);
            if (!id || !turnID || !role || !body || !state || !createdAt)
                return;
            IvraMessage message;
            message.id = *id;
            message.conversationID = conversationID;
            message.turnID = *turnID;
            message.ordinal = row.int64(3);
            message.role = *role;
            message.body = *body;
            message.state = *state;
            message.createdAt = fromUnixSeconds(*createdAt);
            message.routeVersion = row.text(8);
            message.modelVersion = row.text(9);
            if (const auto category = row.text(10))
                message.errorCategory = Json::enumFromName<IvraTurnErrorCategory>(*category);
            messages.push_back(std::move(message));
        });
    for (IvraMessage& message : messages)
        message.sources = loadIvraMessageSources(message.id);
    return messages;
}

std::vector<IvraMessageSource> SQLiteZedeRiviRepository::loadIvraMessageSources(const QUuid& messageID)
{
    std::vector<IvraMessageSource> sources;
    m_database->query(QStringLiteral("SELECT source_kind, source_key FROM ivra_message_sources WHERE message_id = ?"
                                     " ORDER BY ordinal ASC"),
        { Json::uuidText(messageID) }, [&](const SQLiteRow& row) {
            const auto kindText = row.text(0);
            const auto kind = kindText ? Json::enumFromName<IvraSourceKind>(*kindText) : std::nullopt;
            const auto key = row.text(1);
            if (kind && key)
                sources.push_back({ *kind, *key });
        });
    return sources;
}

void SQLiteZedeRiviRepository::createIvraConversation(
    const IvraConversation& conversation, const IvraMessage& firstMessage)
{
    refuseIfReadOnly(readOnlyMessage);
    if (firstMessage.conversationID != conversation.id || firstMessage.role != IvraMessageRole::user
        || firstMessage.ordinal != 0)
        throw PersistenceError::invalidMetadata(QStringLiteral("Ivra first turn does not match its conversation."));
    m_database->transaction([&] {
        insertIvraConversationIfNeeded(conversation);
        insertIvraMessageIfNeeded(firstMessage);
    });
}

void SQLiteZedeRiviRepository::appendIvraUserMessage(const IvraMessage& message)
{
    refuseIfReadOnly(readOnlyMessage);
    if (message.role != IvraMessageRole::user)
        throw PersistenceError::invalidMetadata(QStringLiteral("Ivra user turn requires a user message."));
    m_database->transaction([&] {
        if (!insertIvraMessageIfNeeded(message)) {
            // A repeated append of the stored message changes nothing; another message
            // in a taken place would otherwise vanish while the caller thinks it stored.
            if (isStoredIvraMessage(message))
                return;
            throw PersistenceError::sqlite(
                QStringLiteral("Ivra user message collides with a stored message of its conversation."));
        }
        touchIvraConversation(message.conversationID, message.createdAt);
    });
}

void SQLiteZedeRiviRepository::recoverInterruptedIvraTurns()
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot recover Ivra turns."));
    m_database->execute(QStringLiteral("UPDATE ivra_messages SET state = 'unavailable', error_category = 'interrupted'"
                                       " WHERE role = 'user' AND state = 'pending'"));
}

void SQLiteZedeRiviRepository::markIvraTurnPending(const QUuid& conversationID, const QUuid& turnID)
{
    refuseIfReadOnly(readOnlyMessage);
    m_database->execute(QStringLiteral("UPDATE ivra_messages SET state = 'pending', error_category = NULL"
                                       " WHERE conversation_id = ? AND turn_id = ? AND role = 'user'"),
        { Json::uuidText(conversationID), Json::uuidText(turnID) });
}

void SQLiteZedeRiviRepository::markIvraTurnUnavailable(
    const QUuid& conversationID, const QUuid& turnID, IvraTurnErrorCategory category)
{
    refuseIfReadOnly(readOnlyMessage);
    m_database->execute(QStringLiteral("UPDATE ivra_messages SET state = 'unavailable', error_category = ?"
                                       " WHERE conversation_id = ? AND turn_id = ? AND role = 'user'"),
        { Json::enumName(category), Json::uuidText(conversationID), Json::uuidText(turnID) });
}

void SQLiteZedeRiviRepository::completeIvraTurn(
    const QUuid& conversationID, const QUuid& turnID, const IvraMessage& assistantMessage)
{
    refuseIfReadOnly(readOnlyMessage);
    if (assistantMessage.conversationID != conversationID || assistantMessage.turnID != turnID
        || assistantMessage.role != IvraMessageRole::assistant)
        throw PersistenceError::invalidMetadata(QStringLiteral("Ivra assistant result does not match its turn."));
    m_database->transaction([&] {
        m_database->execute(QStringLiteral("UPDATE ivra_messages SET state = 'complete', error_category = NULL"
                                           " WHERE conversation_id = ? AND turn_id = ? AND role = 'user'"),
            { Json::uuidText(conversationID), Json::uuidText(turnID) });
        // A repeated completion keeps the first answer.
        if (existingIvraMessageID(conversationID, turnID, IvraMessageRole::assistant))
            return;
        insertIvraMessageIfNeeded(assistantMessage);
        const QString storedID = ivraMessageID(conversationID, turnID, IvraMessageRole::assistant);
        for (std::size_t i = 0; i < assistantMessage.sources.size(); ++i) {
            const IvraMessageSource& source = assistantMessage.sources[i];
            m_database->execute(QStringLiteral("INSERT OR IGNORE INTO ivra_message_sources"
                                               " (message_id, ordinal, source_kind, source_key) VALUES (?, ?, ?, ?)"),
                { storedID, static_cast<std::int64_t>(i), Json::enumName(source.kind), source.key });
        }
        touchIvraConversation(conversationID, assistantMessage.createdAt);
    });
}

void SQLiteZedeRiviRepository::renameIvraConversation(const QUuid& id, const QString& title, const QDateTime& updatedAt)
{
    refuseIfReadOnly(readOnlyMessage);
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        throw PersistenceError::invalidMetadata(QStringLiteral("Ivra conversation title cannot be empty."));
    m_database->execute(QStringLiteral("UPDATE ivra_conversations SET title = ?, updated_at = ? WHERE id = ?"),
        { trimmed, unixSeconds(updatedAt), Json::uuidText(id) });
}

void SQLiteZedeRiviRepository::deleteIvraConversation(const QUuid& id)
{
    refuseIfReadOnly(readOnlyMessage);
    m_database->execute(QStringLiteral("DELETE FROM ivra_conversations WHERE id = ?"), { Json::uuidText(id) });
}

void SQLiteZedeRiviRepository::clearIvraConversations()
{
    refuseIfReadOnly(readOnlyMessage);
    m_database->execute(QStringLiteral("DELETE FROM ivra_conversations"));
}

void SQLiteZedeRiviRepository::saveIvraInvitationReceipt(const IvraInvitationReceipt& receipt)
{
    refuseIfReadOnly(readOnlyMessage);
    m_database->execute(QStringLiteral("INSERT INTO ivra_invitation_receipts (event_key, kind, disposition, occurred_at)"
                                       " VALUES (?, ?, ?, ?) ON CONFLICT(event_key) DO UPDATE SET kind = excluded.kind,"
                                       " disposition = excluded.disposition, occurred_at = excluded.occurred_at"),
        { receipt.eventKey.rawValue, receipt.kind, Json::enumName(receipt.disposition), unixSeconds(receipt.occurredAt) });
}

void SQLiteZedeRiviRepository::clearAllIvraData()
{
    refuseIfReadOnly(readOnlyMessage);
    m_database->transaction([&] {
        m_database->execute(QStringLiteral("DELETE FROM ivra_conversations"));
        m_database->execute(QStringLiteral("DELETE FROM ivra_invitation_receipts"));
    });
}

void SQLiteZedeRiviRepository::insertIvraConversationIfNeeded(const IvraConversation& conversation)
{
    m_database->execute(QStringLiteral("INSERT OR IGNORE INTO ivra_conversations"
                                       " (id, lens_kind, anchor_key, title, created_at, updated_at)"
                                       " VALUES (?, ?, ?, ?, ?, ?)"),
        { Json::uuidText(conversation.id), conversation.lens.kind(), conversation.lens.anchorKey(), conversation.title,
            unixSeconds(conversation.createdAt), unixSeconds(conversation.updatedAt) });
}

bool SQLiteZedeRiviRepository::insertIvraMessageIfNeeded(const IvraMessage& message)
{
    m_database->execute(
        QStringLiteral("INSERT OR IGNORE INTO ivra_messages (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(messageColumns),
        { Json::uuidText(message.id), Json::uuidText(message.conversationID), Json::uuidText(message.turnID),
            message.ordinal, Json::enumName(message.role), message.body, Json::enumName(message.state),
            unixSeconds(message.createdAt), message.routeVersion, message.modelVersion,
            categoryBinding(message.errorCategory) });
    return m_database->changes() > 0;
}

// The same message: its identity, its place in the conversation and what it says. Its
// state may have moved on since it was stored.
bool SQLiteZedeRiviRepository::isStoredIvraMessage(const IvraMessage& message)
{
    return m_database->scalarInt(QStringLiteral("SELECT COUNT(*) FROM ivra_messages WHERE id = ? AND conversation_id = ?"
                                                " AND turn_id = ? AND ordinal = ? AND role = ? AND body = ?"),
               { Json::uuidText(message.id), Json::uuidText(message.conversationID), Json::uuidText(message.turnID),
                   message.ordinal, Json::enumName(message.role), message.body })
        > 0;
}

void SQLiteZedeRiviRepository::touchIvraConversation(const QUuid& id, const QDateTime& at)
{
    m_database->execute(QStringLiteral("UPDATE ivra_conversations SET updated_at = ? WHERE id = ?"),
        { unixSeconds(at), Json::uuidText(id) });
}

std::optional<QString> SQLiteZedeRiviRepository::existingIvraMessageID(
    const QUuid& conversationID, const QUuid& turnID, IvraMessageRole role)
{
    std::optional<QString> id;
    m_database->query(QStringLiteral("SELECT id FROM ivra_messages WHERE conversation_id = ? AND turn_id = ?"
                                     " AND role = ? LIMIT 1"),
        { Json::uuidText(conversationID), Json::uuidText(turnID), Json::enumName(role) },
        [&](const SQLiteRow& row) { id = row.text(0); });
    return id;
}

QString SQLiteZedeRiviRepository::ivraMessageID(const QUuid& conversationID, const QUuid& turnID, IvraMessageRole role)
{
    if (auto id = existingIvraMessageID(conversationID, turnID, role))
        return *id;
    throw PersistenceError::sqlite(QStringLiteral("Ivra turn message was not persisted."));
}
