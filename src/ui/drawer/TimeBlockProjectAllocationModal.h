#pragma once

#include "ui/controls/OutlinedControl.h"
#include "ui/drawer/ProjectAllocationModalModel.h"

#include <QDialog>

class DrawerSearchField;
class ProjectAllocationRatioBar;
class QLabel;
class QVBoxLayout;
class QHBoxLayout;

// The sheet in which the user gives one block at most two projects and divides its time
// between them. Two pages: the allocation editor (rows with percentages, the ratio bar, an
// add button) and the project list of one slot. The sheet never closes itself and writes
// nothing: results leave through the model's callbacks.
class TimeBlockProjectAllocationModal : public QDialog, public OutlinedControl {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 430;
    static constexpr int sheetHeight = 510;

    TimeBlockProjectAllocationModal(const TimeBlock& block, std::vector<Theme> themes,
        std::vector<ProjectAffinityRecommendation> recommendations, ProjectAllocationModalModel::Callbacks callbacks,
        QWidget* parent = nullptr);

    const ProjectAllocationModalModel& model() const { return m_model; }
    // Null on the editor page.
    DrawerSearchField* searchField() const { return m_search; }
    // Null unless the editor shows two projects.
    ProjectAllocationRatioBar* ratioBar() const { return m_ratioBar; }

    // The presenter's way to end the sheet; every other way out (Escape, the window's close
    // button) only asks the presenter through the close callback.
    void closeSheet();

    // The sheet's panel and its edge, a 1-point line on the frame's edge.
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_closing = false;
    void rebuild();
    void rebuildList();
    QWidget* buildEditor();
    QWidget* buildSelector();
    QWidget* projectRow(const Theme& theme, long long percent, ProjectAllocationSelectionTarget target, bool canRemove,
        QLabel** percentLabel);
    void rebuildFooter();
    void applyFraction(double fraction);
    // Runs an action on the model and redraws the sheet afterwards.
    void act(const std::function<void()>& action);

    ProjectAllocationModalModel m_model;
    QLabel* m_title = nullptr;
    QVBoxLayout* m_pageHost = nullptr;
    QWidget* m_page = nullptr;
    QHBoxLayout* m_footer = nullptr;
    QWidget* m_footerHost = nullptr;
    DrawerSearchField* m_search = nullptr;
    QVBoxLayout* m_listRows = nullptr;
    QWidget* m_listContent = nullptr;
    ProjectAllocationRatioBar* m_ratioBar = nullptr;
    QLabel* m_primaryPercent = nullptr;
    QLabel* m_secondaryPercent = nullptr;
};
