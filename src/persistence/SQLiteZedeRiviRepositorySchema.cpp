#include "core/ProjectColorAllocation.h"
#include "core/planning/ProjectCatalogOrdering.h"
#include "persistence/DatabaseSchema.h"
#include "persistence/DirectionProjectMetadata.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

QString versionCheck(int version)
{
    return QStringLiteral("SELECT COUNT(*) FROM schema_migrations WHERE version = %1").arg(version);
}

// A key names a real Sunday in the day key form.
QString qualifiesAsSundayKey(const QString& column)
{
    return QStringLiteral("(length(%1) = 10 AND %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'"
                          " AND strftime('%Y-%m-%d', %1, '+0 days') = %1 AND strftime('%w', %1) = '0')")
        .arg(column);
}

} // namespace

void SQLiteZedeRiviRepository::applySchema()
{
    refuseNewerSchema();
    m_database->executeBatch(DatabaseSchema::baseScript());
    for (const auto& addition : DatabaseSchema::columnAdditions) {
        const QString table = QString::fromUtf8(addition.table);
        const QString definition = QString::fromUtf8(addition.definition);
        // Another connection may be adding the same column to the same old file right now:
        // the addition is made under the write lock, after looking again.
        if (!hasColumn(table, definition))
            m_database->transaction([&] { addColumnIfMissing(table, definition); });
    }

    runVersionStep(11, [this] { migrateStableProjectColors(); });
    runVersionStep(12, [this] { migrateSundayWeekKeys(); });
    runVersionStep(13, [this] { migrateRecurringTodos(); });
    runVersionStep(14, [this] { m_database->executeBatch(DatabaseSchema::ivraScript()); });
    runVersionStep(15, [this] { m_database->executeBatch(DatabaseSchema::morningThoughtsTable()); });
    runVersionStep(16, [this] { m_database->executeBatch(DatabaseSchema::dailyReviewDraftsTable()); });
}

// A file written by a later version of the program is never touched: its tables may mean
// something this version does not know. Reading sqlite_master first also turns a file
// that is not a database into a clear error before anything is written.
void SQLiteZedeRiviRepository::refuseNewerSchema()
{
    const bool hasVersions = m_database->scalarInt(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'"));
    if (!hasVersions)
        return;
    const std::int64_t newest = m_database->scalarInt(QStringLiteral("SELECT MAX(version) FROM schema_migrations"));
    if (newest > DatabaseSchema::currentVersion)
        throw PersistenceError::sqlite(
            QStringLiteral("Database schema version %1 is newer than the supported version %2.")
                .arg(newest)
                .arg(DatabaseSchema::currentVersion));
}

bool SQLiteZedeRiviRepository::hasColumn(const QString& table, const QString& definition)
{
    const QString column = definition.section(QLatin1Char(' '), 0, 0);
    bool present = false;
    m_database->query(QStringLiteral("PRAGMA table_info(%1)").arg(table), {}, [&](const SQLiteRow& row) {
        if (row.text(1) == column)
            present = true;
    });
    return present;
}

void SQLiteZedeRiviRepository::addColumnIfMissing(const QString& table, const QString& definition)
{
    if (!hasColumn(table, definition))
        m_database->execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition));
}

// Each step runs once per file, in one transaction. The version is read again inside the
// transaction: a second connection that upgraded the same file between the first check and
// the write lock makes this step a no-op instead of a failure.
void SQLiteZedeRiviRepository::runVersionStep(int version, const std::function<void()>& body)
{
    if (m_database->scalarInt(versionCheck(version)) != 0)
        return;
    m_database->transaction([&] {
        if (m_database->scalarInt(versionCheck(version)) != 0)
            return;
        body();
        m_database->execute(
            QStringLiteral("INSERT INTO schema_migrations(version, applied_at) VALUES (%1, ?)").arg(version),
            { nowText() });
    });
}

// The projects of the catalog in the order loadProjectCatalog() gives them: direction
// projects other than the pending one, read in identifier order, then by saved position and
// by name in the user's order (a stable sort, so equal ones keep the identifier order).
std::vector<ProjectColorCandidate> SQLiteZedeRiviRepository::catalogColorCandidates()
{
    std::vector<ProjectCatalogOrdering::Entry> entries;
    m_database->query(QStringLiteral("SELECT id, name, color_token, metadata_json FROM projects"
                                     " WHERE profile_id = ? AND metadata_json LIKE '%directionKind%' ORDER BY id"),
        { profileId }, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto name = row.text(1);
            const auto color = row.text(2);
            const auto metadataBytes = row.bytes(3);
            if (!id || !name || !color || !metadataBytes)
                return;
            const auto metadata = decodeDirectionProjectMetadata(*metadataBytes);
            if (metadata.directionKind == DirectionKind::pending)
                return;
            ProjectCatalogRecord record;
            record.id = *id;
            record.name = *name;
            record.colorToken = ProjectCatalogRecord::storedColorToken(*color);
            entries.push_back({ std::move(record), metadata.sortIndex });
        });
    std::vector<ProjectColorCandidate> candidates;
    candidates.reserve(entries.size());
    for (const ProjectCatalogRecord& record : ProjectCatalogOrdering::sorted(std::move(entries), QLocale().name()))
        candidates.push_back({ record.id, record.colorToken, true });
    return candidates;
}

// Projects that share a colour are told apart once: the first in catalog order keeps it.
void SQLiteZedeRiviRepository::migrateStableProjectColors()
{
    const auto candidates = catalogColorCandidates();
    const auto assignments = ProjectColorAllocation::stableAssignments(candidates);
    for (const ProjectColorCandidate& candidate : candidates) {
        const auto assigned = assignments.find(candidate.id);
        if (assigned == assignments.end() || assigned->second == candidate.colorToken)
            continue;
        m_database->execute(QStringLiteral("UPDATE projects SET color_token = ? WHERE profile_id = ? AND id = ?"),
            { Json::enumName(assigned->second), profileId, Json::uuidText(candidate.id) });
    }
}

void SQLiteZedeRiviRepository::migrateSundayWeekKeys()
{
    m_database->execute(
        QStringLiteral("UPDATE project_weekly_contexts SET local_week_start_key = date(local_week_start_key, '+1 day')"
                       " WHERE %1 AND NOT EXISTS (SELECT 1 FROM project_weekly_contexts AS other"
                       " WHERE other.profile_id = project_weekly_contexts.profile_id"
                       " AND other.project_id = project_weekly_contexts.project_id"
                       " AND other.local_week_start_key = date(project_weekly_contexts.local_week_start_key, '+1 day'))")
            .arg(qualifiesAsSundayKey(QStringLiteral("local_week_start_key"))));
    m_database->execute(
        QStringLiteral("UPDATE weekly_feedback_judgments SET local_week_start_key = date(local_week_start_key, '+1 day')"
                       " WHERE %1 AND NOT EXISTS (SELECT 1 FROM weekly_feedback_judgments AS other"
                       " WHERE other.profile_id = weekly_feedback_judgments.profile_id"
                       " AND other.local_week_start_key = date(weekly_feedback_judgments.local_week_start_key, '+1 day'))")
            .arg(qualifiesAsSundayKey(QStringLiteral("local_week_start_key"))));
    m_database->execute(QStringLiteral("UPDATE action_todos SET address_key = date(address_key, '+1 day')"
                                       " WHERE address_kind = 'week' AND %1")
                            .arg(qualifiesAsSundayKey(QStringLiteral("address_key"))));
}

void SQLiteZedeRiviRepository::migrateRecurringTodos()
{
    m_database->executeBatch(DatabaseSchema::recurrenceTableScript());
    for (const auto& addition : DatabaseSchema::recurrenceColumns)
        addColumnIfMissing(QString::fromUtf8(addition.table), QString::fromUtf8(addition.definition));
    m_database->execute(DatabaseSchema::recurrenceDateIndex());
}
