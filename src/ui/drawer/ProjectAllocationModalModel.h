#pragma once

#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/recommendation/ProjectAffinityRecommendation.h"
#include "ui/drawer/ProjectAllocationPresentation.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

enum class ProjectAllocationSelectionTarget { primary, secondary };

// The working state of the allocation sheet and every action on it, without widgets: two
// project slots, the split and which page shows (none: the editor; a target: the project
// list for that slot). It writes nothing: results leave through the callbacks, which are
// called synchronously from the action that causes them.
class ProjectAllocationModalModel {
public:
    struct Callbacks {
        std::function<void(std::optional<QUuid>, std::optional<QUuid>, double)> onConfirm;
        std::function<std::optional<Theme>(const QString&)> onCreate;
        std::function<void()> close;
        // Absent for callers that do not track an explicit primary choice.
        std::function<void(std::optional<QUuid>)> onExplicitPrimaryDecision;
    };

    enum class AddButton { none, choosePrimary, addSecondary };

    ProjectAllocationModalModel(const TimeBlock& block, std::vector<Theme> themes,
        std::vector<ProjectAffinityRecommendation> recommendations, Callbacks callbacks,
        QString localeName = QStringLiteral("zh_CN"));

    // state
    const std::optional<QUuid>& primaryThemeID() const { return m_primaryThemeID; }
    const std::optional<QUuid>& secondaryThemeID() const { return m_secondaryThemeID; }
    double primaryFraction() const { return m_primaryFraction; }
    const std::optional<ProjectAllocationSelectionTarget>& selectionTarget() const { return m_selectionTarget; }
    const QString& query() const { return m_query; }
    const std::vector<Theme>& createdThemes() const { return m_createdThemes; }
    bool primaryWasExplicitlyChosen() const { return m_primaryWasExplicitlyChosen; }

    // derived, recomputed on every call
    std::vector<Theme> allThemes() const;
    std::optional<Theme> primaryTheme() const;
    std::optional<Theme> secondaryTheme() const;
    long long displayedPrimaryPercent() const;
    std::vector<Theme> filteredThemes() const;
    std::optional<QString> creationName() const;
    QString modalTitle() const;
    std::optional<QUuid> selectedID(std::optional<ProjectAllocationSelectionTarget> target) const;
    AddButton editorAddButton() const;
    bool showsUnsetChoice() const;
    bool showsAddSecondaryInSelector() const;
    bool showsBack() const;
    bool showsConfirm() const { return !m_selectionTarget.has_value(); }

    // actions
    void setQuery(const QString& query) { m_query = query; }
    void setPrimaryFraction(double fraction) { m_primaryFraction = fraction; }
    void choose(const Theme& theme);
    void createFromQuery();
    void chooseNoProject();
    void confirm();
    void cancel();
    void openSelector(ProjectAllocationSelectionTarget target);
    void removeSecondary();
    void addSecondary();
    void back();

private:
    std::vector<Theme> m_themes;
    std::vector<ProjectAffinityRecommendation> m_recommendations;
    Callbacks m_callbacks;
    QString m_localeName;

    std::optional<QUuid> m_primaryThemeID;
    std::optional<QUuid> m_secondaryThemeID;
    double m_primaryFraction = 1.0;
    std::optional<ProjectAllocationSelectionTarget> m_selectionTarget;
    QString m_query;
    std::vector<Theme> m_createdThemes;
    bool m_primaryWasExplicitlyChosen = false;
};
