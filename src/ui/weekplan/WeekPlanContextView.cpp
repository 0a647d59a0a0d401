#include "ui/weekplan/WeekPlanContextView.h"

#include "ui/shell/KeyboardKeeper.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/today/ProjectColorPresentation.h"
#include "app/weekplan/WeekPlanPagePresentation.h"
#include "core/planning/WeeklyFeedbackTodoProjection.h"
#include "ui/controls/PaintedAccessibility.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerRootPanels.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/projects/ProjectConfirmationSheet.h"
#include "ui/shell/GlobalRightContextView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/weekplan/WeekPlanDrag.h"
#include "ui/weekplan/WeekPlanGoalDeletion.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What a previous-week row's buttons carry, so the keyboard finds its way back after a redraw.
const char* const weekProjectKey = "pallamoWeekProject";
const char* const weekTodoKey = "pallamoWeekTodo";

// A list row that may carry the list's top separator over its own top edge.
class TopRuledRow : public QWidget {
public:
    using QWidget::QWidget;
    void setTopRule(bool shown)
    {
        if (m_topRule == shown)
            return;
        m_topRule = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_topRule)
            QPainter(this).fillRect(QRect(0, 0, width(), 1), AppColor::borderSoft());
    }

private:
    bool m_topRule = false;
};

// A goal row: the whole row starts a drag of its project.
class DraggableRow : public TopRuledRow {
public:
    DraggableRow(std::function<void(QWidget*)> start, QWidget* parent)
        : TopRuledRow(parent)
        , m_start(std::move(start))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pressAt = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if ((event->buttons() & Qt::LeftButton)
            && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
            m_start(this);
    }

private:
    std::function<void(QWidget*)> m_start;
    QPoint m_pressAt;
};

// Outside text wrapped over at most `lines` lines, the last one cut at its tail with an ellipsis
// when the text goes on; the label keeps its whole text (assistive tools read it). The lines are
// the clamped label's, kept for the last width: layouts and paints ask for them many times over.
class ClampedLabel final : public QLabel {
public:
    ClampedLabel(int lines, QWidget* parent)
        : QLabel(parent)
        , m_maxLines(lines)
    {
        setWordWrap(true);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return int(std::max<qsizetype>(1, linesAt(width).size())) * fontMetrics().height();
    }
    // Its width is the layout's (the width policy is ignored); one line, as a text without breaks sets.
    QSize sizeHint() const override { return { 0, fontMetrics().height() }; }
    QSize minimumSizeHint() const override { return { 0, fontMetrics().height() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics = fontMetrics();
        qreal y = metrics.ascent();
        for (const QString& line : linesAt(width())) {
            painter.drawText(QPointF(0, y), line);
            y += metrics.height();
        }
    }

private:
    const QStringList& linesAt(int width) const
    {
        width = std::max(1, width);
        if (width != m_linesWidth || text() != m_linesText || font() != m_linesFont) {
            m_lines = ClampedTextLabel::clampedLines(text(), font(), width, m_maxLines);
            m_linesWidth = width;
            m_linesText = text();
            m_linesFont = font();
        }
        return m_lines;
    }

    int m_maxLines;
    mutable int m_linesWidth = -1;
    mutable QString m_linesText;
    mutable QFont m_linesFont;
    mutable QStringList m_lines;
};

// A goal's text over at most `lines` lines, or a name on one, cut at the tail.
QLabel* twoLines(const QString& text, int size, QFont::Weight weight, const QColor& color, int lines, QWidget* parent)
{
    if (lines == 1)
        return DrawerPainting::oneLineLabel(text, size, weight, color, parent);
    auto* label = new ClampedLabel(lines, parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(DrawerPainting::font(size, weight));
    DrawerPainting::setLabelColor(label, color);
    return label;
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    return DrawerPainting::label(text, AppUIFontSize::meta, QFont::DemiBold, AppColor::textMuted(), parent);
}

QString removedProjectName() { return QStringLiteral("已移除的 Project"); }

// A project's colour bar: a filled rounded rectangle of radius 2.
class ColourBar final : public QWidget {
public:
    ColourBar(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        setObjectName(QStringLiteral("weekPreviousBar"));
        setFixedSize(4, 34);
        PaintedAccessibility::hide(this);
    }
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    QColor m_color;
};

// Moves `label` down so its first baseline meets that of text in `font` at the same top.
void alignFirstBaseline(QLabel* label, const QFont& font)
{
    const int lift = QFontMetrics(font).ascent() - label->fontMetrics().ascent();
    label->setContentsMargins(0, std::max(0, lift), 0, 0);
}

} // namespace

WeekPlanContextView::WeekPlanContextView(AppStore& store, std::shared_ptr<WeekPlanDrag> drag, int width,
    std::function<void()> openGoalComposer, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_drag(std::move(drag))
    , m_openGoalComposer(std::move(openGoalComposer))
    , m_width(width)
{
    setObjectName(QStringLiteral("weekPlanContext"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    GlobalRightContextView::Options options;
    options.width = width;
    options.items = WeekPlanPagePresentation::contextItems();
    options.title = WeekPlanPagePresentation::contextTitle(store.weekPlan().weekPlanContextSource());
    options.allowsExpansion = true;
    options.showsLabelsWhenExpanded = true;
    options.persistsCollapsePreference = true;
    m_panel = new GlobalRightContextView(options, &store.userDefaults(), this);
    layout->addWidget(m_panel);
    connect(m_panel, &GlobalRightContextView::sourceSelected, this, [this](const QString& source) {
        if (const auto parsed = Json::enumFromName<WeekPlanContextSource>(source))
            m_store.weekPlan().setWeekPlanContextSource(*parsed);
    });
    for (auto signal : { &WeekPlanStore::weekPlanContextSourceChanged, &WeekPlanStore::weekPlanContextsChanged,
             &WeekPlanStore::weekPlanPreviousContextsChanged, &WeekPlanStore::previousWeeklyFeedbackChanged })
        connect(&m_store.weekPlan(), signal, this, &WeekPlanContextView::rebuild);
    connect(&m_store.projects(), &ProjectsStore::directionChanged, this, &WeekPlanContextView::rebuild);
    connect(&m_store.dayPlan(), &DayPlanStore::actionTodosChanged, this, &WeekPlanContextView::rebuild);
    rebuild();
}

void WeekPlanContextView::setPanelWidth(int width)
{
    if (m_width == width)
        return;
    m_width = width;
    // The panel takes its width at construction; a new one keeps the same source and content rules.
    GlobalRightContextView::Options options;
    options.width = width;
    options.items = WeekPlanPagePresentation::contextItems();
    options.title = WeekPlanPagePresentation::contextTitle(m_store.weekPlan().weekPlanContextSource());
    auto* panel = new GlobalRightContextView(options, &m_store.userDefaults(), this);
    layout()->replaceWidget(m_panel, panel);
    m_panel->deleteLater();
    m_panel = panel;
    connect(m_panel, &GlobalRightContextView::sourceSelected, this, [this](const QString& source) {
        if (const auto parsed = Json::enumFromName<WeekPlanContextSource>(source))
            m_store.weekPlan().setWeekPlanContextSource(*parsed);
    });
    m_builtSource.reset();
    rebuild();
}

void WeekPlanContextView::rebuild()
{
    const WeekPlanContextSource source = m_store.weekPlan().weekPlanContextSource();
    m_panel->setSelectedSource(Json::enumName(source));
    m_panel->setTitle(WeekPlanPagePresentation::contextTitle(source));
    const bool hosted = source == WeekPlanContextSource::habits || source == WeekPlanContextSource::backlog;
    // The hosted panels follow the store themselves; only a new source replaces them.
    if (hosted && m_builtSource == source)
        return;
    // The goals stay on screen (and where they were scrolled to): their rows follow in place.
    if (source == WeekPlanContextSource::goals && m_builtSource == source && m_goals) {
        refreshGoals();
        return;
    }
    // Last week's rows follow in place where only their buttons and open todos changed, so the
    // keyboard stays on the control it pressed; otherwise the reference is drawn again inside the
    // same scroll area, where the reader was.
    if (source == WeekPlanContextSource::previousContexts && m_builtSource == source && m_previousScroll) {
        if (previousJudgment() == m_previousJudgment && updatePreviousRowsInPlace(previousRowContents()))
            return;
        const int offset = m_previousScroll->verticalScrollBar()->value();
        // The control that had the keyboard (a row's 带入本周 or 标记为已完成) keeps it in the
        // drawn-again rows: the same control, else the next one of its row, never nothing.
        QWidget* focused = QApplication::focusWidget();
        QString focusedTodo;
        QString focusedProject;
        if (m_previousScroll->widget() && m_previousScroll->widget()->isAncestorOf(focused)) {
            focusedTodo = focused->property(weekTodoKey).toString();
            focusedProject = focused->property(weekProjectKey).toString();
        }
        if (QWidget* old = m_previousScroll->takeWidget()) {
            old->hide();
            old->deleteLater(); // one of its buttons may be handling the click that led here
        }
        DrawerPainting::setScrollContent(m_previousScroll, previousWeekContent());
        m_previousScroll->widget()->adjustSize();
        m_previousScroll->verticalScrollBar()->setValue(offset);
        if (!focusedProject.isEmpty())
            refocusPreviousRow(focusedTodo, focusedProject, {});
        return;
    }
    m_builtSource = source;
    m_goals = nullptr;
    m_goalRows.clear();
    m_previousScroll = nullptr;
    if (hosted) {
        m_panel->setContent(DrawerRootPanels::make(m_store,
            source == WeekPlanContextSource::habits ? DayPlanContextSource::habits : DayPlanContextSource::backlog, nullptr));
        return;
    }
    QScrollArea* scroll = DrawerPainting::scrollArea(nullptr, false);
    if (source == WeekPlanContextSource::goals) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(AppSpacing::x5, AppSpacing::x4, AppSpacing::x5, AppSpacing::x12);
        column->setSpacing(0);
        column->addWidget(goalsSection(content));
        column->addStretch(1);
        DrawerPainting::setScrollContent(scroll, content);
    } else {
        DrawerPainting::setScrollContent(scroll, previousWeekContent());
        m_previousScroll = scroll;
    }
    m_panel->setContent(scroll);
}

void WeekPlanContextView::refocusPreviousRow(const QString& todo, const QString& project, const QSet<QWidget*>& leaving)
{
    QWidget* content = m_previousScroll ? m_previousScroll->widget() : nullptr;
    if (!content)
        return;
    const auto takes = [&](QAbstractButton* b) {
        if (!b->isEnabled() || (content->isAncestorOf(b) && !b->isVisibleTo(content)))
            return false;
        for (QWidget* w = b; w && w != content; w = w->parentWidget())
            if (leaving.contains(w))
                return false;
        return true;
    };
    QAbstractButton* sameTodo = nullptr;
    QAbstractButton* rowTodo = nullptr;
    QAbstractButton* rowKeep = nullptr;
    for (QAbstractButton* b : content->findChildren<QAbstractButton*>()) {
        if (b->property(weekProjectKey).toString() != project || !takes(b))
            continue;
        const QString key = b->property(weekTodoKey).toString();
        if (!todo.isEmpty() && key == todo)
            sameTodo = b;
        else if (!key.isEmpty() && !rowTodo)
            rowTodo = b;
        else if (key.isEmpty())
            rowKeep = b;
    }
    QAbstractButton* target = sameTodo ? sameTodo : rowTodo ? rowTodo : rowKeep;
    // The row has nothing left to press (its goal was just carried over): the reference's first
    // control that takes the keyboard, else the panel's (its source buttons).
    for (QWidget* scope : { content, static_cast<QWidget*>(m_panel) }) {
        for (QWidget* w = scope->nextInFocusChain(); !target && w && w != scope; w = w->nextInFocusChain()) {
            auto* b = qobject_cast<QAbstractButton*>(w);
            if (b && scope->isAncestorOf(b) && takes(b) && b->isVisibleTo(scope) && (b->focusPolicy() & Qt::TabFocus))
                target = b;
        }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

QWidget* WeekPlanContextView::previousWeekContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(AppSpacing::x5, AppSpacing::x4, AppSpacing::x5, AppSpacing::x12);
    column->setSpacing(0);
    column->addWidget(previousWeekReference(content));
    column->addStretch(1);
    return content;
}

QWidget* WeekPlanContextView::goalsSection(QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("weekGoalsSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x3);
    auto* header = new QHBoxLayout;
    header->addWidget(sectionTitle(QStringLiteral("本周目标"), section));
    header->addStretch(1);
    auto* add = DayPlanControls::iconButton(QStringLiteral("plus"), QStringLiteral("添加本周目标"), 28, AppColor::textMuted(), QColor(), section, 13);
    add->setObjectName(QStringLiteral("weekGoalsAdd"));
    add->setAccessibleDescription(QStringLiteral("在右侧栏的本周目标列表中添加"));
    connect(add, &QAbstractButton::clicked, this, [this] { m_openGoalComposer(); });
    header->addWidget(add);
    column->addLayout(header);

    m_goals = section;
    m_goalList = new QVBoxLayout;
    m_goalList->setSpacing(0);
    m_goalsTopRule = DrawerPainting::hairline(AppColor::borderSoft(), section);
    m_goalsEmpty = goalsEmptyState(section);
    column->addLayout(m_goalList);
    refreshGoals();
    return section;
}

QWidget* WeekPlanContextView::goalsEmptyState(QWidget* parent)
{
    auto* empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("weekGoalsEmpty"));
    empty->setMinimumHeight(180);
    auto* inner = new QVBoxLayout(empty);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(AppSpacing::x4);
    inner->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), empty));
    inner->addStretch(1);
    QLabel* note = DrawerPainting::label(QStringLiteral("这周还没有目标"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), empty);
    note->setAlignment(Qt::AlignHCenter);
    inner->addWidget(note);
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    look.foreground = AppColor::textPrimary();
    look.fill = AppColor::controlTrack();
    look.border = AppColor::controlBorder();
    look.iconSize = 12;
    look.fixedHeight = AppSpacing::x8;
    look.radius = AppRadius::small;
    auto* button = new ShellButton(QStringLiteral("添加本周目标"), QStringLiteral("plus"), look, empty);
    button->setObjectName(QStringLiteral("weekGoalsEmptyAdd"));
    button->setAccessibleDescription(QStringLiteral("右侧栏还没有本周目标：添加第一个"));
    connect(button, &QAbstractButton::clicked, this, [this] { m_openGoalComposer(); });
    inner->addWidget(button, 0, Qt::AlignHCenter);
    inner->addStretch(1);
    inner->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), empty));
    return empty;
}

void WeekPlanContextView::refreshGoals()
{
    const auto tokens = ProjectColorPresentation::resolvedTokens(m_store.projects().direction().directions);
    std::vector<GoalRowContent> wanted;
    for (const ProjectWeeklyContext& context : m_store.weekPlan().weekPlanContexts()) {
        if (!context.goalText)
            continue;
        const auto project = m_store.weekPlan().weekPlanProject(context.projectID);
        wanted.push_back({ context.projectID, *context.goalText, project ? project->name : removedProjectName(),
            AppColor::projectColor(ProjectColorPresentation::token(project, tokens)), context.isInDirection });
    }
    // Rows whose content stayed are only put in their new place; the others are made anew.
    while (QLayoutItem* item = m_goalList->takeAt(0))
        delete item;
    QHash<QUuid, GoalRow> kept;
    // The list's top separator lies over its first row's top edge.
    m_goalsTopRule->hide();
    QWidget* previousFocus = nullptr;
    for (const GoalRowContent& content : wanted) {
        GoalRow row = m_goalRows.take(content.projectID);
        if (row.row && !(row.content == content)) {
            // Later: the row's button may be handling the click that led here.
            for (QWidget* gone : { row.row, row.rule }) {
                gone->hide();
                gone->deleteLater();
            }
            row = {};
        }
        if (!row.row)
            row = goalRow(content, m_goals);
        static_cast<TopRuledRow*>(row.row)->setTopRule(m_goalList->count() == 0);
        m_goalList->addWidget(row.row);
        m_goalList->addWidget(row.rule);
        // Tab follows the rows as they stand now.
        for (QWidget* button : { row.direction, row.remove }) {
            if (previousFocus)
                QWidget::setTabOrder(previousFocus, button);
            previousFocus = button;
        }
        kept.insert(content.projectID, row);
    }
    for (const GoalRow& gone : std::as_const(m_goalRows)) {
        for (QWidget* widget : { gone.row, gone.rule }) {
            widget->hide();
            widget->deleteLater();
        }
    }
    m_goalRows = std::move(kept);
    if (wanted.empty())
        m_goalList->addWidget(m_goalsEmpty);
    m_goalsEmpty->setVisible(wanted.empty());
}

WeekPlanContextView::GoalRow WeekPlanContextView::goalRow(const GoalRowContent& content, QWidget* section)
{
    const QUuid projectID = content.projectID;
    auto* row = new DraggableRow(
        [this, projectID](QWidget* from) {
            const auto keep = m_drag;
            keep->exec(from, projectID);
        },
        section);
    row->setObjectName(QStringLiteral("weekGoalRow"));
    auto* line = new QHBoxLayout(row);
    // The rule below lies along the row's bottom edge, inside its 12 points.
    line->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x3 - 1);
    line->setSpacing(AppSpacing::x3);
    line->addWidget(DayPlanControls::dot(content.color, 7, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::x1);
    texts->addWidget(twoLines(content.goal, AppUIFontSize::body, QFont::Medium, AppColor::textSecondary(), 2, row));
    texts->addWidget(twoLines(content.name, AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), 1, row));
    line->addLayout(texts, 1);
    // The row's spacing of 12 on both sides of a gap of at least 8 (a spacer takes none of its own).
    line->addSpacing(AppSpacing::x2 + AppSpacing::x3);
    const bool in = content.isInDirection;
    auto* direction = DayPlanControls::iconButton(in ? QStringLiteral("checkmark") : QStringLiteral("plus"),
        in ? QStringLiteral("已在本周方向") : QStringLiteral("加入本周方向"), 28, AppColor::textMuted(), QColor(), row, 13);
    direction->setObjectName(QStringLiteral("weekGoalDirection"));
    KeyboardKeeper::markItemPart(direction, projectID.toString(), QStringLiteral("direction"), KeyboardKeeper::Part::changes);
    connect(direction, &QAbstractButton::clicked, this, [this, projectID, in] {
        if (!in)
            m_store.weekPlan().setWeekPlanDirection(projectID, true, m_store.now());
    });
    line->addWidget(direction);
    auto* remove = DayPlanControls::iconButton(QStringLiteral("trash"), QStringLiteral("删除目标"), 28, AppColor::textFaint(), QColor(), row, 13);
    remove->setObjectName(QStringLiteral("weekGoalDelete"));
    KeyboardKeeper::markItemPart(remove, projectID.toString(), QStringLiteral("delete"), KeyboardKeeper::Part::changes);
    connect(remove, &QAbstractButton::clicked, this, [this, projectID] { confirmDelete(projectID); });
    line->addWidget(remove);
    return { content, row, DrawerPainting::hairline(AppColor::borderSoft(), section), direction, remove };
}

QWidget* WeekPlanContextView::previousWeekReference(QWidget* parent)
{
    auto* reference = new QWidget(parent);
    reference->setObjectName(QStringLiteral("weekPreviousReference"));
    auto* column = new QVBoxLayout(reference);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x6);

    // Last week's judgment, read only.
    auto* judgment = new QWidget(reference);
    judgment->setObjectName(QStringLiteral("weekPreviousJudgment"));
    // The title and content, x2 below them, then the separator along the block's bottom edge.
    auto* outer = new QVBoxLayout(judgment);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(AppSpacing::x3);
    outer->addLayout(block);
    block->addWidget(sectionTitle(QStringLiteral("上周反馈"), judgment));
    m_previousJudgment = previousJudgment();
    const auto& previous = m_store.weekPlan().previousWeeklyFeedback();
    if (previous && !previous->isEmpty()) {
        auto* items = new QVBoxLayout;
        items->setSpacing(AppSpacing::x2);
        const std::pair<WeeklyFeedbackField, std::optional<QString>> fields[] = {
            { WeeklyFeedbackField::keptJudgment, previous->keptJudgment },
            { WeeklyFeedbackField::nextAdjustment, previous->nextAdjustment },
            { WeeklyFeedbackField::explicitNonAction, previous->explicitNonAction },
        };
        for (const auto& [field, text] : fields) {
            if (!text)
                continue;
            auto* item = new QVBoxLayout;
            // The separator below lies along the item's bottom edge, inside its 12 points.
            item->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x3 - 1);
            item->setSpacing(AppSpacing::x2);
            item->addWidget(DrawerPainting::label(previousWeekLabel(field), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), judgment));
            auto* lines = new QVBoxLayout;
            lines->setSpacing(0);
            for (const QString& piece : WeekPlanPagePresentation::judgmentLines(*text)) {
                // An empty line is only its height: no widget, so nothing is announced for it.
                if (piece.isEmpty()) {
                    lines->addSpacing(QFontMetrics(DrawerPainting::font(AppUIFontSize::body, QFont::Normal)).height());
                    continue;
                }
                QLabel* line = DrawerPainting::label(piece, AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), judgment);
                line->setWordWrap(true);
                lines->addWidget(line);
            }
            item->addLayout(lines);
            // The item's separator lies right along its bottom edge.
            auto* framed = new QVBoxLayout;
            framed->setSpacing(0);
            framed->addLayout(item);
            framed->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), judgment));
            items->addLayout(framed);
        }
        block->addLayout(items);
    } else {
        QLabel* note = DrawerPainting::label(QStringLiteral("上周没有留下判断"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), judgment);
        note->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x3);
        block->addWidget(note);
    }
    outer->addSpacing(AppSpacing::x2 - 1); // the separator is the last point of the space below
    outer->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), judgment));
    column->addWidget(judgment);

    // Last week's goals with their carry-over and open todos.
    auto* goals = new QWidget(reference);
    goals->setObjectName(QStringLiteral("weekPreviousGoals"));
    auto* section = new QVBoxLayout(goals);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(AppSpacing::x3);
    section->addWidget(sectionTitle(QStringLiteral("上周目标"), goals));
    auto* list = new QVBoxLayout;
    list->setSpacing(0);
    m_previousRows.clear();
    const std::vector<PreviousRowContent> contents = previousRowContents();
    const bool any = !contents.empty();
    for (const PreviousRowContent& content : contents) {
        PreviousRow shown { content, nullptr, nullptr, nullptr, {} };
        const QColor color = content.color;
        auto* row = new TopRuledRow(goals);
        // The list's top separator lies over the first row's top edge.
        row->setTopRule(m_previousRows.empty());
        row->setObjectName(QStringLiteral("weekPreviousRow"));
        auto* rowColumn = new QVBoxLayout(row);
        shown.rowColumn = rowColumn;
        // Below the main line: x2 then the todo column (x3 below it), or x3 alone.
        // The row's separator lies along its bottom edge, inside the space below.
        rowColumn->setContentsMargins(0, AppSpacing::x3, 0, content.open.empty() ? AppSpacing::x3 - 1 : 0);
        rowColumn->setSpacing(0);
        auto* main = new QHBoxLayout;
        main->setSpacing(AppSpacing::x3);
        main->addWidget(new ColourBar(color, row), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(AppSpacing::x1);
        texts->addWidget(twoLines(content.goal, AppUIFontSize::body, QFont::Medium, AppColor::textSecondary(), 2, row));
        texts->addWidget(twoLines(content.name, AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), 1, row));
        main->addLayout(texts, 1);
        // The row's spacing of 12 on both sides of a gap of at least 8.
        main->addSpacing(AppSpacing::x2 + AppSpacing::x3);
        const bool isKept = content.isKept;
        auto* keep = DayPlanControls::iconButton(isKept ? QStringLiteral("checkmark") : QStringLiteral("plus"),
            isKept ? QStringLiteral("已带入本周") : QStringLiteral("带入本周"), 28, AppColor::textMuted(), QColor(), row, 13);
        keep->setObjectName(QStringLiteral("weekKeepPrevious"));
        keep->setEnabled(!isKept);
        const QUuid projectID = content.projectID;
        keep->setProperty(weekProjectKey, projectID.toString());
        connect(keep, &QAbstractButton::clicked, this,
            [this, projectID] { m_store.weekPlan().keepPreviousWeekPlanContext(projectID, m_store.now()); });
        main->addWidget(keep, 0, Qt::AlignTop);
        shown.keep = keep;
        rowColumn->addLayout(main);
        if (!content.open.empty()) {
            // The x2 above the todo column is its top margin, so the column leaves as one.
            auto* todoBox = new QWidget(row);
            todoBox->setObjectName(QStringLiteral("weekPreviousTodos"));
            auto* todos = new QVBoxLayout(todoBox);
            todos->setContentsMargins(AppSpacing::x4, AppSpacing::x2, 0, AppSpacing::x3 - 1);
            todos->setSpacing(0);
            shown.todoBox = todoBox;
            for (const PreviousTodo& todo : content.open) {
                auto* todoLine = new QWidget(todoBox);
                auto* todoRow = new QHBoxLayout(todoLine);
                todoRow->setContentsMargins(0, 0, 0, 0);
                todoRow->setSpacing(AppSpacing::x2);
                auto* complete = DayPlanControls::iconButton(QStringLiteral("square"), QStringLiteral("标记为已完成"), 30, color, QColor(), todoLine);
                ShellButton::Look squareLook = complete->look();
                squareLook.iconSize = 12; // the symbol at the 12 px of its row's text
                complete->setLook(squareLook);
                complete->setObjectName(QStringLiteral("weekPreviousComplete"));
                complete->setAccessibleName(QStringLiteral("完成 Todo：") + todo.title);
                complete->setAccessibleDescription(QStringLiteral("完成后会从上周留下中移除"));
                const QUuid todoID = todo.id;
                complete->setProperty(weekProjectKey, projectID.toString());
                complete->setProperty(weekTodoKey, todoID.toString());
                KeyboardKeeper::markItemPart(complete, todoID.toString(), QStringLiteral("check"), KeyboardKeeper::Part::changes);
                connect(complete, &QAbstractButton::clicked, this,
                    [this, todoID] { m_store.dayPlan().setActionTodoState(todoID, ActionTodoState::completed, m_store.now()); });
                todoRow->addWidget(complete, 0, Qt::AlignTop);
                // The texts share their first baseline, the title's first line centred on the button.
                QLabel* title = DrawerPainting::label(todo.title, AppUIFontSize::meta, QFont::Normal, AppColor::textSecondary(), todoLine);
                title->setObjectName(QStringLiteral("weekPreviousTodoTitle"));
                title->setWordWrap(true);
                title->setContentsMargins(0, std::max(0, (complete->sizeHint().height() - title->fontMetrics().height()) / 2), 0, 0);
                todoRow->addWidget(title, 1, Qt::AlignTop);
                // The row's spacing of 8 on both sides of a gap of at least 8.
                todoRow->addSpacing(2 * AppSpacing::x2);
                QLabel* still = DrawerPainting::label(QStringLiteral("仍打开"), AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), todoLine);
                still->setObjectName(QStringLiteral("weekPreviousTodoState"));
                alignFirstBaseline(still, title->font());
                still->setContentsMargins(0, still->contentsMargins().top() + title->contentsMargins().top(), 0, 0);
                todoRow->addWidget(still, 0, Qt::AlignTop);
                todos->addWidget(todoLine);
                shown.todos.emplace_back(todoID, todoLine);
            }
            rowColumn->addWidget(todoBox);
        }
        list->addWidget(row);
        list->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), goals));
        m_previousRows.push_back(std::move(shown));
    }
    if (!any) {
        QWidget* empty = DayPlanControls::reservedState(QStringLiteral("上周没有目标"), goals);
        empty->setMinimumHeight(160);
        list->addWidget(empty);
    }
    section->addLayout(list);
    column->addWidget(goals);
    return reference;
}

WeekPlanContextView::PreviousJudgment WeekPlanContextView::previousJudgment() const
{
    const auto& previous = m_store.weekPlan().previousWeeklyFeedback();
    if (!previous || previous->isEmpty())
        return {};
    return { previous->keptJudgment, previous->nextAdjustment, previous->explicitNonAction };
}

std::vector<WeekPlanContextView::PreviousRowContent> WeekPlanContextView::previousRowContents() const
{
    QSet<QUuid> carried;
    for (const auto& context : m_store.weekPlan().weekPlanContexts())
        carried.insert(context.projectID);
    const auto tokens = ProjectColorPresentation::resolvedTokens(m_store.projects().direction().directions);
    const Calendar calendar = m_store.calendar();
    std::vector<PreviousRowContent> rows;
    for (const ProjectWeeklyContext& context : m_store.weekPlan().weekPlanPreviousContexts()) {
        if (!context.goalText)
            continue;
        const auto project = m_store.weekPlan().weekPlanProject(context.projectID);
        PreviousRowContent row;
        row.projectID = context.projectID;
        row.goal = *context.goalText;
        row.name = project ? project->name : removedProjectName();
        row.color = AppColor::projectColor(ProjectColorPresentation::token(project, tokens));
        row.isKept = carried.contains(context.projectID);
        std::vector<ActionTodo> weekAddressed;
        for (const ActionTodo& todo : m_store.dayPlan().actionTodos()) {
            if (todo.projectID == context.projectID && todo.address.isWeek(context.localWeekStartKey))
                weekAddressed.push_back(todo);
        }
        for (const ActionTodo& todo : WeeklyFeedbackTodoProjection::make(
                 context.projectID, context.localWeekStartKey, weekAddressed, m_store.dayPlan().actionTodos(), calendar)) {
            if (todo.state == ActionTodoState::open)
                row.open.push_back({ todo.id, todo.title });
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool WeekPlanContextView::updatePreviousRowsInPlace(const std::vector<PreviousRowContent>& rows)
{
    if (rows.size() != m_previousRows.size())
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PreviousRowContent& now = rows[i];
        const PreviousRowContent& was = m_previousRows[i].content;
        if (now.projectID != was.projectID || now.goal != was.goal || now.name != was.name || now.color != was.color
            || !m_previousRows[i].keep)
            return false;
        // Todos may only have left; one that came (or moved) is drawn in its place anew.
        auto from = was.open.begin();
        for (const PreviousTodo& todo : now.open) {
            from = std::find(from, was.open.end(), todo);
            if (from == was.open.end())
                return false;
            ++from;
        }
    }
    // What leaves the screen or stops taking the keyboard; the keyboard moves on before it does.
    QSet<QWidget*> leaving;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PreviousRow& row = m_previousRows[i];
        if (rows[i].isKept && !row.content.isKept)
            leaving.insert(row.keep);
        for (const auto& [id, line] : row.todos) {
            if (line && std::none_of(rows[i].open.begin(), rows[i].open.end(), [&](const PreviousTodo& t) { return t.id == id; }))
                leaving.insert(line);
        }
    }
    QWidget* focused = QApplication::focusWidget();
    for (QWidget* w = focused; w; w = w->parentWidget()) {
        if (leaving.contains(w)) {
            refocusPreviousRow(focused->property(weekTodoKey).toString(), focused->property(weekProjectKey).toString(), leaving);
            break;
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        PreviousRow& row = m_previousRows[i];
        const PreviousRowContent& now = rows[i];
        if (now.isKept != row.content.isKept) {
            const QString help = now.isKept ? QStringLiteral("已带入本周") : QStringLiteral("带入本周");
            row.keep->setSymbol(now.isKept ? QStringLiteral("checkmark") : QStringLiteral("plus"));
            row.keep->setToolTip(help);
            row.keep->setAccessibleName(help);
            row.keep->setEnabled(!now.isKept);
        }
        for (auto it = row.todos.begin(); it != row.todos.end();) {
            if (!it->second || !leaving.contains(it->second)) {
                ++it;
                continue;
            }
            it->second->hide();
            it->second->deleteLater(); // its button may be handling the click that led here
            it = row.todos.erase(it);
        }
        if (now.open.empty() && row.todoBox) {
            row.todoBox->hide();
            row.rowColumn->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x3 - 1);
        }
        row.content = now;
    }
    return true;
}

QString WeekPlanContextView::deleteMessage(const QUuid& projectID) const
{
    const auto project = m_store.weekPlan().weekPlanProject(projectID);
    return WeekPlanPagePresentation::deleteMessage(
        m_store.weekPlan().weekPlanTodos(projectID, true), project ? std::optional<QString>(project->name) : std::nullopt);
}

void WeekPlanContextView::confirmDelete(const QUuid& projectID)
{
    WeekPlanGoalDeletion::confirm(this, m_store, projectID, [this, projectID] { return deleteMessage(projectID); });
}
