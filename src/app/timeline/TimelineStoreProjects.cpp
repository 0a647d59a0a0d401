#include "app/timeline/TimelineStore.h"

#include "app/store/StoreContext.h"

#include "app/store/AppStoreErrors.h"
#include "app/timeline/ProjectCreationRules.h"
#include "core/IdentifierSource.h"
#include "persistence/SQLiteZedeRiviRepository.h"

// Projects created from the review pickers: stored as directions, shown as today's projects.

ThemeColorToken TimelineStore::suggestedProjectColor() const
{
    std::vector<ThemeColorToken> colors;
    for (const ProjectCatalogRecord& record : m_hooks.projectCatalog())
        colors.push_back(record.colorToken);
    return ProjectCreationRules::suggestedColor(colors);
}

std::optional<Theme> TimelineStore::createProject(const QString& named, ThemeColorToken color)
{
    const QString name = named.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    if (auto found = ProjectCreationRules::existing(m_todayFlow.themes, name))
        return found;
    const auto id = addProject(name, color);
    if (!id)
        return std::nullopt;
    for (const Theme& t : m_todayFlow.themes) {
        if (t.id == *id)
            return t;
    }
    return std::nullopt;
}

std::optional<QUuid> TimelineStore::addProject(const QString& rawName, ThemeColorToken color)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty() || !m_context.repository())
        return std::nullopt;
    Direction direction;
    direction.id = randomIdentifier();
    direction.name = name;
    direction.colorToken = color;
    direction.kind = DirectionKind::invest;
    auto state = m_hooks.direction();
    state.directions.push_back(direction);
    state.segment = DirectionSegment::directions;
    state.selectedDirectionId = direction.id;
    // Stored before anything shows it: a project that was never saved is never offered.
    static const QString operation = QStringLiteral("direction.save");
    try {
        m_context.repository()->saveDirectionState(state);
    } catch (...) {
        m_context.reportStorageFailure(operation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return std::nullopt;
    }
    m_context.reportStorageSuccess(operation);
    m_hooks.setDirection(std::move(state));
    syncTodayThemesFromDirection();
    m_hooks.reloadProjectCatalog();
    return direction.id;
}
