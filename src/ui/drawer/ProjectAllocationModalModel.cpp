#include "ui/drawer/ProjectAllocationModalModel.h"

#include "core/text/LocalizedTextOrder.h"
#include "ui/drawer/SemanticSelectionQuery.h"

#include <algorithm>
#include <limits>
#include <map>

ProjectAllocationModalModel::ProjectAllocationModalModel(const TimeBlock& block, std::vector<Theme> themes,
    std::vector<ProjectAffinityRecommendation> recommendations, Callbacks callbacks, QString localeName)
    : m_themes(std::move(themes))
    , m_recommendations(std::move(recommendations))
    , m_callbacks(std::move(callbacks))
    , m_localeName(std::move(localeName))
{
    if (block.theme)
        m_primaryThemeID = block.theme->id;
    const auto secondary = block.normalizedSecondaryProjectAllocation();
    if (secondary)
        m_secondaryThemeID = secondary->theme.id;
    const auto allocations = block.projectAllocations();
    m_primaryFraction = allocations.empty() ? 1.0 : allocations.front().fraction;
    if (!(block.theme && secondary))
        m_selectionTarget = ProjectAllocationSelectionTarget::primary;
}

std::vector<Theme> ProjectAllocationModalModel::allThemes() const
{
    std::vector<Theme> all;
    all.reserve(m_themes.size() + m_createdThemes.size());
    auto append = [&all](const Theme& theme) {
        const bool seen = std::any_of(all.begin(), all.end(), [&](const Theme& t) { return t.id == theme.id; });
        if (!seen)
            all.push_back(theme);
    };
    for (const Theme& theme : m_themes)
        append(theme);
    for (const Theme& theme : m_createdThemes)
        append(theme);
    return all;
}

namespace {

std::optional<Theme> themeWithID(const std::vector<Theme>& themes, const std::optional<QUuid>& id)
{
    if (!id)
        return std::nullopt;
    for (const Theme& theme : themes) {
        if (theme.id == *id)
            return theme;
    }
    return std::nullopt;
}

} // namespace

std::optional<Theme> ProjectAllocationModalModel::primaryTheme() const
{
    return themeWithID(allThemes(), m_primaryThemeID);
}

std::optional<Theme> ProjectAllocationModalModel::secondaryTheme() const
{
    return themeWithID(allThemes(), m_secondaryThemeID);
}

long long ProjectAllocationModalModel::displayedPrimaryPercent() const
{
    if (!secondaryTheme())
        return 100;
    return ProjectAllocationPresentation::roundedPercent(m_primaryFraction);
}

std::vector<Theme> ProjectAllocationModalModel::filteredThemes() const
{
    std::map<QUuid, std::size_t> rank;
    for (std::size_t i = 0; i < m_recommendations.size(); ++i)
        rank.try_emplace(m_recommendations[i].projectID, i);
    const std::optional<QUuid> other
        = m_selectionTarget == ProjectAllocationSelectionTarget::primary ? m_secondaryThemeID : m_primaryThemeID;

    struct Ranked {
        Theme theme;
        std::size_t rank;
    };
    std::vector<Ranked> kept;
    for (const Theme& theme : allThemes()) {
        if (other && theme.id == *other)
            continue;
        if (!SemanticSelectionQuery::matches(theme.name, m_query))
            continue;
        const auto found = rank.find(theme.id);
        kept.push_back({ theme, found == rank.end() ? std::numeric_limits<std::size_t>::max() : found->second });
    }
    // Case-blind and localized, digits compared as text.
    const LocalizedTextOrder order(m_localeName, LocalizedTextOrder::Digits::asText);
    std::stable_sort(kept.begin(), kept.end(), [&](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return order.lessThan(a.theme.name, b.theme.name);
    });
    std::vector<Theme> result;
    result.reserve(kept.size());
    for (auto& entry : kept)
        result.push_back(std::move(entry.theme));
    return result;
}

std::optional<QString> ProjectAllocationModalModel::creationName() const
{
    std::vector<QString> names;
    for (const Theme& theme : allThemes())
        names.push_back(theme.name);
    return SemanticSelectionQuery::creationName(m_query, names);
}

QString ProjectAllocationModalModel::modalTitle() const
{
    if (m_selectionTarget == ProjectAllocationSelectionTarget::primary && !m_primaryThemeID)
        return QStringLiteral("添加 Project");
    if (!m_selectionTarget)
        return QStringLiteral("Project 分配");
    return QStringLiteral("选择 Project");
}

std::optional<QUuid> ProjectAllocationModalModel::selectedID(
    std::optional<ProjectAllocationSelectionTarget> target) const
{
    if (!target)
        return std::nullopt;
    return *target == ProjectAllocationSelectionTarget::primary ? m_primaryThemeID : m_secondaryThemeID;
}

ProjectAllocationModalModel::AddButton ProjectAllocationModalModel::editorAddButton() const
{
    if (!primaryTheme())
        return AddButton::choosePrimary;
    if (!secondaryTheme())
        return AddButton::addSecondary;
    return AddButton::none;
}

bool ProjectAllocationModalModel::showsUnsetChoice() const
{
    return m_selectionTarget == ProjectAllocationSelectionTarget::primary
        && SemanticSelectionQuery::matches(QStringLiteral("不设置 Project"), m_query);
}

bool ProjectAllocationModalModel::showsAddSecondaryInSelector() const
{
    return m_selectionTarget == ProjectAllocationSelectionTarget::primary && primaryTheme() && !secondaryTheme();
}

bool ProjectAllocationModalModel::showsBack() const
{
    return m_selectionTarget.has_value() && m_secondaryThemeID.has_value();
}

void ProjectAllocationModalModel::choose(const Theme& theme)
{
    if (!m_selectionTarget)
        return;
    if (*m_selectionTarget == ProjectAllocationSelectionTarget::secondary) {
        m_secondaryThemeID = theme.id;
        m_primaryFraction = 0.5;
    } else {
        m_primaryWasExplicitlyChosen = true;
        if (!m_secondaryThemeID) {
            if (m_callbacks.onExplicitPrimaryDecision)
                m_callbacks.onExplicitPrimaryDecision(theme.id);
            if (m_callbacks.onConfirm)
                m_callbacks.onConfirm(theme.id, std::nullopt, 1.0);
            return;
        }
        m_primaryThemeID = theme.id;
    }
    m_query.clear();
    m_selectionTarget.reset();
}

void ProjectAllocationModalModel::createFromQuery()
{
    const auto name = creationName();
    if (!name || !m_callbacks.onCreate)
        return;
    const std::optional<Theme> created = m_callbacks.onCreate(*name);
    if (!created)
        return;
    m_createdThemes.push_back(*created);
    choose(*created);
}

void ProjectAllocationModalModel::chooseNoProject()
{
    if (m_callbacks.onExplicitPrimaryDecision)
        m_callbacks.onExplicitPrimaryDecision(std::nullopt);
    if (m_callbacks.onConfirm)
        m_callbacks.onConfirm(std::nullopt, std::nullopt, 1.0);
}

void ProjectAllocationModalModel::confirm()
{
    // Never hand on a secondary project without a primary one, or the same project twice.
    const ProjectAllocationChoice choice = ProjectAllocationPresentation::normalized(
        { m_primaryThemeID, m_secondaryThemeID, m_secondaryThemeID ? m_primaryFraction : 1.0 });
    if (m_primaryWasExplicitlyChosen && m_callbacks.onExplicitPrimaryDecision)
        m_callbacks.onExplicitPrimaryDecision(choice.primaryThemeID);
    if (m_callbacks.onConfirm)
        m_callbacks.onConfirm(choice.primaryThemeID, choice.secondaryThemeID, choice.primaryFraction);
}

void ProjectAllocationModalModel::cancel()
{
    if (m_callbacks.close)
        m_callbacks.close();
}

void ProjectAllocationModalModel::openSelector(ProjectAllocationSelectionTarget target)
{
    m_query.clear();
    m_selectionTarget = target;
}

void ProjectAllocationModalModel::removeSecondary()
{
    m_secondaryThemeID.reset();
    m_primaryFraction = 1.0;
}

void ProjectAllocationModalModel::addSecondary()
{
    openSelector(ProjectAllocationSelectionTarget::secondary);
}

void ProjectAllocationModalModel::back()
{
    m_query.clear();
    m_selectionTarget.reset();
}
