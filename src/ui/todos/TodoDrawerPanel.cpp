#include "ui/todos/TodoDrawerPanel.h"

#include "ui/shell/KeyboardKeeper.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/todos/TodoPanelsPresentation.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/todos/TodoControls.h"
#include "ui/todos/TodoEditSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace P = TodoPanelsPresentation;


TodoDrawerPanel::TodoDrawerPanel(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("todoDrawerPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = DrawerPainting::scrollArea(this, true);
    outer->addWidget(m_scroll);
    connect(&store.dayPlan(), &DayPlanStore::actionTodosChanged, this, &TodoDrawerPanel::scheduleRebuild);
    // The day is published every minute; the rows read only its projects and the clock's buckets.
    connect(&store.timeline(), &TimelineStore::todayFlowChanged, this, [this] {
        if (m_store.timeline().todayFlow().themes != m_builtThemes
            || m_store.dayPlan().actionTodoProjection(m_store.now(), m_store.calendar()) != m_builtProjection)
            scheduleRebuild();
    });
    rebuildNow();
}

void TodoDrawerPanel::setShowsProcessed(ActionTodoBucket bucket, bool shows)
{
    m_showsProcessed[int(bucket)] = shows;
    scheduleRebuild();
}

void TodoDrawerPanel::scheduleRebuild()
{
    // Deferred: the row whose button caused the change is still running its click.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, &TodoDrawerPanel::rebuildNow);
}

void TodoDrawerPanel::rebuildNow()
{
    m_rebuildPending = false;
    const auto projection = m_store.dayPlan().actionTodoProjection(m_store.now(), m_store.calendar());
    m_builtProjection = projection;
    m_builtThemes = m_store.timeline().todayFlow().themes;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(AppLayout::gutterContent, AppSpacing::x5, AppLayout::gutterContent, AppSpacing::x5);
    column->setSpacing(AppSpacing::x5);
    column->addWidget(section(sectionTitle(ActionTodoBucket::today), ActionTodoBucket::today, projection.todayOpen,
        projection.todayProcessed, content));
    column->addWidget(section(sectionTitle(ActionTodoBucket::thisWeek), ActionTodoBucket::thisWeek,
        projection.thisWeekOpen, projection.thisWeekProcessed, content));
    column->addStretch(1);
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // The scroll area deletes the content it held.
    DrawerPainting::setScrollContent(m_scroll, content);
    m_content = content;
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget* TodoDrawerPanel::section(const QString& title, ActionTodoBucket bucket, const std::vector<ActionTodo>& open,
    const std::vector<ActionTodo>& processed, QWidget* parent)
{
    auto* box = new TopRuleWidget(parent);
    box->setObjectName(bucket == ActionTodoBucket::today ? QStringLiteral("todaySection") : QStringLiteral("weekSection"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, AppSpacing::x4, 0, 0);
    column->setSpacing(AppSpacing::x3);
    column->addWidget(DrawerPainting::label(title, AppUIFontSize::caption, QFont::DemiBold, AppColor::textSecondary(), box));
    if (open.empty()) {
        QLabel* empty = DrawerPainting::label(
            P::emptyBucketText(bucket), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), box);
        empty->setContentsMargins(0, AppSpacing::x1, 0, AppSpacing::x1);
        column->addWidget(empty);
    } else {
        auto* rows = new QVBoxLayout;
        rows->setSpacing(0);
        for (const ActionTodo& todo : open)
            rows->addWidget(openRow(todo, box));
        column->addLayout(rows);
    }
    if (!processed.empty()) {
        const bool shows = showsProcessed(bucket);
        ShellButton* toggle = TodoButtons::disclosure(P::processedLabel(processed.size()), shows, box);
        toggle->setObjectName(QStringLiteral("processedToggle"));
        KeyboardKeeper::markItemPart(
            toggle, toggle->objectName() + QString::number(int(bucket)), QStringLiteral("toggle"), KeyboardKeeper::Part::keeps);
        toggle->setCheckable(true);
        toggle->setChecked(shows);
        connect(toggle, &QAbstractButton::clicked, this, [this, bucket] { setShowsProcessed(bucket, !showsProcessed(bucket)); });
        column->addWidget(toggle, 0, Qt::AlignLeft);
        if (shows) {
            auto* rows = new QVBoxLayout;
            rows->setSpacing(0);
            for (const ActionTodo& todo : processed)
                rows->addWidget(processedRow(todo, box));
            column->addLayout(rows);
        }
    }
    return box;
}

QWidget* TodoDrawerPanel::openRow(const ActionTodo& todo, QWidget* parent)
{
    auto* row = new TopRuleWidget(parent);
    row->setObjectName(QStringLiteral("todoRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, AppSpacing::x2, 0, AppSpacing::x2);
    line->setSpacing(AppSpacing::x2);
    ShellButton* complete = TodoButtons::symbol(QStringLiteral("circle"), 22, 15, AppColor::textMuted(), row);
    complete->setObjectName(QStringLiteral("completeTodo"));
    complete->setToolTip(QStringLiteral("完成"));
    complete->setAccessibleName(QStringLiteral("完成 ") + todo.title);
    KeyboardKeeper::markItemPart(complete, todo.id.toString(), QStringLiteral("check"), KeyboardKeeper::Part::changes);
    connect(complete, &QAbstractButton::clicked, this, [this, id = todo.id] {
        m_store.dayPlan().setActionTodoState(id, ActionTodoState::completed, m_store.now());
    });
    line->addWidget(complete, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(AppSpacing::x1);
    QLabel* title = DrawerPainting::label(todo.title, AppUIFontSize::body, QFont::Normal, AppColor::textPrimary(), row);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("todoTitle"));
    text->addWidget(title);
    if (todo.recurrence) {
        auto* repeat = new QHBoxLayout;
        repeat->setSpacing(AppSpacing::x1);
        repeat->addWidget(TodoLabels::symbol(QStringLiteral("repeat"), AppColor::textFaint(), AppUIFontSize::micro, row));
        repeat->addWidget(DrawerPainting::label(todo.recurrence->schedule.displayText(), AppUIFontSize::micro,
            QFont::Normal, AppColor::textFaint(), row));
        repeat->addStretch(1);
        text->addLayout(repeat);
    }
    const auto& themes = m_store.timeline().todayFlow().themes;
    if (const auto project = P::theme(themes, todo.projectID, true)) {
        auto* projectLine = new QHBoxLayout;
        projectLine->setSpacing(AppSpacing::x2);
        projectLine->addWidget(TodoLabels::dot(AppColor::projectColor(P::rowProjectToken(themes, *project)), row));
        // Verbatim and whole: a long name wraps instead of widening the panel past its room.
        QLabel* name = DrawerPainting::label(project->name, AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), row);
        name->setObjectName(QStringLiteral("todoProject"));
        name->setWordWrap(true);
        projectLine->addWidget(name, 1);
        text->addLayout(projectLine);
    }
    line->addLayout(text, 1);
    // An open row only completes: editing is reached from the processed group. The row ends in
    // its spacing and a flexible space of at least x2 (a spacer takes none of its own).
    line->addSpacing(AppSpacing::x2 + AppSpacing::x2);
    return row;
}

QWidget* TodoDrawerPanel::processedRow(const ActionTodo& todo, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("processedRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, AppSpacing::x2, 0, AppSpacing::x2);
    line->setSpacing(AppSpacing::x2);
    QLabel* icon = TodoLabels::symbol(P::processedSymbol(todo.state), AppColor::textFaint(), 13, row);
    icon->setObjectName(QStringLiteral("processedIcon"));
    line->addWidget(icon);
    const bool completed = todo.state == ActionTodoState::completed;
    // The title gives way on a narrow row but never grows past its text, so the repeat mark
    // stands right after it and the free space lies before the buttons.
    QLabel* title = TodoLabels::processedTitle(todo.title, completed, row);
    title->setObjectName(QStringLiteral("todoTitle"));
    line->addWidget(title, 1);
    if (todo.recurrence)
        line->addWidget(TodoLabels::symbol(QStringLiteral("repeat"), AppColor::textFaint(), 10, row));
    // The row's spacing on both sides of the flexible space before the buttons.
    line->addSpacing(AppSpacing::x2);
    line->addStretch(1);
    ShellButton* edit = TodoButtons::text(QStringLiteral("编辑"), AppUIFontSize::micro, QFont::Medium, AppColor::textMuted(), row);
    edit->setObjectName(QStringLiteral("editTodo"));
    KeyboardKeeper::markItemPart(edit, todo.id.toString(), QStringLiteral("edit"), KeyboardKeeper::Part::keeps);
    connect(edit, &QAbstractButton::clicked, this, [this, todo] { editTodo(todo); });
    line->addWidget(edit);
    ShellButton* restore
        = TodoButtons::text(QStringLiteral("恢复"), AppUIFontSize::micro, QFont::Medium, AppColor::textMuted(), row);
    restore->setObjectName(QStringLiteral("restoreTodo"));
    KeyboardKeeper::markItemPart(restore, todo.id.toString(), QStringLiteral("check"), KeyboardKeeper::Part::changes);
    connect(restore, &QAbstractButton::clicked, this,
        [this, id = todo.id] { m_store.dayPlan().setActionTodoState(id, ActionTodoState::open, m_store.now()); });
    line->addWidget(restore);
    return row;
}

void TodoDrawerPanel::editTodo(const ActionTodo& todo)
{
    TodoSheets::present(this, QStringLiteral("todo:") + todo.id.toString(QUuid::WithoutBraces),
        new TodoEditSheet(todo, m_store.dayPlan(), m_store.timeline()), true);
}
