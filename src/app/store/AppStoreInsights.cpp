#include "app/store/AppStore.h"

#include "app/focus/FocusStore.h"

// What insights reads from, and opens in, the other features.

InsightsStore::Hooks AppStore::insightsHooks()
{
    InsightsStore::Hooks hooks;
    hooks.directionLabels = [this]() -> const std::vector<DirectionLabel>& { return m_projects->direction().labels; };
    hooks.todayFlow = [this]() -> const TodayZedeRiviViewState& { return m_timeline->todayFlow(); };
    hooks.projectedFocusSessions = [this] { return m_focusStore->projectedFocusSessions(); };
    hooks.selectZedeRiviDay
        = [this](const QDateTime& day, const QDateTime& at, const Calendar& cal) { m_timeline->selectZedeRiviDay(day, at, cal); };
    hooks.showZedeRivi = [this] { setSelectedSection(ShellSection::zedeRivi); };
    hooks.selectBlock = [this](const QUuid& blockID) { m_timeline->selectBlock(blockID); };
    hooks.selectFocusSession = [this](const QUuid& sessionID) { m_timeline->selectFocusSession(sessionID); };
    hooks.showDirection = [this](const QUuid& directionID) {
        m_projects->selectDirection(directionID);
        setSelectedSection(ShellSection::direction);
    };
    return hooks;
}
