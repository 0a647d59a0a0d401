#include "app/store/AppStore.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/store/AppStoreErrors.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QStringList>

#include <algorithm>

// --- storage outcome ---

void AppStore::reportStorageSuccess(const QString& operation)
{
    const auto found = std::find_if(m_storageFailures.begin(), m_storageFailures.end(),
        [&](const auto& failure) { return failure.operation == operation; });
    if (found == m_storageFailures.end())
        return;
    m_storageFailures.erase(found);
    // A failure of another operation still waits for its own success and stays published.
    setPersistenceState(m_storageFailures.empty() ? PersistenceState::active() : m_storageFailures.back().state);
}

void AppStore::reportStorageFailure(const QString& operation, PersistenceState state)
{
    // Storage that never opened stays unavailable with its own message.
    if (!m_storageFailures.empty() && m_storageFailures.front().operation == QLatin1String("open"))
        return;
    std::erase_if(m_storageFailures, [&](const auto& failure) { return failure.operation == operation; });
    m_storageFailures.push_back({ operation, state, ++m_storageReports });
    setPersistenceState(std::move(state));
}

void AppStore::reportStorageFailureAt(std::uint64_t mark, const QString& operation, PersistenceState state)
{
    if (!m_storageFailures.empty() && m_storageFailures.front().operation == QLatin1String("open"))
        return;
    std::erase_if(m_storageFailures, [&](const auto& failure) { return failure.operation == operation; });
    // Below every failure reported after the mark: the newest of those stays published.
    const auto later = std::find_if(m_storageFailures.begin(), m_storageFailures.end(),
        [&](const auto& failure) { return failure.report > mark; });
    m_storageFailures.insert(later, { operation, std::move(state), mark });
    setPersistenceState(m_storageFailures.back().state);
}

bool AppStore::hasUnsavedUserEdit() const
{
    static const QStringList programsOwn { QStringLiteral("capture.refresh"), QStringLiteral("draft.save"),
        QStringLiteral("projectAffinity"), QStringLiteral("suggestions.save"), QStringLiteral("focus.restore"),
        QStringLiteral("focus.timeline") };
    return std::any_of(m_storageFailures.begin(), m_storageFailures.end(), [](const StorageFailure& failure) {
        return failure.state.isSaveFailed() && !programsOwn.contains(failure.operation)
            && !failure.operation.endsWith(QLatin1String(".load"));
    });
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
        // Today's occurrences are made before the review is read, so a failed review read
        // still leaves them made.
        m_dayPlan->materializeActionTodoRecurrences(now(), cal);
        m_dailyClose->setCurrentDailyReview(
            m_actionFeedbackRepository->loadDailyReview(ActionFeedbackCalendar::dayKey(m_timeline->todayFlow().date, cal)));
    } catch (...) {
        // What was loaded stays; a later success of this load clears the failure.
        reportStorageFailure(operation, PersistenceState::unavailable(AppStoreErrors::describeCurrent()));
        return false;
    }
    reportStorageSuccess(operation);
    return true;
}
