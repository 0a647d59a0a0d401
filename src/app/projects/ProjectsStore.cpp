#include "app/projects/ProjectsStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "app/store/BackgroundLoad.h"
#include "app/store/StoreContext.h"
#include "core/MockDirectionData.h"
#include "persistence/PersistenceError.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <algorithm>

namespace {

const QString directionSaveTag = QStringLiteral("direction.save");
const QString projectDetailTag = QStringLiteral("project.detail");
const QString projectStatusTag = QStringLiteral("project.status");
const QString projectColorTag = QStringLiteral("project.color");
const QString projectNameTag = QStringLiteral("project.name");
const QString projectDeleteTag = QStringLiteral("project.delete");
const QString projectCatalogTag = QStringLiteral("projectCatalog");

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


std::optional<DirectionExpectation> defaultExpectation(DirectionKind kind)
{
    switch (kind) {
    case DirectionKind::invest:
        return DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::daily, 1, ExpectationUnit::hour };
    case DirectionKind::boundary:
        return DirectionExpectation { ExpectationKind::boundary, ExpectationPeriod::daily, 1, ExpectationUnit::hour };
    case DirectionKind::life:
    case DirectionKind::pending:
        return std::nullopt;
    }
    return std::nullopt;
}

// The first selectable system label with that identifier.
DirectionLabel* selectableLabel(DirectionViewState& state, const QUuid& labelID)
{
    const auto found = std::find_if(state.labels.begin(), state.labels.end(),
        [&](const DirectionLabel& l) { return l.id == labelID && l.isSelectableSystemLabel(); });
    return found == state.labels.end() ? nullptr : &*found;
}

} // namespace

ProjectsStore::ProjectsStore(StoreContext& context, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_hooks(std::move(hooks))
{
}

// A load still running ends before the store goes.
ProjectsStore::~ProjectsStore() = default;

const std::vector<ProjectCatalogRecord>& ProjectsStore::projectCatalog() const
{
    // Reading may publish: the store itself is never const, only this view of it.
    const_cast<ProjectsStore*>(this)->finishProjectCatalogLoad();
    return m_projectCatalog;
}

void ProjectsStore::setProjectCatalog(std::vector<ProjectCatalogRecord> value)
{
    // A load that lands later must not put an older catalog over this one.
    finishProjectCatalogLoad();
    storePublish(*this, m_projectCatalog, std::move(value), &ProjectsStore::projectCatalogChanged);
}

DirectionViewState ProjectsStore::loadDirectionForProjects()
{
    DirectionViewState defaults = MockDirectionData::make();
    defaults.directions.clear();
    defaults.selectedDirectionId.reset();
    defaults.pendingBlockCount = 0;
    return m_context.repository()->loadDirectionState(defaults);
}

bool ProjectsStore::persistDirection()
{
    run(m_hooks.syncTodayThemes);
    run(m_hooks.scheduleProjectLearningPreparation);
    if (!m_context.repository() || !saveDirection(m_direction))
        return false;
    m_context.reportStorageSuccess(directionSaveTag);
    return true;
}

bool ProjectsStore::saveDirection(const DirectionViewState& state)
{
    try {
        m_context.repository()->saveDirectionState(state);
    } catch (...) {
        m_directionUnsaved = true;
        m_context.reportStorageFailure(
            directionSaveTag, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    m_directionUnsaved = false;
    return true;
}

bool ProjectsStore::writeUnsavedDirection()
{
    return !m_directionUnsaved || persistDirection();
}

bool ProjectsStore::reloadProjectCatalog()
{
    finishProjectCatalogLoad();
    if (!m_context.projectCatalogRepository())
        return false;
    return publishCatalogLoad([this] { return m_context.projectCatalogRepository()->loadProjectCatalog(); });
}

bool ProjectsStore::publishCatalogLoad(
    const std::function<std::vector<ProjectCatalogRecord>()>& load, std::optional<std::uint64_t> reportedAt)
{
    try {
        setProjectCatalog(load());
    } catch (...) {
        PersistenceState failure = PersistenceState::saveFailed(AppStoreErrors::describeCurrent());
        if (reportedAt)
            m_context.reportStorageFailureAt(*reportedAt, projectCatalogTag, std::move(failure));
        else
            m_context.reportStorageFailure(projectCatalogTag, std::move(failure));
        return false;
    }
    m_context.reportStorageSuccess(projectCatalogTag);
    return true;
}

void ProjectsStore::startProjectCatalogLoad()
{
    finishProjectCatalogLoad();
    const auto& repository = m_context.repository();
    ProjectCatalogRepository* const catalog = m_context.projectCatalogRepository();
    if (!catalog || !repository || catalog != repository.get()) {
        reloadProjectCatalog();
        return;
    }
    std::shared_ptr<SQLiteZedeRiviRepository> snapshot;
    try {
        snapshot = repository->openReadSnapshot();
    } catch (...) {
        // No second connection to this file: the load runs here, as it always could.
        qCWarning(lcAppStore, "project catalog loads on the main thread: no snapshot connection");
        reloadProjectCatalog();
        return;
    }
    m_catalogLoadMark = m_context.storageReportMark();
    m_catalogLoad = std::make_unique<BackgroundLoad<CatalogLoad>>([snapshot] {
        CatalogLoad load { snapshot->loadProjectCatalog(), snapshot };
        // Its reader ends with the load: while it reads, another connection's closing
        // checkpoint waits for it.
        snapshot->close();
        return load;
    });
}

void ProjectsStore::releaseProjectCatalogLoad()
{
    if (!m_catalogLoad)
        return;
    // The store waits for the thread before it goes, so `this` outlives the call.
    m_catalogLoad->release(
        [this] { QMetaObject::invokeMethod(this, [this] { finishProjectCatalogLoad(); }, Qt::QueuedConnection); });
}

void ProjectsStore::finishProjectCatalogLoad()
{
    if (!m_catalogLoad)
        return;
    // Taken out first: publishing notifies, and a reader it reaches finds nothing pending.
    const std::unique_ptr<BackgroundLoad<CatalogLoad>> load = std::move(m_catalogLoad);
    // Its failure ranks where a load in place would have put it.
    publishCatalogLoad(
        [&] {
            CatalogLoad landed = load->take();
            if (const auto& repository = m_context.repository(); repository && landed.source)
                repository->adoptMetadataDigests(*landed.source);
            return std::move(landed.records);
        },
        m_catalogLoadMark);
}

bool ProjectsStore::reloadProjectDetail(
    const QUuid& projectID, const std::optional<QDateTime>& at, const Calendar& cal)
{
    if (!m_context.projectCatalogRepository())
        return false;
    const QDateTime clock = at ? *at : (m_hooks.timeFlowNow ? m_hooks.timeFlowNow() : m_context.now());
    ProjectDetailSnapshot snapshot;
    try {
        snapshot = m_context.projectCatalogRepository()->loadProjectDetail(projectID, clock, cal);
    } catch (...) {
        const QString message = AppStoreErrors::describeCurrent();
        qCWarning(lcAppStore, "project detail not loaded project=%s",
            qPrintable(projectID.toString(QUuid::WithoutBraces)));
        setProjectDetailIssue(ProjectDetailLoadIssue { projectID, message });
        m_context.reportStorageFailure(projectDetailTag, PersistenceState::saveFailed(message));
        return false;
    }
    auto details = m_projectDetails;
    details[projectID] = std::move(snapshot);
    setProjectDetails(std::move(details));
    setProjectDetailIssue(std::nullopt);
    m_context.reportStorageSuccess(projectDetailTag);
    return true;
}

bool ProjectsStore::setProjectStatus(const QUuid& projectID, ProjectLifecycleStatus status)
{
    if (!m_context.projectCatalogRepository() || !m_context.repository())
        return false;
    const ProjectCatalogRecord* record = findRecord(projectCatalog(), projectID);
    if (!record || record->status == status)
        return false;
    if (!writeUnsavedDirection())
        return false;
    DirectionViewState direction;
    std::vector<ProjectCatalogRecord> catalog;
    try {
        m_context.projectCatalogRepository()->setProjectStatus(status, projectID);
        direction = loadDirectionForProjects();
        catalog = m_context.projectCatalogRepository()->loadProjectCatalog();
    } catch (...) {
        m_context.reportStorageFailure(
            projectStatusTag, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    setDirection(std::move(direction));
    setProjectCatalog(std::move(catalog));
    run(m_hooks.projectStatusChanged, projectID, status);
    m_context.reportStorageSuccess(projectStatusTag);
    qCInfo(lcAppStore, "project status changed project=%s",
        qPrintable(projectID.toString(QUuid::WithoutBraces)));
    return true;
}

bool ProjectsStore::setProjectColor(const QUuid& projectID, ThemeColorToken color)
{
    if (!m_context.projectCatalogRepository() || !m_context.repository())
        return false;
    const ProjectCatalogRecord* record = findRecord(projectCatalog(), projectID);
    if (!record || record->colorToken == color)
        return false;
    if (!writeUnsavedDirection())
        return false;
    try {
        m_context.projectCatalogRepository()->setProjectColor(color, projectID);
        setDirection(loadDirectionForProjects());
        setProjectCatalog(m_context.projectCatalogRepository()->loadProjectCatalog());
    } catch (...) {
        m_context.reportStorageFailure(
            projectColorTag, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    run(m_hooks.syncTodayThemes);
    m_context.reportStorageSuccess(projectColorTag);
    run(m_hooks.refreshSummary);
    return true;
}

bool ProjectsStore::setProjectName(const QUuid& projectID, const QString& rawName)
{
    const QString name = rawName.trimmed();
    if (!m_context.projectCatalogRepository() || !m_context.repository() || name.isEmpty())
        return false;
    const ProjectCatalogRecord* record = findRecord(projectCatalog(), projectID);
    if (!record || record->name == name)
        return false;
    if (!writeUnsavedDirection())
        return false;
    try {
        m_context.projectCatalogRepository()->setProjectName(name, projectID);
        setDirection(loadDirectionForProjects());
        setProjectCatalog(m_context.projectCatalogRepository()->loadProjectCatalog());
    } catch (...) {
        m_context.reportStorageFailure(projectNameTag, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    run(m_hooks.syncTodayThemes);
    run(m_hooks.refreshSummary);
    m_context.reportStorageSuccess(projectNameTag);
    return true;
}

bool ProjectsStore::deleteProject(const QUuid& projectID)
{
    if (!m_context.projectCatalogRepository())
        return false;
    if (!findRecord(projectCatalog(), projectID))
        return false;
    try {
        if (const auto& repository = m_context.repository(); repository && repository->isReadOnly())
            throw PersistenceError::sqlite(QStringLiteral("Read-only repository cannot delete Project."));
        m_context.projectCatalogRepository()->deleteProject(projectID);
    } catch (...) {
        m_context.reportStorageFailure(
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

    auto catalog = projectCatalog();
    eraseWhere(catalog, [&](const ProjectCatalogRecord& r) { return r.id == projectID; });
    setProjectCatalog(std::move(catalog));
    auto details = m_projectDetails;
    details.erase(projectID);
    setProjectDetails(std::move(details));
    if (m_projectDetailIssue && m_projectDetailIssue->projectID == projectID)
        setProjectDetailIssue(std::nullopt);

    run(m_hooks.projectDeleted, projectID);
    m_context.reportStorageSuccess(projectDeleteTag);
    qCInfo(lcAppStore, "project deleted project=%s", qPrintable(projectID.toString(QUuid::WithoutBraces)));
    return true;
}

bool ProjectsStore::switchLabel(const QUuid& labelID, bool DirectionLabel::*flag, bool value)
{
    auto state = m_direction;
    DirectionLabel* label = selectableLabel(state, labelID);
    if (!label)
        return false;
    label->*flag = value;
    setDirection(std::move(state));
    persistDirection();
    return true;
}


std::optional<size_t> ProjectsStore::directionIndex(const QUuid& directionID) const
{
    const auto& list = m_direction.directions;
    const auto found
        = std::find_if(list.begin(), list.end(), [&](const Direction& d) { return d.id == directionID; });
    if (found == list.end())
        return std::nullopt;
    return static_cast<size_t>(found - list.begin());
}

void ProjectsStore::selectDirection(const QUuid& directionID)
{
    auto state = m_direction;
    state.selectedDirectionId = directionID;
    setDirection(std::move(state));
}

void ProjectsStore::renameDirection(const QUuid& directionID, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    const auto index = directionIndex(directionID);
    if (!index)
        return;
    auto state = m_direction;
    state.directions[*index].name = trimmed;
    setDirection(std::move(state));
    persistDirection();
}

void ProjectsStore::setDirectionExpectationEnabled(const QUuid& directionID, bool isEnabled)
{
    const auto index = directionIndex(directionID);
    if (!index)
        return;
    auto state = m_direction;
    Direction& direction = state.directions[*index];
    if (isEnabled == direction.expectation.has_value())
        return;
    if (isEnabled) {
        const ExpectationKind kind
            = direction.kind == DirectionKind::boundary ? ExpectationKind::boundary : ExpectationKind::invest;
        direction.expectation = DirectionExpectation { kind, ExpectationPeriod::daily, 1, ExpectationUnit::hour };
    } else {
        direction.expectation.reset();
    }
    setDirection(std::move(state));
    persistDirection();
}

void ProjectsStore::updateDirectionExpectation(
    const QUuid& directionID, ExpectationPeriod period, std::int64_t value, ExpectationUnit unit)
{
    const auto index = directionIndex(directionID);
    if (!index || !m_direction.directions[*index].expectation)
        return;
    auto state = m_direction;
    DirectionExpectation& expectation = *state.directions[*index].expectation;
    expectation = DirectionExpectation { expectation.kind, period, std::max<std::int64_t>(value, 0), unit };
    setDirection(std::move(state));
    persistDirection();
}

void ProjectsStore::toggleDirectionLabel(const QUuid& directionID, const QUuid& labelID)
{
    auto state = m_direction;
    if (!selectableLabel(state, labelID))
        return;
    const auto index = directionIndex(directionID);
    if (!index)
        return;
    auto& ids = state.directions[*index].labelIds;
    if (const auto found = std::find(ids.begin(), ids.end(), labelID); found != ids.end())
        ids.erase(found);
    else
        ids.push_back(labelID);
    setDirection(std::move(state));
    persistDirection();
}

std::optional<QUuid> ProjectsStore::addDirection(
    const QString& name, ThemeColorToken color, DirectionKind kind, const IdentifierSource& makeIdentifier)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    Direction direction;
    direction.id = makeIdentifier();
    direction.name = trimmed;
    direction.colorToken = color;
    direction.kind = kind;
    direction.expectation = defaultExpectation(kind);
    auto state = m_direction;
    state.directions.push_back(direction);
    // Three changes in this order: the list, the segment, the selection.
    setDirection(state);
    state.segment = DirectionSegment::directions;
    setDirection(state);
    state.selectedDirectionId = direction.id;
    setDirection(std::move(state));
    // A failed save keeps the direction in memory and on screen, as every direction edit is:
    // its failure stays published (and quitting asks) until a later save of the state writes it.
    persistDirection();
    return direction.id;
}

void ProjectsStore::setLabelFocusEligibility(const QUuid& labelID, bool isEligible)
{
    if (switchLabel(labelID, &DirectionLabel::isFocusEligible, isEligible))
        run(m_hooks.labelFocusEligibilityChanged);
}

void ProjectsStore::setLabelBreakDetectionEligibility(const QUuid& labelID, bool isEligible)
{
    if (switchLabel(labelID, &DirectionLabel::isBreakDetectionEligible, isEligible))
        run(m_hooks.labelBreakDetectionEligibilityChanged);
}
