#pragma once

#include "core/Calendar.h"
#include "core/Theme.h"
#include "core/planning/ProjectCatalogRecord.h"
#include "core/planning/ProjectDetailSnapshot.h"
#include "core/planning/ProjectLifecycleStatus.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <vector>

// Loading and changing the projects that belong to directions. The changes touch only
// catalog projects (others change nothing and still succeed) and report no row count.
class ProjectCatalogRepository {
public:
    virtual ~ProjectCatalogRepository() = default;

    // In catalog order (ProjectCatalogOrdering); pending directions are left out.
    virtual std::vector<ProjectCatalogRecord> loadProjectCatalog() = 0;
    // Computed by ProjectDetailProjection; an unknown project gives an empty snapshot.
    virtual ProjectDetailSnapshot loadProjectDetail(const QUuid& projectID, const QDateTime& now, const Calendar& calendar)
        = 0;
    virtual void setProjectStatus(ProjectLifecycleStatus status, const QUuid& projectID) = 0;
    virtual void setProjectColor(ThemeColorToken colorToken, const QUuid& projectID) = 0;
    // Stores the name as given; the caller trims it and skips a blank one.
    virtual void setProjectName(const QString& name, const QUuid& projectID) = 0;
    // One transaction: blocks move to their secondary project (ProjectDeletion), sessions,
    // todos, recurring todos and backlog entries lose the project, its intentions,
    // observations and weekly contexts go, then the row if it belongs to a direction.
    virtual void deleteProject(const QUuid& projectID) = 0;
};
