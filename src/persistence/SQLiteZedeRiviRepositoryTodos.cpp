#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackError.h"
#include "core/planning/DailyCloseValidation.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "persistence/StoredColumnText.h"

namespace {

std::optional<QString> uuidTextOf(const std::optional<QUuid>& id)
{
    if (!id)
        return std::nullopt;
    return Json::uuidText(*id);
}

std::optional<QUuid> uuidOf(const std::optional<QString>& text)
{
    return text ? Json::parseUuidText(*text) : std::nullopt;
}

} // namespace

// --- todos --------------------------------------------------------------------------------

std::optional<ActionTodoRecurrenceSnapshot> SQLiteZedeRiviRepository::recurrenceSnapshot(
    const SQLiteRow& row, int idColumn, int scheduleColumn)
{
    const auto definitionID = uuidOf(row.text(idColumn));
    if (!definitionID)
        return std::nullopt;
    const auto schedule = row.bytes(scheduleColumn);
    if (!schedule)
        return std::nullopt;
    return ActionTodoRecurrenceSnapshot { *definitionID, decodeJSON<ActionTodoRecurrenceSchedule>(*schedule) };
}

std::vector<ActionTodo> SQLiteZedeRiviRepository::loadActionTodos()
{
    std::vector<ActionTodo> todos;
    m_database->query(
        QStringLiteral("SELECT id, title, note, project_id, address_kind, address_key, state, created_at, updated_at,"
                       " state_changed_at, recurrence_id, recurrence_schedule_json FROM action_todos"
                       " WHERE profile_id = ? ORDER BY created_at ASC, id ASC"),
        { profileId }, [&](const SQLiteRow& row) {
            // Identifiers, kinds and moments are read from the stored bytes: every todo is read here.
            const SQLiteRow::Hold hold(row);
            const auto id = StoredColumnText::uuid(row.utf8(0));
            const auto title = row.text(1);
            const auto kind = StoredColumnText::enumValue<ActionTodoAddressKind>(row.utf8(4));
            const auto keyText = row.text(5);
            const auto state = StoredColumnText::enumValue<ActionTodoState>(row.utf8(6));
            const auto createdText = row.utf8(7);
            const auto updatedText = row.utf8(8);
            const auto stateChangedText = row.utf8(9);
            if (!id || !title || !kind || !keyText || !state || !createdText || !updatedText || !stateChangedText)
                return;
            const auto address = ActionTodoAddress::make(*kind, *keyText);
            if (!address)
                return;
            ActionTodo todo;
            todo.id = *id;
            todo.title = *title;
            todo.note = ActionTodo::normalizedNote(row.text(2));
            todo.projectID = StoredColumnText::uuid(row.utf8(3));
            todo.address = *address;
            todo.state = *state;
            todo.createdAt = StoredColumnText::date(*createdText);
            todo.updatedAt = StoredColumnText::date(*updatedText);
            todo.stateChangedAt = StoredColumnText::date(*stateChangedText);
            todo.recurrence = recurrenceSnapshot(row, 10, 11);
            todos.push_back(std::move(todo));
        });
    return todos;
}

QString SQLiteZedeRiviRepository::storableTodoTitle(const ActionTodo& todo)
{
    const QString title = todo.title.trimmed();
    if (title.isEmpty() || !ActionFeedbackCalendar::isWellFormedKey(todo.address.key))
        throw PersistenceError::invalidMetadata(QStringLiteral("Todo requires a title and stable local address."));
    return title;
}

void SQLiteZedeRiviRepository::saveActionTodo(const ActionTodo& todo) { saveActionTodos({ todo }); }

void SQLiteZedeRiviRepository::saveActionTodos(const std::vector<ActionTodo>& todos)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save Todo."));
    std::vector<QString> titles;
    titles.reserve(todos.size());
    for (const ActionTodo& todo : todos)
        titles.push_back(storableTodoTitle(todo));
    m_database->transaction([&] {
        upsertProfile();
        for (std::size_t i = 0; i < todos.size(); ++i)
            upsertActionTodoRecord(todos[i], titles[i]);
    });
}

void SQLiteZedeRiviRepository::upsertActionTodoRecord(const ActionTodo& todo, const QString& trimmedTitle)
{
    if (!ActionFeedbackCalendar::isWellFormedKey(todo.address.key))
        throw ActionFeedbackError::invalidDailyClose(QString::fromLatin1(DailyCloseValidation::invalidTodoAddress));
    SQLiteBinding recurrenceID;
    SQLiteBinding recurrenceSchedule;
    if (todo.recurrence) {
        recurrenceID = Json::uuidText(todo.recurrence->definitionID);
        recurrenceSchedule = encodeJSON(todo.recurrence->schedule);
    }
    m_database->execute(
        QStringLiteral("INSERT INTO action_todos (id, profile_id, title, note, project_id, address_kind, address_key,"
                       " state, created_at, updated_at, state_changed_at, recurrence_id, recurrence_schedule_json)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT(id) DO UPDATE SET title = excluded.title, note = excluded.note,"
                       " project_id = excluded.project_id, address_kind = excluded.address_kind,"
                       " address_key = excluded.address_key, state = excluded.state,"
                       " updated_at = excluded.updated_at, state_changed_at = excluded.state_changed_at,"
                       " recurrence_id = excluded.recurrence_id,"
                       " recurrence_schedule_json = excluded.recurrence_schedule_json"),
        { Json::uuidText(todo.id), profileId, trimmedTitle, ActionTodo::normalizedNote(todo.note),
            uuidTextOf(todo.projectID), Json::enumName(todo.address.kind), todo.address.key,
            Json::enumName(todo.state), stored(todo.createdAt), stored(todo.updatedAt), stored(todo.stateChangedAt),
            recurrenceID, recurrenceSchedule });
}

// --- recurrences --------------------------------------------------------------------------

std::vector<ActionTodoRecurrenceDefinition> SQLiteZedeRiviRepository::loadActionTodoRecurrences()
{
    std::vector<ActionTodoRecurrenceDefinition> definitions;
    m_database->query(
        QStringLiteral("SELECT id, title, note, project_id, schedule_json, starts_on, ended_after, created_at,"
                       " updated_at FROM action_todo_recurrences WHERE profile_id = ? ORDER BY created_at ASC, id ASC"),
        { profileId }, [&](const SQLiteRow& row) {
            const auto id = uuidOf(row.text(0));
            const auto title = row.text(1);
            const auto schedule = row.bytes(4);
            const auto startsOn = row.text(5);
            const auto createdText = row.text(7);
            const auto updatedText = row.text(8);
            if (!id || !title || !schedule || !startsOn || !createdText || !updatedText)
                return;
            ActionTodoRecurrenceDefinition definition;
            definition.id = *id;
            definition.title = *title;
            definition.note = ActionTodo::normalizedNote(row.text(2));
            definition.projectID = uuidOf(row.text(3));
            definition.schedule = decodeJSON<ActionTodoRecurrenceSchedule>(*schedule);
            definition.startsOn = *startsOn;
            definition.endedAfter = row.text(6);
            definition.createdAt = date(*createdText);
            definition.updatedAt = date(*updatedText);
            definitions.push_back(std::move(definition));
        });
    return definitions;
}

void SQLiteZedeRiviRepository::saveActionTodoRecurrence(const ActionTodoRecurrenceDefinition& definition)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save recurrence."));
    m_database->transaction([&] {
        upsertProfile();
        upsertRecurrenceRecord(definition);
    });
}

void SQLiteZedeRiviRepository::saveRecurringTodo(const ActionTodoRecurrenceDefinition& definition, const ActionTodo& todo)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save recurrence."));
    const QString title = storableTodoTitle(todo);
    m_database->transaction([&] {
        upsertProfile();
        upsertRecurrenceRecord(definition);
        upsertActionTodoRecord(todo, title);
    });
}

void SQLiteZedeRiviRepository::upsertRecurrenceRecord(const ActionTodoRecurrenceDefinition& definition)
{
    const QString title = definition.title.trimmed();
    if (title.isEmpty() || !definition.schedule.isValid()
        || !ActionFeedbackCalendar::isWellFormedKey(definition.startsOn)
        || (definition.endedAfter && !ActionFeedbackCalendar::isWellFormedKey(*definition.endedAfter)))
        throw PersistenceError::invalidMetadata(
            QStringLiteral("Recurrence requires a title, schedule, and stable local dates."));
    m_database->execute(
        QStringLiteral("INSERT INTO action_todo_recurrences (id, profile_id, title, note, project_id,"
                       " schedule_json, starts_on, ended_after, created_at, updated_at)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT(id) DO UPDATE SET title = excluded.title, note = excluded.note,"
                       " project_id = excluded.project_id, schedule_json = excluded.schedule_json,"
                       " ended_after = excluded.ended_after, updated_at = excluded.updated_at"),
        { Json::uuidText(definition.id), profileId, title, ActionTodo::normalizedNote(definition.note),
            uuidTextOf(definition.projectID), encodeJSON(definition.schedule), definition.startsOn,
            definition.endedAfter, stored(definition.createdAt), stored(definition.updatedAt) });
}

// --- backlog ------------------------------------------------------------------------------

std::vector<BacklogItem> SQLiteZedeRiviRepository::loadBacklogItems()
{
    std::vector<BacklogItem> items;
    m_database->query(QStringLiteral("SELECT id, title, note, project_id, bucket, state, created_at, updated_at"
                                     " FROM backlog_items WHERE profile_id = ? ORDER BY created_at ASC, id ASC"),
        { profileId }, [&](const SQLiteRow& row) {
            const auto id = uuidOf(row.text(0));
            const auto title = row.text(1);
            const auto bucketText = row.text(4);
            const auto stateText = row.text(5);
            const auto createdText = row.text(6);
            const auto updatedText = row.text(7);
            if (!id || !title || !bucketText || !stateText || !createdText || !updatedText)
                return;
            const auto bucket = Json::enumFromName<BacklogBucket>(*bucketText);
            const auto state = Json::enumFromName<BacklogItemState>(*stateText);
            if (!bucket || !state)
                return;
            BacklogItem item;
            item.id = *id;
            item.title = *title;
            item.note = BacklogItem::normalizedNote(row.text(2));
            item.projectID = uuidOf(row.text(3));
            item.bucket = *bucket;
            item.state = *state;
            item.createdAt = date(*createdText);
            item.updatedAt = date(*updatedText);
            items.push_back(std::move(item));
        });
    return items;
}

void SQLiteZedeRiviRepository::saveBacklogItem(const BacklogItem& item)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save Backlog."));
    const QString title = item.title.trimmed();
    if (title.isEmpty())
        throw PersistenceError::invalidMetadata(QStringLiteral("Backlog item requires a title."));
    m_database->transaction([&] {
        upsertProfile();
        upsertBacklogItemRecord(item, title);
    });
}

void SQLiteZedeRiviRepository::upsertBacklogItemRecord(const BacklogItem& item, const QString& trimmedTitle)
{
    m_database->execute(
        QStringLiteral("INSERT INTO backlog_items (id, profile_id, title, note, project_id, bucket, state, created_at,"
                       " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT(id) DO UPDATE SET title = excluded.title, note = excluded.note,"
                       " project_id = excluded.project_id, bucket = excluded.bucket, state = excluded.state,"
                       " updated_at = excluded.updated_at"),
        { Json::uuidText(item.id), profileId, trimmedTitle, BacklogItem::normalizedNote(item.note),
            uuidTextOf(item.projectID), Json::enumName(item.bucket), Json::enumName(item.state), stored(item.createdAt),
            stored(item.updatedAt) });
}

void SQLiteZedeRiviRepository::deleteBacklogItem(const QUuid& id)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot delete Backlog."));
    m_database->execute(QStringLiteral("DELETE FROM backlog_items WHERE id = ? AND profile_id = ?"),
        { Json::uuidText(id), profileId });
}

void SQLiteZedeRiviRepository::promoteBacklogItem(const QUuid& id, const ActionTodo& todo)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot delete Backlog."));
    const QString title = storableTodoTitle(todo);
    m_database->transaction([&] {
        upsertProfile();
        m_database->execute(QStringLiteral("DELETE FROM backlog_items WHERE id = ? AND profile_id = ?"),
            { Json::uuidText(id), profileId });
        if (m_database->changes() != 1)
            throw PersistenceError::sqlite(QStringLiteral("Backlog item is not stored."));
        upsertActionTodoRecord(todo, title);
    });
}
