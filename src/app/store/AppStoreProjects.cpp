#include "app/store/AppStore.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/focus/FocusStore.h"
#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "app/weekplan/WeekPlanStore.h"
#include "core/MockDirectionData.h"
#include "core/planning/ProjectDeletion.h"
#include "persistence/PersistenceError.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <algorithm>

// The project catalog's operations: each writes first, and only a write that succeeded
// reloads and publishes. A failure stays published under the operation's own tag.

namespace {

const QString directionSaveTag = QStringLiteral("direction.save");
const QString projectDetailTag = QStringLiteral("project.detail");
const QString projectStatusTag = QStringLiteral("project.status");
const QString projectColorTag = QStringLiteral("project.color");
const QString projectNameTag = QStringLiteral("project.name");
const QString projectDeleteTag = QStringLiteral("project.delete");

const ProjectCatalogRecord* findRecord(const std::vector<ProjectCatalogRecord>& catalog, const QUuid& id)
{
    const auto it = std::find_if(
        catalog.begin(), catalog.end(), [&](const ProjectCatalogRecord& r) { return r.id == id; });
    return it == catalog.end() ? nullptr : &*it;
}

template <typename T, typename Key> bool eraseWhere(std::vector<T>& list, Key key)
{
    const auto before = list.size();
    std::erase_if(list, key);
    return list.size() != before;
}

} // namespace

DirectionViewState AppStore::loadDirectionForProjects()
{
    DirectionViewState defaults = MockDirectionData::make();
    defaults.directions.clear();
    defaults.selectedDirectionId.reset();
    defaults.pendingBlockCount = 0;
    return m_repository->loadDirectionState(defaults);
}

bool AppStore::persistDirection()
{
    syncTodayThemesFromDirection();
    scheduleProjectLearningPreparation();
    if (!m_repository)
        return false;
    try {
        m_repository->saveDirectionState(m_direction);
    } catch (...) {
        reportStorageFailure(
            directionSaveTag, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    reportStorageSuccess(directionSaveTag);
    return true;
}

bool AppStore::reloadProjectDetail(
    const QUuid& projectID, const std::optional<QDateTime>& at, const Calendar& cal)
{
    if (!m_projectCatalogRepository)
        return false;
    const QDateTime clock = at.value_or(m_todayFlow.now);
    ProjectDetailSnapshot snapshot;
    try {
        snapshot = m_projectCatalogRepository->loadProjectDetail(projectID, clock, cal);
    } catch (...) {
        const QString message = AppStoreErrors::describeCurrent();
        qCWarning(lcAppStore, "project detail not loaded project=%s",
            qPrintable(projectID.toString(QUuid::WithoutBraces)));
        setProjectDetailIssue(ProjectDetailLoadIssue { projectID, message });
        reportStorageFailure(projectDetailTag, PersistenceState::saveFailed(message));
        return false;
    }
    auto details = m_projectDetails;
    details[projectID] = std::move(snapshot);
    setProjectDetails(std::move(details));
    setProjectDetailIssue(std::nullopt);
    reportStorageSuccess(projectDetailTag);
    return true;
}

bool AppStore::setProjectStatus(const QUuid& projectID, ProjectLifecycleStatus status)
{
    if (!m_projectCatalogRepository || !m_repository)
        return false;
    const ProjectCatalogRecord* record = findRecord(m_projectCatalog, projectID);
    if (!record || record->status == status)
        return false;
    DirectionViewState direction;
    std::vector<ProjectCatalogRecord> catalog;
    try {
        m_projectCatalogRepository->setProjectStatus(status, projectID);
        direction = loadDirectionForProjects();
        catalog = m_projectCatalogRepository->loadProjectCatalog();
    } catch (...) {
        reportStorageFailure(
            projectStatusTag, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    setDirection(std::move(direction));
    setProjectCatalog(std::move(catalog));
    auto flow = m_todayFlow;
    const auto theme = std::find_if(
        flow.themes.begin(), flow.themes.end(), [&](const Theme& t) { return t.id == projectID; });
    if (theme != flow.themes.end()) {
        theme->isArchived = status == ProjectLifecycleStatus::ended;
        setTodayFlow(std::move(flow));
    }
    syncTodayThemesFromDirection();
    reportStorageSuccess(projectStatusTag);
    qCInfo(lcAppStore, "project status changed project=%s",
        qPrintable(projectID.toString(QUuid::WithoutBraces)));
    return true;
}

bool AppStore::setProjectColor(const QUuid& projectID, ThemeColorToken color)
{
    if (!m_projectCatalogRepository || !m_repository)
        return false;
    const ProjectCatalogRecord* record = findRecord(m_projectCatalog, projectID);
    if (!record || record->colorToken == color)
        return false;
    try {
        m_projectCatalogRepository->setProjectColor(color, projectID);
        setDirection(loadDirectionForProjects());
        setProjectCatalog(m_projectCatalogRepository->loadProjectCatalog());
    } catch (...) {
        reportStorageFailure(
            projectColorTag, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    syncTodayThemesFromDirection();
    reportStorageSuccess(projectColorTag);
    refreshSummary();
    return true;
}

bool AppStore::setProjectName(const QUuid& projectID, const QString& rawName)
{
    const QString name = rawName.trimmed();
    if (!m_projectCatalogRepository || !m_repository || name.isEmpty())
        return false;
    const ProjectCatalogRecord* record = findRecord(m_projectCatalog, projectID);
    if (!record || record->name == name)
        return false;
    try {
        m_projectCatalogRepository->setProjectName(name, projectID);
        setDirection(loadDirectionForProjects());
        setProjectCatalog(m_projectCatalogRepository->loadProjectCatalog());
    } catch (...) {
        reportStorageFailure(projectNameTag, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    syncTodayThemesFromDirection();
    refreshSummary();
    reportStorageSuccess(projectNameTag);
    return true;
}

bool AppStore::deleteProject(const QUuid& projectID)
{
    if (!m_projectCatalogRepository)
        return false;
    if (!findRecord(m_projectCatalog, projectID))
        return false;
    try {
        if (m_repository && m_repository->isReadOnly())
            throw PersistenceError::sqlite(QStringLiteral("Read-only repository cannot delete Project."));
        m_projectCatalogRepository->deleteProject(projectID);
    } catch (...) {
        reportStorageFailure(
            projectDeleteTag, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }

    auto direction = m_direction;
    eraseWhere(direction.directions, [&](const Direction& d) { return d.id == projectID; });
    if (direction.selectedDirectionId == projectID) {
        direction.selectedDirectionId.reset();
        if (!direction.directions.empty())
            direction.selectedDirectionId = direction.directions.front().id;
    }
    setDirection(std::move(direction));

    auto catalog = m_projectCatalog;
    eraseWhere(catalog, [&](const ProjectCatalogRecord& r) { return r.id == projectID; });
    setProjectCatalog(std::move(catalog));
    auto details = m_projectDetails;
    details.erase(projectID);
    setProjectDetails(std::move(details));
    if (m_projectDetailIssue && m_projectDetailIssue->projectID == projectID)
        setProjectDetailIssue(std::nullopt);

    auto observations = m_projectAffinityObservations;
    if (eraseWhere(
            observations, [&](const ProjectAffinityObservation& o) { return o.projectID == projectID; }))
        setProjectAffinityObservations(std::move(observations));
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

    auto flow = m_todayFlow;
    for (TimeBlock& block : flow.blocks) {
        if (auto changed = ProjectDeletion::blockAfterDeleting(block, projectID))
            block = std::move(*changed);
    }
    eraseWhere(flow.themes, [&](const Theme& t) { return t.id == projectID; });
    setTodayFlow(std::move(flow));
    syncTodayThemesFromDirection();
    refreshSummary();
    m_weekPlan->reloadWeekPlan(m_todayFlow.now, std::nullopt, calendar());
    reportStorageSuccess(projectDeleteTag);
    qCInfo(lcAppStore, "project deleted project=%s", qPrintable(projectID.toString(QUuid::WithoutBraces)));
    return true;
}
