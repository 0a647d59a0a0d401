#pragma once

#include "core/planning/ActionTodo.h"
#include "core/planning/ActionTodoRecurrenceDefinition.h"
#include "core/planning/DailyReview.h"
#include "core/planning/PersistedDailyReviewDraft.h"

#include <QString>

#include <optional>
#include <vector>

// Storage of todos, recurring-todo definitions, saved daily reviews, stored close drafts
// and the daily close itself. Every call is synchronous and throws on failure (the
// store's PersistenceError, or ActionFeedbackError for a close that may not be saved);
// none returns partial results.
class ActionFeedbackRepository {
public:
    virtual ~ActionFeedbackRepository() = default;

    // Oldest first (creation instant, then identifier text); rows that cannot be rebuilt
    // are skipped, an unreadable instant or schedule fails the call.
    virtual std::vector<ActionTodo> loadActionTodos() = 0;
    // Inserts or replaces by identifier, keeping the first creation instant; refuses a
    // todo that is not storable.
    virtual void saveActionTodo(const ActionTodo& todo) = 0;
    // The same for several todos in one transaction: all of them or none.
    virtual void saveActionTodos(const std::vector<ActionTodo>& todos) = 0;
    // Ended definitions included, oldest first.
    virtual std::vector<ActionTodoRecurrenceDefinition> loadActionTodoRecurrences() = 0;
    // Inserts, or updates everything but `startsOn` and `createdAt`; refuses a definition
    // that is not storable.
    virtual void saveActionTodoRecurrence(const ActionTodoRecurrenceDefinition& definition) = 0;
    // One transaction: a new definition and the todo that becomes its first occurrence;
    // both or neither, so no definition is left without the todo it came from.
    virtual void saveRecurringTodo(const ActionTodoRecurrenceDefinition& definition, const ActionTodo& todo) = 0;
    // The key is not checked.
    virtual std::optional<DailyReview> loadDailyReview(const QString& localDateKey) = 0;
    // The key is not checked.
    virtual std::optional<PersistedDailyReviewDraft> loadDailyReviewDraft(const QString& localDateKey) = 0;
    virtual void saveDailyReviewDraft(const PersistedDailyReviewDraft& draft) = 0;
    // One transaction: DailyCloseValidation before it, then the todo updates, the checks
    // of tomorrow's todos, the review (keeping an existing review's identifier and first
    // opening) and the removal of the day's stored draft; all of it or nothing.
    virtual void saveDailyClose(
        const std::vector<ActionTodo>& todoUpdates, const DailyReview& review, const QString& nextDayKey)
        = 0;
};
