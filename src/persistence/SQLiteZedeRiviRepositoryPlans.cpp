#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"

namespace {

void requireDayKey(const QString& key)
{
    if (!ActionFeedbackCalendar::isWellFormedKey(key))
        throw PersistenceError::invalidMetadata(QStringLiteral("Day Plan requires a stable local date."));
}

void requireWeekPlanKey(const QString& key)
{
    if (!ActionFeedbackCalendar::isWellFormedKey(key))
        throw PersistenceError::invalidMetadata(QStringLiteral("Week Plan requires a stable local week."));
}

void requireWeeklyFeedbackKey(const QString& key)
{
    if (!ActionFeedbackCalendar::isWellFormedKey(key))
        throw PersistenceError::invalidMetadata(QStringLiteral("Weekly Feedback requires a stable local week."));
}

} // namespace

// --- day plan -----------------------------------------------------------------------------

std::set<QUuid> SQLiteZedeRiviRepository::validDayPlanTodoIDs(const QString& localDateKey)
{
    std::set<QUuid> ids;
    m_database->query(QStringLiteral("SELECT id FROM action_todos WHERE profile_id = ? AND address_kind = 'day'"
                                     " AND address_key = ? AND state IN ('open', 'completed')"),
        { profileId, localDateKey }, [&](const SQLiteRow& row) {
            if (const auto id = Json::parseUuidText(row.text(0).value_or(QString())))
                ids.insert(*id);
        });
    return ids;
}

std::optional<DayPlanSelection> SQLiteZedeRiviRepository::loadDayPlanSelection(const QString& localDateKey)
{
    requireDayKey(localDateKey);
    std::optional<DayPlanSelection> selection;
    m_database->query(QStringLiteral("SELECT core_todo_id, task_todo_ids_json, updated_at, has_manual_task_order"
                                     " FROM day_plan_selections WHERE profile_id = ? AND local_date_key = ? LIMIT 1"),
        { profileId, localDateKey }, [&](const SQLiteRow& row) {
            const auto tasks = row.bytes(1);
            const auto updatedText = row.text(2);
            if (!tasks || !updatedText)
                return;
            DayPlanSelection loaded;
            loaded.localDateKey = localDateKey;
            loaded.coreTodoID = Json::parseUuidText(row.text(0).value_or(QString()));
            loaded.taskTodoIDs = decodeJSON<std::vector<QUuid>>(*tasks);
            loaded.updatedAt = date(*updatedText);
            if (row.integer(3) == 1)
                loaded.hasManualTaskOrder = true;
            selection = std::move(loaded);
        });
    if (!selection)
        return std::nullopt;
    return selection->normalized(validDayPlanTodoIDs(localDateKey));
}

DayPlanSelection SQLiteZedeRiviRepository::saveDayPlanSelection(const DayPlanSelection& selection)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save Day Plan."));
    requireDayKey(selection.localDateKey);
    DayPlanSelection normalized;
    m_database->transaction([&] {
        upsertProfile();
        normalized = selection.normalized(validDayPlanTodoIDs(selection.localDateKey));
        m_database->execute(
            QStringLiteral("INSERT INTO day_plan_selections (profile_id, local_date_key, core_todo_id,"
                           " task_todo_ids_json, updated_at, has_manual_task_order) VALUES (?, ?, ?, ?, ?, ?)"
                           " ON CONFLICT(profile_id, local_date_key) DO UPDATE SET"
                           " core_todo_id = excluded.core_todo_id, task_todo_ids_json = excluded.task_todo_ids_json,"
                           " has_manual_task_order = excluded.has_manual_task_order, updated_at = excluded.updated_at"),
            { profileId, normalized.localDateKey,
                normalized.coreTodoID ? SQLiteBinding(Json::uuidText(*normalized.coreTodoID)) : SQLiteBinding(),
                encodeJSON(normalized.taskTodoIDs), stored(normalized.updatedAt),
                normalized.hasManualTaskOrder.value_or(false) });
    });
    return normalized;
}

// --- week plan ----------------------------------------------------------------------------

// Contexts of deleted or archived projects stay stored but are not returned. The stored
// positions only order the rows: each returned context's `order` is its place in the list.
std::vector<ProjectWeeklyContext> SQLiteZedeRiviRepository::loadProjectWeeklyContexts(const QString& localWeekStartKey)
{
    requireWeekPlanKey(localWeekStartKey);
    std::vector<ProjectWeeklyContext> contexts;
    m_database->query(
        QStringLiteral("SELECT c.project_id, c.goal_text, c.time_reference_kind, c.duration_minutes,"
                       " c.is_in_direction, c.updated_at FROM project_weekly_contexts AS c"
                       " JOIN projects AS p ON p.id = c.project_id AND p.profile_id = c.profile_id"
                       " WHERE c.profile_id = ? AND c.local_week_start_key = ? AND p.is_archived = 0"
                       " ORDER BY c.order_position ASC, c.updated_at ASC, c.project_id ASC"),
        { profileId, localWeekStartKey }, [&](const SQLiteRow& row) {
            const auto projectID = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto updatedText = row.text(5);
            if (!projectID || !updatedText)
                return;
            ProjectWeeklyContext context;
            context.localWeekStartKey = localWeekStartKey;
            context.projectID = *projectID;
            context.goalText = row.text(1);
            if (const auto kind = row.text(2))
                context.timeReferenceKind = Json::enumFromName<WeeklyTimeReferenceKind>(*kind);
            context.durationMinutes = row.integer(3);
            context.isInDirection = row.int64(4) != 0;
            context.updatedAt = date(*updatedText);
            context = context.normalized();
            context.order = static_cast<std::int64_t>(contexts.size());
            contexts.push_back(std::move(context));
        });
    return contexts;
}

ProjectWeeklyContext SQLiteZedeRiviRepository::saveProjectWeeklyContext(const ProjectWeeklyContext& context)
{
    return saveProjectWeeklyContexts({ context }).front();
}

std::vector<ProjectWeeklyContext> SQLiteZedeRiviRepository::saveProjectWeeklyContexts(
    const std::vector<ProjectWeeklyContext>& contexts)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save Week Plan."));
    std::vector<ProjectWeeklyContext> normalized;
    normalized.reserve(contexts.size());
    for (const ProjectWeeklyContext& context : contexts) {
        requireWeekPlanKey(context.localWeekStartKey);
        normalized.push_back(context.normalized());
    }
    if (normalized.empty())
        return normalized;
    m_database->transaction([&] {
        upsertProfile();
        for (const ProjectWeeklyContext& context : normalized) {
            m_database->execute(
                QStringLiteral("INSERT INTO project_weekly_contexts (profile_id, local_week_start_key, project_id,"
                               " goal_text, time_reference_kind, duration_minutes, order_position, is_in_direction,"
                               " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
                               " ON CONFLICT(profile_id, local_week_start_key, project_id) DO UPDATE SET"
                               " goal_text = excluded.goal_text, time_reference_kind = excluded.time_reference_kind,"
                               " duration_minutes = excluded.duration_minutes, order_position = excluded.order_position,"
                               " is_in_direction = excluded.is_in_direction, updated_at = excluded.updated_at"),
                { profileId, context.localWeekStartKey, Json::uuidText(context.projectID), context.goalText,
                    context.timeReferenceKind ? SQLiteBinding(Json::enumName(*context.timeReferenceKind))
                                              : SQLiteBinding(),
                    context.durationMinutes, context.order, context.isInDirection, stored(context.updatedAt) });
        }
    });
    return normalized;
}

void SQLiteZedeRiviRepository::removeProjectWeeklyContext(const QString& localWeekStartKey, const QUuid& projectID)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot update Week Plan."));
    requireWeekPlanKey(localWeekStartKey);
    m_database->execute(QStringLiteral("DELETE FROM project_weekly_contexts WHERE profile_id = ?"
                                       " AND local_week_start_key = ? AND project_id = ?"),
        { profileId, localWeekStartKey, Json::uuidText(projectID) });
}

// --- weekly feedback ----------------------------------------------------------------------

std::optional<WeeklyFeedbackJudgment> SQLiteZedeRiviRepository::loadWeeklyFeedbackJudgment(
    const QString& localWeekStartKey)
{
    requireWeeklyFeedbackKey(localWeekStartKey);
    std::optional<WeeklyFeedbackJudgment> judgment;
    m_database->query(
        QStringLiteral("SELECT kept_judgment, next_adjustment, explicit_non_action, updated_at"
                       " FROM weekly_feedback_judgments WHERE profile_id = ? AND local_week_start_key = ? LIMIT 1"),
        { profileId, localWeekStartKey }, [&](const SQLiteRow& row) {
            const auto updatedText = row.text(3);
            if (!updatedText)
                return;
            WeeklyFeedbackJudgment loaded;
            loaded.localWeekStartKey = localWeekStartKey;
            loaded.keptJudgment = row.text(0);
            loaded.nextAdjustment = row.text(1);
            loaded.explicitNonAction = row.text(2);
            // Earlier builds wrote an empty time for a judgment without one: its words still read.
            if (!updatedText->isEmpty())
                loaded.updatedAt = date(*updatedText);
            judgment = loaded.trimmed();
        });
    return judgment;
}

WeeklyFeedbackJudgment SQLiteZedeRiviRepository::saveWeeklyFeedbackJudgment(const WeeklyFeedbackJudgment& judgment)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save Weekly Feedback."));
    requireWeeklyFeedbackKey(judgment.localWeekStartKey);
    if (!judgment.updatedAt.isValid())
        throw PersistenceError::invalidMetadata(QStringLiteral("Weekly Feedback requires an update time."));
    const WeeklyFeedbackJudgment trimmed = judgment.trimmed();
    m_database->transaction([&] {
        upsertProfile();
        m_database->execute(
            QStringLiteral("INSERT INTO weekly_feedback_judgments (profile_id, local_week_start_key, kept_judgment,"
                           " next_adjustment, explicit_non_action, updated_at) VALUES (?, ?, ?, ?, ?, ?)"
                           " ON CONFLICT(profile_id, local_week_start_key) DO UPDATE SET"
                           " kept_judgment = excluded.kept_judgment, next_adjustment = excluded.next_adjustment,"
                           " explicit_non_action = excluded.explicit_non_action, updated_at = excluded.updated_at"),
            { profileId, trimmed.localWeekStartKey, trimmed.keptJudgment, trimmed.nextAdjustment,
                trimmed.explicitNonAction, stored(trimmed.updatedAt) });
    });
    return trimmed;
}
