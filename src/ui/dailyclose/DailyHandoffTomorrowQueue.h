#pragma once

#include <vector>

#include "app/dailyclose/DailyHandoffPagePresentation.h"
#include "app/dayplan/DayPlanTexts.h"
#include "core/planning/DayPlanDestination.h"
#include "ui/dayplan/DayPlanControls.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppStore;
class QLabel;
class QMimeData;
class QVBoxLayout;
class DayPlanDropPlaceholder;

// One entry of tomorrow's queue: colour bar, title over the project, remove. A click on the
// title opens the editor; pulled 4 px or more it drags, in place for a task card, as a system
// drag carrying the upper-case UUID for the core card of a stored todo.
class DailyReviewTodoCard : public DayPlanCard {
    Q_OBJECT
public:
    struct Inputs {
        DailyReviewDraftItem item;
        DayPlanCardRole role = DayPlanCardRole::task;
        DayPlanProjectPresentation project;
        std::function<QMimeData*()> beginDrag; // none: no system drag
        std::function<void(double verticalTranslation)> dragChanged; // with dragEnded: in place
        std::function<void()> dragEnded;
        std::function<void()> edit, remove;
        QObject* dragOwner = nullptr;
    };
    explicit DailyReviewTodoCard(Inputs inputs, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    void setDragging(bool dragging);
    bool isDragging() const { return m_dragging; }
    bool isHovered() const { return m_hovered; }
    QAbstractButton* editButton() const { return m_edit; }
    QAbstractButton* removeButton() const { return m_remove; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* projectLabel() const { return m_projectName; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    bool move(const QPointF& global);
    bool release(const QPointF& global);

    Inputs m_inputs;
    class DailyHandoffBar* m_bar = nullptr;
    class DailyHandoffDot* m_dot = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_projectName = nullptr;
    QAbstractButton* m_edit = nullptr;
    QAbstractButton* m_remove = nullptr;
    bool m_dragging = false;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_inPlace = false;
    QPointF m_pressAt;
};

// What the queue is handed by its page.
struct DailyHandoffQueueInputs {
    std::function<std::optional<QUuid>()> draggingTodoID;
    std::function<std::optional<DayPlanDragTarget>()> dragTarget;
    std::function<void(std::optional<DayPlanDragTarget>)> setDragTarget;
    std::function<void(const QUuid& id, double verticalTranslation)> dragStep;
    std::function<QMimeData*(const QUuid& id)> beginDrag;
    std::function<void()> performDrop;
    std::function<void(DayPlanDestination)> openComposer;
    std::function<void(const DailyReviewDraftItem&, DayPlanDestination)> openEditor;
    std::function<void(const DailyReviewDraftItem&)> removeItem;
    QObject* dragOwner = nullptr;
};

// Tomorrow's core task over its ordered tasks, drawn from the close draft, with the drop
// zones of a drag. Cards are kept by identity across redraws, so a card being dragged keeps
// its mouse.
class DailyHandoffTomorrowQueue : public QWidget {
    Q_OBJECT
public:
    DailyHandoffTomorrowQueue(AppStore& store, DailyHandoffQueueInputs inputs, QWidget* parent = nullptr);

    void refresh();
    std::optional<DailyReviewDraftItem> coreItem() const;
    std::vector<DailyReviewDraftItem> taskItems() const;

    // Drops come only from this program's own drags that carry text.
    bool acceptsDrop(const QObject* source, const QMimeData* data) const;
    // The target under a point of the queue: the core section, a task card by its half, the
    // strip under the last card; none elsewhere.
    std::optional<DayPlanDragTarget> dropTargetAt(const QPoint& position) const;

    DailyReviewTodoCard* coreCard() const { return m_coreCard; }
    std::vector<DailyReviewTodoCard*> taskCards() const;
    std::vector<QString> rowIDs() const { return m_rowIDs; }
    bool showsCorePlaceholder() const;
    QLabel* coreCount() const { return m_coreCount; }
    QLabel* taskCount() const { return m_taskCount; }
    QLabel* emptyState() const { return m_empty; }
    QAbstractButton* addButton(DayPlanDestination destination) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void followDrag(QDropEvent* event);
    QWidget* sectionHeader(const QString& title, DayPlanDestination destination, QLabel** count);
    DailyReviewTodoCard* cardFor(
        const DailyReviewDraftItem& item, DayPlanCardRole role, DailyReviewTodoCard* reuse);

    AppStore& m_store;
    DailyHandoffQueueInputs m_inputs;
    QWidget* m_coreSection = nullptr;
    QVBoxLayout* m_coreColumn = nullptr;
    QWidget* m_taskSection = nullptr;
    QVBoxLayout* m_taskColumn = nullptr;
    QWidget* m_trailingStrip = nullptr;
    DayPlanDropPlaceholder* m_corePlaceholder = nullptr;
    bool m_coreTargeted = false; // the core placeholder is (or is sliding) open
    DailyReviewTodoCard* m_coreCard = nullptr;
    QHash<QUuid, DailyReviewTodoCard*> m_taskCards;
    QHash<QString, DayPlanDropPlaceholder*> m_placeholders;
    // Placeholders of an earlier target still sliding closed, at their row in the task column.
    std::vector<std::pair<QPointer<DayPlanDropPlaceholder>, int>> m_closingPlaceholders;
    std::vector<QString> m_rowIDs;
    QLabel* m_coreCount = nullptr;
    QLabel* m_taskCount = nullptr;
    QLabel* m_empty = nullptr;
    QAbstractButton* m_addCore = nullptr;
    QAbstractButton* m_addTask = nullptr;
};
