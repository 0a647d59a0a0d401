#include "ui/drawer/DetailDrawerView.h"
#include "ui/controls/LayoutTabOrder.h"

#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/drawer/DrawerRootPanels.h"

#include "app/shell/GlobalRightContextPolicy.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "core/DefaultTodayData.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "ui/drawer/DetailDrawerStoreActions.h"
#include "ui/drawer/DrawerButtons.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/inspector/FocusSessionDetailView.h"
#include "ui/inspector/InspectorFocus.h"
#include "ui/inspector/TimeBlockBatchDetailView.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/shell/GlobalRightContextView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace P = DetailDrawerPresentation;

using DrawerRootPanels::modulePlaceholder;

QWidget* scrolled(QWidget* inner, QWidget* parent, bool showsIndicators)
{
    auto* scroll = DrawerPainting::scrollArea(parent, showsIndicators);
    inner->setParent(scroll);
    DrawerPainting::setScrollContent(scroll, inner);
    return scroll;
}

class Scrim : public QWidget {
public:
    Scrim(std::function<void()> onClick, QWidget* parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("composerScrim"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor c = AppColor::canvas();
        c.setAlphaF(0.72f);
        painter.fillRect(rect(), c);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};


} // namespace

DetailDrawerView::Hosts& DetailDrawerView::defaultHosts()
{
    static Hosts hosts = [] {
        Hosts h;
        h.blockDetail = [](AppStore& store, const TimeBlock& block, bool allowsEditing, QWidget* parent) -> QWidget* {
            auto* view = new TimeBlockDetailView(store, block, parent);
            view->setAllowsEditing(allowsEditing);
            return view;
        };
        // The inspector's views follow the store themselves.
        h.updateBlockDetail = [](QWidget*, const TimeBlock&) { return true; };
        h.batchDetail = [](AppStore& store, const std::vector<TimeBlock>& blocks, QWidget* parent) -> QWidget* {
            return new TimeBlockBatchDetailView(store, blocks, parent);
        };
        h.focusDetail = [](AppStore& store, const FocusTimelineSession& session, const QDateTime&, QWidget* parent) -> QWidget* {
            auto projected = ProjectedFocusSession::fromInferenceEvidence(session);
            return new FocusSessionDetailView(store, projected ? *projected : ProjectedFocusSession { session }, parent);
        };
        h.rootPanel = DrawerRootPanels::make;
        return h;
    }();
    return hosts;
}

DetailDrawerView::DetailDrawerView(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_hosts(defaultHosts())
{
    setFixedWidth(AppLayout::inspectorWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColor::panel());
    setPalette(palette);
    setFocusPolicy(Qt::ClickFocus);

    m_rootSource = P::rootSource(m_store.timeline().actionFeedbackDrawerRootTab());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The shell's right context view: the rail of the drawer's root sources, the title and
    // the content surface, which is rounded while it shows the day overview.
    GlobalRightContextView::Options options;
    options.width = AppLayout::inspectorWidth;
    options.items = GlobalRightContextPolicy::zedeRiviItems();
    QSet<QString> railSources;
    for (const auto& item : options.items)
        railSources.insert(item.source);
    options.availableSources = railSources;
    options.allowsExpansion = false;
    options.showsLabelsWhenExpanded = true;
    options.persistsCollapsePreference = true;
    m_context = new GlobalRightContextView(options, &m_store.userDefaults(), this);
    m_surface = new QWidget(m_context);
    m_surfaceLayout = new QVBoxLayout(m_surface);
    m_surfaceLayout->setContentsMargins(0, 0, 0, 0);
    m_surfaceLayout->setSpacing(0);
    m_context->setContent(m_surface);
    connect(m_context, &GlobalRightContextView::sourceSelected, this, [this](const QString& name) {
        if (const auto source = Json::enumFromName<DayPlanContextSource>(name))
            selectRootSource(*source);
    });
    row->addWidget(m_context, 1);

    // The inspector's own state follows the selection (its resets and loaders); the drawer
    // only chooses what to show.
    connect(&m_store.timeline(), &TimelineStore::todayFlowChanged, this, &DetailDrawerView::refresh);
    connect(&m_store.timeline(), &TimelineStore::selectedTimeBlockIDsChanged, this, &DetailDrawerView::refresh);
    connect(&m_store.timeline(), &TimelineStore::actionFeedbackDrawerRootTabChanged, this, &DetailDrawerView::followRootTab);
    for (auto signal : { &DailyCloseStore::selectedDateDailyReviewChanged, &DailyCloseStore::currentDailyReviewChanged,
             &DailyCloseStore::previousDailyReviewChanged, &DailyCloseStore::dailyHandoffReturnSessionStateChanged })
        connect(&m_store.dailyClose(), signal, this, &DetailDrawerView::refresh);
    connect(&m_store.dayPlan(), &DayPlanStore::actionTodosChanged, this, &DetailDrawerView::refresh);
    connect(&m_store.timeline().evidenceProjectionClock(), &TimeBlockEvidenceProjectionClock::revisionChanged, this,
        &DetailDrawerView::refresh);
    refresh();
}

DetailDrawerView::~DetailDrawerView() = default;

GlobalRightContextRail* DetailDrawerView::rail() const { return m_context->rail(); }

void DetailDrawerView::setAllowsEditing(bool allowsEditing)
{
    if (m_allowsEditing == allowsEditing)
        return;
    m_allowsEditing = allowsEditing;
    m_shownBlock.reset(); // rebuild the block detail with the new flag
    refresh();
}

bool DetailDrawerView::isToday() const
{
    return m_store.timeline().zedeRiviDateSelection() == ZedeRiviDateSelection::today;
}

DayPlanContextSource DetailDrawerView::displayedRootSource() const
{
    return P::displayedRootSource(m_rootSource, isToday());
}

bool DetailDrawerView::isShowingDetail() const
{
    const auto& day = m_store.timeline().todayFlow();
    return P::isShowingDetail(day, P::selectedBlock(day).has_value(),
        P::selectedTimeBlocks(day, m_store.timeline().selectedTimeBlockIDs()).size());
}

bool DetailDrawerView::showsRoundedDaySummary() const
{
    return P::showsRoundedDaySummary(isShowingDetail(), displayedRootSource());
}

DetailDrawerContent DetailDrawerView::content() const
{
    const auto& day = m_store.timeline().todayFlow();
    return P::content(P::selectedFocusSession(day).has_value(),
        P::selectedTimeBlocks(day, m_store.timeline().selectedTimeBlockIDs()).size(), P::selectedBlock(day).has_value());
}

QString DetailDrawerView::railTitle() const
{
    return isShowingDetail() ? QString() : P::title(displayedRootSource());
}

void DetailDrawerView::followRootTab()
{
    // A change of the store's tab wins over the user's last choice, without checks.
    m_rootSource = P::rootSource(m_store.timeline().actionFeedbackDrawerRootTab());
    refresh();
}

void DetailDrawerView::refresh()
{
    if (m_closedWindow.defer(*this))
        return;
    const bool detail = isShowingDetail();
    const DayPlanContextSource displayed = displayedRootSource();
    m_context->setTitle(detail ? std::nullopt : std::optional<QString>(railTitle()));
    m_context->setContentContainerRadius(
        P::showsRoundedDaySummary(detail, displayed) ? std::optional<qreal>(AppRadius::large) : std::nullopt);
    m_context->setSelectedSource(GlobalRightContextPolicy::sourceName(displayed));
    rebuildContent();
}

void DetailDrawerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_closedWindow.takePending())
        refresh();
}

void DetailDrawerView::rebuildContent()
{
    const auto& day = m_store.timeline().todayFlow();
    const DetailDrawerContent next = content();
    const auto block = P::selectedBlock(day);
    const auto batch = P::selectedTimeBlocks(day, m_store.timeline().selectedTimeBlockIDs());
    const auto focus = P::selectedFocusSession(day);

    bool unchanged = m_contentWidget && next == m_shownContent;
    if (unchanged) {
        switch (next) {
        case DetailDrawerContent::focusDetail:
            unchanged = m_shownFocus == focus;
            break;
        case DetailDrawerContent::batchDetail:
            unchanged = m_shownBatch == batch;
            break;
        case DetailDrawerContent::blockDetail:
            unchanged = m_shownBlock == block;
            // The same block with new values: let its view take them without losing its edits.
            if (!unchanged && m_shownBlock && block && m_shownBlock->id == block->id && m_hosts.updateBlockDetail
                && m_shownBlockDetail && m_hosts.updateBlockDetail(m_shownBlockDetail, *block)) {
                m_shownBlock = block;
                unchanged = true;
            }
            break;
        case DetailDrawerContent::root:
            break;
        }
    }
    if (unchanged) {
        if (next == DetailDrawerContent::root)
            applyRootVisibility();
        return;
    }

    // The keyboard stays in the drawer: on the same control of the detail that replaces the old
    // content (the next block's project), else its first control, never one that changes
    // another block (its 接受). The old content hides only after.
    QPointer<QWidget> oldContent = m_contentWidget;
    QWidget* oldInner = m_shownContent == DetailDrawerContent::blockDetail && m_shownBlockDetail
        ? static_cast<QWidget*>(m_shownBlockDetail)
        : static_cast<QWidget*>(m_contentWidget);
    auto* oldInspector = qobject_cast<TimeBlockDetailView*>(oldInner);
    const auto keyboard = oldInspector ? oldInspector->keyboardPath() : InspectorFocus::capture(oldInner);
    const bool focusInContent = keyboard || InspectorFocus::capture(m_contentWidget).has_value();
    m_root = nullptr;
    m_daySummary = nullptr;
    m_todosPanel = m_habitsPanel = m_thoughtsPanel = m_contextPanel = m_backlogPanel = nullptr;
    m_contextPanelSource.reset();
    m_shownContent = next;
    m_shownBlock.reset();
    m_shownBatch.clear();
    m_shownFocus.reset();

    QWidget* widget = nullptr;
    switch (next) {
    case DetailDrawerContent::focusDetail: {
        m_shownFocus = focus;
        const QDateTime end = P::focusReferenceEnd(*focus, day.now);
        QWidget* inner = m_hosts.focusDetail ? m_hosts.focusDetail(m_store, *focus, end, nullptr)
                                             : modulePlaceholder(QStringLiteral("专注详情"), nullptr);
        widget = scrolled(inner, m_surface, true);
        break;
    }
    case DetailDrawerContent::batchDetail: {
        m_shownBatch = batch;
        QWidget* inner = m_hosts.batchDetail ? m_hosts.batchDetail(m_store, batch, nullptr)
                                             : modulePlaceholder(QStringLiteral("批量详情"), nullptr);
        widget = scrolled(inner, m_surface, false);
        break;
    }
    case DetailDrawerContent::blockDetail: {
        m_shownBlock = block;
        QWidget* inner = m_hosts.blockDetail ? m_hosts.blockDetail(m_store, *block, m_allowsEditing, nullptr)
                                             : modulePlaceholder(QStringLiteral("时间块详情"), nullptr);
        m_shownBlockDetail = inner;
        widget = scrolled(inner, m_surface, false);
        break;
    }
    case DetailDrawerContent::root:
        widget = buildRootContent();
        break;
    }
    widget->setObjectName(widget->objectName().isEmpty() ? QStringLiteral("drawerContent") : widget->objectName());
    m_contentWidget = widget;
    m_surfaceLayout->addWidget(widget);
    widget->show();
    if (next == DetailDrawerContent::root)
        applyRootVisibility();
    // Into the root panels (the detail closed) the shell's own rule places the keyboard.
    if (focusInContent && next != DetailDrawerContent::root) {
        QWidget* newInner = next == DetailDrawerContent::blockDetail && m_shownBlockDetail
            ? static_cast<QWidget*>(m_shownBlockDetail)
            : widget;
        if (!(keyboard && InspectorFocus::restore(newInner, *keyboard)))
            InspectorFocus::give(InspectorFocus::firstControl(widget));
    }
    if (oldContent) {
        oldContent->hide();
        oldContent->deleteLater();
    }
}

QWidget* DetailDrawerView::buildRootContent()
{
    auto* root = new QWidget(m_surface);
    root->setObjectName(QStringLiteral("rootContent"));
    auto* stack = new QVBoxLayout(root);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_root = root;
    m_daySummary = new DaySummaryPanel(m_store.timeline().zedeRiviPresentationClock(), root);
    m_daySummary->setObjectName(QStringLiteral("daySummaryPanel"));
    stack->addWidget(m_daySummary);
    auto panel = [this, root, stack](DayPlanContextSource source, const QString& title) {
        QWidget* w = m_hosts.rootPanel ? m_hosts.rootPanel(m_store, source, root) : modulePlaceholder(title, root);
        stack->addWidget(w);
        return w;
    };
    m_todosPanel = panel(DayPlanContextSource::todos, P::title(DayPlanContextSource::todos));
    m_habitsPanel = panel(DayPlanContextSource::habits, P::title(DayPlanContextSource::habits));
    m_thoughtsPanel = panel(DayPlanContextSource::thoughts, P::title(DayPlanContextSource::thoughts));
    m_contextPanel = nullptr;
    m_contextPanelSource.reset();
    m_backlogPanel = nullptr;
    return root;
}

void DetailDrawerView::applyRootVisibility()
{
    if (!m_root)
        return;
    const DayPlanContextSource displayed = displayedRootSource();
    auto* stack = static_cast<QVBoxLayout*>(m_root->layout());

    // The backlog replaces the whole stack; leaving it builds the stack anew.
    const bool backlog = displayed == DayPlanContextSource::backlog;
    if (backlog != (m_backlogPanel != nullptr)) {
        if (backlog) {
            for (QWidget* w : { static_cast<QWidget*>(m_daySummary), m_todosPanel, m_habitsPanel, m_thoughtsPanel })
                w->deleteLater();
            if (m_contextPanel)
                m_contextPanel->deleteLater();
            m_daySummary = nullptr;
            m_todosPanel = m_habitsPanel = m_thoughtsPanel = m_contextPanel = nullptr;
            m_contextPanelSource.reset();
            m_backlogPanel = m_hosts.rootPanel ? m_hosts.rootPanel(m_store, DayPlanContextSource::backlog, m_root)
                                               : modulePlaceholder(P::title(DayPlanContextSource::backlog), m_root);
            stack->addWidget(m_backlogPanel);
            m_backlogPanel->show();
        } else {
            m_backlogPanel->deleteLater();
            m_backlogPanel = nullptr;
            QWidget* old = m_contentWidget;
            m_contentWidget = nullptr;
            if (old) {
                old->hide();
                old->deleteLater();
            }
            m_shownContent = DetailDrawerContent::root;
            QWidget* fresh = buildRootContent();
            m_contentWidget = fresh;
            m_surfaceLayout->addWidget(fresh);
            fresh->show();
            applyRootVisibility();
            return;
        }
    }
    if (backlog)
        return;

    const bool contextSource = displayed == DayPlanContextSource::handoff || displayed == DayPlanContextSource::calendar
        || displayed == DayPlanContextSource::weeklyContext;
    if (!contextSource && m_contextPanel) {
        m_contextPanel->deleteLater();
        m_contextPanel = nullptr;
        m_contextPanelSource.reset();
    }
    if (contextSource && m_contextPanelSource != displayed) {
        if (m_contextPanel)
            m_contextPanel->deleteLater();
        QWidget* inner = m_hosts.rootPanel ? m_hosts.rootPanel(m_store, displayed, nullptr)
                                           : modulePlaceholder(P::title(displayed), nullptr);
        auto* padded = new QWidget;
        padded->setObjectName(QStringLiteral("contextPanelPadding"));
        auto* padding = new QVBoxLayout(padded);
        padding->setContentsMargins(AppSpacing::x6, AppSpacing::x5, AppSpacing::x6, AppSpacing::x12);
        padding->setSpacing(0);
        inner->setParent(padded);
        padding->addWidget(inner);
        padding->addStretch(1);
        m_contextPanel = scrolled(padded, m_root, false);
        m_contextPanelSource = displayed;
        stack->addWidget(m_contextPanel);
    }

    // Hidden panels stay mounted, so their own state survives a switch.
    m_daySummary->setVisible(displayed == DayPlanContextSource::overview);
    m_todosPanel->setVisible(displayed == DayPlanContextSource::todos);
    m_habitsPanel->setVisible(displayed == DayPlanContextSource::habits);
    m_thoughtsPanel->setVisible(displayed == DayPlanContextSource::thoughts);
    if (m_contextPanel)
        m_contextPanel->setVisible(true);

    if (displayed == DayPlanContextSource::overview)
        m_daySummary->setInputs(dayHandoffEntry(), handoffReturnTrace(), savedReviewContent());
}

std::optional<DaySummaryPanel::HandoffEntry> DetailDrawerView::dayHandoffEntry() const
{
    const QDateTime now = m_store.now();
    const Calendar calendar = m_store.calendar();
    if (!P::dailyHandoffReviewDate(m_store.timeline().todayFlow().date, now, calendar))
        return std::nullopt;
    const bool saved = DetailDrawerStoreActions::hasDailyHandoffReviewForDisplayedDay(m_store.dailyClose(), now, calendar);
    AppStore* store = &m_store;
    DaySummaryPanel::HandoffEntry entry;
    entry.title = P::handoffEntryTitle(saved, isToday());
    if (saved)
        entry.action = [store] { DetailDrawerStoreActions::showDailyHandoffReceipt(store->dailyClose(), store->now(), store->calendar()); };
    else
        entry.action = [store] { DetailDrawerStoreActions::beginDailyHandoff(store->dailyClose(), store->now(), store->calendar()); };
    return entry;
}

std::optional<DaySummaryPanel::ReturnTrace> DetailDrawerView::handoffReturnTrace() const
{
    const QDateTime now = m_store.now();
    const Calendar calendar = m_store.calendar();
    if (!isToday() || !DetailDrawerStoreActions::isDailyHandoffReturnCollapsed(m_store.dailyClose(), now, calendar))
        return std::nullopt;
    const DailyReview& review = *m_store.dailyClose().previousDailyReview();
    const auto target = DailyHandoffReturnProjection::addressedDateKey(review.localDateKey, calendar);
    if (!target)
        return std::nullopt;
    const auto projection = DailyHandoffReturnProjection::make(review, m_store.dayPlan().actionTodos(), *target);
    AppStore* store = &m_store;
    DaySummaryPanel::ReturnTrace trace;
    trace.summaryText = QStringLiteral("昨日留下 · ") + projection.traceTodoSummary();
    trace.progressText = P::returnTraceProgressText(review.progressDecision);
    trace.reopen = [store] { DetailDrawerStoreActions::reopenDailyHandoffReturn(store->dailyClose(), store->now(), store->calendar()); };
    return trace;
}

std::optional<DaySummaryPanel::SavedReview> DetailDrawerView::savedReviewContent() const
{
    const Calendar calendar = m_store.calendar();
    if (P::dailyHandoffReviewDate(m_store.timeline().todayFlow().date, m_store.now(), calendar))
        return std::nullopt;
    const auto& review = m_store.dailyClose().selectedDateDailyReview();
    if (!review)
        return std::nullopt;
    const auto target = DailyHandoffReturnProjection::addressedDateKey(review->localDateKey, calendar);
    if (!target)
        return std::nullopt;
    AppStore* store = &m_store;
    DaySummaryPanel::SavedReview saved;
    saved.projection = DailyHandoffReturnProjection::make(*review, m_store.dayPlan().actionTodos(), *target);
    saved.saveTimeText = DefaultTodayData::timeString(review->lastCompletedAt, calendar);
    saved.openSources = [store, copy = *review] { DetailDrawerStoreActions::focusSavedReviewSources(store->dailyClose(), copy); };
    return saved;
}

void DetailDrawerView::selectRootSource(DayPlanContextSource source)
{
    if (P::availableSources(isToday()).count(source) == 0) {
        m_context->setSelectedSource(GlobalRightContextPolicy::sourceName(displayedRootSource()));
        return;
    }
    if (m_rootSource == DayPlanContextSource::todos && source != DayPlanContextSource::todos) {
        // Ends any text editing in the todo panel.
        if (QWidget* focused = QApplication::focusWidget(); focused && m_todosPanel && m_todosPanel->isAncestorOf(focused))
            focused->clearFocus();
    }
    m_rootSource = source;
    if (source == DayPlanContextSource::overview)
        m_store.timeline().setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab::summary);
    else if (source == DayPlanContextSource::todos)
        m_store.timeline().setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab::todo);
    if (isShowingDetail())
        m_store.timeline().clearZedeRiviSelection();
    refresh();
}

void DetailDrawerView::openContextTodoEditor(const ActionTodo& todo)
{
    m_composerTitleDraft = todo.title;
    m_composerProjectID = todo.projectID;
    m_composerDestination = DayPlanDestination::task;
    m_composerEditingTodoID = todo.id;
    m_composerPresented = true;

    if (!m_scrim) {
        m_scrim = new Scrim([this] { closeTodoComposer(); }, this);
        // The shared compact composer: title and project; the drawer keeps no note or place.
        m_quickComposer = new DayPlanQuickComposer(m_store.projects(), m_store.timeline(), DayPlanQuickComposer::Options {}, this);
        m_quickComposer->setObjectName(QStringLiteral("todoComposer"));
        m_composer = m_quickComposer;
        LayoutTabOrder::holdTab(m_composer, m_scrim);
        m_composerTitle = m_quickComposer->titleField();
        connect(m_composerTitle, &QLineEdit::textEdited, this, [this](const QString& text) { m_composerTitleDraft = text; });
        connect(m_quickComposer, &DayPlanQuickComposer::cancelRequested, this, &DetailDrawerView::closeTodoComposer);
        connect(m_quickComposer, &DayPlanQuickComposer::saveRequested, this, &DetailDrawerView::saveTodoComposer);
    }
    m_quickComposer->setDraft(DayPlanComposerState { m_composerTitleDraft, m_composerProjectID, m_composerDestination, m_composerEditingTodoID });
    resizeEvent(nullptr);
    m_scrim->show();
    m_scrim->raise();
    m_composer->show();
    m_composer->raise();
    QTimer::singleShot(0, m_composerTitle, [field = m_composerTitle] { field->setFocus(); });
}

QMimeData* DetailDrawerView::beginContextTodoDrag(const QUuid& todoID)
{
    m_draggingContextTodoID = todoID;
    // Each drag has its own tracker; it only clears the mark while the mark is still its own.
    auto* tracker = new QTimer(this);
    tracker->setSingleShot(true);
    connect(tracker, &QTimer::timeout, this, [this, tracker, todoID] {
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            tracker->start(60);
            return;
        }
        if (m_draggingContextTodoID == todoID)
            m_draggingContextTodoID.reset();
        tracker->deleteLater();
    });
    tracker->start(160);
    auto* data = new QMimeData;
    data->setText(todoID.toString(QUuid::WithoutBraces).toUpper());
    return data;
}

void DetailDrawerView::closeTodoComposer()
{
    if (m_composerTitle)
        m_composerTitle->clearFocus();
    m_composerPresented = false;
    if (m_scrim)
        m_scrim->hide();
    if (m_composer)
        m_composer->hide();
}

void DetailDrawerView::saveTodoComposer()
{
    if (m_quickComposer)
        m_composerProjectID = m_quickComposer->draft().projectID;
    const QString trimmed = m_composerTitleDraft.trimmed();
    if (trimmed.isEmpty() || !m_composerEditingTodoID) {
        if (m_composerTitle)
            m_composerTitle->setFocus();
        return;
    }
    m_store.dayPlan().updateActionTodo(*m_composerEditingTodoID, trimmed, m_composerProjectID, m_store.now());
    closeTodoComposer();
}

void DetailDrawerView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_composerPresented) {
        closeTodoComposer();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DetailDrawerView::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    if (m_scrim)
        m_scrim->setGeometry(rect());
    if (m_composer) {
        const int width = this->width() - AppSpacing::x4 * 2;
        m_composer->setGeometry(AppSpacing::x4, 72, width, std::max(166, m_composer->sizeHint().height()));
    }
}
