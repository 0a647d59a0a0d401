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
class DayPlanTaskCard;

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

    // The day plan's card, in its tomorrow's-queue form.
    DayPlanTaskCard* coreCard() const { return m_coreCard; }
    std::vector<DayPlanTaskCard*> taskCards() const;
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
    DayPlanTaskCard* cardFor(const DailyReviewDraftItem& item, DayPlanCardRole role, DayPlanTaskCard* reuse);

    AppStore& m_store;
    DailyHandoffQueueInputs m_inputs;
    QWidget* m_coreSection = nullptr;
    QVBoxLayout* m_coreColumn = nullptr;
    QWidget* m_taskSection = nullptr;
    QVBoxLayout* m_taskColumn = nullptr;
    QWidget* m_trailingStrip = nullptr;
    DayPlanDropPlaceholder* m_corePlaceholder = nullptr;
    bool m_coreTargeted = false; // the core placeholder is (or is sliding) open
    DayPlanTaskCard* m_coreCard = nullptr;
    QHash<QUuid, DayPlanTaskCard*> m_taskCards;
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
