#include "persistence/BreakSessionMetadata.h"
#include "persistence/DecodedByBytes.h"
#include "persistence/FocusSessionMetadata.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "persistence/StoredDayBlockRows.h"

#include <map>
#include <set>

namespace {

const QString inferredSource = QStringLiteral("inferred");

FocusSessionMetadata metadataOf(const FocusSession& session)
{
    FocusSessionMetadata metadata;
    metadata.scene = session.scene;
    metadata.plannedDuration = session.plannedDuration;
    metadata.pausedAt = session.pausedAt;
    metadata.accumulatedPausedDuration = session.accumulatedPausedDuration;
    metadata.isMuted = session.isMuted;
    metadata.intention = session.intention;
    metadata.projectID = session.projectID;
    return metadata;
}

} // namespace

void SQLiteZedeRiviRepository::saveFocusSession(const FocusSession& session)
{
    const QString moment = nowText();
    const QString metadata = encodeJSON(metadataOf(session));
    const QString id = Json::uuidText(session.id);
    m_database->transaction([&] {
        upsertProfile();
        m_database->execute(
            QStringLiteral("INSERT OR REPLACE INTO focus_sessions (id, profile_id, started_at, ended_at, project_id,"
                           " label, sound_mode, linked_block_id, source, metadata_json, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                           " COALESCE((SELECT created_at FROM focus_sessions WHERE id = ?), ?), ?)"),
            { id, profileId, stored(session.startedAt), stored(session.endedAt), nullptr, QString(),
                Json::enumName(session.sound), nullptr, QStringLiteral("manual"), metadata, id, moment, moment });
    });
}

std::vector<FocusTimelineSession> SQLiteZedeRiviRepository::loadFocusSessions(const QDateTime& from, const QDateTime& to)
{
    if (m_environment.reusesWork && !m_focusMetadataByBytes)
        m_focusMetadataByBytes = std::make_shared<DecodedByBytes<FocusSessionMetadata>>();
    const auto metadataOf = [this](const QByteArray& bytes) {
        const auto decode = [](const QByteArray& b) { return decodeJSON<FocusSessionMetadata>(b); };
        return m_focusMetadataByBytes ? m_focusMetadataByBytes->get(bytes, decode) : decode(bytes);
    };
    // Every refresh reads the day's sessions twice (the redraft and the focus timeline); rows
    // that no statement changed since are not read again.
    const QString fromText = stored(from);
    const QString toText = stored(to);
    const std::int64_t version = m_environment.reusesWork ? m_database->dataVersion() : 0;
    const std::uint64_t writes = m_database->writesNaming(QStringLiteral("focus_sessions"));
    if (const auto& last = m_lastFocusLoad; last && last->from == fromText && last->to == toText
        && last->dataVersion == version && last->writes == writes)
        return last->sessions;
    m_lastFocusLoad.reset();
    std::vector<FocusTimelineSession> sessions;
    m_database->query(
        QStringLiteral("SELECT id, started_at, ended_at, sound_mode, source, metadata_json FROM focus_sessions"
                       " WHERE profile_id = ? AND started_at < ? AND (ended_at IS NULL OR ended_at > ?)"
                       " ORDER BY started_at ASC"),
        { profileId, stored(to), stored(from) }, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto startText = row.text(1);
            if (!id || !startText)
                return;
            const QDateTime startedAt = date(*startText);
            const std::optional<QDateTime> endedAt = optionalDate(row.text(2));
            const bool inferred = row.text(4) == inferredSource;
            const auto metadataBytes = row.bytes(5);
            const FocusSessionMetadata metadata
                = metadataBytes ? metadataOf(*metadataBytes) : FocusSessionMetadata {};
            if (inferred) {
                if (!endedAt)
                    return;
                sessions.push_back(
                    FocusTimelineSession::inferred({ *id, startedAt, *endedAt, metadata.inferenceEvidence }));
                return;
            }
            const auto soundText = row.text(3);
            const SoundMode sound
                = (soundText ? Json::enumFromName<SoundMode>(*soundText) : std::nullopt).value_or(SoundMode::silent);
            sessions.push_back(FocusTimelineSession::manual(FocusSession(*id, startedAt, endedAt,
                metadata.scene.value_or(FocusScene::develop), sound, metadata.plannedDuration.value_or(FocusDuration::open),
                metadata.pausedAt, metadata.accumulatedPausedDuration.value_or(0.0), metadata.isMuted.value_or(false),
                metadata.intention, metadata.projectID)));
        });
    if (m_environment.reusesWork)
        m_lastFocusLoad = std::make_shared<LoadedFocusSessions>(
            LoadedFocusSessions { fromText, toText, version, writes, sessions });
    return sessions;
}

// Derived data that the next refresh recomputes: the commit does not wait for the disk,
// and the very sessions this connection wrote last, still stored as written, are not
// written again.
void SQLiteZedeRiviRepository::replaceInferredFocusSessions(
    const std::vector<InferredFocusSession>& sessions, const QDateTime& from, const QDateTime& to)
{
    const QString fromText = stored(from);
    const QString toText = stored(to);
    const auto& last = m_lastInferredFocusWrite;
    if (m_environment.reusesWork && last && last->from == fromText && last->to == toText
        && last->writes == m_database->writesNaming(QStringLiteral("focus_sessions")) && last->sessions == sessions
        && last->dataVersion == m_database->dataVersion())
        return;
    // The rows as this connection last wrote them, still unchanged: only the sessions that
    // differ are written (a live session's end moves on each minute), which leaves the same
    // sessions as the whole replacement.
    std::shared_ptr<const WrittenInferredFocusSessions> known;
    if (m_environment.reusesWork && last && last->from == fromText && last->to == toText
        && last->writes == m_database->writesNaming(QStringLiteral("focus_sessions"))
        && last->dataVersion == m_database->dataVersion())
        known = last;
    m_lastInferredFocusWrite.reset();
    const QString moment = nowText();
    std::int64_t version = 0;
    const auto insert = [&](const InferredFocusSession& session) {
        FocusSessionMetadata metadata;
        metadata.inferenceEvidence = session.evidence;
        m_database->execute(
            QStringLiteral("INSERT INTO focus_sessions (id, profile_id, started_at, ended_at, project_id, label,"
                           " sound_mode, linked_block_id, source, metadata_json, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, NULL, '', 'silent', NULL, ?, ?, ?, ?)"),
            { Json::uuidText(session.id), profileId, stored(session.startedAt), stored(session.endedAt),
                inferredSource, encodeJSON(metadata), moment, moment });
    };
    if (known) {
        std::map<QUuid, const InferredFocusSession*> before;
        for (const auto& session : known->sessions)
            before.emplace(session.id, &session);
        std::set<QUuid> kept;
        for (const auto& session : sessions)
            kept.insert(session.id);
        m_database->transaction(
            [&] {
                version = m_database->dataVersion();
                for (const auto& [id, session] : before) {
                    if (kept.count(id) == 0)
                        m_database->execute(
                            QStringLiteral("DELETE FROM focus_sessions WHERE id = ? AND profile_id = ? AND source = ?"
                                           " AND started_at < ? AND (ended_at IS NULL OR ended_at > ?)"),
                            { Json::uuidText(id), profileId, inferredSource, toText, fromText });
                }
                for (const auto& session : sessions) {
                    const auto found = before.find(session.id);
                    if (found == before.end()) {
                        insert(session);
                    } else if (!(*found->second == session)) {
                        FocusSessionMetadata metadata;
                        metadata.inferenceEvidence = session.evidence;
                        m_database->execute(
                            QStringLiteral("UPDATE focus_sessions SET started_at = ?, ended_at = ?, metadata_json = ?,"
                                           " updated_at = ? WHERE id = ? AND profile_id = ? AND source = ?"),
                            { stored(session.startedAt), stored(session.endedAt), encodeJSON(metadata), moment,
                                Json::uuidText(session.id), profileId, inferredSource });
                    }
                }
            },
            SQLiteDurability::derived);
        if (m_environment.reusesWork)
            m_lastInferredFocusWrite = std::make_shared<WrittenInferredFocusSessions>(WrittenInferredFocusSessions {
                fromText, toText, version, m_database->writesNaming(QStringLiteral("focus_sessions")), sessions });
        return;
    }
    m_database->transaction(
        [&] {
            version = m_database->dataVersion();
            upsertProfile();
            m_database->execute(QStringLiteral("DELETE FROM focus_sessions WHERE profile_id = ? AND source = ?"
                                               " AND started_at < ? AND (ended_at IS NULL OR ended_at > ?)"),
                { profileId, inferredSource, toText, fromText });
            for (const auto& session : sessions)
                insert(session);
        },
        SQLiteDurability::derived);
    if (m_environment.reusesWork)
        m_lastInferredFocusWrite = std::make_shared<WrittenInferredFocusSessions>(WrittenInferredFocusSessions {
            fromText, toText, version, m_database->writesNaming(QStringLiteral("focus_sessions")), sessions });
}

std::vector<BreakSession> SQLiteZedeRiviRepository::loadBreakSessions(const QDateTime& from, const QDateTime& to)
{
    std::vector<BreakSession> sessions;
    m_database->query(QStringLiteral("SELECT id, started_at, ended_at, source, metadata_json FROM break_sessions"
                                     " WHERE profile_id = ? AND started_at < ? AND ended_at > ?"
                                     " ORDER BY started_at ASC"),
        { profileId, stored(to), stored(from) }, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto startText = row.text(1);
            const auto endText = row.text(2);
            if (!id || !startText || !endText)
                return;
            const auto metadataBytes = row.bytes(4);
            const BreakSessionMetadata metadata
                = metadataBytes ? decodeJSON<BreakSessionMetadata>(*metadataBytes) : BreakSessionMetadata {};
            BreakSession session;
            session.id = *id;
            session.startedAt = date(*startText);
            session.endedAt = date(*endText);
            session.source
                = row.text(3) == QStringLiteral("manual") ? BreakSessionSource::manual : BreakSessionSource::automatic;
            session.governingLabelID = metadata.governingLabelID;
            session.idleEventID = metadata.idleEventID;
            sessions.push_back(session);
        });
    return sessions;
}

void SQLiteZedeRiviRepository::saveBreakSessions(const std::vector<BreakSession>& sessions)
{
    const QString moment = nowText();
    m_database->transaction([&] {
        upsertProfile();
        for (const auto& session : sessions) {
            if (!(session.endedAt > session.startedAt))
                continue;
            const QString id = Json::uuidText(session.id);
            m_database->execute(
                QStringLiteral("INSERT OR REPLACE INTO break_sessions (id, profile_id, started_at, ended_at, source,"
                               " metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?,"
                               " COALESCE((SELECT created_at FROM break_sessions WHERE id = ?), ?), ?)"),
                { id, profileId, stored(session.startedAt), stored(session.endedAt), Json::enumName(session.source),
                    encodeJSON(BreakSessionMetadata { session.governingLabelID, session.idleEventID }), id, moment,
                    moment });
        }
    });
}

template <typename T>
T SQLiteZedeRiviRepository::loadSetting(const QString& key, const T& defaultValue)
{
    std::optional<T> found;
    m_database->query(QStringLiteral("SELECT value_json FROM settings WHERE profile_id = ? AND key = ?"),
        { profileId, key }, [&](const SQLiteRow& row) {
            if (const auto bytes = row.bytes(0))
                found = decodeJSON<T>(*bytes);
        });
    return found.value_or(defaultValue);
}

FocusInferenceConfiguration SQLiteZedeRiviRepository::loadFocusInferenceConfiguration(
    const FocusInferenceConfiguration& defaultValue)
{
    return loadSetting(QStringLiteral("automatic_focus_inference"), defaultValue);
}

AutomaticBreakDetectionConfiguration SQLiteZedeRiviRepository::loadAutomaticBreakDetectionConfiguration(
    const AutomaticBreakDetectionConfiguration& defaultValue)
{
    return loadSetting(QStringLiteral("automatic_break_detection"), defaultValue);
}
