#include "ui/todos/TodoEditSheet.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/StoreContext.h"
#include "app/timeline/TimelineStore.h"
#include "app/todos/TodoPanelsPresentation.h"
#include "core/planning/ActionTodoAddress.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/todos/TodoControls.h"
#include "ui/controls/ButtonReturnKey.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QHBoxLayout* labelledRow(const QString& title, QWidget* control, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(DrawerPainting::label(title, AppUIFontSize::body, QFont::Normal, AppColor::textMuted(), parent));
    row->addStretch(1);
    row->addWidget(control);
    return row;
}

} // namespace

TodoEditSheet::TodoEditSheet(ActionTodo todo, DayPlanStore& dayPlan, TimelineStore& timeline, QWidget* parent)
    : QWidget(parent)
    , m_todo(std::move(todo))
    , m_dayPlan(dayPlan)
    , m_timeline(timeline)
{
    setObjectName(QStringLiteral("todoEditSheet"));
    // Return saves, whichever control has the keyboard (keyPressEvent).
    ButtonReturnKey::keepFor(this);
    setFixedWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
    column->setSpacing(AppSpacing::x4);
    column->addWidget(DrawerPainting::label(
        QStringLiteral("编辑待办"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), this));

    m_title = new QLineEdit(m_todo.title, this);
    m_title->setObjectName(QStringLiteral("todoTitle"));
    m_title->setPlaceholderText(QStringLiteral("待办"));
    m_title->setAccessibleName(m_title->placeholderText());
    m_title->setFont(DrawerPainting::font(AppUIFontSize::body, QFont::Normal));
    m_title->setFixedHeight(28);
    m_title->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 6px; padding: 0 8px; }"
                                          "QLineEdit:focus { border-color: %4; }")
                               .arg(AppColor::controlTrack().name(), AppColor::textPrimary().name(),
                                   AppColor::controlBorder().name(), AppColor::controlFocus().name()));
    column->addWidget(m_title);

    m_project = new ProjectMenu(m_timeline, m_todo.projectID, this);
    column->addLayout(labelledRow(QStringLiteral("Project"), m_project, this));

    m_note = new TodoNoteField(this);
    m_note->setText(m_todo.note.value_or(QString()));
    column->addWidget(m_note);

    // A week todo keeps its (absent) repetition: it shows no row for it.
    if (m_todo.address.kind == ActionTodoAddressKind::day) {
        m_recurrence = new RecurrenceMenu(
            m_todo.recurrence ? std::optional(m_todo.recurrence->schedule) : std::nullopt, this);
        column->addLayout(labelledRow(QStringLiteral("重复"), m_recurrence, this));
    }

    if (isRecurring()) {
        auto* history = new QVBoxLayout;
        history->setSpacing(AppSpacing::x2);
        history->addWidget(DrawerPainting::label(
            QStringLiteral("最近记录"), AppUIFontSize::caption, QFont::DemiBold, AppColor::textSecondary(), this));
        m_markers = new OccurrenceMarkersRow(this);
        history->addWidget(m_markers);
        m_noHistory = DrawerPainting::label(
            QStringLiteral("还没有记录"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), this);
        history->addWidget(m_noHistory);
        column->addLayout(history);
        connect(&m_dayPlan, &DayPlanStore::actionTodosChanged, this, &TodoEditSheet::refreshHistory);
        refreshHistory();
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::x2);
    const auto plain = [this](const QString& title, const QColor& color) {
        ShellButton* button = TodoButtons::text(title, AppUIFontSize::body, QFont::Normal, color, this);
        ShellButton::Look look = button->look();
        look.fixedHeight = 28;
        look.paddingLeft = look.paddingRight = 10;
        // The sheet's push buttons: a bezel at rest that darkens while pressed; the pointer
        // over them changes nothing.
        look.fill = AppColor::controlTrack();
        look.fillHover = QColor();
        look.fillPressed = AppColor::controlPressed();
        button->setLook(look);
        return button;
    };
    if (isRecurring()) {
        ShellButton* end = plain(QStringLiteral("结束重复"), AppColor::textMuted());
        end->setObjectName(QStringLiteral("endRecurrence"));
        connect(end, &QAbstractButton::clicked, this, &TodoEditSheet::endRecurrence);
        buttons->addWidget(end);
    }
    buttons->addStretch(1);
    ShellButton* cancel = plain(QStringLiteral("取消"), AppColor::textSecondary());
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QAbstractButton::clicked, this, &TodoEditSheet::close);
    buttons->addWidget(cancel);
    if (isRecurring()) {
        ShellButton* todayOnly = plain(QStringLiteral("仅保存今天"), AppColor::textSecondary());
        todayOnly->setObjectName(QStringLiteral("saveTodayOnly"));
        connect(todayOnly, &QAbstractButton::clicked, this, [this] { save(false); });
        buttons->addWidget(todayOnly);
    }
    m_save = plain(isRecurring() ? QStringLiteral("保存今天及之后") : QStringLiteral("保存"), AppColor::onAction());
    ShellButton::Look look = m_save->look();
    look.fill = AppColor::controlEmphasized();
    look.fillHover = QColor();
    look.fillPressed = AppColor::controlEmphasizedPressed();
    m_save->setLook(look);
    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(true); });
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    const auto enable = [this] { m_save->setEnabled(TodoPanelsPresentation::hasTitle(m_title->text())); };
    connect(m_title, &QLineEdit::textChanged, this, enable);
    enable();
    connect(m_title, &QLineEdit::returnPressed, this, [this] {
        if (m_save->isEnabled())
            save(true);
    });
}

void TodoEditSheet::refreshHistory()
{
    const auto markers = TodoPanelsPresentation::occurrenceMarkers(
        m_dayPlan.recurringTodoHistory(m_todo.recurrence->definitionID, 14));
    m_markers->setMarkers(markers);
    m_markers->setVisible(!markers.empty());
    m_noHistory->setVisible(markers.empty());
}

bool TodoEditSheet::save(bool includeFuture)
{
    // One key press can reach the title and the sheet: a closed sheet saves nothing more.
    if (const WindowSheetHost* host = WindowSheetHost::hostFor(this); host && host->isHidden())
        return false;
    const QDateTime now = m_timeline.context().now();
    const Calendar calendar = m_timeline.context().calendar();
    const QString title = m_title->text();
    const QString note = m_note->text();
    const auto projectID = m_project->projectID();
    // A blank title changes nothing (the store keeps the todo's title): the sheet just closes.
    if (!TodoPanelsPresentation::hasTitle(title)) {
        close();
        return true;
    }
    // A refused or failed write keeps the sheet open with what was typed.
    if (!m_dayPlan.updateActionTodo(m_todo.id, title, note, projectID, now))
        return false;
    const auto schedule = m_recurrence ? m_recurrence->schedule() : std::nullopt;
    if (includeFuture) {
        bool taken = true;
        if (isRecurring() && !schedule)
            taken = m_dayPlan.endActionTodoRecurrence(m_todo.recurrence->definitionID, m_todo.address.key, now);
        else if (isRecurring())
            taken = m_dayPlan.updateActionTodoRecurrence(
                m_todo.recurrence->definitionID, title, note, projectID, *schedule, now, calendar);
        else if (schedule)
            taken = m_dayPlan.makeActionTodoRecurring(m_todo.id, *schedule, now, calendar);
        if (!taken)
            return false;
    }
    close();
    return true;
}

void TodoEditSheet::endRecurrence()
{
    if (m_dayPlan.endActionTodoRecurrence(m_todo.recurrence->definitionID, m_todo.address.key, m_timeline.context().now()))
        close();
}

void TodoEditSheet::close() { WindowSheetHost::dismiss(this); }

void TodoEditSheet::keyPressEvent(QKeyEvent* event)
{
    // The title field saves on its own Return and passes the key on after it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_save->isEnabled()
        && !m_title->hasFocus()) {
        save(true);
        return;
    }
    QWidget::keyPressEvent(event);
}
