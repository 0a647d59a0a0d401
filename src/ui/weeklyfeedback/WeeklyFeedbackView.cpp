#include "ui/weeklyfeedback/WeeklyFeedbackView.h"
#include "ui/controls/OutlinedControl.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/weeklyfeedback/WeeklyFeedbackPresentation.h"
#include "app/weeklyfeedback/WeeklyFeedbackReportCopy.h"
#include "core/planning/WeeklyFeedbackTodoProjection.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/AppLoadingIndicator.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/weeklyfeedback/WeekAllocationRing.h"
#include "ui/weeklyfeedback/WeeklyFeedbackControls.h"
#include "ui/weeklyfeedback/WeeklyFeedbackJudgmentEditor.h"
#include "ui/weeklyfeedback/WeeklyFeedbackProjectReview.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

using namespace WeeklyFeedbackPresentation;

namespace {

constexpr WeeklyFeedbackReportComponent allComponents[] { WeeklyFeedbackReportComponent::changes,
    WeeklyFeedbackReportComponent::understanding, WeeklyFeedbackReportComponent::nextWeek };

QColor tokenColor(const std::optional<ThemeColorToken>& token)
{
    return token ? AppColor::projectColor(*token) : AppColor::projectNeutral();
}

// The allocation card: raised surface, soft outline, 6 px corners.
class SummaryCard : public OutlinedBox {
public:
    explicit SummaryCard(QWidget* parent = nullptr)
        : OutlinedBox(AppRadius::small, AppColor::raisedSurface(), AppColor::borderSoft(), parent)
    {
    }
};

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

// A fact row: its divider lies over its bottom edge, inside the row's own height.
class RuledRow final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
    }
};

// A list whose divider lies over its top edge, above its first row.
class TopRuledColumn final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(0, 0, width(), 1), AppColor::borderSoft()); }
};

QWidget* ruledColumn(QWidget* parent, QVBoxLayout** layout)
{
    auto* widget = new TopRuledColumn(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(0);
    return widget;
}

QWidget* column(QWidget* parent, int spacing, QVBoxLayout** layout)
{
    auto* widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

} // namespace

WeeklyFeedbackView::WeeklyFeedbackView(AppStore& store, Options options, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_clipboard(options.clipboard ? options.clipboard : WeeklyFeedbackClipboard::system())
    , m_collapsed(std::move(options.initiallyCollapsedProjectIDs))
{
    setObjectName(QStringLiteral("weekly-feedback-two-region-layout"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_factsScroll = DrawerPainting::scrollArea(this, false);
    m_factsScroll->setObjectName(QStringLiteral("weekly-feedback-facts"));
    row->addWidget(m_factsScroll);
    m_divider = DrawerPainting::hairline(AppColor::borderSoft(), this);
    m_divider->setFixedWidth(1);
    m_divider->setMaximumHeight(QWIDGETSIZE_MAX);
    m_divider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    row->addWidget(m_divider);
    m_editor = new WeeklyFeedbackJudgmentEditor(m_store.weekPlan(), this);
    row->addWidget(m_editor, 1);

    auto* content = new QWidget;
    m_factsColumn = new QVBoxLayout(content);
    m_factsColumn->setContentsMargins(34, AppSpacing::x6, 34, AppSpacing::x12);
    m_factsColumn->setSpacing(AppSpacing::x6);

    QVBoxLayout* headingLayout = nullptr;
    auto* heading = column(content, AppSpacing::x1, &headingLayout);
    headingLayout->addWidget(WeeklyFeedbackText::label(QStringLiteral("本周事实"), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), heading));
    headingLayout->addWidget(WeeklyFeedbackText::label(
        QStringLiteral("时间实际去了哪里"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), heading));
    m_factsColumn->addWidget(heading);

    auto* card = new SummaryCard(content);
    card->setObjectName(QStringLiteral("weekly-feedback-allocation-summary"));
    card->setMinimumHeight(210);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(AppSpacing::x4, 0, AppSpacing::x4, 0);
    cardRow->setSpacing(32);
    m_ring = new WeekAllocationRing(m_store, card);
    m_ring->setObjectName(QStringLiteral("weekly-feedback-ring"));
    cardRow->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto* legend = column(card, AppSpacing::x2, &m_legend);
    legend->setMaximumWidth(280);
    cardRow->addWidget(legend, 1, Qt::AlignVCenter);
    m_factsColumn->addWidget(card);

    QVBoxLayout* plan = nullptr;
    auto* planSection = column(content, AppSpacing::x2, &plan);
    plan->addWidget(WeeklyFeedbackText::label(QStringLiteral("计划与实际"), AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), planSection));
    auto* reviews = ruledColumn(planSection, &m_reviewsList);
    plan->addWidget(reviews);
    m_factsColumn->addWidget(planSection);

    m_outside = new QWidget(content);
    m_outside->setObjectName(QStringLiteral("weekly-feedback-outside-plan"));
    new QVBoxLayout(m_outside);
    m_outside->layout()->setContentsMargins(0, 0, 0, 0);
    m_outside->layout()->setSpacing(AppSpacing::x2);
    m_factsColumn->addWidget(m_outside);

    m_noHost = WeeklyFeedbackText::label(noHostText, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), content, true);
    m_noHost->setObjectName(QStringLiteral("weekly-feedback-ai-report-unavailable"));
    m_factsColumn->addWidget(m_noHost);
    m_factsColumn->addStretch(1);
    DrawerPainting::setScrollContent(m_factsScroll, content);

    for (auto signal : { &WeekPlanStore::weekActualAllocationChanged, &WeekPlanStore::weekPlanContextsChanged })
        connect(&m_store.weekPlan(), signal, this, [this] { scheduleRefresh(false); });
    connect(&m_store.projects(), &ProjectsStore::directionChanged, this, [this] { scheduleRefresh(false); });
    connect(&m_store.dayPlan(), &DayPlanStore::actionTodosChanged, this, [this] { scheduleRefresh(false); });
    connect(&m_store.weekPlan(), &WeekPlanStore::weeklyFeedbackComponentStatesChanged, this, [this] { scheduleRefresh(true); });
    connect(&m_store.weekPlan(), &WeekPlanStore::weeklyFeedbackReportChanged, this, &WeeklyFeedbackView::reportPresenceChanged);
    connect(&m_store.weekPlan(), &WeekPlanStore::weekPlanWeekKeyChanged, this, [this] {
        m_collapsed.clear();
        scheduleRefresh(false);
    });
    m_hadReport = m_store.weekPlan().weeklyFeedbackReport().has_value();
    refresh();
}

WeeklyFeedbackView::~WeeklyFeedbackView() = default;

WeeklyFeedbackProjectReview* WeeklyFeedbackView::projectReview(const QUuid& projectID) const
{
    const auto found = m_reviews.find(projectID);
    return found == m_reviews.end() ? nullptr : found->second;
}

void WeeklyFeedbackView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_factsScroll->setFixedWidth(factsWidth(width()));
}

void WeeklyFeedbackView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppColor::workbench());
}

void WeeklyFeedbackView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // What changed while hidden is built now, before the first frame shows it.
    if (m_changedWhileHidden) {
        m_changedWhileHidden = false;
        if (m_weekQueued)
            refresh();
        else
            refreshReport();
    }
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_store.weekPlan().weeklyFeedbackReport()) {
        QPointer<WeeklyFeedbackView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->scrollToReport(false);
        });
    }
}

void WeeklyFeedbackView::scheduleRefresh(bool reportOnly)
{
    m_weekQueued = m_weekQueued || !reportOnly;
    // Hidden (the week page in plan mode), nothing is built until it shows.
    if (!isVisible()) {
        m_changedWhileHidden = true;
        return;
    }
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QPointer<WeeklyFeedbackView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_refreshQueued)
            return;
        if (self->m_weekQueued)
            self->refresh();
        else
            self->refreshReport();
    });
}

void WeeklyFeedbackView::refreshReport()
{
    m_refreshQueued = false;
    rebuildReport();
    followFactsWithTab();
}

void WeeklyFeedbackView::followFactsWithTab()
{
    // Rebuilt rows would otherwise be reached after the editor and the rest of the window.
    LayoutTabOrder::follow(m_factsScroll, LayoutTabOrder::widgets(m_factsColumn));
}

void WeeklyFeedbackView::refresh()
{
    m_refreshQueued = false;
    m_weekQueued = false;
    rebuildSummary();
    rebuildReviews();
    rebuildOutside();
    rebuildReport();
    followFactsWithTab();
}

void WeeklyFeedbackView::rebuildSummary()
{
    m_ring->refresh();
    clearLayout(m_legend);
    m_legendIDs.clear();
    const ProjectLookup lookup = [this](const QUuid& id) { return m_store.weekPlan().weekPlanProject(id); };
    const auto slices = allocationSlices(
        m_store.weekPlan().weekActualAllocation(), lookup, ProjectColorPresentation::resolvedTokens(m_store.projects().direction().directions));
    auto* legend = m_legend->parentWidget();
    for (const auto& slice : legendSlices(slices)) {
        auto* rowWidget = new QWidget(legend);
        rowWidget->setObjectName(QStringLiteral("weekly-feedback-legend-") + slice.id);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(AppSpacing::x2);
        row->addWidget(new WeeklyFeedbackSwatch(WeeklyFeedbackSwatch::Shape::dot, tokenColor(slice.token), { 7, 7 }, rowWidget));
        row->addWidget(DrawerPainting::oneLineLabel(slice.name, AppUIFontSize::meta, QFont::Normal, AppColor::textSecondary(), rowWidget), 1);
        // The row's spacing of 8 on both sides of a gap of at least 8.
        row->addSpacing(2 * AppSpacing::x2);
        row->addWidget(WeeklyFeedbackText::label(durationText(slice.duration), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), rowWidget, false, false, true));
        m_legend->addWidget(rowWidget);
        m_legendIDs.push_back(slice.id);
    }
}

void WeeklyFeedbackView::rebuildReviews()
{
    clearLayout(m_reviewsList);
    m_reviews.clear();
    auto* list = m_reviewsList->parentWidget();
    const auto& contexts = m_store.weekPlan().weekPlanContexts();
    if (contexts.empty()) {
        // At least 54 high, the list's top divider and its own bottom one lying over its edges.
        auto* frame = new RuledRow(list);
        frame->setMinimumHeight(54);
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        frameLayout->addWidget(WeeklyFeedbackText::label(
            QStringLiteral("这一周没有写下目标"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), frame));
        m_reviewsList->addWidget(frame);
        return;
    }
    const auto tokens = ProjectColorPresentation::resolvedTokens(m_store.projects().direction().directions);
    const ProjectLookup lookup = [this](const QUuid& id) { return m_store.weekPlan().weekPlanProject(id); };
    const Calendar calendar = m_store.calendar();
    for (const auto& context : contexts) {
        WeeklyFeedbackProjectReview::Content content;
        content.context = context;
        const auto project = m_store.weekPlan().weekPlanProject(context.projectID);
        content.name = project ? project->name : removedProjectName;
        content.color = AppColor::projectColor(projectToken(context.projectID, lookup, tokens));
        content.actualSeconds = projectDuration(m_store.weekPlan().weekActualAllocation(), context.projectID);
        content.actions = WeeklyFeedbackTodoProjection::make(context.projectID, m_store.weekPlan().weekPlanWeekKey(),
            m_store.weekPlan().weekPlanTodos(context.projectID, true), m_store.dayPlan().actionTodos(), calendar);
        const QUuid id = context.projectID;
        auto* review = new WeeklyFeedbackProjectReview(std::move(content), !m_collapsed.contains(id),
            [this, id] { toggleReview(id); },
            [this](const QUuid& todoID, ActionTodoState state) { m_store.dayPlan().setActionTodoState(todoID, state, m_store.now()); },
            list);
        m_reviews[id] = review;
        m_reviewsList->addWidget(review);
    }
}

void WeeklyFeedbackView::toggleReview(const QUuid& projectID)
{
    const bool expanded = !m_collapsed.contains(projectID);
    if (expanded)
        m_collapsed.insert(projectID);
    else
        m_collapsed.erase(projectID);
    if (auto* review = projectReview(projectID))
        review->setExpanded(!expanded, true);
}

void WeeklyFeedbackView::rebuildOutside()
{
    clearLayout(m_outside->layout());
    const auto& allocation = m_store.weekPlan().weekActualAllocation();
    const auto& contexts = m_store.weekPlan().weekPlanContexts();
    const bool shown = showsOutsideSection(allocation, contexts);
    m_outside->setVisible(shown);
    if (!shown)
        return;
    auto* layout = static_cast<QVBoxLayout*>(m_outside->layout());
    layout->addWidget(WeeklyFeedbackText::label(QStringLiteral("计划之外"), AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), m_outside));
    QVBoxLayout* rows = nullptr;
    auto* list = ruledColumn(m_outside, &rows);
    const auto tokens = ProjectColorPresentation::resolvedTokens(m_store.projects().direction().directions);
    const ProjectLookup lookup = [this](const QUuid& id) { return m_store.weekPlan().weekPlanProject(id); };
    // A project's row keeps its name and subtitle to one line each; the unassigned row's wrap.
    const auto addRow = [&](const QString& name, const QString& subtitle, const QColor& color, double seconds, const QString& id,
                            bool oneLine) {
        auto* rowWidget = new RuledRow(list);
        rowWidget->setObjectName(QStringLiteral("weekly-feedback-outside-") + id);
        rowWidget->setMinimumHeight(58);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(AppSpacing::x3);
        row->addWidget(new WeeklyFeedbackSwatch(WeeklyFeedbackSwatch::Shape::bar, color, { 4, 34 }, rowWidget));
        QVBoxLayout* names = nullptr;
        auto* namesWidget = column(rowWidget, AppSpacing::x1, &names);
        const auto text = [&](const QString& shown, int size, QFont::Weight weight, const QColor& ink) {
            return oneLine ? DrawerPainting::oneLineLabel(shown, size, weight, ink, namesWidget)
                           : WeeklyFeedbackText::label(shown, size, weight, ink, namesWidget, true);
        };
        names->addWidget(text(name, AppUIFontSize::body, QFont::Medium, AppColor::textSecondary()));
        names->addWidget(text(subtitle, AppUIFontSize::meta, QFont::Normal, AppColor::textFaint()));
        // Centred at its own height, so the name and its subtitle stand together in the row.
        row->addWidget(namesWidget, 1, Qt::AlignVCenter);
        // The row's spacing stands on both sides of the flexible spacer before the duration.
        row->addSpacing(AppSpacing::x3);
        row->addWidget(WeeklyFeedbackText::label(durationText(seconds), AppUIFontSize::body, QFont::Medium,
            seconds > 0 ? AppColor::textPrimary() : AppColor::textFaint(), rowWidget, false, false, true));
        rows->addWidget(rowWidget);
    };
    for (const auto& item : outsidePlanItems(allocation, contexts)) {
        const auto project = m_store.weekPlan().weekPlanProject(item.projectID);
        addRow(project ? project->name : removedProjectName, QStringLiteral("本周计划之外"),
            AppColor::projectColor(projectToken(item.projectID, lookup, tokens)), item.duration,
            item.projectID.toString(QUuid::WithoutBraces).toUpper(), true);
    }
    if (allocation.unassignedDuration > 0)
        addRow(QStringLiteral("未分配"), QStringLiteral("没有 Project 归属"), AppColor::projectNeutral(),
            allocation.unassignedDuration, unassignedSliceID, false);
    layout->addWidget(list);
}

QWidget* WeeklyFeedbackView::makeSection(const QString& headline, const QString& body, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, AppSpacing::x5, 0, 0);
    layout->setSpacing(AppSpacing::x3);
    layout->addWidget(WeeklyFeedbackText::label(headline, 20, QFont::DemiBold, AppColor::textPrimary(), block, true, true));
    layout->addWidget(WeeklyFeedbackText::label(body, AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), block, true, true));
    // 20 below, the divider along the bottom edge being the last of them.
    layout->addSpacing(AppSpacing::x5 - AppSpacing::x3 - 1);
    layout->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), block));
    return block;
}

QWidget* WeeklyFeedbackView::makeComponentHeader(WeeklyFeedbackReportComponent component, QWidget* parent)
{
    const QString title = componentTitle(component);
    const QString suffix = componentSuffix(component);
    const ReportComponentState state = m_store.weekPlan().weeklyFeedbackComponentState(component);
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("weekly-feedback-component-") + suffix);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, AppSpacing::x4, 0, 0);
    layout->setSpacing(AppSpacing::x2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(WeeklyFeedbackText::label(title, AppUIFontSize::caption, QFont::DemiBold, AppColor::projectTeal(), header));
    row->addStretch(1);
    if (state.phase == ReportComponentPhase::loading) {
        auto* spinner = new AppLoadingIndicator(AppControlSize::small, header);
        spinner->setAccessibleName(title + QStringLiteral("正在生成"));
        row->addWidget(spinner);
    } else {
        // No colour of its own: the label's primary colour, as the header's other texts are given theirs.
        auto* retry = new WeeklyFeedbackPlainButton(QStringLiteral("arrow.clockwise"), QString(), AppColor::textPrimary(),
            DrawerPainting::font(AppUIFontSize::caption, QFont::Normal), header);
        retry->setFixedSize(24, 24);
        retry->setObjectName(QStringLiteral("weekly-feedback-retry-") + suffix);
        retry->setToolTip(QStringLiteral("重新生成") + title);
        retry->setAccessibleName(QStringLiteral("重新生成") + title);
        connect(retry, &QAbstractButton::clicked, this, [this, component] { m_store.weekPlan().retryWeeklyFeedbackComponent(component); });
        row->addWidget(retry);
    }
    layout->addLayout(row);
    const auto& report = *m_store.weekPlan().weeklyFeedbackReport();
    if (const auto line = componentStatusLine(state.phase, componentHasContent(component, report)))
        layout->addWidget(WeeklyFeedbackText::label(*line, AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), header, true));
    return header;
}

void WeeklyFeedbackView::rebuildReport()
{
    const bool configured = m_store.weekPlan().isWeeklyFeedbackReportConfigured();
    m_noHost->setVisible(!configured);
    if (m_aiReport) {
        m_aiReport->hide();
        m_aiReport->deleteLater();
        m_aiReport = nullptr;
    }
    const auto& held = m_store.weekPlan().weeklyFeedbackReport();
    if (!held)
        return;
    const WeeklyFeedbackReport report = *held;
    auto* content = m_factsScroll->widget();
    m_aiReport = new QWidget(content);
    m_aiReport->setObjectName(QStringLiteral("weekly-feedback-ai-report"));
    m_aiReport->setAccessibleName(QStringLiteral("AI 的看法"));
    auto* layout = new QVBoxLayout(m_aiReport);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(0, AppSpacing::x2, 0, AppSpacing::x4);
    headingRow->setSpacing(AppSpacing::x4);
    auto* headingTexts = new QVBoxLayout;
    headingTexts->setSpacing(AppSpacing::x1);
    headingTexts->addWidget(WeeklyFeedbackText::label(QStringLiteral("AI 的看法 · 基于本周事实与用户记录"), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), m_aiReport, false, true));
    headingTexts->addWidget(WeeklyFeedbackText::label(QStringLiteral("它可能不完全对，但应该值得你判断"), AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), m_aiReport, false, true));
    headingRow->addLayout(headingTexts, 1);
    if (showsCopyButton(report)) {
        // The row's spacing of 16 on both sides of a gap of at least 16.
        headingRow->addSpacing(2 * AppSpacing::x4);
        const CopyButton look = copyButton(m_didCopy);
        auto* copy = new WeeklyFeedbackPlainButton(look.symbol, look.text, look.teal ? AppColor::projectTeal() : AppColor::textMuted(),
            DrawerPainting::font(AppUIFontSize::caption, QFont::Medium), m_aiReport);
        copy->setObjectName(QStringLiteral("weekly-feedback-ai-report-copy"));
        copy->setToolTip(look.tooltip);
        copy->setAccessibleName(look.accessibleName);
        connect(copy, &QAbstractButton::clicked, this, &WeeklyFeedbackView::copyReport);
        headingRow->addWidget(copy, 0, Qt::AlignTop);
    }
    layout->addLayout(headingRow);

    auto* components = new QVBoxLayout;
    components->setSpacing(AppSpacing::x3);
    const bool nextWeekLoading
        = m_store.weekPlan().weeklyFeedbackComponentState(WeeklyFeedbackReportComponent::nextWeek).phase == ReportComponentPhase::loading;
    for (const auto component : allComponents) {
        components->addWidget(makeComponentHeader(component, m_aiReport));
        switch (component) {
        case WeeklyFeedbackReportComponent::changes:
            if (report.overallView)
                components->addWidget(makeSection(report.overallView->headline, report.overallView->body, m_aiReport));
            break;
        case WeeklyFeedbackReportComponent::understanding:
            for (std::size_t i = 0; i < report.insights.size(); ++i) {
                auto* block = makeSection(report.insights[i].section.headline, report.insights[i].section.body, m_aiReport);
                block->setObjectName(QStringLiteral("weekly-feedback-insight-%1").arg(i));
                components->addWidget(block);
            }
            break;
        case WeeklyFeedbackReportComponent::nextWeek: {
            if (report.suggestions.empty())
                break;
            auto* list = new QWidget(m_aiReport);
            auto* listLayout = new QVBoxLayout(list);
            listLayout->setContentsMargins(0, AppSpacing::x5, 0, 0);
            listLayout->setSpacing(AppSpacing::x3);
            for (std::size_t i = 0; i < report.suggestions.size(); ++i) {
                const auto& suggestion = report.suggestions[i];
                auto* entry = new QWidget(list);
                entry->setObjectName(QStringLiteral("weekly-feedback-suggestion-%1").arg(i));
                auto* entryLayout = new QVBoxLayout(entry);
                entryLayout->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x3);
                entryLayout->setSpacing(AppSpacing::x2);
                if (!suggestion.text.isEmpty())
                    entryLayout->addWidget(WeeklyFeedbackText::label(suggestion.text, 20, QFont::DemiBold, AppColor::textPrimary(), entry, true, true));
                if (!suggestion.rationale.isEmpty())
                    entryLayout->addWidget(WeeklyFeedbackText::label(suggestion.rationale, AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), entry, true, true));
                if (!suggestion.text.isEmpty()) {
                    auto* adopt = new WeeklyFeedbackPlainButton(QString(), QStringLiteral("放入下周调整"), AppColor::projectTeal(),
                        DrawerPainting::font(AppUIFontSize::caption, QFont::Medium), entry);
                    adopt->setObjectName(QStringLiteral("weekly-feedback-adopt-%1").arg(i));
                    adopt->setEnabled(!nextWeekLoading);
                    const QString text = suggestion.text;
                    KeyboardKeeper::markItemPart(adopt, text, QStringLiteral("adopt"), KeyboardKeeper::Part::changes);
                    connect(adopt, &QAbstractButton::clicked, this, [this, text] {
                        m_store.weekPlan().adoptWeeklyFeedbackReportCandidate(text, WeeklyFeedbackField::nextAdjustment, m_store.now());
                    });
                    entryLayout->addWidget(adopt, 0, Qt::AlignLeft);
                }
                listLayout->addWidget(entry);
            }
            listLayout->addSpacing(AppSpacing::x5 - AppSpacing::x3 - 1);
            listLayout->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), list));
            components->addWidget(list);
            break;
        }
        }
    }
    layout->addLayout(components);
    // The report is the last of the facts, above the trailing stretch.
    m_factsColumn->insertWidget(m_factsColumn->indexOf(m_noHost), m_aiReport);
}

void WeeklyFeedbackView::copyReport()
{
    const auto& report = m_store.weekPlan().weeklyFeedbackReport();
    if (!report || !m_clipboard->setText(WeeklyFeedbackReportCopy::plainText(*report)))
        return;
    m_didCopy = true;
    const int generation = ++m_copyGeneration;
    scheduleRefresh(true);
    QPointer<WeeklyFeedbackView> self(this);
    QTimer::singleShot(copyConfirmationMilliseconds, this, [self, generation] {
        if (!self || self->m_copyGeneration != generation)
            return;
        self->m_didCopy = false;
        self->scheduleRefresh(true);
    });
}

void WeeklyFeedbackView::reportPresenceChanged()
{
    const bool has = m_store.weekPlan().weeklyFeedbackReport().has_value();
    const bool appeared = has && !m_hadReport;
    m_hadReport = has;
    scheduleRefresh(true);
    if (!appeared || !isVisible())
        return;
    QPointer<WeeklyFeedbackView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->scrollToReport(true);
    });
}

void WeeklyFeedbackView::scrollToReport(bool animated)
{
    if (m_refreshQueued)
        m_weekQueued ? refresh() : refreshReport();
    if (!m_aiReport)
        return;
    // A section added to the shown page is shown only on the next turn; the scroll needs its
    // place in the laid-out column now.
    m_aiReport->show();
    m_factsScroll->widget()->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar* bar = m_factsScroll->verticalScrollBar();
    const int target = std::min(m_aiReport->mapTo(m_factsScroll->widget(), QPoint(0, 0)).y(), bar->maximum());
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (!animated || ReducedMotion::isReduced() || target == bar->value()) {
        bar->setValue(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(220);
    animation->setEasingCurve(WeeklyFeedbackMotion::easeOut());
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& value) { bar->setValue(value.toInt()); });
    m_scrollAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
