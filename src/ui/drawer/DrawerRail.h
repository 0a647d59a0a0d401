#pragma once

#include "ui/drawer/DetailDrawerPresentation.h"

#include <QWidget>

#include <set>
#include <vector>

class QAbstractButton;

// The compact rail of the drawer: one symbol button per root source, the selected one
// marked, a gap before an item that starts a new group.
class DrawerRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int railWidth = 52;

    DrawerRail(std::vector<DrawerRailItem> items, QWidget* parent = nullptr);

    void setSelectedSource(DayPlanContextSource source);
    DayPlanContextSource selectedSource() const { return m_selected; }
    void setAvailableSources(std::set<DayPlanContextSource> sources);
    QAbstractButton* button(DayPlanContextSource source) const;

Q_SIGNALS:
    void sourceChosen(DayPlanContextSource source);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DrawerRailItem> m_items;
    std::vector<QAbstractButton*> m_buttons;
    DayPlanContextSource m_selected = DayPlanContextSource::overview;
};
