#pragma once

#include "core/planning/ProjectCatalogRecord.h"
#include "core/planning/ProjectLifecycleStatus.h"
#include "ui/projects/ProjectCatalogPresentation.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class AppStore;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class ShellButton;
class ProjectFilterTab;
class ProjectDetailModal;
class ProjectLedgerRow;
class ProjectConfirmationSheet;
class NewProjectSheet;

// The Project page: ongoing and ended projects as a ledger, a search, the detail of one
// project and the new-project sheet. It keeps only view state; every change is one store
// operation, and ending or deleting asks first.
class ProjectView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectView(
        AppStore& store, std::optional<QUuid> initialSelectionID = std::nullopt, QWidget* parent = nullptr);
    ~ProjectView() override;

    ProjectLifecycleStatus status() const { return m_status; }
    void setStatus(ProjectLifecycleStatus status);
    QString query() const;
    void setQuery(const QString& query);
    std::optional<QUuid> selectedProjectID() const { return m_selectedProjectID; }
    std::vector<ProjectCatalogRecord> filteredProjects() const;

    void select(const ProjectCatalogRecord& project);
    void openNewProject();
    void changeLifecycle(const ProjectCatalogRecord& project);
    void requestDelete(const ProjectCatalogRecord& project);
    void closeDetail();

    // What is on screen, for tests and screenshots.
    ProjectDetailModal* detailModal() const;
    NewProjectSheet* newProjectSheet() const;
    ProjectConfirmationSheet* confirmation() const;
    ShellButton* createButton() const { return m_createButton; }
    ShellButton* tabButton(ProjectLifecycleStatus status) const;
    QLabel* emptyStateLabel() const { return m_emptyLabel; }
    std::vector<ProjectLedgerRow*> rows() const;
    QScrollArea* ledgerScroll() const { return m_list ? m_scroll : nullptr; }
    // Builds pending rows now (they are rebuilt on the next turn of the event loop).
    void flushRebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void buildLedger(const ProjectLedgerColumns& columns, bool empty);
    static void retire(QWidget* widget);
    void openDetail();
    void finishLifecycleChange(const ProjectCatalogRecord& project, ProjectLifecycleStatus status);
    void deleteProject(const ProjectCatalogRecord& project);
    int contentWidth() const;
    // Rows are made as they come near the viewport: the page opens at once with many projects.
    void appendRows(int count);
    void fillVisibleRows();
    int rowsToFill() const;
    ProjectLedgerRow* makeRow(const ProjectCatalogRecord& project);

    AppStore& m_store;
    ProjectLifecycleStatus m_status = ProjectLifecycleStatus::ongoing;
    std::optional<QUuid> m_selectedProjectID;
    bool m_rebuildScheduled = false;
    int m_builtWidth = -1;
    QLineEdit* m_search = nullptr;
    ShellButton* m_clearSearch = nullptr;
    ShellButton* m_createButton = nullptr;
    ProjectFilterTab* m_tabs[2] = { nullptr, nullptr };
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_ledger = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QHash<QUuid, ProjectLedgerRow*> m_rows;
    // The ledger's projects, the first `m_builtCount` of them with rows; the tail stands in
    // for the others' height.
    std::vector<ProjectCatalogRecord> m_listed;
    QHash<QUuid, ThemeColorToken> m_listedColors;
    ProjectLedgerColumns m_listedColumns;
    int m_builtCount = 0;
    int m_rowHeight = 0;
    QWidget* m_tail = nullptr;
    QHash<QUuid, ProjectLedgerRow*> m_spareRows;
    QPointer<ProjectDetailModal> m_detail;
    QPointer<NewProjectSheet> m_newProject;
    QPointer<ProjectConfirmationSheet> m_confirmation;
};
