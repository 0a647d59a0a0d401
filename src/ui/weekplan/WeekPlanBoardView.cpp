#include "ui/weekplan/WeekPlanBoardView.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/weekplan/WeekPlanDrag.h"
#include "ui/weekplan/WeekPlanGoalCard.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A drop target without a card: the strip after the last card, or the empty state.
class EndTarget : public QWidget {
public:
    EndTarget(WeekPlanBoardView& board, QWidget* parent)
        : QWidget(parent)
        , m_board(board)
    {
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { accept(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { accept(event); }
    void dropEvent(QDropEvent* event) override
    {
        if (!WeekPlanDrag::accepts(event))
            return event->ignore();
        event->acceptProposedAction();
        m_board.performDrop(std::nullopt);
    }

private:
    void accept(QDragMoveEvent* event)
    {
        if (!WeekPlanDrag::accepts(event))
            return event->ignore();
        event->acceptProposedAction();
        m_board.entered(std::nullopt);
    }
    WeekPlanBoardView& m_board;
};

} // namespace

WeekPlanBoardView::WeekPlanBoardView(
    AppStore& store, std::shared_ptr<WeekPlanDrag> drag, std::function<void()> openGoalComposer, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_drag(std::move(drag))
{
    setObjectName(QStringLiteral("weekPlanBoard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = DrawerPainting::scrollArea(this, false);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(34, AppSpacing::x6, 34, AppSpacing::x12);
    auto* column = new QWidget(page);
    column->setMaximumWidth(760);
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(AppSpacing::x5);
    rows->addWidget(DrawerPainting::label(
        QStringLiteral("这周想让什么获得真实接触"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), column));
    auto* header = new QHBoxLayout;
    // The stack's default spacing, 8 (a nested row would take the column's 20).
    header->setSpacing(AppSpacing::x2);
    header->addWidget(DrawerPainting::label(QStringLiteral("本周方向"), AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), column));
    header->addStretch(1);
    m_count = DrawerPainting::label(QString(), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), column);
    m_count->setObjectName(QStringLiteral("weekGoalCount"));
    header->addWidget(m_count);
    m_add = DayPlanControls::iconButton(QStringLiteral("plus"), QStringLiteral("添加本周目标"), 30, AppColor::textMuted(), QColor(), column);
    m_add->setObjectName(QStringLiteral("weekBoardAdd"));
    m_add->setAccessibleDescription(QStringLiteral("在本周方向中添加"));
    connect(m_add, &QAbstractButton::clicked, this, [openGoalComposer] {
        if (openGoalComposer)
            openGoalComposer();
    });
    header->addWidget(m_add);
    rows->addLayout(header);
    m_stack = new QVBoxLayout;
    m_stack->setSpacing(AppSpacing::x3);
    rows->addLayout(m_stack);
    rows->addStretch(1);

    m_empty = new EndTarget(*this, column);
    m_empty->setObjectName(QStringLiteral("weekBoardEmpty"));
    m_empty->setMinimumHeight(240);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(AppSpacing::x2);
    empty->setContentsMargins(0, 0, 0, 0);
    // Over the block's top edge, so the words are centred in the whole block.
    new OverlaidLine(m_empty, AppColor::borderSoft(), Qt::TopEdge);
    empty->addStretch(1);
    for (QLabel* label : { DrawerPainting::label(QStringLiteral("这周还没有方向"), AppUIFontSize::body, QFont::Medium, AppColor::textMuted(), m_empty),
             DrawerPainting::label(QStringLiteral("点击右上角添加一个目标"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), m_empty) }) {
        label->setAlignment(Qt::AlignHCenter);
        empty->addWidget(label);
    }
    empty->addStretch(1);
    m_endStrip = new EndTarget(*this, column);
    m_endStrip->setObjectName(QStringLiteral("weekBoardEndStrip"));
    m_endStrip->setFixedHeight(AppSpacing::x5);
    DrawerPainting::setScrollContent(scroll, page);

    connect(&m_store.weekPlan(), &WeekPlanStore::weekPlanContextsChanged, this, &WeekPlanBoardView::refresh);
    connect(&m_store.projects(), &ProjectsStore::directionChanged, this, &WeekPlanBoardView::refresh);
    connect(&m_store.dayPlan(), &DayPlanStore::actionTodosChanged, this, &WeekPlanBoardView::refresh);
    connect(&m_store.weekPlan(), &WeekPlanStore::weekPlanWeekKeyChanged, this, &WeekPlanBoardView::refresh);
    refresh();
}

std::vector<WeekPlanGoalCard*> WeekPlanBoardView::cards() const
{
    std::vector<WeekPlanGoalCard*> result;
    for (int i = 0; i < m_stack->count(); ++i) {
        if (auto* card = qobject_cast<WeekPlanGoalCard*>(m_stack->itemAt(i)->widget()))
            result.push_back(card);
    }
    return result;
}

void WeekPlanBoardView::refresh()
{
    const auto contexts = m_store.weekPlan().weekPlanDirectionContexts();
    m_count->setText(QStringLiteral("%1 个目标").arg(contexts.size()));
    // Cards are kept by project: a reorder only moves them, an edit only changes what it edited.
    std::vector<QWidget*> order;
    QHash<QUuid, WeekPlanGoalCard*> kept;
    for (const auto& context : contexts) {
        const auto project = m_store.weekPlan().weekPlanProject(context.projectID);
        if (!project)
            continue;
        WeekPlanGoalCard* card = m_cards.take(context.projectID);
        if (!card) {
            card = new WeekPlanGoalCard(m_store, m_drag,
                { [this](const QUuid& id) { entered(id); }, [this](const QUuid& id) { performDrop(id); },
                    [this](const QUuid& id, int offset) { moveCard(id, offset); } },
                m_empty->parentWidget());
        }
        card->present(context, *project, m_dropTarget == context.projectID);
        card->setVisible(true);
        order.push_back(card);
        kept.insert(context.projectID, card);
    }
    // Cards that left the board go later: one of them may be handling the event that led here.
    for (WeekPlanGoalCard* gone : std::as_const(m_cards)) {
        gone->hide();
        gone->deleteLater();
    }
    m_cards = kept;
    const bool empty = contexts.empty();
    m_empty->setVisible(empty);
    m_endStrip->setVisible(!empty);
    order.push_back(empty ? m_empty : m_endStrip);
    bool same = m_stack->count() == static_cast<int>(order.size());
    for (int i = 0; same && i < m_stack->count(); ++i)
        same = m_stack->itemAt(i)->widget() == order[static_cast<std::size_t>(i)];
    if (!same) {
        // Only widgets out of place get new layout items: a kept item keeps its measured sizes,
        // so a reorder does not make the board measure every card again.
        for (int i = 0; i < static_cast<int>(order.size()); ++i) {
            QWidget* wanted = order[static_cast<std::size_t>(i)];
            QLayoutItem* item = i < m_stack->count() ? m_stack->itemAt(i) : nullptr;
            if (item && item->widget() == wanted)
                continue;
            const int at = m_stack->indexOf(wanted);
            if (at >= 0)
                delete m_stack->takeAt(at);
            m_stack->insertWidget(i, wanted);
        }
        while (m_stack->count() > static_cast<int>(order.size()))
            delete m_stack->takeAt(m_stack->count() - 1);
    }
    // Tab follows the cards as they stand now, a new card or todo row where it shows.
    std::vector<QWidget*> stops;
    for (QWidget* widget : order) {
        if (auto* card = qobject_cast<WeekPlanGoalCard*>(widget))
            stops.insert(stops.end(), card->tabStops().begin(), card->tabStops().end());
    }
    if (stops != m_tabStops) {
        LayoutTabOrder::follow(m_add, stops);
        m_tabStops = std::move(stops);
    }
}

void WeekPlanBoardView::entered(const std::optional<QUuid>& target)
{
    if (m_dropTarget == target)
        return;
    m_dropTarget = target;
    for (WeekPlanGoalCard* card : cards())
        card->setDropTarget(m_dropTarget == card->projectID());
}

void WeekPlanBoardView::performDrop(const std::optional<QUuid>& target)
{
    const auto dragged = m_drag->projectID();
    if (!dragged)
        return;
    m_drag->clear();
    m_dropTarget.reset();
    // A move the store made has redrawn the board through its published contexts already.
    if (!m_store.weekPlan().moveWeekPlanDirection(*dragged, target, m_store.now()))
        refresh();
}

void WeekPlanBoardView::moveCard(const QUuid& projectID, int offset)
{
    const auto contexts = m_store.weekPlan().weekPlanDirectionContexts();
    const auto found = std::find_if(contexts.begin(), contexts.end(),
        [&](const ProjectWeeklyContext& context) { return context.projectID == projectID; });
    if (found == contexts.end())
        return;
    const auto index = static_cast<std::ptrdiff_t>(found - contexts.begin());
    const auto size = static_cast<std::ptrdiff_t>(contexts.size());
    // The card lands before the one it passes over (up) or before the one after that (down).
    const std::ptrdiff_t target = offset < 0 ? index - 1 : index + 2;
    if (offset < 0 ? index == 0 : index + 1 >= size)
        return;
    std::optional<QUuid> before;
    if (target < size)
        before = contexts[static_cast<std::size_t>(target)].projectID;
    if (!m_store.weekPlan().moveWeekPlanDirection(projectID, before, m_store.now()))
        refresh();
}
