#include "persistence/SQLiteZedeRiviRepository.h"

#include <algorithm>

namespace {

constexpr std::int64_t keptObservations = 500;

} // namespace

// Ties in created_at fall to the later insert, the same way for loading and for keeping
// the newest observations, so the loaded ones are the kept ones.
std::vector<ProjectAffinityObservation> SQLiteZedeRiviRepository::loadProjectAffinityObservations(std::int64_t limit)
{
    std::vector<ProjectAffinityObservation> observations;
    m_database->query(QStringLiteral("SELECT id, project_id, block_id, source, signature_json, created_at"
                                     " FROM project_affinity_observations WHERE profile_id = ?"
                                     " ORDER BY created_at DESC, rowid DESC LIMIT ?"),
        { profileId, std::max<std::int64_t>(0, limit) }, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto projectID = Json::parseUuidText(row.text(1).value_or(QString()));
            const auto blockID = Json::parseUuidText(row.text(2).value_or(QString()));
            const auto source = Json::enumFromName<ProjectAffinityObservationSource>(row.text(3).value_or(QString()));
            const auto signatureBytes = row.bytes(4);
            const auto createdText = row.text(5);
            if (!id || !projectID || !blockID || !source || !signatureBytes || !createdText)
                return;
            auto signature = decodeJSON<ProjectAffinitySignature>(*signatureBytes);
            observations.push_back({ *id, *projectID, *blockID, *source, std::move(signature), date(*createdText) });
        });
    return observations;
}

// A stored configuration that was switched off is switched back on under the next
// generation, so that decisions taken before are recognised as obsolete. Inside a save
// this runs in the save's transaction.
ProjectLearningConfiguration SQLiteZedeRiviRepository::loadProjectLearningConfiguration()
{
    const auto read = [&] {
        std::optional<ProjectLearningConfiguration> stored;
        m_database->query(QStringLiteral("SELECT enabled, generation, reset_generation"
                                         " FROM project_learning_configuration WHERE profile_id = ?"),
            { profileId }, [&](const SQLiteRow& row) {
                stored = ProjectLearningConfiguration { row.int64(0) != 0, row.int64(1), row.int64(2) };
            });
        return stored;
    };
    const auto stored = read();
    if (!stored)
        return ProjectLearningConfiguration::withoutStoredRow();
    if (stored->enabled)
        return *stored;
    if (m_isReadOnly)
        throw PersistenceError::sqlite(QStringLiteral("Project learning upgrade requires writable storage."));
    m_database->execute(QStringLiteral("UPDATE project_learning_configuration SET enabled = 1,"
                                       " generation = generation + 1 WHERE profile_id = ? AND enabled = 0"),
        { profileId });
    return read().value_or(ProjectLearningConfiguration::withoutStoredRow());
}

void SQLiteZedeRiviRepository::saveProjectAffinityObservation(
    const ProjectAffinityObservation& observation, std::int64_t expectedGeneration)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save Project affinity observations."));
    const QString id = Json::uuidText(observation.id);
    const QString projectID = Json::uuidText(observation.projectID);
    const QString signature = encodeJSON(observation.signature);
    m_database->transaction([&] {
        upsertProfile();
        const ProjectLearningConfiguration configuration = loadProjectLearningConfiguration();
        if (!configuration.enabled || configuration.generation != expectedGeneration)
            throw PersistenceError::sqlite(QStringLiteral("Project learning decision is disabled or obsolete."));

        // A choice replaces the block's earlier choices and anything said about the same
        // project; a rejection replaces only an earlier choice of the same project.
        const std::int64_t isSelection
            = observation.source == ProjectAffinityObservationSource::manualSelection ? 1 : 0;
        m_database->execute(
            QStringLiteral("DELETE FROM project_affinity_observations WHERE profile_id = ? AND block_id = ?"
                           " AND ((? = 1 AND (source = 'manualSelection' OR project_id = ?))"
                           " OR (? = 0 AND source = 'manualSelection' AND project_id = ?))"),
            { profileId, Json::uuidText(observation.blockID), isSelection, projectID, isSelection, projectID });
        m_database->execute(
            QStringLiteral("INSERT INTO project_affinity_observations (id, profile_id, project_id, block_id, source,"
                           " signature_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"
                           " ON CONFLICT(id) DO UPDATE SET project_id = excluded.project_id,"
                           " source = excluded.source, signature_json = excluded.signature_json,"
                           " created_at = excluded.created_at"),
            { id, profileId, projectID, Json::uuidText(observation.blockID), Json::enumName(observation.source),
                signature, stored(observation.createdAt) });
        m_database->execute(
            QStringLiteral("DELETE FROM project_affinity_observations WHERE profile_id = ? AND id NOT IN"
                           " (SELECT id FROM project_affinity_observations WHERE profile_id = ?"
                           " ORDER BY created_at DESC, rowid DESC LIMIT ?)"),
            { profileId, profileId, keptObservations });
    });
}
