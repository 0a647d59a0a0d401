#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ProjectCatalogOrdering.h"
#include "core/planning/ProjectDetailProjection.h"
#include "core/planning/WeekPlanCalendar.h"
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

std::vector<ProjectCatalogRecord> SQLiteZedeRiviRepository::loadProjectCatalog()
{
    std::vector<ProjectCatalogOrdering::Entry> entries;
    m_database->query(
        QStringLiteral("SELECT projects.id, projects.name, projects.color_token, projects.is_archived,"
                       " projects.metadata_json,"
                       " MAX(COALESCE(time_blocks.end_at, time_blocks.updated_at, time_blocks.start_at))"
                       " FROM projects LEFT JOIN time_blocks ON time_blocks.profile_id = projects.profile_id"
                       " AND time_blocks.project_id = projects.id AND time_blocks.status <> ?"
                       " WHERE projects.profile_id = ? AND projects.")
            + isDirectionProject
            + QStringLiteral(" GROUP BY projects.id, projects.name, projects.color_token, projects.is_archived,"
                             " projects.metadata_json"),
        { skippedStatus, profileId }, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto name = row.text(1);
            const auto color = row.text(2);
            const auto metadataBytes = row.bytes(4);
            if (!id || !name || !color || !metadataBytes)
                return;
            const DirectionProjectMetadata metadata = decodeDirectionProjectMetadata(*metadataBytes);
            if (metadata.directionKind == DirectionKind::pending)
                return;
            entries.push_back({ ProjectCatalogRecord { *id, *name, ProjectCatalogRecord::storedColorToken(*color),
                                    projectLifecycleStatus(row.integer(3)), optionalDate(row.text(5)) },
                metadata.sortIndex });
        });

    // Time as the secondary project of a block counts as activity too.
    std::map<QUuid, QDateTime> secondaryActivity;
    m_database->query(QStringLiteral("SELECT COALESCE(end_at, updated_at, start_at), metadata_json FROM time_blocks"
                                     " WHERE profile_id = ? AND status <> ?"),
        { profileId, skippedStatus }, [&](const SQLiteRow& row) {
            const auto activityText = row.text(0);
            const auto metadataBytes = row.bytes(1);
            if (!activityText || !metadataBytes)
                return;
            const PersistedBlockMetadata metadata = decodeMetadata(*metadataBytes);
            if (!metadata.secondaryProjectID)
                return;
            const QDateTime activity = date(*activityText);
            auto [it, inserted] = secondaryActivity.try_emplace(*metadata.secondaryProjectID, activity);
            if (!inserted && activity > it->second)
                it->second = activity;
        });

    auto records = ProjectCatalogOrdering::sorted(std::move(entries), QLocale().name());
    for (ProjectCatalogRecord& record : records) {
        if (const auto found = secondaryActivity.find(record.id); found != secondaryActivity.end())
            record.lastActivityAt = later(record.lastActivityAt, found->second);
    }
    return records;
}

ProjectDetailSnapshot SQLiteZedeRiviRepository::loadProjectDetail(
    const QUuid& projectID, const QDateTime& now, const Calendar& calendar)
{
    std::vector<ProjectDetailProjection::BlockRow> blocks;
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
            const PersistedBlockMetadata metadata = decodeMetadata(*metadataBytes);
            ProjectDetailProjection::BlockRow block { *id, Json::parseUuidText(row.text(1).value_or(QString())), {}, {},
                *title, metadata.secondaryProjectID, metadata.secondaryProjectFraction };
            // Only the blocks that count for the project need their times.
            if (!ProjectDetailProjection::share(block, projectID))
                return;
            block.startAt = date(*startText);
            block.endAt = date(*endText);
            blocks.push_back(std::move(block));
        });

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

    struct Change {
        QString id;
        SQLiteBinding primary;
        PersistedBlockMetadata metadata;
    };
    std::vector<Change> changes;
    m_database->query(QStringLiteral("SELECT id, project_id, metadata_json FROM time_blocks WHERE profile_id = ?"),
        { profileId }, [&](const SQLiteRow& row) {
            const auto idText = row.text(0);
            const auto metadataBytes = row.bytes(2);
            if (!idText || !Json::parseUuidText(*idText) || !metadataBytes)
                return;
            PersistedBlockMetadata metadata = decodeMetadata(*metadataBytes);
            const auto primaryText = row.text(1);
            const auto primary = Json::parseUuidText(primaryText.value_or(QString()));
            const auto secondary = metadata.secondaryProjectID;
            SQLiteBinding newPrimary;
            if (primary == projectID) {
                if (secondary && *secondary != projectID && storedProjects.contains(*secondary))
                    newPrimary = Json::uuidText(*secondary);
            } else if (secondary == projectID) {
                newPrimary = primaryText;
            } else {
                return;
            }
            metadata.secondaryProjectID.reset();
            metadata.secondaryProjectFraction.reset();
            changes.push_back({ *idText, newPrimary, std::move(metadata) });
        });

    for (const Change& change : changes) {
        m_database->execute(QStringLiteral("UPDATE time_blocks SET project_id = ?, metadata_json = ?, updated_at = ?"
                                           " WHERE profile_id = ? AND id = ?"),
            { change.primary, encodeJSON(change.metadata), moment, profileId, change.id });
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
        upsertProfile();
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
