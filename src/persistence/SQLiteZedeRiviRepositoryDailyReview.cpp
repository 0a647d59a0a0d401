#include "core/planning/DailyCloseValidation.h"
#include "core/planning/PlanningText.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <algorithm>

// --- reviews ------------------------------------------------------------------------------

// The key is not checked: a malformed key finds no row.
std::optional<DailyReview> SQLiteZedeRiviRepository::loadDailyReview(const QString& localDateKey)
{
    std::optional<DailyReview> review;
    m_database->query(
        QStringLiteral("SELECT id, first_opened_at, last_completed_at, progress_kind, progress_text, progress_provided,"
                       " signal_text, tomorrow_kind, next_todo_id, tomorrow_provided, evidence_block_ids_json,"
                       " additional_todo_ids_json, updated_at FROM daily_reviews"
                       " WHERE profile_id = ? AND local_date_key = ? LIMIT 1"),
        { profileId, localDateKey }, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto openedText = row.text(1);
            const auto completedText = row.text(2);
            const auto progressKind = row.text(3);
            const auto tomorrowKind = row.text(7);
            const auto evidence = row.bytes(10);
            const auto updatedText = row.text(12);
            if (!id || !openedText || !completedText || !progressKind || !tomorrowKind || !evidence || !updatedText)
                return;
            const auto progress
                = DailyProgressDecision::fromStoredColumns(*progressKind, row.text(4), row.int64(5) != 0);
            const auto tomorrow = DailyTomorrowDecision::fromStoredColumns(*tomorrowKind, row.text(8), row.int64(9) != 0);
            if (!progress || !tomorrow)
                return;
            DailyReview loaded;
            loaded.id = *id;
            loaded.localDateKey = localDateKey;
            loaded.firstOpenedAt = date(*openedText);
            loaded.lastCompletedAt = date(*completedText);
            loaded.progressDecision = *progress;
            loaded.signalText = row.text(6);
            loaded.tomorrowDecision = *tomorrow;
            if (const auto additional = row.bytes(11))
                loaded.additionalTodoIDs = decodeJSON<std::vector<QUuid>>(*additional);
            loaded.evidenceBlockIDs = decodeJSON<std::vector<QUuid>>(*evidence);
            loaded.updatedAt = date(*updatedText);
            review = std::move(loaded);
        });
    return review;
}

// --- drafts -------------------------------------------------------------------------------

// The draft is returned as stored: its own key and times come from the JSON.
std::optional<PersistedDailyReviewDraft> SQLiteZedeRiviRepository::loadDailyReviewDraft(const QString& localDateKey)
{
    std::optional<QByteArray> json;
    m_database->query(QStringLiteral("SELECT draft_json FROM daily_review_drafts"
                                     " WHERE profile_id = ? AND local_date_key = ? LIMIT 1"),
        { profileId, localDateKey }, [&](const SQLiteRow& row) { json = row.bytes(0); });
    if (!json)
        return std::nullopt;
    return decodeJSON<PersistedDailyReviewDraft>(*json);
}

void SQLiteZedeRiviRepository::saveDailyReviewDraft(const PersistedDailyReviewDraft& draft)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save Daily Review draft."));
    const QString json = encodeJSON(draft);
    m_database->transaction([&] {
        upsertProfile();
        m_database->execute(
            QStringLiteral("INSERT INTO daily_review_drafts (profile_id, local_date_key, draft_json, updated_at)"
                           " VALUES (?, ?, ?, ?) ON CONFLICT(profile_id, local_date_key) DO UPDATE SET"
                           " draft_json = excluded.draft_json, updated_at = excluded.updated_at"),
            { profileId, draft.localDateKey, json, stored(draft.updatedAt) });
    });
}

// --- the daily close ----------------------------------------------------------------------

bool SQLiteZedeRiviRepository::isOpenDayTodo(const QUuid& todoID, const QString& dayKey)
{
    bool found = false;
    m_database->query(QStringLiteral("SELECT 1 FROM action_todos WHERE id = ? AND profile_id = ?"
                                     " AND address_kind = 'day' AND address_key = ? AND state = 'open' LIMIT 1"),
        { Json::uuidText(todoID), profileId, dayKey }, [&](const SQLiteRow&) { found = true; });
    return found;
}

// A later close of the same day keeps the first close's identifier and opening time.
void SQLiteZedeRiviRepository::upsertDailyReviewRecord(const DailyReview& review)
{
    const auto progress = review.progressDecision.storedColumns();
    const auto tomorrow = review.tomorrowDecision.storedColumns();
    const std::size_t evidenceCount = std::min(review.evidenceBlockIDs.size(), DailyReview::maxEvidenceBlocks);
    const std::vector<QUuid> evidence(review.evidenceBlockIDs.begin(),
        review.evidenceBlockIDs.begin() + static_cast<std::ptrdiff_t>(evidenceCount));
    m_database->execute(
        QStringLiteral("INSERT INTO daily_reviews (id, profile_id, local_date_key, first_opened_at, last_completed_at,"
                       " progress_kind, progress_text, progress_provided, signal_text, tomorrow_kind, next_todo_id,"
                       " tomorrow_provided, evidence_block_ids_json, additional_todo_ids_json, updated_at)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT(profile_id, local_date_key) DO UPDATE SET"
                       " last_completed_at = excluded.last_completed_at, progress_kind = excluded.progress_kind,"
                       " progress_text = excluded.progress_text, signal_text = excluded.signal_text,"
                       " tomorrow_kind = excluded.tomorrow_kind, next_todo_id = excluded.next_todo_id,"
                       " evidence_block_ids_json = excluded.evidence_block_ids_json,"
                       " additional_todo_ids_json = excluded.additional_todo_ids_json,"
                       " updated_at = excluded.updated_at, progress_provided = excluded.progress_provided,"
                       " tomorrow_provided = excluded.tomorrow_provided"),
        { Json::uuidText(review.id), profileId, review.localDateKey, stored(review.firstOpenedAt),
            stored(review.lastCompletedAt), progress.kind, progress.text, progress.provided,
            PlanningText::trimmedOrNil(review.signalText), tomorrow.kind,
            tomorrow.nextTodoID ? SQLiteBinding(Json::uuidText(*tomorrow.nextTodoID)) : SQLiteBinding(),
            tomorrow.provided, encodeJSON(evidence), encodeJSON(review.additionalTodoIDs), stored(review.updatedAt) });
}

// The todo changes, the checks of tomorrow's todos against the rows just written, the
// review and the removal of the day's draft are one transaction: a close is stored whole
// or not at all. `nextDayKey` only serves the checks; the next day's plan is the caller's.
void SQLiteZedeRiviRepository::saveDailyClose(
    const std::vector<ActionTodo>& todoUpdates, const DailyReview& review, const QString& nextDayKey)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save Daily Review."));
    DailyCloseValidation::validateDailyReview(review, nextDayKey);
    m_database->transaction([&] {
        upsertProfile();
        for (const ActionTodo& todo : todoUpdates) {
            DailyCloseValidation::validateTodoUpdate(todo);
            upsertActionTodoRecord(todo, todo.title.trimmed());
        }
        DailyCloseValidation::validateTomorrowTodos(
            review, [&](const QUuid& id) { return isOpenDayTodo(id, nextDayKey); });
        upsertDailyReviewRecord(review);
        m_database->execute(
            QStringLiteral("DELETE FROM daily_review_drafts WHERE profile_id = ? AND local_date_key = ?"),
            { profileId, review.localDateKey });
    });
}
