#pragma once

#include "core/Theme.h"
#include "core/recommendation/ProjectAffinityRecommendation.h"

#include <QDialog>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class DrawerSearchField;
class QVBoxLayout;

// The frame of the drawer's search-or-create sheets: title and close button, a search field
// with a clear button, and a scrolling list whose rows the owner supplies.
class SemanticSelectionModalShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int shellWidth = 360;
    static constexpr int shellHeight = 430;

    SemanticSelectionModalShell(const QString& title, const QString& placeholder, QWidget* parent = nullptr);

    DrawerSearchField* searchField() const { return m_search; }
    // Replaces the rows of the list.
    void setRows(const std::vector<QWidget*>& rows);
    QWidget* listContent() const { return m_content; }

Q_SIGNALS:
    void closeRequested();
    void queryChanged(const QString& query);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawerSearchField* m_search = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

// The single-project picker: no project, the recommended projects, all other projects and
// a new project named by the search text. Every choice goes to a callback; the sheet never
// closes itself.
class ProjectSelectionModal : public QDialog {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(std::optional<QUuid>)> onSelect;
        std::function<void(const QString&)> onCreate;
        std::function<void()> close;
    };

    ProjectSelectionModal(std::optional<QUuid> selectedThemeID, std::vector<Theme> themes,
        std::vector<ProjectAffinityRecommendation> recommendations, Callbacks callbacks, QWidget* parent = nullptr);

    SemanticSelectionModalShell* shell() const { return m_shell; }
    void setQuery(const QString& query);

    // The presenter's way to end the sheet; every other way out (Escape, the window's close
    // button) only asks the presenter through the close callback.
    void closeSheet();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void rebuildRows();

    bool m_closing = false;

    std::optional<QUuid> m_selectedThemeID;
    std::vector<Theme> m_themes;
    std::vector<ProjectAffinityRecommendation> m_recommendations;
    Callbacks m_callbacks;
    QString m_query;
    SemanticSelectionModalShell* m_shell = nullptr;
};
