#pragma once

#include "core/Calendar.h"
#include "core/IdentifierSource.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/ActionTodoBucket.h"
#include "core/planning/ActionTodoProjection.h"
#include "core/planning/ActionTodoRecurrenceDefinition.h"
#include "core/planning/ActionTodoRecurrenceSchedule.h"
#include "core/planning/BacklogItem.h"
#include "core/planning/DailyReview.h"
#include "core/planning/DayPlanContextSource.h"
#include "core/planning/DayPlanDestination.h"
#include "core/planning/DayPlanHandoffProjection.h"
#include "core/planning/DayPlanNavigationRequest.h"
#include "core/planning/DayPlanPersistenceIssue.h"
#include "core/planning/DayPlanResidualTodo.h"
#include "core/planning/DayPlanSelection.h"
#include "app/store/StorePublish.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <concepts>
#include <functional>
#include <optional>
#include <vector>

class ActionFeedbackRepository;
class StoreContext;

// The day plan and what it is made of: the action todos, the recurring todos (habits) whose
// occurrences join the plan, and the later list whose entries become todos. One store, since
// every todo change reconciles the plan and every occurrence may enter it. Main thread only.
class DayPlanStore : public QObject {
    Q_OBJECT

public:
    // What it reads from other features, wired by its owner.
    struct Hooks {
        // The loaded close of the day before the plan's day (the daily close's state), and
        // its publication when the plan's day is reloaded.
        std::function<const std::optional<DailyReview>&()> previousDailyReview;
        std::function<void(std::optional<DailyReview>)> setPreviousDailyReview;
    };

    // Starts with the empty plan of the day of `startNow`.
    DayPlanStore(StoreContext& context, Hooks hooks, const QDateTime& startNow, const Calendar& calendar,
        QObject* parent = nullptr);
    ~DayPlanStore() override;

    // What `createActionTodo` made: a todo, or only the definition of a recurring todo
    // whose schedule skips the day.
    struct CreatedActionTodo {
        enum class Kind { todo, recurrenceDefinition };
        Kind kind = Kind::todo;
        QUuid id;
        friend bool operator==(const CreatedActionTodo&, const CreatedActionTodo&) = default;
    };

    // --- published state ---
    const std::vector<ActionTodo>& actionTodos() const { return m_actionTodos; }
    const std::vector<ActionTodoRecurrenceDefinition>& actionTodoRecurrences() const { return m_actionTodoRecurrences; }
    const std::vector<BacklogItem>& backlogItems() const { return m_backlogItems; }
    const DayPlanSelection& dayPlanSelection() const { return m_dayPlanSelection; }
    const std::optional<DayPlanPersistenceIssue>& dayPlanPersistenceIssue() const { return m_dayPlanPersistenceIssue; }
    const DayPlanContextSource& planningContextSource() const { return m_planningContextSource; }
    const std::optional<DayPlanNavigationRequest>& dayPlanNavigationRequest() const { return m_dayPlanNavigationRequest; }

    // --- setters: each notifies only on a change ---
    void setActionTodos(std::vector<ActionTodo> value) { storePublish(*this, m_actionTodos, std::move(value), &DayPlanStore::actionTodosChanged); }
    void setActionTodoRecurrences(std::vector<ActionTodoRecurrenceDefinition> value) { storePublish(*this, m_actionTodoRecurrences, std::move(value), &DayPlanStore::actionTodoRecurrencesChanged); }
    void setBacklogItems(std::vector<BacklogItem> value) { storePublish(*this, m_backlogItems, std::move(value), &DayPlanStore::backlogItemsChanged); }
    void setDayPlanSelection(DayPlanSelection value) { storePublish(*this, m_dayPlanSelection, std::move(value), &DayPlanStore::dayPlanSelectionChanged); }
    void setDayPlanPersistenceIssue(std::optional<DayPlanPersistenceIssue> value) { storePublish(*this, m_dayPlanPersistenceIssue, std::move(value), &DayPlanStore::dayPlanPersistenceIssueChanged); }
    void setPlanningContextSource(DayPlanContextSource value) { storePublish(*this, m_planningContextSource, std::move(value), &DayPlanStore::planningContextSourceChanged); }
    void setDayPlanNavigationRequest(std::optional<DayPlanNavigationRequest> value) { storePublish(*this, m_dayPlanNavigationRequest, std::move(value), &DayPlanStore::dayPlanNavigationRequestChanged); }

    // --- day plan selection ---
    // Loads the plan of `day` (making its habits' occurrences first); a day without a stored
    // plan gets its open todos as tasks, saved at once.
    bool reloadDayPlanSelection(const QDateTime& day, const QDateTime& now, const Calendar& calendar);
    // Saves the pending plan of the target day, else reloads that day.
    bool retryDayPlanPersistence(const std::optional<QDateTime>& planDate, const QDateTime& now, const Calendar& calendar);
    // Clears the request only when it is the one named.
    void consumeDayPlanNavigationRequest(const QUuid& id);
    // The lists of the plan day of `now`; computed on each call from the published state.
    std::optional<ActionTodo> dayPlanCoreTodo(const QDateTime& now, const Calendar& calendar) const;
    std::vector<ActionTodo> dayPlanTaskTodos(const QDateTime& now, const Calendar& calendar) const;
    std::vector<ActionTodo> dayPlanTodoCandidates(const QDateTime& now, const Calendar& calendar) const;
    std::vector<DayPlanResidualTodo> dayPlanResidualTodoCandidates(const QDateTime& now, const Calendar& calendar) const;
    std::optional<DayPlanHandoffProjection> dayPlanHandoffProjection(const QDateTime& now, const Calendar& calendar) const;
    // Drops from today's published plan what no longer is an open or completed todo of that
    // day, and saves it when that changed it. Call after changing a todo's state or place.
    void reconcileDayPlanSelection(const QDateTime& now, const Calendar& calendar);
    // The loaded close of the day before `forDate`, when it is that day's.
    std::optional<DailyReview> previousReview(const QDateTime& forDate, const Calendar& calendar) const;

    // --- day plan mutations (plan date absent: the day of `now`) ---
    bool setDayPlanCore(const QUuid& todoID, const std::optional<QDateTime>& planDate, const QDateTime& now, const Calendar& calendar);
    bool insertDayPlanTask(const QUuid& todoID, std::optional<int> position, const std::optional<QDateTime>& planDate,
        const QDateTime& now, const Calendar& calendar);
    bool removeFromDayPlan(const QUuid& todoID, const std::optional<QDateTime>& planDate, const QDateTime& now, const Calendar& calendar);
    std::optional<QUuid> createDayPlanTodo(const QString& title, const std::optional<QUuid>& projectID, DayPlanDestination destination,
        const std::optional<QDateTime>& planDate, const QDateTime& now, const Calendar& calendar,
        const IdentifierSource& makeIdentifier = randomIdentifier);

    // --- action todos: each writes one todo and publishes it only once written ---
    std::optional<CreatedActionTodo> createActionTodo(const QString& title, const std::optional<QString>& note,
        const std::optional<QUuid>& projectID, ActionTodoBucket bucket,
        const std::optional<ActionTodoRecurrenceSchedule>& recurrenceSchedule, const QDateTime& now, const Calendar& calendar,
        const IdentifierSource& makeIdentifier = randomIdentifier);
    // Both forms answer whether the store now holds the edit (false for a blank title, an
    // unknown todo or a failed write).
    bool updateActionTodo(const QUuid& todoID, const QString& title, const std::optional<QUuid>& projectID, const QDateTime& now);
    bool updateActionTodo(const QUuid& todoID, const QString& title, const std::optional<QString>& note,
        const std::optional<QUuid>& projectID, const QDateTime& now);
    bool updateActionTodoNote(const QUuid& todoID, const std::optional<QString>& note, const QDateTime& now);
    // Reconciles the plan of the day of `now` after a change.
    void setActionTodoState(const QUuid& todoID, ActionTodoState state, const QDateTime& now, const Calendar& calendar);
    void setActionTodoState(const QUuid& todoID, ActionTodoState state, const QDateTime& now); // the context's calendar
    ActionTodoProjection actionTodoProjection(const QDateTime& now, const Calendar& calendar) const;
    // Applies `mutation` to a copy; writes and publishes it when it differs. True when written.
    bool mutateActionTodo(const QUuid& todoID, const std::function<void(ActionTodo&)>& mutation);
    // Writes one todo; sets the persistence state either way.
    bool persistActionTodo(const ActionTodo& todo);
    // Several todos in one transaction, all or none.
    bool persistActionTodos(const std::vector<ActionTodo>& todos);

    // --- recurring todos ---
    // A new running definition from the day of `now`; it makes today's occurrence when due
    // and puts it into today's plan. None for a blank title, an invalid schedule or a
    // failed write.
    std::optional<QUuid> createActionTodoRecurrence(const QString& title, const std::optional<QString>& note,
        const std::optional<QUuid>& projectID, const ActionTodoRecurrenceSchedule& schedule, const QDateTime& now,
        const Calendar& calendar, const IdentifierSource& makeIdentifier = randomIdentifier);
    // Makes the occurrence of the day of `now` of every definition scheduled then that has
    // none yet, in any state; no other day is caught up.
    void materializeActionTodoRecurrences(
        const QDateTime& now, const Calendar& calendar, const IdentifierSource& makeIdentifier = randomIdentifier);
    std::optional<ActionTodo> actionTodoOccurrence(const QUuid& definitionID, const QDateTime& on, const Calendar& calendar) const;
    // Definitions without an end, oldest first (ties by identifier text).
    std::vector<ActionTodoRecurrenceDefinition> activeActionTodoRecurrences() const;
    // Each answers whether the store now holds the change; existing occurrences keep theirs.
    bool updateActionTodoRecurrence(const QUuid& definitionID, const QString& title, const std::optional<QString>& note,
        const std::optional<QUuid>& projectID, const ActionTodoRecurrenceSchedule& schedule, const QDateTime& now,
        const Calendar& calendar, const IdentifierSource& makeIdentifier = randomIdentifier);
    bool makeActionTodoRecurring(const QUuid& todoID, const ActionTodoRecurrenceSchedule& schedule, const QDateTime& now,
        const Calendar& calendar, const IdentifierSource& makeIdentifier = randomIdentifier);
    bool endActionTodoRecurrence(const QUuid& definitionID, const QString& after, const QDateTime& now);
    // The definition's occurrences by address key, latest first; a negative limit is 0.
    std::vector<ActionTodo> recurringTodoHistory(const QUuid& definitionID, int limit) const;

    // --- the later list ---
    std::optional<QUuid> createBacklogItem(const QString& title, const std::optional<QString>& note,
        const std::optional<QUuid>& projectID, BacklogBucket bucket, const QDateTime& now,
        const IdentifierSource& makeIdentifier = randomIdentifier);
    // Each answers whether the store now holds the change.
    bool updateBacklogItem(const QUuid& itemID, const QString& title, const std::optional<QString>& note,
        const std::optional<QUuid>& projectID, BacklogBucket bucket, const QDateTime& now);
    bool moveBacklogItem(const QUuid& itemID, BacklogBucket to, const QDateTime& now);
    bool setBacklogItemState(const QUuid& itemID, BacklogItemState state, const QDateTime& now);
    // The new todo and the entry's removal are written together; false when nothing changed.
    bool promoteBacklogItem(const QUuid& itemID, ActionTodoBucket to, const QDateTime& now, const Calendar& calendar,
        const IdentifierSource& makeIdentifier = randomIdentifier);

Q_SIGNALS:
    void actionTodosChanged();
    void actionTodoRecurrencesChanged();
    void backlogItemsChanged();
    void dayPlanSelectionChanged();
    void dayPlanPersistenceIssueChanged();
    void planningContextSourceChanged();
    void dayPlanNavigationRequestChanged();

private:
    // What had to be done to a todo to place it, so that it can be undone.
    struct DayPlanTodoPreparation {
        std::optional<ActionTodoAddress> previousAddress; // none: nothing was changed
    };
    bool persistDayPlanSelection(const DayPlanSelection& selection);
    std::vector<ActionTodo> selectedDayPlanTodos(const QDateTime& now, const Calendar& calendar) const;
    std::optional<DailyReview> loadPreviousReview(ActionFeedbackRepository& repository, const QDateTime& now, const Calendar& calendar);
    bool prepareDayPlanStateForMutation(const QDateTime& planDate, const QDateTime& now, const Calendar& calendar);
    std::optional<DayPlanTodoPreparation> prepareDayPlanMutation(
        const QUuid& todoID, const QDateTime& planDate, const QDateTime& now, const Calendar& calendar);
    void rollbackDayPlanTodoPreparation(const DayPlanTodoPreparation& preparation, const QUuid& todoID, const QDateTime& now);
    void publishDayPlanIssue(DayPlanPersistenceIssue::Operation operation, const QString& key, const QString& message);
    bool persistActionTodoRecurrence(const ActionTodoRecurrenceDefinition& definition);
    void addRecurringOccurrenceToDayPlanIfNeeded(const QUuid& definitionID, const QDateTime& now, const Calendar& calendar);
    bool mutateBacklogItem(const QUuid& itemID, const std::function<void(BacklogItem&)>& mutation);
    bool persistBacklogItem(const BacklogItem& item);

    StoreContext& m_context;
    Hooks m_hooks;

    std::vector<ActionTodo> m_actionTodos {};
    std::vector<ActionTodoRecurrenceDefinition> m_actionTodoRecurrences {};
    std::vector<BacklogItem> m_backlogItems {};
    DayPlanSelection m_dayPlanSelection {};
    std::optional<DayPlanPersistenceIssue> m_dayPlanPersistenceIssue {};
    DayPlanContextSource m_planningContextSource = DayPlanContextSource::todos;
    std::optional<DayPlanNavigationRequest> m_dayPlanNavigationRequest {};
    // A plan whose save failed, kept for the retry; the day whose plan storage confirmed.
    std::optional<DayPlanSelection> m_pendingDayPlanSelection;
    std::optional<QString> m_authoritativeDayPlanDateKey;
};
