#pragma once

#include "core/DirectionViewState.h"
#include "core/IdentifierSource.h"
#include "core/planning/ProjectCatalogRecord.h"
#include "core/planning/ProjectDetailLoadIssue.h"
#include "core/planning/ProjectDetailSnapshot.h"
#include "core/planning/ProjectLifecycleStatus.h"
#include "app/store/StorePublish.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Calendar;
class SQLiteZedeRiviRepository;
class StoreContext;
template <typename T>
class BackgroundLoad;

// Projects and directions: the direction state, the project catalog and the details the
// project page opened. Each operation writes first; only a write that succeeded publishes,
// and a failure stays published under the operation's own tag.
class ProjectsStore : public QObject {
    Q_OBJECT

public:
    // What the other features do when projects change (wired by `AppStore`).
    struct Hooks {
        // Today's projects follow the direction state.
        std::function<void()> syncTodayThemes;
        std::function<void()> scheduleProjectLearningPreparation;
        std::function<void()> refreshSummary;
        // The time flow's own now (a detail loaded without a moment of its own).
        std::function<QDateTime()> timeFlowNow;
        // After the catalog published the new status: today's project follows it.
        std::function<void(const QUuid&, ProjectLifecycleStatus)> projectStatusChanged;
        // After this store dropped the project: every other feature forgets it.
        std::function<void(const QUuid&)> projectDeleted;
        // After a label's switch was saved.
        std::function<void()> labelFocusEligibilityChanged;
        std::function<void()> labelBreakDetectionEligibilityChanged;
    };

    ProjectsStore(StoreContext& context, Hooks hooks, QObject* parent = nullptr);
    ~ProjectsStore() override;

    // --- published state ---
    const DirectionViewState& direction() const { return m_direction; }
    // Waits for a catalog load still on its way and publishes it first.
    const std::vector<ProjectCatalogRecord>& projectCatalog() const;
    const std::map<QUuid, ProjectDetailSnapshot>& projectDetails() const { return m_projectDetails; }
    const std::optional<ProjectDetailLoadIssue>& projectDetailIssue() const { return m_projectDetailIssue; }

    void setDirection(DirectionViewState value) { storePublish(*this, m_direction, std::move(value), &ProjectsStore::directionChanged); }
    void setProjectCatalog(std::vector<ProjectCatalogRecord> value);
    void setProjectDetails(std::map<QUuid, ProjectDetailSnapshot> value) { storePublish(*this, m_projectDetails, std::move(value), &ProjectsStore::projectDetailsChanged); }
    void setProjectDetailIssue(std::optional<ProjectDetailLoadIssue> value) { storePublish(*this, m_projectDetailIssue, std::move(value), &ProjectsStore::projectDetailIssueChanged); }
    // The start-up load's direction state, stored without a notification.
    void restoreDirection(DirectionViewState value) { m_direction = std::move(value); }

    // --- directions page ---
    // Each operation but the selection saves the whole direction state when it applies;
    // one that does not apply (unknown id, blank name, a state it already has) does nothing.
    void selectDirection(const QUuid& directionID);
    void renameDirection(const QUuid& directionID, const QString& name);
    void setDirectionExpectationEnabled(const QUuid& directionID, bool isEnabled);
    // Keeps the expectation's kind; a negative value is stored as 0.
    void updateDirectionExpectation(
        const QUuid& directionID, ExpectationPeriod period, std::int64_t value, ExpectationUnit unit);
    // Only selectable system labels; removes the first occurrence, else appends.
    void toggleDirectionLabel(const QUuid& directionID, const QUuid& labelID);
    // Appends, selects and saves a direction; none for a blank name.
    std::optional<QUuid> addDirection(const QString& name, ThemeColorToken color, DirectionKind kind,
        const IdentifierSource& makeIdentifier = randomIdentifier);
    // Set even when unchanged, saved, then the focus timeline (or break detection) rerun.
    void setLabelFocusEligibility(const QUuid& labelID, bool isEligible);
    void setLabelBreakDetectionEligibility(const QUuid& labelID, bool isEligible);

    // --- project operations ---
    // Carries the direction state into today's projects, then saves it; whether it saved
    // (false also without storage).
    bool persistDirection();
    bool reloadProjectCatalog();
    // The start-up's catalog load: what `reloadProjectCatalog` gives now, read from a snapshot
    // of the file taken here, but run on a thread of its own from
    // `releaseProjectCatalogLoad` on. Its result, or its failure, is published when it lands
    // or when anything reads the catalog before that, whichever comes first. Without a second
    // connection it is `reloadProjectCatalog`.
    void startProjectCatalogLoad();
    void releaseProjectCatalogLoad();
    // Publishes a catalog load still on its way, waiting for it; nothing when there is none.
    void finishProjectCatalogLoad();
    // `now` absent: the time flow's own now.
    bool reloadProjectDetail(const QUuid& projectID, const std::optional<QDateTime>& now, const Calendar& calendar);
    bool setProjectStatus(const QUuid& projectID, ProjectLifecycleStatus status);
    bool setProjectColor(const QUuid& projectID, ThemeColorToken color);
    bool setProjectName(const QUuid& projectID, const QString& name);
    bool deleteProject(const QUuid& projectID);

Q_SIGNALS:
    void directionChanged();
    void projectCatalogChanged();
    void projectDetailsChanged();
    void projectDetailIssueChanged();

private:
    // Writes `state` to the repository (there must be one); a failure is reported and answers false.
    bool saveDirection(const DirectionViewState& state);
    struct CatalogLoad {
        std::vector<ProjectCatalogRecord> records;
        std::shared_ptr<SQLiteZedeRiviRepository> source; // the snapshot it was read from
    };
    // Publishes the outcome of a catalog load as `reloadProjectCatalog` does; a failure as of
    // `reportedAt` when given (see StoreContext::reportStorageFailureAt).
    bool publishCatalogLoad(const std::function<std::vector<ProjectCatalogRecord>()>& load,
        std::optional<std::uint64_t> reportedAt = std::nullopt);
    std::optional<size_t> directionIndex(const QUuid& directionID) const;
    // Sets one switch of a selectable label, even to the value it has, and saves; false
    // when no such label exists.
    bool switchLabel(const QUuid& labelID, bool DirectionLabel::*flag, bool value);
    // Loads the direction state with the reload default; throws the storage error.
    DirectionViewState loadDirectionForProjects();
    // Before a project change reads the directions back from the file: a direction state whose
    // last save failed is written first, so the reload cannot drop it. False when it still fails.
    bool writeUnsavedDirection();
    template <typename Hook, typename... Args> static void run(const Hook& hook, const Args&... args)
    {
        if (hook)
            hook(args...);
    }

    StoreContext& m_context;
    Hooks m_hooks;
    DirectionViewState m_direction {};
    bool m_directionUnsaved = false; // the last save of the direction state failed
    std::vector<ProjectCatalogRecord> m_projectCatalog {};
    std::unique_ptr<BackgroundLoad<CatalogLoad>> m_catalogLoad;
    std::uint64_t m_catalogLoadMark = 0; // its place among the storage reports
    std::map<QUuid, ProjectDetailSnapshot> m_projectDetails {};
    std::optional<ProjectDetailLoadIssue> m_projectDetailIssue {};
};
