#include "app/store/AppStore.h"

#include "core/planning/ProjectDeletion.h"

#include <algorithm>

// What the other features do when projects change: the projects store calls these after
// it published its own state.

ProjectsStore::Hooks AppStore::projectsHooks()
{
    ProjectsStore::Hooks hooks;
    hooks.syncTodayThemes = [this] { syncTodayThemesFromDirection(); };
    hooks.scheduleProjectLearningPreparation = [this] { scheduleProjectLearningPreparation(); };
    hooks.refreshSummary = [this] { refreshSummary(); };
    hooks.timeFlowNow = [this] { return m_todayFlow.now; };
    hooks.labelFocusEligibilityChanged = [this] { refreshFocusTimeline(true); };
    hooks.labelBreakDetectionEligibilityChanged = [this] { refreshAutomaticBreakSessions(); };
    hooks.projectStatusChanged = [this](const QUuid& projectID, ProjectLifecycleStatus status) {
        auto flow = m_todayFlow;
        const auto theme = std::find_if(
            flow.themes.begin(), flow.themes.end(), [&](const Theme& t) { return t.id == projectID; });
        if (theme != flow.themes.end()) {
            theme->isArchived = status == ProjectLifecycleStatus::ended;
            setTodayFlow(std::move(flow));
        }
        syncTodayThemesFromDirection();
    };
    hooks.projectDeleted = [this](const QUuid& projectID) {
        auto observations = m_projectAffinityObservations;
        if (std::erase_if(
                observations, [&](const ProjectAffinityObservation& o) { return o.projectID == projectID; }))
            setProjectAffinityObservations(std::move(observations));
        auto contexts = m_weekPlanContexts;
        std::erase_if(contexts, [&](const ProjectWeeklyContext& c) { return c.projectID == projectID; });
        setWeekPlanContexts(std::move(contexts));
        auto previous = m_weekPlanPreviousContexts;
        std::erase_if(previous, [&](const ProjectWeeklyContext& c) { return c.projectID == projectID; });
        setWeekPlanPreviousContexts(std::move(previous));

        // Memory follows what the delete stored, so nothing shows the project before a reload.
        auto todos = m_actionTodos;
        for (ActionTodo& todo : todos) {
            if (todo.projectID == projectID)
                todo.projectID.reset();
        }
        setActionTodos(std::move(todos));
        auto backlog = m_backlogItems;
        for (BacklogItem& item : backlog) {
            if (item.projectID == projectID)
                item.projectID.reset();
        }
        setBacklogItems(std::move(backlog));
        auto focus = m_focus;
        auto clearSession = [&](std::optional<FocusSession>& session) {
            if (session && session->projectID == projectID)
                session->projectID.reset();
        };
        clearSession(focus.activeSession);
        clearSession(focus.lastEndedSession);
        for (FocusSession& session : focus.recentSessions) {
            if (session.projectID == projectID)
                session.projectID.reset();
        }
        setFocus(std::move(focus));

        auto flow = m_todayFlow;
        for (TimeBlock& block : flow.blocks) {
            if (auto changed = ProjectDeletion::blockAfterDeleting(block, projectID))
                block = std::move(*changed);
        }
        std::erase_if(flow.themes, [&](const Theme& t) { return t.id == projectID; });
        setTodayFlow(std::move(flow));
        syncTodayThemesFromDirection();
        refreshSummary();
        reloadWeekPlan(m_todayFlow.now, std::nullopt, calendar());
    };
    return hooks;
}
