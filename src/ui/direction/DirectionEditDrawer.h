#pragma once

#include "core/Direction.h"

#include <QWidget>

#include <functional>
#include <vector>

class ProjectsStore;
class AppSwitch;
class DirectionLabelChip;
class QGridLayout;
class QLabel;
class QLineEdit;
class ShellButton;

// The 360-wide panel that edits one direction: name, time expectation and related labels.
// It keeps no copy of the direction: every change is one store call, and the page hands it
// the store's record again after each publish. The name field keeps its own text while it
// has keyboard focus (so a trailing space or a cleared field can be typed through) and shows
// the stored name again when it loses focus or shows another direction.
class DirectionEditDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int drawerWidth = 360;

    DirectionEditDrawer(ProjectsStore& store, std::function<void()> close, std::function<void()> manageLabels,
        QWidget* parent = nullptr);

    void setDirection(const Direction& direction);
    const Direction& direction() const { return m_direction; }

    QLineEdit* nameField() const { return m_name; }
    QLabel* expectationTitleLabel() const { return m_expectationTitle; }
    AppSwitch* expectationSwitch() const { return m_switch; }
    QWidget* expectationDetail() const { return m_detail; }
    ShellButton* periodButton(ExpectationPeriod period) const;
    QLineEdit* valueField() const { return m_value; }
    ShellButton* unitMenu() const { return m_unit; }
    std::vector<DirectionLabelChip*> labelChips() const { return m_chips; }
    QLabel* noLabelsText() const { return m_noLabels; }
    ShellButton* closeButton() const { return m_close; }
    ShellButton* doneButton() const { return m_done; }
    ShellButton* labelSettingsButton() const { return m_labelSettings; }
    // Chooses a unit as the unit menu does.
    void chooseUnit(ExpectationUnit unit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildLabels();

    ProjectsStore& m_store;
    std::function<void()> m_closeAction;
    std::function<void()> m_manageLabels;
    Direction m_direction;
    QLineEdit* m_name = nullptr;
    QLabel* m_expectationTitle = nullptr;
    AppSwitch* m_switch = nullptr;
    QWidget* m_detail = nullptr;
    ShellButton* m_daily = nullptr;
    ShellButton* m_weekly = nullptr;
    QLineEdit* m_value = nullptr;
    ShellButton* m_unit = nullptr;
    QWidget* m_labelGrid = nullptr;
    QGridLayout* m_labelLayout = nullptr;
    QLabel* m_noLabels = nullptr;
    std::vector<DirectionLabelChip*> m_chips;
    std::vector<std::pair<QUuid, QString>> m_shownLabels;
    ShellButton* m_close = nullptr;
    ShellButton* m_done = nullptr;
    ShellButton* m_labelSettings = nullptr;
};
