#include "app/store/AppStore.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/focus/FocusStore.h"
#include "app/recommendation/ProjectLearningStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "core/planning/ProjectDeletion.h"

#include <algorithm>

// What the other features do when projects change: the projects store calls these after
// it published its own state.

ProjectsStore::Hooks AppStore::projectsHooks()
{
    ProjectsStore::Hooks hooks;
    hooks.syncTodayThemes = [this] { m_timeline->syncTodayThemesFromDirection(); };
    hooks.scheduleProjectLearningPreparation = [this] { m_projectLearning->scheduleProjectLearningPreparation(); };
    hooks.refreshSummary = [this] { m_timeline->refreshSummary(); };
    hooks.timeFlowNow = [this] { return m_timeline->todayFlow().now; };
    hooks.labelFocusEligibilityChanged = [this] { m_focusStore->refreshFocusTimeline(true); };
    hooks.labelBreakDetectionEligibilityChanged = [this] { m_focusStore->refreshAutomaticBreakSessions(); };
    hooks.projectStatusChanged = [this](const QUuid& projectID, ProjectLifecycleStatus status) {
        auto flow = m_timeline->todayFlow();
        const auto theme = std::find_if(
            flow.themes.begin(), flow.themes.end(), [&](const Theme& t) { return t.id == projectID; });
        if (theme != flow.themes.end()) {
            theme->isArchived = status == ProjectLifecycleStatus::ended;
            m_timeline->setTodayFlow(std::move(flow));
        }
        m_timeline->syncTodayThemesFromDirection();
    };
    hooks.projectDeleted = [this](const QUuid& projectID) {
        auto observations = m_projectLearning->projectAffinityObservations();
        if (std::erase_if(
                observations, [&](const ProjectAffinityObservation& o) { return o.projectID == projectID; }))
            m_projectLearning->setProjectAffinityObservations(std::move(observations));
        m_weekPlan->forgetProject(projectID);

        // Memory follows what the delete stored, so nothing shows the project before a reload.
        auto todos = m_dayPlan->actionTodos();
        for (ActionTodo& todo : todos) {
            if (todo.projectID == projectID)
                todo.projectID.reset();
        }
        m_dayPlan->setActionTodos(std::move(todos));
        auto backlog = m_dayPlan->backlogItems();
        for (BacklogItem& item : backlog) {
            if (item.projectID == projectID)
                item.projectID.reset();
        }
        m_dayPlan->setBacklogItems(std::move(backlog));
        m_focusStore->clearProject(projectID);

        auto flow = m_timeline->todayFlow();
        for (TimeBlock& block : flow.blocks) {
            if (auto changed = ProjectDeletion::blockAfterDeleting(block, projectID))
                block = std::move(*changed);
        }
        std::erase_if(flow.themes, [&](const Theme& t) { return t.id == projectID; });
        m_timeline->setTodayFlow(std::move(flow));
        m_timeline->syncTodayThemesFromDirection();
        m_timeline->refreshSummary();
        m_weekPlan->reloadWeekPlan(m_timeline->todayFlow().now, std::nullopt, calendar());
    };
    return hooks;
}
