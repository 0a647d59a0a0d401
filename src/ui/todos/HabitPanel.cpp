#include "ui/todos/HabitPanel.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/ShadowUnderlay.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "ui/controls/PaintedAccessibility.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/todos/HabitEditorSheet.h"
#include "ui/todos/TodoControls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace P = TodoPanelsPresentation;

HabitDefinitionRow::HabitDefinitionRow(
    ActionTodoRecurrenceDefinition definition, AppStore& store, std::function<void()> edit, QWidget* parent)
    : QWidget(parent)
    , m_definition(std::move(definition))
    , m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("habitCard"));
    // A button named by its habit: Tab reaches it, Space or Return opens the editor.
    PaintedAccessibility::setRole(this, QAccessible::Button);
    setAccessibleName(m_definition.title);
    setAccessibleDescription(QStringLiteral("打开编辑"));
    setFocusPolicy(Qt::StrongFocus);
    KeyboardKeeper::markItemPart(this, m_definition.id.toString(), QStringLiteral("edit"), KeyboardKeeper::Part::keeps);
    const QDateTime now = store.now();
    const Calendar calendar = store.calendar();
    const auto& themes = store.timeline().todayFlow().themes;
    const auto project = P::theme(themes, m_definition.projectID, true);
    m_barColor = project ? AppColor::projectColor(project->colorToken) : AppColor::projectNeutral();

    auto* outer = new QHBoxLayout(this);
    // The card's inset; the colour bar and the row's spacing before the content.
    outer->setContentsMargins(AppSpacing::x4 + 4 + AppSpacing::x3, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    // Painted under the list, where the card's own rectangle would cut it.
    ShadowUnderlay::cast(this, BlurredShadow::Look { AppColor::shadow(), 4, QPointF(0, 2) }, AppRadius::small);
    auto* column = new QVBoxLayout;
    column->setSpacing(AppSpacing::x3);
    outer->addLayout(column, 1);

    auto* header = new QHBoxLayout;
    header->setSpacing(AppSpacing::x3);
    auto* title = new ClampedTextLabel(m_definition.title, DrawerPainting::font(AppUIFontSize::body, QFont::DemiBold),
        AppColor::textPrimary(), 2, ClampedTextLabel::Elide::end, 0, this);
    title->setObjectName(QStringLiteral("habitTitle"));
    // Its fitted height, centred in the row.
    header->addWidget(title, 1, Qt::AlignVCenter);
    // The row's spacing on both sides of a gap of at least x2 (a spacer takes none of its own).
    header->addSpacing(AppSpacing::x2 + AppSpacing::x3);

    const auto occurrence = store.dayPlan().actionTodoOccurrence(m_definition.id, now, calendar);
    const P::HabitTodayStatus status = P::habitTodayStatus(occurrence, m_definition, now, calendar);
    const QColor tone = status.tone == P::HabitTodayStatus::Tone::success ? AppColor::success()
        : status.tone == P::HabitTodayStatus::Tone::muted                 ? AppColor::textMuted()
                                                                          : AppColor::textFaint();
    ShellButton::Look look;
    look.foreground = tone;
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Normal);
    look.iconSize = AppUIFontSize::meta;
    look.spacing = AppSpacing::x1;
    // A plain button (or label) is its symbol and text alone: the keyboard's ring lies outside.
    look.paddingLeft = look.paddingRight = 0;
    look.fixedHeight = 0;
    auto* statusButton = new ShellButton(status.text, status.symbol, look, this);
    statusButton->setObjectName(QStringLiteral("habitTodayStatus"));
    statusButton->setFixedWidth(statusButton->sizeHint().width());
    if (status.isButton) {
        statusButton->setAccessibleName(status.accessibleName);
        KeyboardKeeper::markItemPart(statusButton, m_definition.id.toString(), QStringLiteral("check"), KeyboardKeeper::Part::changes);
        connect(statusButton, &QAbstractButton::clicked, this,
            [&store, id = occurrence->id, next = *status.nextState] { store.dayPlan().setActionTodoState(id, next, store.now()); });
    } else {
        // A plain label: the click reaches the card.
        statusButton->setAttribute(Qt::WA_TransparentForMouseEvents);
        statusButton->setFocusPolicy(Qt::NoFocus);
    }
    header->addWidget(statusButton, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* schedule = new QHBoxLayout;
    schedule->setSpacing(AppSpacing::x2);
    schedule->addWidget(TodoLabels::symbol(QStringLiteral("repeat"), AppColor::textFaint(), AppUIFontSize::micro, this));
    schedule->addWidget(DrawerPainting::label(
        m_definition.schedule.displayText(), AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), this));
    if (project) {
        schedule->addWidget(
            DrawerPainting::label(QStringLiteral("·"), AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), this));
        auto* name = new ClampedTextLabel(project->name, DrawerPainting::font(AppUIFontSize::micro, QFont::Normal),
            AppColor::textFaint(), 1, ClampedTextLabel::Elide::end, 0, this);
        name->setObjectName(QStringLiteral("habitProject"));
        schedule->addWidget(name, 1, Qt::AlignVCenter);
    } else {
        schedule->addStretch(1);
    }
    column->addLayout(schedule);

    if (m_definition.note) {
        QLabel* note
            = DrawerPainting::label(*m_definition.note, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), this);
        note->setWordWrap(true);
        column->addWidget(note);
    }

    const auto markers = P::occurrenceMarkers(store.dayPlan().recurringTodoHistory(m_definition.id, 14));
    if (!markers.empty()) {
        auto* recent = new QVBoxLayout;
        recent->setSpacing(AppSpacing::x2);
        recent->addWidget(DrawerPainting::label(
            QStringLiteral("最近记录"), AppUIFontSize::micro, QFont::Medium, AppColor::textFaint(), this));
        auto* row = new OccurrenceMarkersRow(this);
        row->setMarkers(markers);
        recent->addWidget(row);
        column->addLayout(recent);
    }
}

void HabitDefinitionRow::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::raisedSurface(), AppColor::borderSoft());
}

void HabitDefinitionRow::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    paintOutlinedShape(painter);
    FocusRing::paint(painter, this, card, AppRadius::small);
    const QRectF bar(AppSpacing::x4, AppSpacing::x4, 4, std::max<qreal>(card.height() - 2 * AppSpacing::x4, 8));
    DrawerPainting::roundedRect(painter, bar, 2, m_barColor);
}

void HabitDefinitionRow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
        && !(event->modifiers() & ~Qt::KeypadModifier) && m_edit) {
        m_edit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HabitDefinitionRow::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void HabitDefinitionRow::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void HabitDefinitionRow::mousePressEvent(QMouseEvent* event)
{
    // The whole card takes the click.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void HabitDefinitionRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_edit)
        m_edit();
    QWidget::mouseReleaseEvent(event);
}

HabitPanel::HabitPanel(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("habitPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = DrawerPainting::scrollArea(this, false);
    // Tab goes from the heading to the cards, not to the list's frame.
    m_scroll->setFocusPolicy(Qt::ClickFocus);
    outer->addWidget(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &HabitPanel::buildVisibleCards);
    connect(&store.dayPlan(), &DayPlanStore::actionTodosChanged, this, &HabitPanel::scheduleRebuild);
    connect(&store.dayPlan(), &DayPlanStore::actionTodoRecurrencesChanged, this, &HabitPanel::scheduleRebuild);
    // The day is published every minute; the cards read only its projects and today's states.
    connect(&store.timeline(), &TimelineStore::todayFlowChanged, this, [this] {
        if (m_store.timeline().todayFlow().themes != m_builtThemes || todayStatuses() != m_builtStatuses)
            scheduleRebuild();
    });
    rebuildNow();
}

void HabitPanel::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, &HabitPanel::rebuildNow);
}

QStringList HabitPanel::todayStatuses() const
{
    const QDateTime now = m_store.now();
    const Calendar calendar = m_store.calendar();
    QStringList statuses;
    for (const ActionTodoRecurrenceDefinition& definition : m_store.dayPlan().activeActionTodoRecurrences())
        statuses.append(
            P::habitTodayStatus(m_store.dayPlan().actionTodoOccurrence(definition.id, now, calendar), definition, now, calendar)
                .text);
    return statuses;
}

void HabitPanel::rebuildNow()
{
    m_rebuildPending = false;
    m_builtThemes = m_store.timeline().todayFlow().themes;
    m_builtStatuses = todayStatuses();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(AppLayout::gutterContent, AppSpacing::x5, AppLayout::gutterContent, AppSpacing::x5);
    column->setSpacing(AppSpacing::x5);

    auto* header = new QHBoxLayout;
    header->addWidget(DrawerPainting::label(
        QStringLiteral("重复意图"), AppUIFontSize::body, QFont::DemiBold, AppColor::textSecondary(), content));
    header->addStretch(1);
    ShellButton::Look look
        = ShellButton::plainLook(AppColor::textPrimary(), DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
    look.iconSize = AppUIFontSize::meta;
    look.spacing = AppSpacing::x1;
    // A plain button as large as its label, flush with the cards' trailing edge.
    look.paddingLeft = look.paddingRight = 0;
    look.fixedHeight = 0;
    auto* add = new ShellButton(QStringLiteral("新建习惯"), QStringLiteral("plus"), look, content);
    add->setObjectName(QStringLiteral("newHabit"));
    add->setToolTip(QStringLiteral("新建习惯"));
    add->setAccessibleName(QStringLiteral("新建习惯"));
    KeyboardKeeper::markItemPart(add, add->objectName(), QStringLiteral("add"), KeyboardKeeper::Part::keeps);
    connect(add, &QAbstractButton::clicked, this, [this] { openEditor({}); });
    header->addWidget(add);
    column->addLayout(header);

    m_habits = m_store.dayPlan().activeActionTodoRecurrences();
    m_cards = nullptr;
    m_built = 0;
    if (m_habits.empty()) {
        auto* empty = new TodoCardWidget(content);
        empty->setObjectName(QStringLiteral("habitEmptyState"));
        empty->setMinimumHeight(144);
        auto* inner = new QVBoxLayout(empty);
        inner->setSpacing(AppSpacing::x2);
        inner->addStretch(1);
        inner->addWidget(TodoLabels::symbol(QStringLiteral("repeat"), AppColor::textFaint(), AppUIFontSize::title, empty),
            0, Qt::AlignHCenter);
        inner->addWidget(DrawerPainting::label(
                             QStringLiteral("还没有习惯"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), empty),
            0, Qt::AlignHCenter);
        inner->addStretch(1);
        column->addWidget(empty);
    } else {
        m_cards = new QVBoxLayout;
        m_cards->setSpacing(AppSpacing::x3);
        column->addLayout(m_cards);
    }
    column->addStretch(1);
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The scroll area deletes the content it held.
    DrawerPainting::setScrollContent(m_scroll, content);
    m_content = content;
    buildVisibleCards();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void HabitPanel::buildVisibleCards()
{
    if (!m_cards)
        return;
    const int wanted = m_scroll->verticalScrollBar()->value() + 2 * std::max(m_scroll->viewport()->height(), 400);
    // Where the built cards end, from their size hints (the layout settles later).
    int bottom = AppSpacing::x5 + 40;
    for (int i = 0; i < m_cards->count(); ++i)
        bottom += m_cards->itemAt(i)->widget()->sizeHint().height() + m_cards->spacing();
    while (m_built < int(m_habits.size()) && bottom <= wanted) {
        const ActionTodoRecurrenceDefinition definition = m_habits[std::size_t(m_built)];
        auto* card = new HabitDefinitionRow(
            definition, m_store, [this, definition] { openEditor({ definition }); }, m_content);
        m_cards->addWidget(card);
        bottom += card->sizeHint().height() + m_cards->spacing();
        ++m_built;
    }
}

void HabitPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    buildVisibleCards();
}

QWidget* HabitPanel::openEditor(const P::HabitEditorTarget& target)
{
    return TodoSheets::present(
        this, QStringLiteral("habit:") + target.id(), new HabitEditorSheet(m_store.dayPlan(), m_store.timeline(), target), false);
}
