#include "ui/dayplan/DayPlanSourceCard.h"

#include "ui/shell/KeyboardKeeper.h"
#include "app/dayplan/DayPlanTexts.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "ui/controls/ShadowUnderlay.h"
#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <limits>

namespace {

// The second line: the project, the note after its symbol, the origin.
std::vector<DayPlanTaskCard::DetailPart> detailParts(
    const ActionTodo& todo, const QString& projectName, const std::optional<QString>& originText)
{
    std::vector<DayPlanTaskCard::DetailPart> parts { { {}, projectName } };
    if (const auto note = ActionTodo::normalizedNote(todo.note))
        parts.push_back({ QStringLiteral("note.text"), QString(*note).replace(u'\n', u' ') });
    if (originText)
        parts.push_back({ {}, *originText });
    return parts;
}

} // namespace

DayPlanSourceCard::DayPlanSourceCard(AppStore& store, Inputs inputs, QWidget* parent)
    : DayPlanCard(AppColor::raisedSurface(), QColor(), AppRadius::small, 0, parent)
    , m_store(store)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("dayPlanSourceCard"));
    setMinimumHeight(72);
    setToolTip(!m_inputs.isEditable                          ? QStringLiteral("历史 Day Plan")
            : m_inputs.mode == DayPlanContextMode::dailyReview ? QStringLiteral("拖入明天")
                                                               : QStringLiteral("拖入今天"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(AppSpacing::x3);

    const ActionTodo& todo = m_inputs.todo;
    const auto project = DayPlanProjectPresentation::make(todo, m_store.projects().direction().directions);
    auto* summary = new QWidget(this);
    summary->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* lines = new QVBoxLayout(summary);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(5);
    QLabel* title = DayPlanTaskCard::elidedLabel(
        todo.title, AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), summary);
    title->setObjectName(QStringLiteral("sourceCardTitle"));
    lines->addWidget(title);
    auto* detail = new QHBoxLayout;
    detail->setSpacing(7);
    detail->addWidget(DayPlanControls::dot(AppColor::projectColor(project.token), 6, summary));
    QLabel* line = DayPlanTaskCard::detailLine(
        detailParts(todo, project.name, m_inputs.originText), AppUIFontSize::caption, AppColor::textMuted(), summary);
    line->setObjectName(QStringLiteral("sourceCardDetail"));
    detail->addWidget(line, 1);
    lines->addLayout(detail);

    if (m_inputs.isEditable) {
        // The summary is the edit button; its labels draw over it.
        m_summary = new DayPlanClickableArea(this);
        m_summary->setObjectName(QStringLiteral("sourceCardEdit"));
        m_summary->setToolTip(QStringLiteral("查看并编辑任务"));
        m_summary->setAccessibleName(QStringLiteral("编辑 ") + todo.title);
        auto* inside = new QVBoxLayout(m_summary);
        inside->setContentsMargins(0, 0, 0, 0);
        summary->setParent(m_summary);
        inside->addWidget(summary);
        connect(m_summary, &QAbstractButton::clicked, this, [this] {
            if (m_inputs.edit)
                m_inputs.edit(m_inputs.todo);
        });
        row->addWidget(m_summary, 1);
    } else {
        row->addWidget(summary, 1);
    }
    // The row's spacing on both sides of a spacer of at least x1 (a spacer takes none of its own).
    row->addSpacing(AppSpacing::x1 + AppSpacing::x3);
    // Every card casts its shadow, a read-only one too; the column it lies in has no room for
    // it, so it is painted under the panel's content. A dragged card fades with its shadow.
    ShadowUnderlay::cast(this, BlurredShadow::Look { AppColor::shadow(), 5, QPointF(0, 2) }, AppRadius::small);
    if (m_inputs.isDragging) {
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.32);
        setGraphicsEffect(faded);
        ShadowUnderlay::setOpacity(this, 0.32);
    }
    if (!m_inputs.isEditable)
        return;

    const QUuid id = todo.id;
    const bool inClose = m_inputs.mode == DayPlanContextMode::dailyReview;
    const auto closeCore = inClose ? m_store.dailyClose().dailyReviewCoreTodo() : std::nullopt;
    const bool isSelected
        = inClose ? m_store.dailyClose().isDailyReviewTodoSelected(id) : m_store.dayPlan().dayPlanSelection().contains(id);
    const bool isCore
        = inClose ? closeCore && closeCore->id == id : m_store.dayPlan().dayPlanSelection().coreTodoID == id;
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    if (m_inputs.actions == Actions::handoffConfirmation || !isSelected) {
        m_plan = DayPlanControls::iconButton(
            QStringLiteral("plus"), QStringLiteral("加入任务"), 30, AppColor::textFaint(), QColor(), this);
        connect(m_plan, &QAbstractButton::clicked, this, [this, id, inClose] {
            if (inClose)
                m_store.dailyClose().addDailyReviewTodo(id, DayPlanDestination::task, DailyCloseStore::dailyReviewQueueEnd);
            else
                m_store.dayPlan().insertDayPlanTask(id, std::nullopt, std::nullopt, m_store.now(), m_store.calendar());
        });
    } else {
        m_plan = DayPlanControls::iconButton(QStringLiteral("checkmark"), QStringLiteral("移出今天"), 30,
            isCore ? AppColor::textFaint() : AppColor::projectTeal(), QColor(), this);
        connect(m_plan, &QAbstractButton::clicked, this, [this, id, inClose] {
            if (inClose)
                m_store.dailyClose().removeDailyReviewTodo(id);
            else
                m_store.dayPlan().removeFromDayPlan(id, std::nullopt, m_store.now(), m_store.calendar());
        });
    }
    m_plan->setObjectName(QStringLiteral("sourceCardPlan"));
    KeyboardKeeper::markItemPart(m_plan, id.toString(), QStringLiteral("plan"), KeyboardKeeper::Part::changes);
    buttons->addWidget(m_plan);
    if (m_inputs.actions == Actions::standard) {
        m_drop = DayPlanControls::iconButton(
            QStringLiteral("trash"), QStringLiteral("不再处理"), 30, AppColor::textFaint(), QColor(), this);
        m_drop->setObjectName(QStringLiteral("sourceCardDrop"));
        KeyboardKeeper::markItemPart(m_drop, id.toString(), QStringLiteral("drop"), KeyboardKeeper::Part::changes);
        connect(m_drop, &QAbstractButton::clicked, this, [this, id, inClose] {
            if (inClose)
                m_store.dailyClose().dropDailyReviewTodo(id, m_store.now());
            else
                m_store.dayPlan().setActionTodoState(id, ActionTodoState::dropped, m_store.now(), m_store.calendar());
        });
        buttons->addWidget(m_drop);
    }
    row->addLayout(buttons);
    showHovered(false);
    // Presses on the summary start drags too.
    if (m_summary)
        m_summary->installEventFilter(this);
}

// The card's hover lights its surface, gives its buttons their backdrop and turns the
// give-up button red.
void DayPlanSourceCard::showHovered(bool hovered)
{
    m_hovered = hovered;
    setFill(hovered ? AppColor::controlSelected() : AppColor::raisedSurface());
    for (ShellButton* button : { m_plan, m_drop }) {
        if (!button)
            continue;
        auto look = button->look();
        look.iconSize = AppUIFontSize::meta;
        look.fill = hovered ? AppColor::tint3() : QColor(Qt::transparent);
        if (button == m_drop)
            look.foreground = hovered ? AppColor::danger() : AppColor::textFaint();
        button->setLook(look);
    }
}

void DayPlanSourceCard::enterEvent(QEnterEvent* event)
{
    showHovered(true);
    DayPlanCard::enterEvent(event);
}

void DayPlanSourceCard::leaveEvent(QEvent* event)
{
    showHovered(false);
    DayPlanCard::leaveEvent(event);
}

void DayPlanSourceCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressAt = event->position().toPoint();
    }
    DayPlanCard::mousePressEvent(event);
}

void DayPlanSourceCard::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        startDrag();
        return;
    }
    DayPlanCard::mouseMoveEvent(event);
}

void DayPlanSourceCard::startDrag()
{
    if (!m_inputs.isEditable || !m_inputs.beginDrag)
        return;
    QMimeData* data = m_inputs.beginDrag(m_inputs.todo.id);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const auto project = DayPlanProjectPresentation::make(m_inputs.todo, m_store.projects().direction().directions);
    drag->setPixmap(
        DayPlanControls::shadowedDragPreview(QSize(320, 68), AppColor::projectColor(project.token), m_inputs.todo.title));
    drag->setHotSpot(DayPlanControls::shadowedCardAt);
    drag->exec(Qt::MoveAction);
}

bool DayPlanSourceCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_summary) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_pressed = mouse->button() == Qt::LeftButton;
            m_pressAt = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_pressed && (mouse->buttons() & Qt::LeftButton)
                && (mouse->position().toPoint() - m_pressAt).manhattanLength()
                    >= QApplication::startDragDistance()) {
                m_pressed = false;
                m_summary->setDown(false);
                startDrag();
                return true;
            }
        }
    }
    return DayPlanCard::eventFilter(watched, event);
}
