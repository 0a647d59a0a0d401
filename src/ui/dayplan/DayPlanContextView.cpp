#include "ui/dayplan/DayPlanContextView.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/controls/PaintedAccessibility.h"

#include "app/dayplan/DayPlanPageRules.h"
#include "app/dayplan/DayPlanTexts.h"
#include "app/shell/GlobalRightContextPolicy.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/today/ProjectColorPresentation.h"
#include "core/DefaultTodayData.h"
#include "core/Json.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "ui/dayplan/DayPlanCalendarPanel.h"
#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerRootPanels.h"
#include "ui/icons/AppIcons.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/shell/GlobalRightContextView.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/thoughts/ThoughtsView.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

template <typename Receiver, typename Slot>
void onPlanningChanges(AppStore& store, Receiver* receiver, Slot slot)
{
    for (auto signal : { &DayPlanStore::actionTodosChanged, &DayPlanStore::dayPlanSelectionChanged })
        QObject::connect(&store.dayPlan(), signal, receiver, slot);
    QObject::connect(&store.projects(), &ProjectsStore::directionChanged, receiver, slot);
    for (auto signal : { &WeekPlanStore::weekPlanContextsChanged, &WeekPlanStore::weekPlanWeekKeyChanged })
        QObject::connect(&store.weekPlan(), signal, receiver, slot);
    for (auto signal : { &DailyCloseStore::previousDailyReviewChanged, &DailyCloseStore::dailyHandoffDraftChanged })
        QObject::connect(&store.dailyClose(), signal, receiver, slot);
}

QLabel* faint(const QString& text, int size, QWidget* parent, bool mono = false)
{
    QLabel* label = DrawerPainting::label(text, size, QFont::Normal, AppColor::textFaint(), parent);
    if (mono)
        label->setFont(DrawerPainting::font(size, QFont::Normal, true));
    return label;
}

// The rounded note card of last night's words.
class NoteCard : public DayPlanCard {
public:
    NoteCard(QWidget* parent)
        : DayPlanCard(AppColor::controlSelected(), AppColor::borderSoft(), AppRadius::small, 0, parent)
    {
    }
};

// A week todo's row: a press that moves far enough starts a drag (its buttons keep their
// own presses).
class WeeklyTodoRow : public QWidget {
public:
    WeeklyTodoRow(std::function<void()> startDrag, QWidget* parent)
        : QWidget(parent)
        , m_startDrag(std::move(startDrag))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = event->button() == Qt::LeftButton;
        m_pressAt = event->position().toPoint();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_pressed && (event->buttons() & Qt::LeftButton) && m_startDrag
            && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressed = false;
            m_startDrag();
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_pressed = false; }
    // Each row carries its own line along its bottom edge; the last one is the card's.
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
    }

private:
    std::function<void()> m_startDrag;
    QPoint m_pressAt;
    bool m_pressed = false;
};

} // namespace

// --- auxiliary sources ---

DayPlanAuxiliaryContextView::DayPlanAuxiliaryContextView(
    AppStore& store, DayPlanContextSource source, DayPlanContextInputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_source(source)
    , m_inputs(std::move(inputs))
{
    setObjectName(source == DayPlanContextSource::handoff ? QStringLiteral("dayPlanHandoff")
                                                          : QStringLiteral("dayPlanWeeklyGoals"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    onPlanningChanges(m_store, this, [this] { scheduleRebuild(); });
    rebuild();
}

void DayPlanAuxiliaryContextView::setInputs(DayPlanContextInputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

void DayPlanAuxiliaryContextView::scheduleRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void DayPlanAuxiliaryContextView::rebuild()
{
    m_rebuildQueued = false;
    if (m_content)
        m_content->deleteLater();
    m_content = new QWidget(this);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(m_content);
    switch (m_source) {
    case DayPlanContextSource::handoff:
        buildHandoff(m_column);
        break;
    case DayPlanContextSource::weeklyContext:
        buildWeekly(m_column);
        break;
    default:
        break;
    }
    // One drawing consumes a hand-over that waited for it.
    applyKeyboardTarget();
    m_keyboardTarget.reset();
}

void DayPlanAuxiliaryContextView::keepKeyboardOn(const QString& objectName, const QString& accessibleName)
{
    m_keyboardTarget = std::pair { objectName, accessibleName };
    applyKeyboardTarget();
    // A write that led here draws the rows again on the next turn: the hand-over waits for it.
    if (!m_rebuildQueued)
        m_keyboardTarget.reset();
}

bool DayPlanAuxiliaryContextView::applyKeyboardTarget()
{
    if (!m_keyboardTarget || !m_content)
        return false;
    for (QWidget* w : m_content->findChildren<QWidget*>(m_keyboardTarget->first)) {
        if (w->accessibleName() == m_keyboardTarget->second && !w->isHidden()) {
            w->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

void DayPlanAuxiliaryContextView::buildHandoff(QVBoxLayout* column)
{
    column->setSpacing(AppSpacing::x3);
    const Calendar cal = m_store.calendar();
    const bool inClose = m_inputs.mode == DayPlanContextMode::dailyReview;
    const auto section = DayPlanPageRules::handoffSection(
        m_store.dayPlan().dayPlanHandoffProjection(m_inputs.selectedDate, cal), m_store.dayPlan().dayPlanSelection(),
        inClose ? std::vector<DayPlanResidualTodo> {}
                : m_store.dayPlan().dayPlanResidualTodoCandidates(m_inputs.selectedDate, cal),
        inClose, m_inputs.isEditable);
    const auto dragging = m_inputs.draggingTodoID ? m_inputs.draggingTodoID() : std::nullopt;
    auto card
        = [&](const ActionTodo& todo, std::optional<QString> origin, DayPlanSourceCard::Actions actions, QVBoxLayout* into) {
              DayPlanSourceCard::Inputs inputs { todo, dragging == todo.id, std::move(origin), actions,
                  m_inputs.mode, m_inputs.isEditable, m_inputs.editTodo, m_inputs.beginDrag };
              into->addWidget(new DayPlanSourceCard(m_store, std::move(inputs), m_content));
          };
    if (section.showsNote) {
        auto* note = new NoteCard(m_content);
        note->setObjectName(QStringLiteral("handoffNote"));
        auto* lines = new QVBoxLayout(note);
        lines->setContentsMargins(AppSpacing::x3, AppSpacing::x3, AppSpacing::x3, AppSpacing::x3);
        lines->setSpacing(AppSpacing::x2);
        lines->addWidget(
            faint(QStringLiteral("昨晚 · ") + cal.format(section.shown->completedAt, QStringLiteral("HH:mm")),
                AppUIFontSize::micro, note, true));
        for (const QString& words : section.shown->savedWords) {
            QLabel* line = DrawerPainting::label(
                words, AppUIFontSize::meta, QFont::Normal, AppColor::textSecondary(), note);
            line->setWordWrap(true);
            lines->addWidget(line);
        }
        column->addWidget(note);
    }
    if (section.emptyText)
        column->addWidget(DayPlanControls::reservedState(*section.emptyText, m_content));
    for (const ActionTodo& todo : section.handedOver)
        card(todo, QStringLiteral("来自昨晚"),
            inClose ? DayPlanSourceCard::Actions::standard : DayPlanSourceCard::Actions::handoffConfirmation, column);
    if (!section.leftovers.empty()) {
        auto* leftovers = new QWidget(m_content);
        leftovers->setObjectName(QStringLiteral("leftoverSection"));
        auto* stack = new QVBoxLayout(leftovers);
        // Its padding counts from the section's top edge, which the line is drawn over.
        stack->setContentsMargins(0, AppSpacing::x3, 0, 0);
        stack->setSpacing(AppSpacing::x3);
        new OverlaidLine(leftovers, AppColor::borderSoft(), Qt::TopEdge);
        auto* header = new QHBoxLayout;
        header->setSpacing(AppSpacing::x2);
        header->addWidget(DrawerPainting::label(QStringLiteral("遗留任务"), AppUIFontSize::caption,
            QFont::DemiBold, AppColor::textSecondary(), leftovers));
        QLabel* count
            = faint(QString::number(section.leftovers.size()), AppUIFontSize::micro, leftovers, true);
        count->setObjectName(QStringLiteral("leftoverCount"));
        header->addWidget(count);
        header->addStretch(1);
        stack->addLayout(header);
        stack->addWidget(faint(QStringLiteral("过去三天未标记的 Todo"), AppUIFontSize::micro, leftovers));
        for (const DayPlanResidualTodo& leftover : section.leftovers)
            card(leftover.todo, leftover.originText(), DayPlanSourceCard::Actions::standard, stack);
        column->addWidget(leftovers);
    }
    column->addStretch(1);
}

std::vector<ActionTodo> DayPlanAuxiliaryContextView::weeklyTodos(const QUuid& projectID) const
{
    std::vector<ActionTodo> list = m_store.weekPlan().weekPlanTodos(projectID, false);
    for (const ActionTodo& remembered : m_remembered) {
        if (remembered.projectID != projectID || !m_store.dayPlan().dayPlanSelection().contains(remembered.id))
            continue;
        if (std::any_of(list.begin(), list.end(), [&](const ActionTodo& t) { return t.id == remembered.id; }))
            continue;
        const auto& todos = m_store.dayPlan().actionTodos();
        const auto current = std::find_if(
            todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == remembered.id; });
        if (current != todos.end() && current->state == ActionTodoState::open)
            list.push_back(*current);
    }
    std::stable_sort(list.begin(), list.end(), [](const ActionTodo& a, const ActionTodo& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return Json::uuidText(a.id) < Json::uuidText(b.id);
    });
    return list;
}

void DayPlanAuxiliaryContextView::buildWeekly(QVBoxLayout* column)
{
    column->setSpacing(0);
    const Calendar cal = m_store.calendar();
    if (m_store.weekPlan().weekPlanWeekKey() != ActionFeedbackCalendar::weekKey(m_inputs.selectedDate, cal)) {
        column->addWidget(
            DayPlanControls::reservedState(QStringLiteral("该日期没有已载入的周目标"), m_content));
        return;
    }
    const auto goals = m_store.weekPlan().weekPlanDirectionContexts();
    if (goals.empty()) {
        column->addWidget(DayPlanControls::reservedState(QStringLiteral("这周还没有目标"), m_content));
        return;
    }
    const auto tokens = ProjectColorPresentation::resolvedTokens(m_store.projects().direction().directions);
    // Every line here is drawn over an edge: the stack's top, each card's bottom, each list's
    // top and each row's bottom, so none moves what follows.
    auto* stack = new QWidget(m_content);
    stack->setObjectName(QStringLiteral("weeklyGoalStack"));
    auto* cards = new QVBoxLayout(stack);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(0);
    new OverlaidLine(stack, AppColor::borderSoft(), Qt::TopEdge);
    for (const ProjectWeeklyContext& goal : goals) {
        const auto project = m_store.weekPlan().weekPlanProject(goal.projectID);
        const QColor color = AppColor::projectColor(ProjectColorPresentation::token(project, tokens));
        const QString projectName = project ? project->name : QStringLiteral("已移除的 Project");
        const bool expanded = m_expanded.contains(goal.projectID);
        const auto todos = weeklyTodos(goal.projectID);

        auto* card = new QWidget(stack);
        card->setObjectName(QStringLiteral("weeklyGoalCard"));
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 0, 0, 0);
        cardColumn->setSpacing(0);
        auto* header = new QHBoxLayout;
        header->setSpacing(AppSpacing::x1);
        auto* toggle = new DayPlanClickableArea(m_content);
        toggle->setObjectName(QStringLiteral("weeklyGoalToggle"));
        toggle->setAccessibleName(goal.goalText.value_or(projectName));
        toggle->setAccessibleDescription(expanded ? QStringLiteral("已展开") : QStringLiteral("已收起"));
        auto* label = new QHBoxLayout(toggle);
        label->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x3);
        label->setSpacing(AppSpacing::x3);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(7);
        nameRow->addWidget(DayPlanControls::dot(color, 7, toggle));
        // One line, cut at the tail with an ellipsis.
        QLabel* name = DayPlanTaskCard::elidedLabel(projectName, AppUIFontSize::caption, QFont::DemiBold,
            AppColor::textMuted(), toggle);
        name->setObjectName(QStringLiteral("weeklyGoalProject"));
        nameRow->addWidget(name, 1);
        texts->addLayout(nameRow);
        QLabel* goalText = DayPlanTaskCard::elidedLabel(goal.goalText.value_or(QString()), AppUIFontSize::body,
            QFont::DemiBold, AppColor::textSecondary(), toggle);
        goalText->setMinimumWidth(40);
        texts->addWidget(goalText);
        label->addLayout(texts, 1);
        // The label's spacing on both sides of a spacer of at least x2 (a spacer takes none of its own).
        label->addSpacing(AppSpacing::x2 + AppSpacing::x3);
        if (const auto reference = DayPlanPageRules::weeklyReferenceText(goal))
            label->addWidget(faint(*reference, AppUIFontSize::micro, toggle, true));
        QLabel* count = faint(QString::number(todos.size()), AppUIFontSize::micro, toggle, true);
        count->setMinimumWidth(14);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->addWidget(count);
        // "chevron.right", turned a quarter about its centre while the card is open.
        auto* chevron = new QLabel(toggle);
        QPixmap arrow = AppIcons::symbol(QStringLiteral("chevron.right"), AppColor::textFaint(), AppUIFontSize::caption,
            toggle->devicePixelRatioF());
        if (expanded) {
            const qreal ratio = arrow.devicePixelRatio();
            arrow = arrow.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
            arrow.setDevicePixelRatio(ratio);
        }
        chevron->setPixmap(arrow);
        chevron->setAlignment(Qt::AlignCenter);
        chevron->setFixedSize(16, 24);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A picture of the toggle's state, which the toggle itself says and acts on.
        PaintedAccessibility::hide(chevron);
        label->addWidget(chevron);
        for (QWidget* child : toggle->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(toggle, &QAbstractButton::clicked, this, [this, id = goal.projectID] {
            if (m_expanded.contains(id))
                m_expanded.remove(id);
            else
                m_expanded.insert(id);
            scheduleRebuild();
        });
        header->addWidget(toggle, 1);
        if (m_inputs.isEditable && m_inputs.openWeeklyTodoComposer) {
            ShellButton* add = DayPlanControls::iconButton(QStringLiteral("plus"),
                QStringLiteral("添加本周行动"), 30, AppColor::textMuted(), QColor(), m_content, AppUIFontSize::caption);
            add->setObjectName(QStringLiteral("weeklyGoalAdd"));
            add->setAccessibleName(
                DayPlanPageRules::weeklyGoalAddName(project ? std::optional(project->name) : std::nullopt));
            connect(add, &QAbstractButton::clicked, this, [this, goal] {
                m_expanded.insert(goal.projectID);
                scheduleRebuild();
                m_inputs.openWeeklyTodoComposer(goal);
            });
            header->addWidget(add);
        }
        cardColumn->addLayout(header);
        if (expanded && todos.empty()) {
            QLabel* none = faint(QStringLiteral("还没有本周行动"), AppUIFontSize::caption, card);
            none->setMinimumHeight(48);
            none->setContentsMargins(AppSpacing::x6, 0, 0, 0);
            new OverlaidLine(none, AppColor::borderSoft(), Qt::TopEdge);
            cardColumn->addWidget(none);
        } else if (expanded) {
            auto* list = new QWidget(card);
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            for (const ActionTodo& todo : todos)
                rows->addWidget(weeklyRow(todo, color, m_content));
            new OverlaidLine(list, AppColor::borderSoft(), Qt::TopEdge);
            cardColumn->addWidget(list);
        }
        new OverlaidLine(card, AppColor::borderSoft(), Qt::BottomEdge);
        cards->addWidget(card);
    }
    column->addWidget(stack);
    column->addStretch(1);
}

QWidget* DayPlanAuxiliaryContextView::weeklyRow(const ActionTodo& todo, const QColor& color, QWidget* parent)
{
    const DayPlanSelection& plan = m_store.dayPlan().dayPlanSelection();
    const bool inPlan = plan.contains(todo.id);
    auto* row = new WeeklyTodoRow(m_inputs.isEditable ? std::function<void()>([this, todo, color] { startWeeklyDrag(todo, color); })
                                                      : std::function<void()>(),
        parent);
    row->setObjectName(QStringLiteral("weeklyTodoRow"));
    row->setProperty("todoID", todo.id);
    if (m_inputs.draggingTodoID && m_inputs.draggingTodoID() == todo.id) {
        auto* faded = new QGraphicsOpacityEffect(row);
        faded->setOpacity(0.32);
        row->setGraphicsEffect(faded);
    }
    row->setMinimumHeight(58);
    row->setToolTip(QStringLiteral("拖到核心任务或任务"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(AppSpacing::x1, AppSpacing::x2, 0, AppSpacing::x2);
    line->setSpacing(AppSpacing::x3);
    ShellButton::Look boxLook;
    boxLook.foreground = color;
    boxLook.border = color;
    boxLook.borderWidth = 1.25;
    boxLook.radius = 3;
    boxLook.fixedHeight = 15;
    // A read-only row shows the same square, not a dimmed one.
    boxLook.disabledOpacity = 1;
    auto* box = new ShellButton(QString(), QString(), boxLook, row);
    box->setFixedSize(15, 15);
    box->setObjectName(QStringLiteral("weeklyTodoComplete"));
    // A read-only row shows the square only: no button to press, nothing it offers.
    if (m_inputs.isEditable) {
        box->setToolTip(QStringLiteral("完成 Todo"));
        box->setAccessibleName(QStringLiteral("完成 ") + todo.title);
        KeyboardKeeper::markItemPart(box, todo.id.toString(), QStringLiteral("check"), KeyboardKeeper::Part::changes);
    } else {
        box->setFocusPolicy(Qt::NoFocus);
    }
    box->setEnabled(m_inputs.isEditable);
    connect(box, &QAbstractButton::clicked, this, [this, id = todo.id] {
        m_store.dayPlan().setActionTodoState(id, ActionTodoState::completed, m_store.now(), m_store.calendar());
    });
    auto* boxFrame = new QWidget(row);
    boxFrame->setFixedSize(30, 30);
    box->setParent(boxFrame);
    box->move(7, 7);
    line->addWidget(boxFrame);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // At most two lines, cut at the tail with an ellipsis.
    auto* title = new ClampedTextLabel(
        todo.title, DrawerPainting::font(AppUIFontSize::meta, QFont::Medium), AppColor::textSecondary(), 2, ClampedTextLabel::Elide::end, 0, row);
    title->setObjectName(QStringLiteral("weeklyTodoTitle"));
    // The lines stand centred in the row's height.
    texts->addStretch(1);
    texts->addWidget(title);
    if (inPlan)
        texts->addWidget(faint(plan.coreTodoID == todo.id ? QStringLiteral("今天 · 核心任务")
                                                          : QStringLiteral("今天 · 普通任务"),
            AppUIFontSize::micro, row));
    texts->addStretch(1);
    line->addLayout(texts, 1);
    // A spacer of at least x2 with the row's spacing on both sides (a spacer takes none of its
    // own; the control after it brings the second), or on its leading side at the row's end.
    line->addSpacing(AppSpacing::x3 + AppSpacing::x2);
    if (inPlan) {
        auto* spacer = new QWidget(row);
        spacer->setFixedSize(30, 30);
        line->addWidget(spacer);
    } else if (m_inputs.isEditable) {
        ShellButton* add = DayPlanControls::iconButton(
            QStringLiteral("plus"), QStringLiteral("放到今天"), 30, AppColor::textMuted(), QColor(), row, AppUIFontSize::caption);
        add->setObjectName(QStringLiteral("weeklyTodoToToday"));
        // Named by its todo, as the row's 完成 is: the rows' pluses are otherwise alike.
        add->setAccessibleName(QStringLiteral("放到今天 ") + todo.title);
        // It changes the todo: a let-go never lands on another row's.
        KeyboardKeeper::markItemPart(add, todo.id.toString(), QStringLiteral("today"), KeyboardKeeper::Part::changes);
        connect(add, &QAbstractButton::clicked, this, [this, todo] {
            m_remembered.insert(todo.id, todo);
            m_store.dayPlan().insertDayPlanTask(todo.id, std::nullopt, std::nullopt, m_store.now(), m_store.calendar());
        });
        line->addWidget(add);
    }
    return row;
}

void DayPlanAuxiliaryContextView::startWeeklyDrag(const ActionTodo& todo, const QColor& color)
{
    if (!m_inputs.isEditable || !m_inputs.beginDrag)
        return;
    m_remembered.insert(todo.id, todo);
    QMimeData* data = m_inputs.beginDrag(todo.id);
    if (!data)
        return;
    // The view outlives its rows, which the host's drag state rebuilds.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(DayPlanControls::dragPreview(QSize(320, 64), color, todo.title));
    drag->exec(Qt::MoveAction);
}

// --- the panel ---

DayPlanContextView::DayPlanContextView(
    AppStore& store, DayPlanContextInputs inputs, int width, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("dayPlanContext"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A source without a rail entry gives way to the handoff when the panel opens.
    const DayPlanContextSource source = m_store.dayPlan().planningContextSource();
    if (source == DayPlanContextSource::overview || source == DayPlanContextSource::todos)
        m_store.dayPlan().setPlanningContextSource(DayPlanContextSource::handoff);
    setPanelWidth(width);
    connect(&m_store.dayPlan(), &DayPlanStore::planningContextSourceChanged, this, [this] { rebuild(); });
    onPlanningChanges(m_store, this, [this] { scheduleRebuild(); });
}

void DayPlanContextView::setPanelWidth(int width)
{
    if (m_frame && m_frame->property("panelWidth").toInt() == width)
        return;
    if (m_frame)
        m_frame->deleteLater();
    GlobalRightContextView::Options options;
    options.width = width;
    options.items = GlobalRightContextPolicy::dayPlanItems();
    options.allowsExpansion = true;
    options.initiallyCollapsed = m_inputs.initiallyCollapsed;
    options.showsLabelsWhenExpanded = m_inputs.showsLabelsWhenExpanded;
    options.persistsCollapsePreference = m_inputs.persistsCollapsePreference;
    options.title = GlobalRightContextPolicy::title(m_store.dayPlan().planningContextSource());
    m_frame = new GlobalRightContextView(options, &m_store.userDefaults(), this);
    m_frame->setProperty("panelWidth", width);
    layout()->addWidget(m_frame);
    connect(m_frame, &GlobalRightContextView::sourceSelected, this, [this](const QString& name) {
        if (const auto parsed = Json::enumFromName<DayPlanContextSource>(name))
            m_store.dayPlan().setPlanningContextSource(*parsed);
    });
    m_builtSource.reset();
    rebuild();
}

void DayPlanContextView::setInputs(DayPlanContextInputs inputs)
{
    m_inputs = std::move(inputs);
    m_builtSource.reset();
    rebuild();
}

void DayPlanContextView::refreshCards()
{
    if (m_auxiliary)
        m_auxiliary->setInputs(m_inputs);
    else if (m_builtSource == DayPlanContextSource::todos)
        rebuild();
}

void DayPlanContextView::keepKeyboardOn(const QString& objectName, const QString& accessibleName)
{
    if (m_auxiliary)
        m_auxiliary->keepKeyboardOn(objectName, accessibleName);
}

void DayPlanContextView::scheduleRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        // The panels that follow the store themselves are left standing.
        const auto source = m_store.dayPlan().planningContextSource();
        if (source == DayPlanContextSource::todos || source == DayPlanContextSource::overview)
            rebuild();
    });
}

void DayPlanContextView::rebuild()
{
    const DayPlanContextSource source = m_store.dayPlan().planningContextSource();
    const bool sameSource = m_builtSource == source;
    if (sameSource && source != DayPlanContextSource::todos && source != DayPlanContextSource::overview)
        return;
    m_builtSource = source;
    m_frame->setSelectedSource(GlobalRightContextPolicy::sourceName(source));
    m_frame->setTitle(GlobalRightContextPolicy::title(source));
    QWidget* inner = nullptr;
    switch (source) {
    case DayPlanContextSource::thoughts:
        // The day being planned, read each time the panel renders.
        m_content = new ThoughtsView(m_store, [this] { return m_inputs.selectedDate; });
        m_frame->setContent(m_content);
        return;
    case DayPlanContextSource::habits:
    case DayPlanContextSource::backlog:
        m_content = DrawerRootPanels::make(m_store, source, nullptr);
        m_frame->setContent(m_content);
        return;
    case DayPlanContextSource::handoff:
    case DayPlanContextSource::weeklyContext:
        m_auxiliary = new DayPlanAuxiliaryContextView(m_store, source, m_inputs);
        inner = m_auxiliary;
        break;
    case DayPlanContextSource::calendar:
        inner = new DayPlanCalendarPanel(m_store, m_inputs.selectedDate);
        break;
    case DayPlanContextSource::todos:
        inner = currentTodos(nullptr);
        break;
    case DayPlanContextSource::overview:
        inner = overview(nullptr);
        break;
    }
    QScrollArea* scroll = DrawerPainting::scrollArea(nullptr, false);
    // A container with nothing to say: Tab goes to what it holds (the wheel still scrolls it).
    scroll->setFocusPolicy(Qt::ClickFocus);
    auto* padded = new QWidget;
    auto* column = new QVBoxLayout(padded);
    column->setContentsMargins(AppSpacing::x6, AppSpacing::x5, AppSpacing::x6, AppSpacing::x12);
    column->addWidget(inner);
    column->addStretch(1);
    DrawerPainting::setScrollContent(scroll, padded);
    m_content = scroll;
    m_frame->setContent(scroll);
}

QWidget* DayPlanContextView::currentTodos(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const auto candidates = m_inputs.mode == DayPlanContextMode::dailyReview
        ? m_store.dailyClose().dailyReviewTodoCandidates()
        : m_store.dayPlan().dayPlanTodoCandidates(m_inputs.selectedDate, m_store.calendar());
    const auto dragging = m_inputs.draggingTodoID ? m_inputs.draggingTodoID() : std::nullopt;
    for (const ActionTodo& todo : candidates) {
        DayPlanSourceCard::Inputs inputs { todo, dragging == todo.id, std::nullopt,
            DayPlanSourceCard::Actions::standard, m_inputs.mode, m_inputs.isEditable, m_inputs.editTodo,
            m_inputs.beginDrag };
        column->addWidget(new DayPlanSourceCard(m_store, std::move(inputs), box));
    }
    if (candidates.empty())
        column->addWidget(DayPlanControls::reservedState(
            m_inputs.isEditable ? QStringLiteral("今天还没有 Todo") : QStringLiteral("当日没有 Todo"), box));
    return box;
}

QWidget* DayPlanContextView::overview(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x5);
    const Calendar cal = m_store.calendar();
    const bool inClose = m_inputs.mode == DayPlanContextMode::dailyReview;
    const auto core
        = inClose ? m_store.dailyClose().dailyReviewCoreTodo() : m_store.dayPlan().dayPlanCoreTodo(m_inputs.selectedDate, cal);
    const auto tasks
        = inClose ? m_store.dailyClose().dailyReviewTaskTodos() : m_store.dayPlan().dayPlanTaskTodos(m_inputs.selectedDate, cal);
    std::vector<ActionTodo> counted;
    if (core)
        counted.push_back(*core);
    counted.insert(counted.end(), tasks.begin(), tasks.end());
    auto group = [&](const std::vector<std::pair<QString, int>>& rows) {
        // The group's line and each row's are drawn over their edges: rows 44 apart, content centred in 44.
        auto* groupBox = new QWidget(box);
        groupBox->setObjectName(QStringLiteral("overviewGroup"));
        auto* g = new QVBoxLayout(groupBox);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(0);
        if (rows.empty())
            g->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), groupBox));
        else
            new OverlaidLine(groupBox, AppColor::borderSoft(), Qt::TopEdge);
        for (const auto& [title, value] : rows) {
            auto* row = new QWidget(groupBox);
            row->setObjectName(QStringLiteral("overviewRow"));
            row->setMinimumHeight(44);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(AppSpacing::x2);
            QLabel* name = DrawerPainting::label(title, AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), row);
            name->setWordWrap(true);
            line->addWidget(name);
            // The row's spacing stands on both sides of the flexible space.
            line->addSpacing(AppSpacing::x2);
            line->addStretch(1);
            QLabel* number = DrawerPainting::label(
                QString::number(value), AppUIFontSize::meta, QFont::Normal, AppColor::textPrimary(), row);
            number->setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Normal, true));
            line->addWidget(number);
            new OverlaidLine(row, AppColor::borderSoft(), Qt::BottomEdge);
            g->addWidget(row);
        }
        column->addWidget(groupBox);
    };
    group({ { QStringLiteral("核心任务"), core ? 1 : 0 }, { QStringLiteral("任务"), int(tasks.size()) } });
    std::vector<std::pair<QString, int>> projects;
    for (const auto& count : DayPlanOverviewProjectCount::make(counted, m_store.projects().direction().directions))
        projects.push_back({ count.name, count.value });
    group(projects);
    return box;
}
