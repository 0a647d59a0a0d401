#include "app/store/AppStore.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/store/AppStoreErrors.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <algorithm>

// --- storage outcome ---

void AppStore::reportStorageSuccess(const QString& operation)
{
    if (m_persistenceState.isActive() || m_persistenceFailureOperation != operation)
        return;
    m_persistenceFailureOperation.reset();
    setPersistenceState(PersistenceState::active());
}

void AppStore::reportStorageFailure(const QString& operation, PersistenceState state)
{
    // Storage that never opened stays unavailable with its own message.
    if (m_persistenceFailureOperation == QLatin1String("open"))
        return;
    m_persistenceFailureOperation = operation;
    setPersistenceState(std::move(state));
}

// --- todos, reviews, plans ---

bool AppStore::reloadTodosAndReview(const Calendar& cal)
{
    if (!m_actionFeedbackRepository)
        return false;
    static const QString operation = QStringLiteral("todos.load");
    try {
        m_dayPlan->setActionTodos(m_actionFeedbackRepository->loadActionTodos());
        m_dayPlan->setActionTodoRecurrences(m_actionFeedbackRepository->loadActionTodoRecurrences());
        m_dailyClose->setCurrentDailyReview(
            m_actionFeedbackRepository->loadDailyReview(ActionFeedbackCalendar::dayKey(m_timeline->todayFlow().date, cal)));
    } catch (...) {
        // What was loaded stays; a later success of this load clears the failure.
        const QString message = AppStoreErrors::describeCurrent();
        if (m_persistenceFailureOperation != QLatin1String("open")) {
            m_persistenceFailureOperation = operation;
            setPersistenceState(PersistenceState::unavailable(message));
        }
        return false;
    }
    reportStorageSuccess(operation);
    m_dayPlan->materializeActionTodoRecurrences(now(), cal);
    return true;
}
