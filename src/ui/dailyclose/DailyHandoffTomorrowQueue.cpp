#include "ui/dailyclose/DailyHandoffTomorrowQueue.h"

#include <functional>

#include "ui/shell/KeyboardKeeper.h"
#include "ui/dailyclose/DailyHandoffMotion.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/dailyclose/DailyHandoffControls.h"
#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppEasing.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// A queue section with a least height for drops. The least height is a hint, never a hard
// minimum: a hard one would let the page squeeze the section, and the card inside it, to it.
class QueueSection : public QWidget {
public:
    using QWidget::QWidget;
    void setFloor(int height)
    {
        if (m_floor == height)
            return;
        m_floor = height;
        updateGeometry();
    }
    QSize sizeHint() const override { return withFloor(QWidget::sizeHint()); }
    QSize minimumSizeHint() const override { return withFloor(QWidget::minimumSizeHint()); }

private:
    QSize withFloor(QSize size) const { return { size.width(), std::max(size.height(), m_floor) }; }
    int m_floor = 0;
};

void setFloor(QWidget* section, int height) { static_cast<QueueSection*>(section)->setFloor(height); }

// The empty task list's words over a hairline along its bottom edge.
class EmptyState : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
    }
};

} // namespace

// --- queue ---

DailyHandoffTomorrowQueue::DailyHandoffTomorrowQueue(
    AppStore& store, DailyHandoffQueueInputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("tomorrowQueue"));
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, AppSpacing::x2, 0, 0);
    column->setSpacing(AppSpacing::x5);

    auto* core = new QWidget(this);
    auto* coreOuter = new QVBoxLayout(core);
    coreOuter->setContentsMargins(0, 0, 0, 0);
    coreOuter->setSpacing(AppSpacing::x2);
    coreOuter->addWidget(
        sectionHeader(QStringLiteral("明天的核心任务"), DayPlanDestination::core, &m_coreCount));
    m_coreSection = new QueueSection(core);
    m_coreSection->setObjectName(QStringLiteral("tomorrowCoreSection"));
    m_coreColumn = new QVBoxLayout(m_coreSection);
    m_coreColumn->setContentsMargins(0, 0, 0, 0);
    m_coreColumn->setSpacing(AppSpacing::x2);
    m_coreColumn->setAlignment(Qt::AlignTop);
    m_corePlaceholder = new DayPlanDropPlaceholder(DailyReviewQueue::coreCardHeight, m_coreSection);
    m_corePlaceholder->hide();
    m_coreColumn->addWidget(m_corePlaceholder);
    coreOuter->addWidget(m_coreSection);
    column->addWidget(core);

    auto* tasks = new QWidget(this);
    auto* tasksOuter = new QVBoxLayout(tasks);
    tasksOuter->setContentsMargins(0, 0, 0, 0);
    tasksOuter->setSpacing(AppSpacing::x2);
    tasksOuter->addWidget(
        sectionHeader(QStringLiteral("明天的任务"), DayPlanDestination::task, &m_taskCount));
    m_taskSection = new QueueSection(tasks);
    m_taskSection->setObjectName(QStringLiteral("tomorrowTaskSection"));
    m_taskColumn = new QVBoxLayout(m_taskSection);
    m_taskColumn->setContentsMargins(0, 0, 0, 0);
    m_taskColumn->setSpacing(10);
    m_taskColumn->setAlignment(Qt::AlignTop);
    m_empty = new EmptyState(m_taskSection);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setText(QStringLiteral("暂无任务"));
    m_empty->setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Normal));
    DrawerPainting::setLabelColor(m_empty, AppColor::textFaint());
    m_empty->setObjectName(QStringLiteral("tomorrowEmptyState"));
    m_empty->setMinimumHeight(56);
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_trailingStrip = new QWidget(m_taskSection);
    m_trailingStrip->setObjectName(QStringLiteral("tomorrowTrailingStrip"));
    m_trailingStrip->setFixedHeight(10);
    tasksOuter->addWidget(m_taskSection);
    column->addWidget(tasks);

    connect(&store.dailyClose(), &DailyCloseStore::dailyHandoffDraftChanged, this, &DailyHandoffTomorrowQueue::refresh);
    connect(&store.dayPlan(), &DayPlanStore::actionTodosChanged, this, &DailyHandoffTomorrowQueue::refresh);
    connect(&store.projects(), &ProjectsStore::directionChanged, this, &DailyHandoffTomorrowQueue::refresh);
    refresh();
}

QWidget* DailyHandoffTomorrowQueue::sectionHeader(
    const QString& title, DayPlanDestination destination, QLabel** count)
{
    auto* header = new QWidget(this);
    header->setFixedHeight(34);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::x2);
    row->addWidget(DrawerPainting::label(
        title, AppUIFontSize::body, QFont::DemiBold, AppColor::textSecondary(), header));
    *count = DrawerPainting::label(
        QStringLiteral("0"), AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), header);
    (*count)->setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Normal, true));
    row->addWidget(*count);
    // The row's spacing stands on both sides of the flexible spacer (a spacer takes none of its own).
    row->addSpacing(AppSpacing::x2);
    row->addStretch(1);
    const QString help = destination == DayPlanDestination::core ? QStringLiteral("新建明天的核心任务")
                                                                 : QStringLiteral("新建明天的任务");
    auto* add = DayPlanControls::iconButton(
        QStringLiteral("plus"), help, 28, AppColor::textMuted(), QColor(), header);
    add->setAccessibleName(help);
    KeyboardKeeper::markItemPart(add, help, QStringLiteral("add"), KeyboardKeeper::Part::keeps);
    connect(add, &QAbstractButton::clicked, this, [this, destination] {
        if (m_inputs.openComposer)
            m_inputs.openComposer(destination);
    });
    row->addWidget(add);
    (destination == DayPlanDestination::core ? m_addCore : m_addTask) = add;
    return header;
}

QAbstractButton* DailyHandoffTomorrowQueue::addButton(DayPlanDestination destination) const
{
    return destination == DayPlanDestination::core ? m_addCore : m_addTask;
}

std::optional<DailyReviewDraftItem> DailyHandoffTomorrowQueue::coreItem() const
{
    return DailyReviewQueue::coreItem(m_store.dailyClose().dailyHandoffDraft(), m_store.dayPlan().actionTodos());
}

std::vector<DailyReviewDraftItem> DailyHandoffTomorrowQueue::taskItems() const
{
    return DailyReviewQueue::taskItems(m_store.dailyClose().dailyHandoffDraft(), m_store.dayPlan().actionTodos());
}

DayPlanTaskCard* DailyHandoffTomorrowQueue::cardFor(
    const DailyReviewDraftItem& item, DayPlanCardRole role, DayPlanTaskCard* reuse)
{
    DayPlanTaskCard::Inputs inputs;
    inputs.place = DayPlanTaskCard::Place::tomorrowQueue;
    inputs.todo = item.asTodo();
    // The queue names the project only.
    inputs.todo.note.reset();
    inputs.todo.recurrence.reset();
    inputs.role = role;
    inputs.project = DayPlanProjectPresentation::make(item.asTodo(), m_store.projects().direction().directions);
    inputs.dragOwner = m_inputs.dragOwner;
    const QUuid id = item.id();
    if (role == DayPlanCardRole::core) {
        if (item.isExisting())
            inputs.beginDrag = [this](const QUuid& todoID) { return m_inputs.beginDrag ? m_inputs.beginDrag(todoID) : nullptr; };
    } else {
        inputs.dragBehavior = DayPlanSelectedCardDragBehavior {
            [this, id](double dy) {
                if (m_inputs.dragStep)
                    m_inputs.dragStep(id, dy);
            },
            [this] {
                if (m_inputs.performDrop)
                    m_inputs.performDrop();
            } };
    }
    const DayPlanDestination destination
        = role == DayPlanCardRole::core ? DayPlanDestination::core : DayPlanDestination::task;
    inputs.edit = [this, item, destination] {
        if (m_inputs.openEditor)
            m_inputs.openEditor(item, destination);
    };
    inputs.remove = [this, item] {
        if (m_inputs.removeItem)
            m_inputs.removeItem(item);
    };
    // A card that shows the same, or is being dragged, stays, so it keeps the mouse and the keyboard.
    if (reuse && (reuse->shows(inputs) || reuse->isDirectDragActive()))
        return reuse;
    QWidget* section = role == DayPlanCardRole::core ? m_coreSection : m_taskSection;
    if (reuse) {
        reuse->hide();
        reuse->deleteLater();
    }
    return new DayPlanTaskCard(std::move(inputs), section);
}

namespace {

// A placeholder slides open to its full height, or closes and then hides.
void slidePlaceholder(QWidget* placeholder, bool open, int fullHeight, std::function<void()> closed = {})
{
    for (auto* old : placeholder->findChildren<QVariantAnimation*>(QStringLiteral("dailyHandoffMotion"), Qt::FindDirectChildrenOnly))
        old->stop();
    const double from = placeholder->isHidden() ? 0.0 : double(placeholder->height());
    if (open)
        placeholder->show();
    QPointer<QWidget> held(placeholder);
    DailyHandoffMotion::run(placeholder, from, open ? fullHeight : 0.0, DailyHandoffMotion::placeholderMs, AppEasing::easeOut(),
        [held](double value) {
            if (held)
                held->setFixedHeight(int(std::lround(value)));
        },
        [held, open, closed = std::move(closed)] {
            if (held && !open)
                held->hide();
            if (!open && closed)
                closed();
        });
}

} // namespace

void DailyHandoffTomorrowQueue::refresh()
{
    const auto dragging = m_inputs.draggingTodoID ? m_inputs.draggingTodoID() : std::nullopt;
    const auto target = m_inputs.dragTarget ? m_inputs.dragTarget() : std::nullopt;
    const auto core = coreItem();
    const auto tasks = taskItems();

    // Core section.
    if (core) {
        const bool sameRole = m_coreCard && m_coreCard->inputs().todo.id == core->id();
        DayPlanTaskCard* kept = sameRole ? m_coreCard : nullptr;
        m_coreCard = cardFor(*core, DayPlanCardRole::core, kept);
        if (m_coreCard != kept) {
            if (auto* old = m_coreColumn->count() > 1 ? m_coreColumn->itemAt(1)->widget() : nullptr) {
                m_coreColumn->removeWidget(old);
                old->hide();
                old->deleteLater();
            }
            m_coreColumn->addWidget(m_coreCard);
        }
        m_coreCard->show();
        m_coreCard->setDragging(dragging == core->id());
    } else if (m_coreCard) {
        m_coreColumn->removeWidget(m_coreCard);
        m_coreCard->hide();
        m_coreCard->deleteLater();
        m_coreCard = nullptr;
    }
    const bool coreTargeted = DailyReviewQueue::showsCorePlaceholder(
        target, dragging, core ? std::optional(core->id()) : std::nullopt);
    if (coreTargeted != m_coreTargeted) {
        m_coreTargeted = coreTargeted;
        slidePlaceholder(m_corePlaceholder, coreTargeted, DailyReviewQueue::coreCardHeight);
    }
    setFloor(m_coreSection, dragging ? 32 : 8);
    m_coreCount->setText(QString::number(core ? 1 : 0));

    // Task section: reuse cards by identity, placeholders by key.
    QHash<DayPlanDropPlaceholder*, int> placeholderRows;
    for (int i = 0; i < m_taskColumn->count(); ++i) {
        if (auto* p = qobject_cast<DayPlanDropPlaceholder*>(m_taskColumn->itemAt(i)->widget()))
            placeholderRows.insert(p, i);
    }
    while (m_taskColumn->count() > 0)
        m_taskColumn->takeAt(0);
    const auto rows = DailyReviewQueue::rows(tasks, dragging, target);
    QHash<QUuid, DayPlanTaskCard*> cards;
    QHash<QString, DayPlanDropPlaceholder*> placeholders;
    m_rowIDs.clear();
    const bool showsEmpty = tasks.empty() && !dragging;
    m_empty->setVisible(showsEmpty);
    if (showsEmpty)
        m_taskColumn->addWidget(m_empty);
    for (const auto& row : rows) {
        m_rowIDs.push_back(row.id());
        if (row.isPlaceholder()) {
            auto* placeholder = m_placeholders.take(row.id());
            if (!placeholder) {
                placeholder = new DayPlanDropPlaceholder(DailyReviewQueue::taskCardHeight, m_taskSection);
                placeholder->hide();
                slidePlaceholder(placeholder, true, DailyReviewQueue::taskCardHeight);
            }
            placeholder->show();
            placeholders.insert(row.id(), placeholder);
            m_taskColumn->addWidget(placeholder);
            continue;
        }
        const auto& item = *row.item();
        auto* card = cardFor(item, DayPlanCardRole::task, m_taskCards.take(item.id()));
        card->setDragging(dragging == item.id());
        card->show();
        cards.insert(item.id(), card);
        m_taskColumn->addWidget(card);
    }
    for (auto* stale : std::as_const(m_taskCards)) {
        stale->hide();
        stale->deleteLater();
    }
    // A placeholder the target left slides closed where it stood, then goes.
    for (auto* stale : std::as_const(m_placeholders)) {
        m_closingPlaceholders.emplace_back(stale, placeholderRows.value(stale, m_taskColumn->count()));
        QPointer<DayPlanDropPlaceholder> held(stale);
        slidePlaceholder(stale, false, DailyReviewQueue::taskCardHeight, [this, held] {
            std::erase_if(m_closingPlaceholders, [&](const auto& closing) { return closing.first == held; });
            if (held) {
                m_taskColumn->removeWidget(held);
                held->deleteLater();
            }
        });
    }
    m_taskCards = std::move(cards);
    m_placeholders = std::move(placeholders);
    std::erase_if(m_closingPlaceholders, [](const auto& closing) { return closing.first.isNull(); });
    for (const auto& [closing, row] : m_closingPlaceholders)
        m_taskColumn->insertWidget(std::min(row, m_taskColumn->count()), closing);
    m_taskColumn->addWidget(m_trailingStrip);
    setFloor(m_taskSection, dragging ? 32 : 18);
    m_taskCount->setText(QString::number(qsizetype(tasks.size())));
    // Cards made or moved now are reached under their section, not after the rest of the window.
    LayoutTabOrder::follow(m_addCore, LayoutTabOrder::widgets(m_coreColumn));
    LayoutTabOrder::follow(m_addTask, LayoutTabOrder::widgets(m_taskColumn));
}

std::vector<DayPlanTaskCard*> DailyHandoffTomorrowQueue::taskCards() const
{
    std::vector<DayPlanTaskCard*> result;
    for (int i = 0; i < m_taskColumn->count(); ++i) {
        if (auto* card = qobject_cast<DayPlanTaskCard*>(m_taskColumn->itemAt(i)->widget()))
            result.push_back(card);
    }
    return result;
}

bool DailyHandoffTomorrowQueue::showsCorePlaceholder() const { return m_coreTargeted; }

bool DailyHandoffTomorrowQueue::acceptsDrop(const QObject* source, const QMimeData* data) const
{
    return source && data && data->hasText() && isEnabled();
}

std::optional<DayPlanDragTarget> DailyHandoffTomorrowQueue::dropTargetAt(const QPoint& position) const
{
    const auto dragging = m_inputs.draggingTodoID ? m_inputs.draggingTodoID() : std::nullopt;
    const QRect core(m_coreSection->mapTo(this, QPoint(0, 0)), m_coreSection->size());
    if (core.contains(position))
        return DayPlanDragTarget::core();
    const auto tasks = taskItems();
    const auto ids = DailyReviewQueue::ids(tasks);
    for (auto* card : taskCards()) {
        const QRect frame(card->mapTo(this, QPoint(0, 0)), card->size());
        if (frame.contains(position)) {
            const bool below = position.y() - frame.top() > DailyReviewQueue::cardMidpoint;
            return DayPlanDragTarget::task(
                DayPlanQueueInsertionTarget::index(card->inputs().todo.id, below, ids, dragging));
        }
    }
    const QRect strip(m_trailingStrip->mapTo(this, QPoint(0, 0)), m_trailingStrip->size());
    if (strip.contains(position))
        return DailyReviewQueue::trailingTarget(tasks, dragging);
    return std::nullopt;
}

void DailyHandoffTomorrowQueue::followDrag(QDropEvent* event)
{
    if (!acceptsDrop(event->source(), event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Over a gap or a placeholder the last target stays.
    if (const auto target = dropTargetAt(event->position().toPoint()); target && m_inputs.setDragTarget)
        m_inputs.setDragTarget(target);
}

void DailyHandoffTomorrowQueue::dragEnterEvent(QDragEnterEvent* event) { followDrag(event); }

void DailyHandoffTomorrowQueue::dragMoveEvent(QDragMoveEvent* event) { followDrag(event); }

void DailyHandoffTomorrowQueue::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Leaving keeps the last target; the page's watcher clears it after the release.
    event->accept();
}

void DailyHandoffTomorrowQueue::dropEvent(QDropEvent* event)
{
    if (!acceptsDrop(event->source(), event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (m_inputs.performDrop)
        m_inputs.performDrop();
}

void DailyHandoffTomorrowQueue::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(QRect(0, 0, width(), 1), AppColor::borderSoft());
}
