#pragma once

#include "core/planning/ProjectCatalogRecord.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "ui/projects/ProjectCatalogPresentation.h"

#include <QWidget>

#include <optional>

class ProjectsStore;
class ProjectStatusSelect;
class QAbstractButton;

// The ledger's column titles, laid out by the same columns as the rows.
class ProjectLedgerHeader : public QWidget {
public:
    ProjectLedgerHeader(const ProjectLedgerColumns& columns, QWidget* parent = nullptr);
};

// One project of the ledger: a click on the cells opens its detail; the status control
// changes its status through the store.
class ProjectLedgerRow : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ProjectCatalogRecord project;
        ThemeColorToken colorToken = ThemeColorToken::focus;
        ProjectLedgerColumns columns;
        std::optional<ProjectWeeklyContext> context;
        double actualDuration = 0;
        bool isSelected = false;
        // "最近接触", worked out by the page against the day's now.
        QString recentText;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    ProjectLedgerRow(ProjectsStore& store, const Inputs& inputs, QWidget* parent = nullptr);

    // Redraws the row in place: the status control and its open popup stay.
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }
    QAbstractButton* openButton() const { return m_open; }
    ProjectStatusSelect* statusSelect() const { return m_status; }

Q_SIGNALS:
    void selected();
    void statusChanged(ProjectLifecycleStatus status);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildCells();

    Inputs m_inputs;
    QWidget* m_cells = nullptr;
    QAbstractButton* m_open = nullptr;
    ProjectStatusSelect* m_status = nullptr;
};
