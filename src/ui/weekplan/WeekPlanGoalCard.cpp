#include "ui/weekplan/WeekPlanGoalCard.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/PopupAnchor.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/today/ProjectColorPresentation.h"
#include "app/weekplan/WeekPlanPagePresentation.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/projects/ProjectConfirmationSheet.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/weekplan/DurationInput.h"
#include "ui/weekplan/WeekPlanDrag.h"
#include "ui/weekplan/WeekPlanGoalDeletion.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The handle that starts a direction drag.
class DragHandle : public QWidget {
public:
    DragHandle(std::function<void()> start, QWidget* parent)
        : QWidget(parent)
        , m_start(std::move(start))
    {
        setFixedSize(28, 28);
        setToolTip(QStringLiteral("拖动调整本周方向"));
        setAccessibleName(QStringLiteral("拖动调整本周方向"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // At the body size, 13, centred in the frame.
        const int side = AppUIFontSize::body;
        const QPixmap symbol = AppIcons::symbol(QStringLiteral("line.3.horizontal"), AppColor::textFaint(), side, devicePixelRatioF());
        painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), symbol);
    }
    void mousePressEvent(QMouseEvent* event) override { m_pressAt = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if ((event->buttons() & Qt::LeftButton)
            && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
            m_start();
    }

private:
    std::function<void()> m_start;
    QPoint m_pressAt;
};

QLineEdit* plainField(const QString& placeholder, int size, QFont::Weight weight, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFrame(false);
    field->setFont(DrawerPainting::font(size, weight));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, AppColor::textPrimary());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    field->setPalette(palette);
    return field;
}

const std::optional<WeeklyTimeReferenceKind> optionKinds[] = { std::nullopt, WeeklyTimeReferenceKind::desired,
    WeeklyTimeReferenceKind::maximum };

QString optionTitle(const std::optional<WeeklyTimeReferenceKind>& kind)
{
    return kind ? composerLabel(*kind) : QStringLiteral("无");
}

QString optionHelp(const std::optional<WeeklyTimeReferenceKind>& kind)
{
    if (!kind)
        return QStringLiteral("不设置时间参照");
    return *kind == WeeklyTimeReferenceKind::desired ? QStringLiteral("这周希望投入的时间")
                                                     : QStringLiteral("这周最多投入的时间");
}

// The track of the option group and of the todo composer, outlined in the control border.
class SegmentTrack : public OutlinedBox {
public:
    explicit SegmentTrack(QWidget* parent = nullptr)
        : OutlinedBox(AppRadius::small, AppColor::controlTrack(), AppColor::controlBorder(), parent)
    {
    }
};

} // namespace

WeekPlanGoalCard::WeekPlanGoalCard(
    AppStore& store, std::shared_ptr<WeekPlanDrag> drag, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_drag(std::move(drag))
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("weekPlanGoalCard"));
    setAcceptDrops(true);
    // The keyboard's way to reorder: the focused card moves one place, saved as a drop is.
    for (const auto& [key, offset] : { std::pair { Qt::Key_Up, -1 }, std::pair { Qt::Key_Down, 1 } }) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::AltModifier | key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, offset] {
            if (m_callbacks.moved)
                m_callbacks.moved(m_context.projectID, offset);
        });
    }
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    // Header: name, handle, menu; then the goal.
    auto* header = new QVBoxLayout;
    header->setContentsMargins(AppSpacing::x4, AppSpacing::x3, AppSpacing::x3, AppSpacing::x3);
    header->setSpacing(AppSpacing::x2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(AppSpacing::x2);
    // One line, cut with "…": a long name never widens the card past its column.
    m_name = new ClampedTextLabel(QString(), DrawerPainting::font(AppUIFontSize::meta, QFont::DemiBold), AppColor::textMuted(), 1,
        ClampedTextLabel::Elide::end, 0, this);
    m_name->setObjectName(QStringLiteral("weekGoalName"));
    titleRow->addWidget(m_name, 1, Qt::AlignVCenter);
    // The row's 8 on both sides of the flexible space before the handle (a spacer takes none of its own).
    titleRow->addSpacing(AppSpacing::x2);
    m_handle = new DragHandle(
        [this] {
            const auto keep = m_drag;
            keep->exec(m_handle, m_context.projectID);
        },
        this);
    m_handle->setObjectName(QStringLiteral("weekGoalHandle"));
    titleRow->addWidget(m_handle);
    m_menu = DayPlanControls::iconButton(QStringLiteral("ellipsis"), QStringLiteral("目标菜单"), 28, AppColor::textMuted(), QColor(), this);
    auto* menu = new QMenu(this);
    menu->addAction(AppIcons::symbolIcon(QStringLiteral("arrow.up.right"), AppColor::textSecondary(), AppUIFontSize::body),
        QStringLiteral("从本周方向移除"), this, &WeekPlanGoalCard::removeFromDirections);
    menu->addSeparator();
    menu->addAction(AppIcons::symbolIcon(QStringLiteral("trash"), AppColor::danger(), AppUIFontSize::body), QStringLiteral("删除目标"),
        this, &WeekPlanGoalCard::confirmDelete);
    PopupAnchor::closingPressStaysOff(menu, m_menu);
    PopupAnchor::startOnChosenEntry(menu);
    connect(m_menu, &QAbstractButton::clicked, this,
        [this, menu] { menu->popup(m_menu->mapToGlobal(QPoint(0, m_menu->height()))); });
    titleRow->addWidget(m_menu);
    header->addLayout(titleRow);
    m_goal = plainField(QStringLiteral("这周想推进什么？"), AppUIFontSize::title, QFont::DemiBold, this);
    m_goal->setObjectName(QStringLiteral("weekGoalField"));
    m_goal->setAccessibleName(QStringLiteral("本周目标"));
    m_goal->installEventFilter(this);
    header->addWidget(m_goal);
    body->addLayout(header);
    body->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), this));

    auto* lower = new QVBoxLayout;
    lower->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    lower->setSpacing(AppSpacing::x4);
    auto* reference = new QHBoxLayout;
    reference->setSpacing(AppSpacing::x3);
    reference->addWidget(DrawerPainting::label(QStringLiteral("时间参照"), AppUIFontSize::meta, QFont::Medium, AppColor::textMuted(), this));
    auto* track = new SegmentTrack(this);
    auto* segments = new QHBoxLayout(track);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(2);
    for (const auto& kind : optionKinds) {
        ShellButton::Look look;
        look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
        look.foreground = AppColor::textMuted();
        look.radius = 4;
        look.fixedHeight = 26;
        look.paddingLeft = look.paddingRight = AppSpacing::x3;
        auto* option = new ShellButton(optionTitle(kind), QString(), look, track);
        option->setToolTip(optionHelp(kind));
        option->setCheckable(true);
        connect(option, &QAbstractButton::clicked, this, [this, kind] {
            if (!m_store.weekPlan().updateWeekPlanContext(m_context.projectID, std::nullopt,
                    std::optional<std::optional<WeeklyTimeReferenceKind>>(kind), std::nullopt, m_store.now()))
                showStoredReference();
        });
        segments->addWidget(option);
        m_options.push_back(option);
    }
    reference->addWidget(track);
    m_duration = new DurationInput(DurationInput::Range { 30, ProjectWeeklyContext::minimumDurationMinutes,
                                       ProjectWeeklyContext::maximumDurationMinutes },
        DurationText::UnitStyle::compact, this);
    connect(m_duration, &DurationInput::valueEdited, this, [this](std::int64_t minutes) {
        if (!m_store.weekPlan().updateWeekPlanContext(m_context.projectID, std::nullopt, std::nullopt, minutes, m_store.now()))
            showStoredReference();
    });
    reference->addWidget(m_duration);
    reference->addStretch(1);
    lower->addLayout(reference);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(AppSpacing::x2);
    actions->addWidget(DrawerPainting::label(QStringLiteral("本周行动"), AppUIFontSize::meta, QFont::Medium, AppColor::textMuted(), this));
    m_todoList = new QVBoxLayout;
    // Each row is an item of the actions column: 8 apart, as the title and the add button are.
    m_todoList->setSpacing(AppSpacing::x2);
    actions->addLayout(m_todoList);
    {
        ShellButton::Look look;
        look.font = DrawerPainting::font(AppUIFontSize::body, QFont::Normal);
        look.foreground = AppColor::textMuted();
        look.iconSize = 13;
        look.fixedHeight = 34;
        look.paddingLeft = 0;
        look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        m_addTodo = new ShellButton(QStringLiteral("添加 Todo"), QStringLiteral("plus"), look, this);
        m_addTodo->setObjectName(QStringLiteral("weekAddTodo"));
        connect(m_addTodo, &QAbstractButton::clicked, this, &WeekPlanGoalCard::openTodoComposer);
        actions->addWidget(m_addTodo);
    }
    // On the track, outlined as the option group is.
    m_composer = new SegmentTrack(this);
    m_composer->setObjectName(QStringLiteral("weekTodoComposer"));
    auto* composer = new QVBoxLayout(m_composer);
    composer->setContentsMargins(AppSpacing::x3, AppSpacing::x3, AppSpacing::x3, AppSpacing::x3);
    composer->setSpacing(AppSpacing::x2);
    m_todoField = plainField(QStringLiteral("写下一个具体行动"), AppUIFontSize::body, QFont::Normal, m_composer);
    m_todoField->setObjectName(QStringLiteral("weekTodoField"));
    m_todoField->setAccessibleName(QStringLiteral("本周行动"));
    connect(m_todoField, &QLineEdit::returnPressed, this, &WeekPlanGoalCard::addTodo);
    composer->addWidget(m_todoField);
    auto* bottom = new QHBoxLayout;
    auto* caption = new QHBoxLayout;
    caption->setSpacing(AppSpacing::x2);
    m_composerDot = new QWidget(m_composer);
    m_composerDot->setFixedSize(6, 6);
    caption->addWidget(m_composerDot);
    m_composerCaption = DrawerPainting::label(QString(), AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), m_composer);
    caption->addWidget(m_composerCaption, 1);
    bottom->addLayout(caption, 1);
    m_cancelTodo = DayPlanControls::iconButton(QStringLiteral("xmark"), QStringLiteral("取消"), 28, AppColor::textSecondary(), QColor(), m_composer);
    connect(m_cancelTodo, &QAbstractButton::clicked, this, [this] {
        m_todoField->clear();
        setAdding(false);
    });
    bottom->addWidget(m_cancelTodo);
    m_confirmTodo = DayPlanControls::iconButton(QStringLiteral("checkmark"), QStringLiteral("添加 Todo"), 28, AppColor::textSecondary(), QColor(), m_composer);
    m_confirmTodo->setEnabled(false);
    connect(m_confirmTodo, &QAbstractButton::clicked, this, &WeekPlanGoalCard::addTodo);
    connect(m_todoField, &QLineEdit::textChanged, this,
        [this](const QString& text) { m_confirmTodo->setEnabled(!text.trimmed().isEmpty()); });
    bottom->addWidget(m_confirmTodo);
    composer->addLayout(bottom);
    actions->addWidget(m_composer);
    m_composer->hide();
    lower->addLayout(actions);
    body->addLayout(lower);
}

void WeekPlanGoalCard::showStoredReference()
{
    // Also after a failed write: the stored kind and minutes come back over what was clicked or typed.
    for (std::size_t i = 0; i < m_options.size(); ++i)
        m_options[i]->setChecked(optionKinds[i] == m_context.timeReferenceKind);
    m_duration->setVisible(m_context.timeReferenceKind.has_value());
    const std::int64_t minutes = m_context.durationMinutes.value_or(ProjectWeeklyContext::defaultDurationMinutes);
    if (m_duration->value() != minutes)
        m_duration->setValue(minutes);
}

void WeekPlanGoalCard::present(const ProjectWeeklyContext& context, const Direction& project, bool isDropTarget)
{
    // Only what changed is set again: a reorder presents every card and should touch none.
    const bool first = !m_shown;
    const bool goalChanged = first || context.goalText != m_context.goalText;
    const bool colourChanged = first || project.colorToken != m_project.colorToken;
    const bool kindChanged = first || context.timeReferenceKind != m_context.timeReferenceKind;
    const bool frameChanged = colourChanged || isDropTarget != m_isDropTarget;
    m_context = context;
    m_project = project;
    m_isDropTarget = isDropTarget;
    m_name->setText(project.name);
    KeyboardKeeper::markItemPart(
        m_addTodo, m_context.projectID.toString(), QStringLiteral("add"), KeyboardKeeper::Part::keeps);
    // An option sets the goal's time reference.
    for (std::size_t i = 0; i < m_options.size(); ++i)
        KeyboardKeeper::markItemPart(m_options[i], m_context.projectID.toString(), QStringLiteral("option %1").arg(i),
            KeyboardKeeper::Part::changes);
    if (goalChanged && (!m_shown || !m_goal->hasFocus()))
        m_goal->setText(context.goalText.value_or(QString()));
    m_shown = true;
    if (kindChanged) {
        for (std::size_t i = 0; i < m_options.size(); ++i) {
            const bool selected = optionKinds[i] == context.timeReferenceKind;
            ShellButton::Look look = m_options[i]->look();
            look.font = DrawerPainting::font(AppUIFontSize::meta, selected ? QFont::DemiBold : QFont::Medium);
            look.foreground = selected ? AppColor::textPrimary() : AppColor::textMuted();
            look.fill = selected ? AppColor::controlSelected() : QColor();
            m_options[i]->setLook(look);
        }
    }
    // Checked states are set every time: a click on the selected option unchecks it by itself.
    showStoredReference();
    m_composerCaption->setText(project.name + QStringLiteral(" · This Week"));
    if (colourChanged) {
        for (QWidget* old : m_composerDot->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete old;
        DayPlanControls::dot(projectColor(), 6, m_composerDot)->show();
    }
    // The rows are rebuilt only when what they show changed (a reorder changes none of them).
    auto todos = m_store.weekPlan().weekPlanTodos(m_context.projectID, true);
    if (colourChanged || todos != m_shownTodos) {
        m_shownTodos = std::move(todos);
        rebuildTodos();
    }
    if (frameChanged) {
        update();
        updateOutlineBehind(this);
    }
}

void WeekPlanGoalCard::setDropTarget(bool isDropTarget)
{
    if (m_isDropTarget == isDropTarget)
        return;
    m_isDropTarget = isDropTarget;
    update();
    updateOutlineBehind(this);
}

QColor WeekPlanGoalCard::projectColor() const
{
    return AppColor::projectColor(m_project.colorToken);
}

std::vector<QWidget*> WeekPlanGoalCard::todoRows() const
{
    std::vector<QWidget*> rows;
    for (int i = 0; i < m_todoList->count(); ++i) {
        if (QWidget* row = m_todoList->itemAt(i)->widget())
            rows.push_back(row);
    }
    return rows;
}

const std::vector<QWidget*>& WeekPlanGoalCard::tabStops()
{
    if (!m_tabStops)
        m_tabStops = LayoutTabOrder::widgets(layout());
    return *m_tabStops;
}

void WeekPlanGoalCard::rebuildTodos()
{
    m_tabStops.reset();
    while (QLayoutItem* item = m_todoList->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const ActionTodo& todo : m_shownTodos) {
        if (todo.state == ActionTodoState::dropped)
            continue;
        const bool completed = todo.state == ActionTodoState::completed;
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("weekTodoRow"));
        row->setMinimumHeight(34);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(AppSpacing::x2);
        auto* state = DayPlanControls::iconButton(completed ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
            completed ? QStringLiteral("重新打开") : QStringLiteral("完成"), 24, completed ? AppColor::textMuted() : projectColor(), QColor(), row);
        state->setObjectName(QStringLiteral("weekTodoState"));
        // Named for the keyboard and screen readers; the state button has no tooltip.
        state->setToolTip(QString());
        state->setAccessibleName((completed ? QStringLiteral("重新打开 ") : QStringLiteral("完成 ")) + todo.title);
        const QUuid id = todo.id;
        connect(state, &QAbstractButton::clicked, this, [this, id, completed] {
            m_store.dayPlan().setActionTodoState(id, completed ? ActionTodoState::open : ActionTodoState::completed, m_store.now());
        });
        KeyboardKeeper::markItemPart(state, id.toString(), QStringLiteral("check"), KeyboardKeeper::Part::changes);
        line->addWidget(state);
        QFont font = DrawerPainting::font(AppUIFontSize::body, QFont::Normal);
        font.setStrikeOut(completed);
        auto* title = new ClampedTextLabel(todo.title, font, completed ? AppColor::textMuted() : AppColor::textSecondary(), 2,
            ClampedTextLabel::Elide::end, 0, row);
        title->setObjectName(QStringLiteral("weekTodoTitle"));
        // Its fitted height, centred in the row.
        line->addWidget(title, 1, Qt::AlignVCenter);
        // The row's 8 on both sides of the flexible space before the trash.
        line->addSpacing(AppSpacing::x2);
        auto* remove = DayPlanControls::iconButton(QStringLiteral("trash"), QStringLiteral("移除 Todo"), 26, AppColor::textFaint(), QColor(), row);
        remove->setObjectName(QStringLiteral("weekTodoRemove"));
        KeyboardKeeper::markItemPart(remove, id.toString(), QStringLiteral("remove"), KeyboardKeeper::Part::changes);
        connect(remove, &QAbstractButton::clicked, this,
            [this, id] { m_store.dayPlan().setActionTodoState(id, ActionTodoState::dropped, m_store.now()); });
        line->addWidget(remove);
        m_todoList->addWidget(row);
    }
}

void WeekPlanGoalCard::performGoalSave()
{
    const QString trimmed = m_goal->text().trimmed();
    if (trimmed.isEmpty()) {
        m_goal->setText(m_context.goalText.value_or(QString()));
        return;
    }
    m_store.weekPlan().updateWeekPlanContext(m_context.projectID, trimmed, std::nullopt, std::nullopt, m_store.now());
}

void WeekPlanGoalCard::setAdding(bool adding)
{
    m_addTodo->setVisible(!adding);
    m_composer->setVisible(adding);
}

std::optional<TypedDraftHolder::Draft> WeekPlanGoalCard::typedDraft() const
{
    return draftOf(*m_composer, Kind::todo, m_todoField->text());
}

void WeekPlanGoalCard::openTodoComposer()
{
    setAdding(true);
    QTimer::singleShot(0, m_todoField, [field = m_todoField] { field->setFocus(Qt::OtherFocusReason); });
}

void WeekPlanGoalCard::addTodo()
{
    if (m_store.weekPlan().createWeekPlanTodo(m_todoField->text(), m_context.projectID, m_store.now())) {
        m_todoField->clear();
        setAdding(false);
        return;
    }
    m_todoField->setFocus(Qt::OtherFocusReason);
}

void WeekPlanGoalCard::removeFromDirections()
{
    m_store.weekPlan().setWeekPlanDirection(m_context.projectID, false, m_store.now());
}

QString WeekPlanGoalCard::deleteMessage() const
{
    // Read from the store, not the last presentation: the open dialog follows a rename too.
    const auto project = m_store.weekPlan().weekPlanProject(m_context.projectID);
    return WeekPlanPagePresentation::deleteMessage(
        m_store.weekPlan().weekPlanTodos(m_context.projectID, true), project ? project->name : m_project.name);
}

void WeekPlanGoalCard::confirmDelete()
{
    WeekPlanGoalDeletion::confirm(this, m_store, m_context.projectID, [this] { return deleteMessage(); });
}

bool WeekPlanGoalCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_goal) {
        if (event->type() == QEvent::FocusOut)
            performGoalSave();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                performGoalSave();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WeekPlanGoalCard::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::raisedSurface(),
        m_isDropTarget ? AppColor::selectionBorder() : AppColor::borderSoft());
}

void WeekPlanGoalCard::paintEvent(QPaintEvent* event)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A card with many todos is far taller than what a repaint exposes, and stroking its whole
    // outline costs more than the rest of the paint. The shapes are cut more than a corner
    // beyond the exposed band: the cut ends fall outside the clip, so what shows is the same.
    const int margin = AppRadius::small + 4;
    const QRectF band(0, event->rect().top() - margin, width(), event->rect().height() + 2 * margin);
    const QRectF frame = QRectF(rect());
    DrawerPainting::roundedRect(painter, frame.intersected(band), AppRadius::small, AppColor::raisedSurface(),
        m_isDropTarget ? AppColor::selectionBorder() : AppColor::borderSoft());
    const QRectF bar(0, AppSpacing::x3, 4, std::max(0, height() - 2 * AppSpacing::x3));
    const QRectF shownBar = bar.intersected(band);
    if (!shownBar.isEmpty())
        DrawerPainting::roundedRect(painter, shownBar, 2, projectColor());
}

void WeekPlanGoalCard::dragEnterEvent(QDragEnterEvent* event)
{
    if (!WeekPlanDrag::accepts(event))
        return event->ignore();
    event->acceptProposedAction();
    if (m_callbacks.entered)
        m_callbacks.entered(m_context.projectID);
}

void WeekPlanGoalCard::dragMoveEvent(QDragMoveEvent* event)
{
    if (!WeekPlanDrag::accepts(event))
        return event->ignore();
    event->acceptProposedAction();
    if (m_callbacks.entered)
        m_callbacks.entered(m_context.projectID);
}

void WeekPlanGoalCard::dropEvent(QDropEvent* event)
{
    if (!WeekPlanDrag::accepts(event))
        return event->ignore();
    event->acceptProposedAction();
    if (m_callbacks.dropped)
        m_callbacks.dropped(m_context.projectID);
}
