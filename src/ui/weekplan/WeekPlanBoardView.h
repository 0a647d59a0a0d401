#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppStore;
class QLabel;
class QVBoxLayout;
class ShellButton;
class WeekPlanDrag;
class WeekPlanGoalCard;

// The week's directions as goal cards under the guiding question, with the add button and
// the drop targets that reorder them: a card (before it) and the strip after the last one.
class WeekPlanBoardView : public QWidget {
    Q_OBJECT
public:
    WeekPlanBoardView(AppStore& store, std::shared_ptr<WeekPlanDrag> drag, std::function<void()> openGoalComposer,
        QWidget* parent = nullptr);

    const std::optional<QUuid>& dropTargetProjectID() const { return m_dropTarget; }
    std::vector<WeekPlanGoalCard*> cards() const;
    QLabel* countLabel() const { return m_count; }
    ShellButton* addButton() const { return m_add; }
    QWidget* endStrip() const { return m_endStrip; }
    QWidget* emptyState() const { return m_empty; }

    void entered(const std::optional<QUuid>& target);
    void performDrop(const std::optional<QUuid>& target);
    // Moves a card one place up (-1) or down (+1), as a drop before its new successor would.
    void moveCard(const QUuid& projectID, int offset);
    void refresh();

private:
    AppStore& m_store;
    std::shared_ptr<WeekPlanDrag> m_drag;
    std::optional<QUuid> m_dropTarget;
    QLabel* m_count = nullptr;
    ShellButton* m_add = nullptr;
    QVBoxLayout* m_stack = nullptr;
    QWidget* m_endStrip = nullptr;
    QWidget* m_empty = nullptr;
    QHash<QUuid, WeekPlanGoalCard*> m_cards;
    std::vector<QWidget*> m_tabStops;
};
