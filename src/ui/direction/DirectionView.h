#pragma once

#include "core/Direction.h"

#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class ProjectsStore;
class DirectionEditDrawer;
class DirectionQuietRow;
class LabelManagerSheet;
class NewDirectionSheet;
class QVBoxLayout;
class QVariantAnimation;
class ShellButton;

// The page of the `direction` section: the header with "+" over the list of directions, and
// the edit drawer of the open one at the right. It owns which drawer is open and which sheet
// shows; every edit is the drawer's or a sheet's store call.
class DirectionView : public QWidget {
    Q_OBJECT
public:
    explicit DirectionView(ProjectsStore& store, QWidget* parent = nullptr);

    const std::optional<QUuid>& drawerDirectionId() const { return m_drawerDirectionId; }
    // The open drawer's direction, looked up afresh in the store.
    std::optional<Direction> drawerDirection() const;
    void openDirection(const QUuid& directionID);
    void closeDrawer();
    NewDirectionSheet* showNewDirection();
    LabelManagerSheet* showLabelManager();

    std::vector<DirectionQuietRow*> rows() const { return m_rows; }
    DirectionEditDrawer* drawer() const { return m_drawer; }
    bool isDrawerShown() const;
    ShellButton* addButton() const { return m_add; }
    NewDirectionSheet* newDirectionSheet() const;
    LabelManagerSheet* labelManagerSheet() const;
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setDrawerShown(bool shown);

    ProjectsStore& m_store;
    std::optional<QUuid> m_drawerDirectionId;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    std::vector<DirectionQuietRow*> m_rows;
    QWidget* m_drawerSlot = nullptr;
    DirectionEditDrawer* m_drawer = nullptr;
    QVariantAnimation* m_slide = nullptr;
    bool m_drawerShown = false;
    ShellButton* m_add = nullptr;
    QWidget* m_newSheet = nullptr;
    QWidget* m_labelSheet = nullptr;
};
