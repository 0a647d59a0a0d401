#include "ui/dailyclose/DailyHandoffReportSections.h"
#include "ui/controls/TopEdgeReveal.h"

#include "ui/shell/KeyboardKeeper.h"
#include "app/dailyclose/DailyHandoffSourceOpening.h"
#include "app/dayplan/DayPlanTexts.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "ui/controls/AppLoadingIndicator.h"
#include "ui/controls/EdgeLine.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/PaintedAccessibility.h"
#include "ui/controls/ShadowUnderlay.h"
#include "ui/dailyclose/DailyHandoffControls.h"
#include "ui/dailyclose/DailyHandoffMotion.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr DailyHandoffReportComponent components[]
    = { DailyHandoffReportComponent::mainAdvance, DailyHandoffReportComponent::reflections, DailyHandoffReportComponent::tomorrowEntry };

QLabel* text(const QString& value, int size, QFont::Weight weight, const QColor& color, QWidget* parent, bool wraps = true)
{
    return dailyHandoffText(value, size, weight, color, parent, wraps);
}

// Report text can be selected and copied, never followed as a link.
QLabel* selectable(const QString& value, int size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    QLabel* label = text(value, size, weight, color, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setOpenExternalLinks(false);
    return label;
}

ShellButton* textButton(const QString& label, const QString& symbol, const QColor& color, QWidget* parent)
{
    ShellButton::Look look;
    look.foreground = color;
    look.font = DrawerPainting::font(AppUIFontSize::caption, QFont::Medium);
    look.iconSize = symbol.isEmpty() ? 0 : AppUIFontSize::caption;
    look.iconAfterText = true;
    // A plain button is its label alone; the keyboard's ring is drawn outside it.
    look.paddingLeft = 0;
    look.paddingRight = 0;
    look.fixedHeight = 0;
    look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    auto* button = new ShellButton(label, symbol, look, parent);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

// The row surface of the todo and habit reports: raised, outlined, and casting a shadow of
// radius 4, 2 points down (painted under the report, which leaves the rows no room for it).
void paintRowSurface(QPainter& painter, const QWidget* row)
{
    DrawerPainting::roundedRect(painter, QRectF(row->rect()), AppRadius::small, AppColor::raisedSurface(), AppColor::borderSoft());
}

void castRowShadow(QWidget* row)
{
    ShadowUnderlay::cast(row, BlurredShadow::Look { AppColor::shadow(), 4, QPointF(0, 2) }, AppRadius::small);
}

class RowSurface : public QWidget, public OutlinedControl {
public:
    explicit RowSurface(QWidget* parent)
        : QWidget(parent)
    {
        castRowShadow(this);
    }
    void paintOutlinedShape(QPainter& painter) const override { paintRowSurface(painter, this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        keepOutlineBehind(this);
        QPainter painter(this);
        paintOutlinedShape(painter);
    }
};

// A habit row: one button on the row surface, with the keyboard's ring over it.
class HabitRowButton : public DayPlanClickableArea, public OutlinedControl {
public:
    explicit HabitRowButton(QWidget* parent)
        : DayPlanClickableArea(parent)
    {
        castRowShadow(this);
    }

    void paintOutlinedShape(QPainter& painter) const override { paintRowSurface(painter, this); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        keepOutlineBehind(this);
        {
            QPainter painter(this);
            paintOutlinedShape(painter);
        }
        DayPlanClickableArea::paintEvent(event);
    }
};

// The project bar's height: the row's content, the box's 28-point frame or the two text lines
// 2 apart, whichever is taller.
int contentHeight(const QWidget* title, const QWidget* detail)
{
    return std::max(28, title->sizeHint().height() + 2 + detail->sizeHint().height());
}

QWidget* divider(QWidget* parent)
{
    auto* line = new EdgeLine(false, parent);
    line->setFixedHeight(1);
    return line;
}

void clear(QVBoxLayout* column)
{
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

// --- source references ---

DailyHandoffSourceReferences::DailyHandoffSourceReferences(std::vector<QString> labels, QWidget* parent)
    : QWidget(parent)
    , m_labels(std::move(labels))
{
    setObjectName(QStringLiteral("sourceReferences"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x2);
    const auto list = DailyHandoffReportSourcePresentation::sourceList(m_labels, false);
    if (list.kind == DailyHandoffReportSourcePresentation::SourceList::Kind::single) {
        column->addWidget(selectable(list.text, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), this));
        return;
    }
    if (list.kind == DailyHandoffReportSourcePresentation::SourceList::Kind::empty)
        return;
    ShellButton::Look look;
    look.foreground = AppColor::textMuted();
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    look.iconSize = 9;
    look.iconBox = 12;
    look.paddingLeft = 0;
    look.paddingRight = 0;
    look.fixedHeight = 0;
    look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    auto* button = new ShellButton(list.text, QStringLiteral("chevron.right"), look, this);
    button->setObjectName(QStringLiteral("sourceDisclosure"));
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_disclosure = button;
    column->addWidget(button);
    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("sourceReferenceList"));
    auto* rows = new QVBoxLayout(m_list);
    // The column's 8 above the list lies inside the list's room, so it comes and goes with it.
    column->setSpacing(0);
    rows->setContentsMargins(AppSpacing::x5, AppSpacing::x2, 0, 0);
    rows->setSpacing(AppSpacing::x1);
    for (const auto& label : m_labels)
        rows->addWidget(selectable(label, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), m_list));
    // The list's room grows and shrinks with its fade, so what stands below follows.
    m_reveal = new TopEdgeReveal(m_list, AppEasing::easeInOut(), DailyHandoffMotion::disclosureMs, this, false,
        TopEdgeReveal::Entry::fade);
    column->addWidget(m_reveal);
    // The chevron turns from right to down over the same curve.
    connect(m_reveal, &TopEdgeReveal::progressChanged, this, [this](double progress) {
        auto* chevron = static_cast<ShellButton*>(m_disclosure);
        const bool moving = progress > 0 && progress < 1;
        chevron->setSymbol(moving || progress == 0 ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"));
        chevron->setSymbolTurn(moving ? 90 * progress : 0);
    });
    connect(button, &QAbstractButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        refresh();
        m_reveal->setRevealed(m_expanded);
    });
    refresh();
}

void DailyHandoffSourceReferences::refresh()
{
    if (!m_disclosure)
        return;
    const auto list = DailyHandoffReportSourcePresentation::sourceList(m_labels, m_expanded);
    m_disclosure->setAccessibleName((m_expanded ? QStringLiteral("收起 ") : QStringLiteral("展开 ")) + list.text);
}

// --- todos and habits ---

DailyReviewTodoReportView::DailyReviewTodoReportView(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("dailyReviewTodoReport"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(AppSpacing::x8);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::x2);
    row->addWidget(text(QStringLiteral("今日 Todo"), AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), header, false));
    m_count = text(QString(), AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), header, false);
    m_count->setObjectName(QStringLiteral("todoReportCount"));
    row->addWidget(m_count);
    row->addStretch(1);
    m_content = new QWidget(this);
    auto* todos = new QVBoxLayout(m_content);
    todos->setContentsMargins(0, 0, 0, 0);
    todos->setSpacing(AppSpacing::x2);
    todos->addWidget(header);
    m_column->addWidget(m_content);
    connect(&store.projects(), &ProjectsStore::directionChanged, this, &DailyReviewTodoReportView::refresh);
    connect(&store.dayPlan(), &DayPlanStore::actionTodosChanged, this, &DailyReviewTodoReportView::refresh);
    for (auto signal : { &DailyCloseStore::dailyHandoffDraftChanged, &DailyCloseStore::currentDailyReviewChanged,
             &DailyCloseStore::dailyHandoffRouteChanged })
        connect(&store.dailyClose(), signal, this, &DailyReviewTodoReportView::refresh);
    refresh();
}

void DailyReviewTodoReportView::refresh()
{
    const auto key = DailyReviewTodoReport::reviewedTodoKey(m_store.dailyClose().dailyHandoffDraft(), m_store.dailyClose().currentDailyReview());
    Signature signature;
    signature.todos = DailyReviewTodoReport::reviewedTodos(m_store.dayPlan().actionTodos(), key);
    for (const auto& todo : signature.todos)
        signature.selected.push_back(m_store.dailyClose().isDailyReviewTodoSelected(todo.id));
    signature.composing = m_store.dailyClose().dailyHandoffRoute() == DailyHandoffRoute::composing;
    signature.habits = DailyRecurringTodoProjection::make(m_store.dayPlan().actionTodos(), key.value_or(QString()));
    signature.directions = m_store.projects().direction().directions;
    if (m_built == signature)
        return;
    m_built = std::move(signature);
    rebuild();
    // Rows made now are reached where the report stands, not after the rest of the window.
    LayoutTabOrder::follow(LayoutTabOrder::stopBefore(this), LayoutTabOrder::widgets(m_column));
}

void DailyReviewTodoReportView::rebuild()
{
    const Signature& s = *m_built;
    auto* todos = static_cast<QVBoxLayout*>(m_content->layout());
    while (todos->count() > 1) {
        QLayoutItem* item = todos->takeAt(1);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    while (m_column->count() > 1) {
        QLayoutItem* item = m_column->takeAt(1);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_boxes.clear();
    m_tomorrow.clear();
    m_habits.clear();
    m_tags.clear();
    m_count->setText(DailyReviewTodoReport::countLine(s.todos));
    if (s.todos.empty()) {
        QLabel* none = text(QStringLiteral("今天没有 Todo"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), m_content, false);
        none->setFixedHeight(42);
        todos->addWidget(none);
    }
    for (std::size_t i = 0; i < s.todos.size(); ++i) {
        const ActionTodo& todo = s.todos[i];
        const bool selected = s.selected[i];
        const bool completed = todo.state == ActionTodoState::completed;
        const auto project = DayPlanProjectPresentation::make(todo, s.directions);
        auto* row = new RowSurface(m_content);
        row->setObjectName(QStringLiteral("todoReportRow"));
        row->setFixedHeight(68);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, 0);
        line->setSpacing(AppSpacing::x3);
        QWidget* bar = new DailyHandoffBar(AppColor::projectColor(project.token), 0, row);
        line->addWidget(bar);
        auto* box = DayPlanControls::iconButton(completed ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
            completed ? QStringLiteral("重新打开 Todo") : QStringLiteral("完成 Todo"), 28,
            completed ? AppColor::textMuted() : AppColor::textFaint(), QColor(), row);
        box->setAccessibleName((completed ? QStringLiteral("重新打开 ") : QStringLiteral("完成 ")) + todo.title);
        const QUuid id = todo.id;
        connect(box, &QAbstractButton::clicked, this, [this, id] { m_store.dailyClose().toggleDailyReviewTodoCompletion(id, m_store.now()); });
        KeyboardKeeper::markItemPart(box, id.toString(), QStringLiteral("check"), KeyboardKeeper::Part::changes);
        line->addWidget(box);
        m_boxes[id] = box;
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        lines->addStretch(1);
        auto* title = new ClampedTextLabel(todo.title, DrawerPainting::font(AppUIFontSize::meta, QFont::Medium),
            completed ? AppColor::textMuted() : AppColor::textPrimary(), 1, ClampedTextLabel::Elide::end, 0, row);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lines->addWidget(title);
        QLabel* projectName = text(project.name, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), row, false);
        lines->addWidget(projectName);
        lines->addStretch(1);
        line->addLayout(lines, 1);
        bar->setFixedHeight(contentHeight(title, projectName));
        // The row's spacing on both sides of the flexible space after the texts.
        line->addSpacing(AppSpacing::x3);
        if (selected) {
            line->addWidget(text(QStringLiteral("明天"), AppUIFontSize::micro, QFont::Medium, AppColor::textSecondary(), row, false));
            m_tags[id] = true;
        }
        if (todo.state == ActionTodoState::open && s.composing) {
            auto* tomorrow = DayPlanControls::iconButton(selected ? QStringLiteral("checkmark") : QStringLiteral("plus"),
                selected ? QStringLiteral("从明天的任务中移除") : QStringLiteral("加入明天的任务"), 28,
                selected ? AppColor::projectTeal() : AppColor::textMuted(), QColor(), row);
            tomorrow->setAccessibleName(tomorrow->toolTip() + QLatin1Char(' ') + todo.title);
            connect(tomorrow, &QAbstractButton::clicked, this, [this, id, selected] {
                if (selected)
                    m_store.dailyClose().removeDailyReviewTodo(id);
                else
                    m_store.dailyClose().addDailyReviewTodo(id, DayPlanDestination::task, DailyCloseStore::dailyReviewQueueEnd);
            });
            KeyboardKeeper::markItemPart(tomorrow, id.toString(), QStringLiteral("tomorrow"), KeyboardKeeper::Part::changes);
            line->addWidget(tomorrow);
            m_tomorrow[id] = tomorrow;
        }
        todos->addWidget(row);
    }

    if (s.habits.items.empty())
        return;
    auto* habits = new QWidget(this);
    habits->setObjectName(QStringLiteral("habitReport"));
    auto* column = new QVBoxLayout(habits);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x2);
    column->addWidget(text(QStringLiteral("今日习惯"), AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), habits, false));
    for (const auto& item : s.habits.items) {
        const auto& all = m_store.dayPlan().actionTodos();
        const auto found = std::find_if(all.begin(), all.end(), [&](const ActionTodo& t) { return t.id == item.id; });
        const auto project = found != all.end() ? DayPlanProjectPresentation::make(*found, s.directions)
                                                : DayPlanProjectPresentation { QStringLiteral("未分配"), ThemeColorToken::unconfirmed };
        auto* button = new HabitRowButton(habits);
        button->setObjectName(QStringLiteral("habitReportRow"));
        button->setToolTip(item.isCompleted ? QStringLiteral("标记为未完成") : QStringLiteral("标记为已完成"));
        button->setAccessibleName((item.isCompleted ? QStringLiteral("重新打开 ") : QStringLiteral("完成 ")) + item.title);
        button->setMinimumHeight(68);
        KeyboardKeeper::markItemPart(button, item.id.toString(), QStringLiteral("check"), KeyboardKeeper::Part::changes);
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, 0);
        line->setSpacing(AppSpacing::x3);
        QWidget* bar = new DailyHandoffBar(AppColor::projectColor(project.token), 0, button);
        line->addWidget(bar);
        // The box is an image of the row's state, not a control of its own.
        auto* box = new QLabel(button);
        box->setObjectName(QStringLiteral("habitReportBox"));
        box->setFixedSize(28, 28);
        box->setAlignment(Qt::AlignCenter);
        box->setPixmap(AppIcons::symbol(item.isCompleted ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
            item.isCompleted ? AppColor::textMuted() : AppColor::textFaint(), AppUIFontSize::body, button->devicePixelRatioF()));
        PaintedAccessibility::hide(box);
        line->addWidget(box);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        lines->addStretch(1);
        auto* title = new ClampedTextLabel(item.title, DrawerPainting::font(AppUIFontSize::meta, QFont::Medium),
            item.isCompleted ? AppColor::textMuted() : AppColor::textPrimary(), 1, ClampedTextLabel::Elide::end, 0, button);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lines->addWidget(title);
        QLabel* projectName = text(project.name, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), button, false);
        lines->addWidget(projectName);
        lines->addStretch(1);
        line->addLayout(lines, 1);
        bar->setFixedHeight(contentHeight(title, projectName));
        // The row's spacing on both sides of a gap of at least x2 (a spacer takes none of its own).
        line->addSpacing(AppSpacing::x2 + AppSpacing::x3);
        line->addWidget(text(item.stateText, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), button, false));
        const QUuid id = item.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_store.dailyClose().toggleDailyReviewTodoCompletion(id, m_store.now()); });
        m_habits[id] = button;
        column->addWidget(button);
    }
    m_column->addWidget(habits);
}

QAbstractButton* DailyReviewTodoReportView::completionBox(const QUuid& id) const
{
    const auto found = m_boxes.find(id);
    return found == m_boxes.end() ? nullptr : found->second;
}

QAbstractButton* DailyReviewTodoReportView::tomorrowButton(const QUuid& id) const
{
    const auto found = m_tomorrow.find(id);
    return found == m_tomorrow.end() ? nullptr : found->second;
}

QAbstractButton* DailyReviewTodoReportView::habitRow(const QUuid& id) const
{
    const auto found = m_habits.find(id);
    return found == m_habits.end() ? nullptr : found->second;
}

bool DailyReviewTodoReportView::showsTomorrowTag(const QUuid& id) const { return m_tags.contains(id); }

bool DailyReviewTodoReportView::showsHabits() const { return m_built && !m_built->habits.items.empty(); }

// --- online report ---

DailyHandoffAIReportView::DailyHandoffAIReportView(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("daily-handoff-ai-report"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
    m_column->setSpacing(AppSpacing::x6);
    for (auto signal : { &DailyCloseStore::dailyHandoffReportChanged, &DailyCloseStore::dailyHandoffReportPhaseChanged,
             &DailyCloseStore::dailyHandoffReportComponentStatesChanged, &DailyCloseStore::dailyHandoffDraftChanged,
             &DailyCloseStore::currentDailyReviewChanged })
        connect(&store.dailyClose(), signal, this, &DailyHandoffAIReportView::refresh);
    connect(&store.timeline(), &TimelineStore::todayFlowChanged, this, &DailyHandoffAIReportView::refresh);
    refresh();
}

DailyHandoffAIReportView::Signature DailyHandoffAIReportView::signature() const
{
    Signature s;
    s.report = m_store.dailyClose().dailyHandoffReport();
    s.phase = m_store.dailyClose().dailyHandoffReportPhase();
    for (const auto component : components)
        s.states[component] = m_store.dailyClose().dailyHandoffReportComponentState(component);
    if (!s.report)
        return s;
    const auto& flow = m_store.timeline().todayFlow();
    const auto labels = [&](const std::vector<QUuid>& ids) {
        s.labels.push_back(DailyHandoffReportSourcePresentation::blockLabels(ids, flow.blocks, flow.date, flow.now, m_store.calendar()));
    };
    if (s.report->candidateJudgment)
        labels(s.report->candidateJudgment->sourceBlockIDs);
    for (const auto& reflection : s.report->reflections)
        labels(reflection.sourceBlockIDs);
    for (const auto& continuation : s.report->continuations) {
        labels(continuation.sourceBlockIDs);
        s.selected.push_back(continuation.tentativeTodoID && m_store.dailyClose().isDailyReviewTodoSelected(*continuation.tentativeTodoID));
    }
    return s;
}

void DailyHandoffAIReportView::refresh()
{
    Signature s = signature();
    if (m_built == s)
        return;
    m_built = std::move(s);
    rebuild();
    // The report arrives after the page is made: its buttons are reached where it stands.
    LayoutTabOrder::follow(LayoutTabOrder::stopBefore(this), LayoutTabOrder::widgets(m_column));
}

void DailyHandoffAIReportView::rebuild()
{
    clear(m_column);
    m_retry.clear();
    m_status.clear();
    m_adoptProgress = nullptr;
    m_adoptTodos.clear();
    m_locateButtons.clear();
    const Signature& s = *m_built;
    setVisible(DailyHandoffAIReportPresentation::showsBlock(s.report, s.phase));
    if (isHidden())
        return;
    std::size_t labelIndex = 0;

    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(AppSpacing::x1);
    headerColumn->addWidget(text(QStringLiteral("Ivra"), AppUIFontSize::caption, QFont::DemiBold, AppColor::projectTeal(), header, false));
    headerColumn->addWidget(text(QStringLiteral("基于今天的时间、Todo 与你写下的内容。它可能不完全对，判断仍由你决定。"), AppUIFontSize::meta,
        QFont::Normal, AppColor::textMuted(), header));
    m_column->addWidget(header);

    // The sources of a statement open the locator over the page.
    const auto locateButton = [this](DailyHandoffSourceState source, QWidget* parent) {
        auto* locate = textButton(QString::fromUtf8(DailyHandoffSourceOpening::locateTitle), QStringLiteral("scope"),
            AppColor::textMuted(), parent);
        locate->setObjectName(QStringLiteral("locateSources"));
        connect(locate, &QAbstractButton::clicked, this,
            [this, source = std::move(source)] { m_store.dailyClose().openDailyHandoffSource(source); });
        m_locateButtons.push_back(locate);
        return locate;
    };
    const auto sectionWith = [&](const DailyHandoffReportSection& value, bool dividerBelow, QWidget* parent,
                                 DailyHandoffReportComponent which, std::size_t index) {
        QWidget* widget = section(value, dividerBelow, parent);
        auto* column = static_cast<QVBoxLayout*>(widget->layout());
        const auto& labels = s.labels[labelIndex++];
        if (!labels.empty()) {
            const int at = column->count() - (dividerBelow ? 2 : 0);
            column->insertWidget(at, new DailyHandoffSourceReferences(labels, widget));
            const QString text = value.body.trimmed().isEmpty() ? value.headline : value.body;
            column->insertWidget(at + 1,
                locateButton(DailyHandoffSourceOpening::forReport(which, index, text, value.sourceBlockIDs), widget));
        }
        return widget;
    };

    // Main advance.
    {
        auto* content = new QWidget(this);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(AppSpacing::x3);
        if (s.report && s.report->candidateJudgment) {
            const auto& judgment = *s.report->candidateJudgment;
            QWidget* widget = sectionWith(judgment, false, content, DailyHandoffReportComponent::mainAdvance, 0);
            if (!judgment.body.trimmed().isEmpty()) {
                auto* adopt = textButton(QStringLiteral("写进我的判断"), QString(), AppColor::projectTeal(), widget);
                adopt->setObjectName(QStringLiteral("adoptProgress"));
                adopt->setEnabled(s.states.at(DailyHandoffReportComponent::mainAdvance).phase != ReportComponentPhase::loading);
                const QString body = judgment.body;
                connect(adopt, &QAbstractButton::clicked, this, [this, body] { m_store.dailyClose().adoptDailyHandoffProgress(body); });
                widget->layout()->addWidget(adopt);
                m_adoptProgress = adopt;
            }
            column->addWidget(widget);
        }
        m_column->addWidget(component(DailyHandoffReportComponent::mainAdvance, content));
    }
    // Reflections.
    {
        auto* content = new QWidget(this);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(AppSpacing::x3);
        if (s.report) {
            const auto& reflections = s.report->reflections;
            for (std::size_t i = 0; i < reflections.size(); ++i)
                column->addWidget(
                    sectionWith(reflections[i], i + 1 < reflections.size(), content, DailyHandoffReportComponent::reflections, i));
        }
        m_column->addWidget(component(DailyHandoffReportComponent::reflections, content));
    }
    // Tomorrow's entry.
    {
        auto* content = new QWidget(this);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(AppSpacing::x3);
        if (s.report) {
            const auto& continuations = s.report->continuations;
            for (std::size_t i = 0; i < continuations.size(); ++i) {
                const auto& entry = continuations[i];
                auto* row = new QWidget(content);
                auto* lines = new QVBoxLayout(row);
                lines->setContentsMargins(0, 0, 0, 0);
                lines->setSpacing(AppSpacing::x2);
                if (!entry.text.isEmpty())
                    lines->addWidget(selectable(entry.text, AppUIFontSize::body, QFont::Medium, AppColor::textPrimary(), row));
                if (!entry.rationale.isEmpty())
                    lines->addWidget(selectable(entry.rationale, AppUIFontSize::meta, QFont::Normal, AppColor::textSecondary(), row));
                const auto& labels = s.labels[labelIndex++];
                if (!labels.empty()) {
                    lines->addWidget(new DailyHandoffSourceReferences(labels, row));
                    lines->addWidget(locateButton(DailyHandoffSourceOpening::forReport(DailyHandoffReportComponent::tomorrowEntry,
                                                      i, entry.text, entry.sourceBlockIDs),
                        row));
                }
                if (entry.tentativeTodoID && !s.selected[i]) {
                    auto* adopt = textButton(QStringLiteral("加入明天核心任务"), QStringLiteral("arrow.right"), AppColor::projectTeal(), row);
                    adopt->setObjectName(QStringLiteral("adoptTomorrowTodo"));
                    // A title and a symbol in the standard label: the symbol first.
                    ShellButton::Look symbolFirst = adopt->look();
                    symbolFirst.iconAfterText = false;
                    adopt->setLook(symbolFirst);
                    adopt->setEnabled(s.states.at(DailyHandoffReportComponent::tomorrowEntry).phase != ReportComponentPhase::loading);
                    const QUuid id = *entry.tentativeTodoID;
                    KeyboardKeeper::markItemPart(adopt, id.toString(), QStringLiteral("adopt"), KeyboardKeeper::Part::changes);
                    connect(adopt, &QAbstractButton::clicked, this, [this, id] { m_store.dailyClose().adoptDailyHandoffTomorrowTodo(id); });
                    lines->addWidget(adopt);
                    m_adoptTodos.push_back(adopt);
                }
                column->addWidget(row);
            }
        }
        m_column->addWidget(component(DailyHandoffReportComponent::tomorrowEntry, content));
    }
}

QWidget* DailyHandoffAIReportView::component(DailyHandoffReportComponent which, QWidget* content)
{
    const Signature& s = *m_built;
    const ReportComponentState state = s.states.at(which);
    const QString title = DailyHandoffAIReportPresentation::title(which);
    auto* widget = new QWidget(this);
    auto* column = new QVBoxLayout(widget);
    // The divider below lies along the padding's bottom edge, inside it.
    const bool dividerBelow = which != DailyHandoffReportComponent::tomorrowEntry;
    column->setContentsMargins(0, 0, 0, dividerBelow ? AppSpacing::x5 - 1 : AppSpacing::x5);
    column->setSpacing(AppSpacing::x3);
    auto* header = new QHBoxLayout;
    header->setSpacing(AppSpacing::x3);
    header->addWidget(text(title, AppUIFontSize::caption, QFont::DemiBold, AppColor::projectTeal(), widget, false));
    // The row's spacing on both sides of a gap of at least x3.
    header->addSpacing(AppSpacing::x3 + AppSpacing::x3);
    header->addStretch(1);
    const bool loading = state.phase == ReportComponentPhase::loading;
    auto* retry = DayPlanControls::iconButton(loading ? QString() : QStringLiteral("arrow.clockwise"),
        QStringLiteral("重新生成") + title, 28, AppColor::textMuted(), QColor(), widget);
    retry->setAccessibleName(QStringLiteral("重新生成") + title);
    retry->setEnabled(DailyHandoffAIReportPresentation::isRetryEnabled(state.phase));
    if (loading) {
        auto* spinner = new AppLoadingIndicator(AppControlSize::small, retry);
        const int side = AppLoadingIndicator::diameter(AppControlSize::small);
        spinner->setGeometry((28 - side) / 2, (28 - side) / 2, side, side);
        spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(retry, &QAbstractButton::clicked, this,
        [this, which] { m_store.dailyClose().retryDailyHandoffReportComponent(which, m_store.now(), m_store.calendar()); });
    header->addWidget(retry);
    m_retry[which] = retry;
    column->addLayout(header);
    column->addWidget(content);
    if (const auto status = DailyHandoffAIReportPresentation::statusText(
            which, state, DailyHandoffAIReportPresentation::hasContent(which, s.report))) {
        QLabel* line = text(*status, AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), widget);
        m_status[which] = line;
        column->addWidget(line);
    }
    if (dividerBelow) {
        auto* outer = new QWidget(this);
        auto* stack = new QVBoxLayout(outer);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        widget->setParent(outer);
        stack->addWidget(widget);
        stack->addWidget(divider(outer));
        return outer;
    }
    return widget;
}

QWidget* DailyHandoffAIReportView::section(const DailyHandoffReportSection& value, bool dividerBelow, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, dividerBelow ? 0 : AppSpacing::x5);
    column->setSpacing(AppSpacing::x3);
    if (!value.headline.isEmpty())
        column->addWidget(selectable(value.headline, AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), widget));
    if (!value.body.isEmpty())
        column->addWidget(selectable(value.body, AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), widget));
    if (dividerBelow) {
        // The padding's last point is the divider itself.
        column->addSpacing(AppSpacing::x5 - AppSpacing::x3 - 1);
        column->addWidget(divider(widget));
    }
    return widget;
}

QAbstractButton* DailyHandoffAIReportView::retryButton(DailyHandoffReportComponent component) const
{
    const auto found = m_retry.find(component);
    return found == m_retry.end() ? nullptr : found->second;
}

QLabel* DailyHandoffAIReportView::statusLabel(DailyHandoffReportComponent component) const
{
    const auto found = m_status.find(component);
    return found == m_status.end() ? nullptr : found->second;
}

std::vector<DailyHandoffSourceReferences*> DailyHandoffAIReportView::sourceReferences() const
{
    const auto found = findChildren<DailyHandoffSourceReferences*>();
    return { found.begin(), found.end() };
}

void DailyHandoffAIReportView::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::tint2(), AppColor::borderSoft());
}

void DailyHandoffAIReportView::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}

// --- cues ---

DailyHandoffCueList::DailyHandoffCueList(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("daily-handoff-cues"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(AppSpacing::x2);
    for (auto signal : { &DailyCloseStore::dailyHandoffDraftChanged, &DailyCloseStore::dailyHandoffRouteChanged })
        connect(&store.dailyClose(), signal, this, &DailyHandoffCueList::refresh);
    refresh();
}

void DailyHandoffCueList::refresh()
{
    std::vector<DailyHandoffCue> cues;
    if (m_store.dailyClose().dailyHandoffRoute() == DailyHandoffRoute::composing && m_store.dailyClose().dailyHandoffDraft())
        cues = m_store.dailyClose().dailyHandoffDraft()->cues;
    std::erase_if(cues, [](const DailyHandoffCue& cue) { return cue.sourceBlockIDs.empty(); });
    if (m_built && *m_built == cues)
        return;
    m_built = cues;
    clear(m_column);
    m_buttons.clear();
    setVisible(!cues.empty());
    if (cues.empty())
        return;
    m_column->addWidget(
        text(QStringLiteral("今天的线索"), AppUIFontSize::caption, QFont::DemiBold, AppColor::textSecondary(), this, false));
    for (const DailyHandoffCue& cue : cues) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(AppSpacing::x3);
        line->addWidget(selectable(cue.text, AppUIFontSize::meta, QFont::Normal, AppColor::textPrimary(), row), 1);
        auto* locate = textButton(QString::fromUtf8(DailyHandoffSourceOpening::locateTitle), QStringLiteral("scope"),
            AppColor::textMuted(), row);
        locate->setObjectName(QStringLiteral("locateCue"));
        locate->setAccessibleName(DailyHandoffSourceOpening::cueLabel(cue.kind) + QStringLiteral(" · ")
            + QString::fromUtf8(DailyHandoffSourceOpening::locateTitle));
        const DailyHandoffSourceState source = DailyHandoffSourceOpening::forCue(cue);
        connect(locate, &QAbstractButton::clicked, this, [this, source] { m_store.dailyClose().openDailyHandoffSource(source); });
        line->addWidget(locate, 0, Qt::AlignTop);
        m_buttons.push_back(locate);
        m_column->addWidget(row);
    }
}
