#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ProjectCatalogOrdering.h"
#include "core/planning/ProjectDetailProjection.h"
#include "core/planning/WeekPlanCalendar.h"
#include "persistence/BlockMetadataDigests.h"
#include "persistence/DirectionProjectMetadata.h"
#include "persistence/PersistedBlockMetadata.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <map>

namespace {

const QString skippedStatus = QStringLiteral("skipped");

// A catalog project is a direction's project: its metadata names a direction kind.
const QString isDirectionProject = QStringLiteral("metadata_json LIKE '%directionKind%'");

std::optional<QDateTime> later(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

} // namespace

// --- loading --------------------------------------------------------------------------

// One pass over the blocks gives both activities: the latest end (else update, else
// start) of the blocks whose primary project it is, compared as SQL's MAX compares the
// stored texts, and of the blocks that name it as secondary project.
std::vector<ProjectCatalogRecord> SQLiteZedeRiviRepository::loadProjectCatalog()
{
    std::map<QString, QByteArray> primaryActivity; // project_id text -> latest activity text
    struct SecondaryRow {
        QByteArray activity;
        size_t metadata;
    };
    std::vector<SecondaryRow> secondaryRows;
    auto digests = metadataDigests().pass(true);
    m_database->query(QStringLiteral("SELECT project_id, COALESCE(end_at, updated_at, start_at), metadata_json"
                                     " FROM time_blocks WHERE profile_id = ? AND status <> ?"),
        { profileId, skippedStatus }, [&](const SQLiteRow& row) {
            const auto projectText = row.text(0);
            const auto activity = row.bytes(1);
            if (projectText && activity) {
                auto [it, inserted] = primaryActivity.try_emplace(*projectText, *activity);
                if (!inserted && *activity > it->second)
                    it->second = *activity;
            }
            const auto metadataBytes = row.bytes(2);
            if (activity && metadataBytes)
                secondaryRows.push_back({ *activity, digests.add(*metadataBytes) });
        });
    digests.finish();

    std::vector<ProjectCatalogOrdering::Entry> entries;
    m_database->query(QStringLiteral("SELECT id, name, color_token, is_archived, metadata_json FROM projects"
                                     " WHERE profile_id = ? AND ")
            + isDirectionProject + QStringLiteral(" ORDER BY id"),
        { profileId }, [&](const SQLiteRow& row) {
            const auto idText = row.text(0);
            const auto id = Json::parseUuidText(idText.value_or(QString()));
            const auto name = row.text(1);
            const auto color = row.text(2);
            const auto metadataBytes = row.bytes(4);
            if (!id || !name || !color || !metadataBytes)
                return;
            const DirectionProjectMetadata metadata = decodeDirectionProjectMetadata(*metadataBytes);
            if (metadata.directionKind == DirectionKind::pending)
                return;
            std::optional<QDateTime> lastActivity;
            if (const auto found = primaryActivity.find(*idText); found != primaryActivity.end())
                lastActivity = date(QString::fromUtf8(found->second));
            entries.push_back({ ProjectCatalogRecord { *id, *name, ProjectCatalogRecord::storedColorToken(*color),
                                    projectLifecycleStatus(row.integer(3)), lastActivity },
                metadata.sortIndex });
        });

    // Time as the secondary project of a block counts as activity too.
    std::map<QUuid, QDateTime> secondaryActivity;
    for (const SecondaryRow& row : secondaryRows) {
        const BlockMetadataDigest& metadata = digests[row.metadata];
        if (!metadata.secondaryProjectID)
            continue;
        const QDateTime activity = date(QString::fromUtf8(row.activity));
        auto [it, inserted] = secondaryActivity.try_emplace(*metadata.secondaryProjectID, activity);
        if (!inserted && activity > it->second)
            it->second = activity;
    }

    auto records = ProjectCatalogOrdering::sorted(std::move(entries), QLocale().name());
    for (ProjectCatalogRecord& record : records) {
        if (const auto found = secondaryActivity.find(record.id); found != secondaryActivity.end())
            record.lastActivityAt = later(record.lastActivityAt, found->second);
    }
    return records;
}

std::unique_ptr<SQLiteZedeRiviRepository> SQLiteZedeRiviRepository::openReadSnapshot() const
{
    if (!m_database || !m_database->isOpen())
        throw PersistenceError::sqlite(QStringLiteral("SQLite database is closed."));
    auto snapshot = std::make_unique<SQLiteZedeRiviRepository>(ReadOnly { m_database->filePath() }, m_environment);
    // A deferred read transaction takes the log's state at its first read and keeps it until
    // the connection ends; the write-ahead log lets writers go on meanwhile.
    snapshot->m_database->executeBatch(QStringLiteral("BEGIN DEFERRED;"));
    snapshot->m_database->scalarInt(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    return snapshot;
}

void SQLiteZedeRiviRepository::adoptMetadataDigests(SQLiteZedeRiviRepository& other)
{
    if (!other.m_metadataDigests || other.m_metadataDigests == m_metadataDigests)
        return;
    if (!m_metadataDigests)
        m_metadataDigests = std::move(other.m_metadataDigests);
    else
        m_metadataDigests->adopt(std::move(*other.m_metadataDigests));
    other.m_metadataDigests.reset();
}

ProjectDetailSnapshot SQLiteZedeRiviRepository::loadProjectDetail(
    const QUuid& projectID, const QDateTime& now, const Calendar& calendar)
{
    struct Row {
        QUuid id;
        std::optional<QString> projectText;
        QString startText;
        QString endText;
        QString title;
        size_t metadata;
    };
    std::vector<Row> rows;
    auto digests = metadataDigests().pass(true);
    m_database->query(QStringLiteral("SELECT id, project_id, start_at, COALESCE(end_at, updated_at, start_at), title,"
                                     " metadata_json FROM time_blocks WHERE profile_id = ? AND status <> ?"
                                     " ORDER BY start_at ASC"),
        { profileId, skippedStatus }, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto startText = row.text(2);
            const auto endText = row.text(3);
            const auto title = row.text(4);
            const auto metadataBytes = row.bytes(5);
            if (!id || !startText || !endText || !title || !metadataBytes)
                return;
            rows.push_back({ *id, row.text(1), *startText, *endText, *title, digests.add(*metadataBytes) });
        });
    digests.finish();

    std::vector<ProjectDetailProjection::BlockRow> blocks;
    for (const Row& row : rows) {
        const BlockMetadataDigest& metadata = digests[row.metadata];
        ProjectDetailProjection::BlockRow block { row.id, Json::parseUuidText(row.projectText.value_or(QString())), {},
            {}, row.title, metadata.secondaryProjectID, metadata.secondaryProjectFraction };
        // Every block's times are read: one that cannot be read fails the load, whichever
        // project it belongs to.
        block.startAt = date(row.startText);
        block.endAt = date(row.endText);
        if (ProjectDetailProjection::share(block, projectID))
            blocks.push_back(std::move(block));
    }

    const QString weekKey = ActionFeedbackCalendar::weekKey(now, calendar);
    if (!WeekPlanCalendar::interval(weekKey, calendar))
        throw PersistenceError::invalidMetadata(QString::fromUtf8(ProjectDetailProjection::currentWeekMessage));

    std::optional<ProjectWeeklyContext> context;
    m_database->query(QStringLiteral("SELECT goal_text, time_reference_kind, duration_minutes, order_position, updated_at"
                                     " FROM project_weekly_contexts WHERE profile_id = ? AND local_week_start_key = ?"
                                     " AND project_id = ? LIMIT 1"),
        { profileId, weekKey, Json::uuidText(projectID) }, [&](const SQLiteRow& row) {
            const auto updatedText = row.text(4);
            if (!updatedText)
                return;
            ProjectWeeklyContext stored;
            stored.localWeekStartKey = weekKey;
            stored.projectID = projectID;
            stored.goalText = row.text(0);
            stored.timeReferenceKind = Json::enumFromName<WeeklyTimeReferenceKind>(row.text(1).value_or(QString()));
            if (stored.timeReferenceKind)
                stored.durationMinutes = row.int64(2);
            stored.order = row.int64(3);
            stored.isInDirection = true;
            stored.updatedAt = date(*updatedText);
            context = stored;
        });

    try {
        return ProjectDetailProjection::make(projectID, blocks, now, calendar, context);
    } catch (const ProjectDetailProjection::WeekError& error) {
        throw PersistenceError::invalidMetadata(error.message());
    }
}

// --- changing -------------------------------------------------------------------------

void SQLiteZedeRiviRepository::updateCatalogProject(
    const QString& assignment, const SQLiteBinding& value, const QUuid& projectID)
{
    m_database->execute(QStringLiteral("UPDATE projects SET ") + assignment
            + QStringLiteral(" = ?, updated_at = ? WHERE profile_id = ? AND id = ? AND ") + isDirectionProject,
        { value, nowText(), profileId, Json::uuidText(projectID) });
}

void SQLiteZedeRiviRepository::setProjectStatus(ProjectLifecycleStatus status, const QUuid& projectID)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot change Project status."));
    updateCatalogProject(QStringLiteral("is_archived"), archivedFlag(status), projectID);
}

void SQLiteZedeRiviRepository::setProjectColor(ThemeColorToken colorToken, const QUuid& projectID)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot change Project color."));
    updateCatalogProject(QStringLiteral("color_token"), Json::enumName(colorToken), projectID);
}

void SQLiteZedeRiviRepository::setProjectName(const QString& name, const QUuid& projectID)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot change Project name."));
    updateCatalogProject(QStringLiteral("name"), name, projectID);
}

// A block of the deleted project moves to its secondary project, a block with it as
// secondary keeps its primary alone. A secondary that is the deleted project itself, or
// that has no project row, is dropped instead of being promoted: the block's reference
// to it would fail the final delete on the foreign key, every time.
void SQLiteZedeRiviRepository::detachBlocksFromProject(const QUuid& projectID, const QString& moment)
{
    QSet<QUuid> storedProjects;
    m_database->query(QStringLiteral("SELECT id FROM projects WHERE profile_id = ?"), { profileId },
        [&](const SQLiteRow& row) {
            if (const auto id = Json::parseUuidText(row.text(0).value_or(QString())))
                storedProjects.insert(*id);
        });

    struct Row {
        QString id;
        std::optional<QString> primaryText;
        size_t metadata;
    };
    std::vector<Row> rows;
    auto digests = metadataDigests().pass(true);
    m_database->query(QStringLiteral("SELECT id, project_id, metadata_json FROM time_blocks WHERE profile_id = ?"),
        { profileId }, [&](const SQLiteRow& row) {
            const auto idText = row.text(0);
            const auto metadataBytes = row.bytes(2);
            if (!idText || !Json::parseUuidText(*idText) || !metadataBytes)
                return;
            rows.push_back({ *idText, row.text(1), digests.add(*metadataBytes) });
        });
    digests.finish();

    struct Change {
        QString id;
        SQLiteBinding primary;
    };
    std::vector<Change> changes;
    for (const Row& row : rows) {
        const auto secondary = digests[row.metadata].secondaryProjectID;
        if (Json::parseUuidText(row.primaryText.value_or(QString())) == projectID) {
            SQLiteBinding promoted;
            if (secondary && *secondary != projectID && storedProjects.contains(*secondary))
                promoted = Json::uuidText(*secondary);
            changes.push_back({ row.id, promoted });
        } else if (secondary == projectID) {
            changes.push_back({ row.id, row.primaryText });
        }
    }

    for (const Change& change : changes) {
        std::optional<QByteArray> stored;
        m_database->query(QStringLiteral("SELECT metadata_json FROM time_blocks WHERE profile_id = ? AND id = ?"),
            { profileId, change.id }, [&](const SQLiteRow& row) { stored = row.bytes(0); });
        PersistedBlockMetadata metadata = decodeMetadata(stored.value_or(QByteArray()));
        metadata.secondaryProjectID.reset();
        metadata.secondaryProjectFraction.reset();
        m_database->execute(QStringLiteral("UPDATE time_blocks SET project_id = ?, metadata_json = ?, updated_at = ?"
                                           " WHERE profile_id = ? AND id = ?"),
            { change.primary, encodeJSON(metadata), moment, profileId, change.id });
    }
    // Rows the pass above could not read still must not keep the project.
    m_database->execute(QStringLiteral("UPDATE time_blocks SET project_id = NULL, updated_at = ?"
                                       " WHERE profile_id = ? AND project_id = ?"),
        { moment, profileId, Json::uuidText(projectID) });
}

void SQLiteZedeRiviRepository::deleteProject(const QUuid& projectID)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot delete Project."));
    const QString id = Json::uuidText(projectID);
    m_database->transaction([&] {
        const QString moment = nowText();
        detachBlocksFromProject(projectID, moment);
        for (const char* table : { "focus_sessions", "action_todos", "backlog_items", "action_todo_recurrences" }) {
            m_database->execute(QStringLiteral("UPDATE %1 SET project_id = NULL, updated_at = ?"
                                               " WHERE profile_id = ? AND project_id = ?")
                                    .arg(QLatin1String(table)),
                { moment, profileId, id });
        }
        for (const char* table : { "intentions", "project_affinity_observations", "project_weekly_contexts" }) {
            m_database->execute(
                QStringLiteral("DELETE FROM %1 WHERE profile_id = ? AND project_id = ?").arg(QLatin1String(table)),
                { profileId, id });
        }
        m_database->execute(
            QStringLiteral("DELETE FROM projects WHERE profile_id = ? AND id = ? AND ") + isDirectionProject,
            { profileId, id });
    });
}
