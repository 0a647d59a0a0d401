#include "ui/dailyclose/DailyHandoffView.h"
#include "ui/controls/LayoutTabOrder.h"

#include "app/shell/GlobalRightContextPolicy.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "core/Json.h"
#include "ui/controls/ScaleFadeEffect.h"
#include "ui/dailyclose/DailyHandoffControls.h"
#include "ui/dailyclose/DailyHandoffMotion.h"
#include "ui/dailyclose/DailyHandoffReportSections.h"
#include "ui/dailyclose/DailyHandoffTomorrowQueue.h"
#include "ui/dailyclose/DailyHandoffWritingFields.h"
#include "ui/dailyclose/DailyReviewFactsView.h"
#include "ui/dayplan/DayPlanContextView.h"
#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/GlobalRightContextView.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppEasing.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

class Fill : public QWidget {
public:
    Fill(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

class Scrim : public QWidget {
public:
    Scrim(std::function<void()> clicked, QWidget* parent)
        : QWidget(parent)
        , m_clicked(std::move(clicked))
    {
        setObjectName(QStringLiteral("dailyHandoffScrim"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor veil = AppColor::canvas();
        veil.setAlphaF(0.72);
        QPainter(this).fillRect(rect(), veil);
    }
    void mousePressEvent(QMouseEvent*) override { m_clicked(); }

private:
    std::function<void()> m_clicked;
};

QScrollArea* scrollArea(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to what it holds
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // The scroll area fills its widget by default; the page's own colour shows through.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace

DailyHandoffView::DailyHandoffView(AppStore& store, Options options, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_options(std::move(options))
    , m_dragCleanup(m_options.dragCleanup.value_or(DayPlanDragCleanup::standard(this)))
    , m_revealRequest(m_options.reportRevealRequest)
    , m_railCollapsed(m_options.initialRightContextCollapsed)
{
    setObjectName(QStringLiteral("dailyHandoffView"));
    // A click lends the page the keys (Escape closes the composer); Tab passes it by, as it
    // has nothing to say of its own.
    setFocusPolicy(Qt::ClickFocus);
    m_composer.draft = DayPlanComposerState { QString(), std::nullopt, DayPlanDestination::task, std::nullopt };

    // The review surface: header over the gutter, the report, a rule and the writing column.
    m_surface = new Fill(AppColor::workbench(), this);
    auto* column = new QVBoxLayout(m_surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new DailyReviewHeader(QStringLiteral("收好今天"), store.timeline().todayFlow().summary.dateTitle, nullptr,
        [this] { m_store.dailyClose().cancelDailyHandoff(); }, m_surface);
    column->addWidget(m_header);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_gutter = new QWidget(m_surface);
    row->addWidget(m_gutter);

    auto* reportContent = new QWidget;
    auto* reportRow = new QHBoxLayout(reportContent);
    reportRow->setContentsMargins(AppSpacing::x6, AppSpacing::x8, AppSpacing::x6, 96);
    m_facts = new DailyReviewFactsView(store, reportContent);
    m_facts->setMaximumWidth(700);
    m_facts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    reportRow->addStretch(1);
    reportRow->addWidget(m_facts, 1000, Qt::AlignTop);
    reportRow->addStretch(1);
    m_reportScroll = scrollArea(reportContent, m_surface);
    m_reportScroll->setObjectName(QStringLiteral("dailyHandoffReportScroll"));
    row->addWidget(m_reportScroll, 1);
    auto* rule = new Fill(AppColor::borderSoft(), m_surface);
    rule->setFixedWidth(1);
    row->addWidget(rule);

    m_writingColumn = new QWidget(m_surface);
    auto* writing = new QVBoxLayout(m_writingColumn);
    writing->setContentsMargins(0, 0, 0, 0);
    writing->setSpacing(0);
    auto* writingContent = new QWidget;
    auto* stack = new QVBoxLayout(writingContent);
    stack->setContentsMargins(AppSpacing::x5, AppSpacing::x6, AppSpacing::x5, AppSpacing::x8);
    stack->setSpacing(AppSpacing::x6);
    m_writing = new DailyHandoffWritingFields(store.dailyClose(), writingContent);
    stack->addWidget(m_writing);
    DailyHandoffQueueInputs queue;
    queue.draggingTodoID = [this] { return m_draggingTodoID; };
    queue.dragTarget = [this] { return m_dragTarget; };
    queue.setDragTarget = [this](std::optional<DayPlanDragTarget> target) { setDragTarget(std::move(target)); };
    queue.dragStep = [this](const QUuid& id, double dy) { dragStep(id, dy); };
    queue.beginDrag = [this](const QUuid& id) { return beginDrag(id); };
    queue.performDrop = [this] { performDrop(); };
    queue.openComposer = [this](DayPlanDestination destination) { openComposer(destination); };
    queue.openEditor = [this](const DailyReviewDraftItem& item, DayPlanDestination destination) { openEditor(item, destination); };
    queue.removeItem = [this](const DailyReviewDraftItem& item) { removeItem(item); };
    queue.dragOwner = this;
    m_queue = new DailyHandoffTomorrowQueue(store, std::move(queue), writingContent);
    m_queue->setEnabled(m_options.allowsPlanning);
    stack->addWidget(m_queue);
    stack->addStretch(1);
    QScrollArea* writingScroll = scrollArea(writingContent, m_writingColumn);
    writingScroll->setObjectName(QStringLiteral("dailyHandoffWritingScroll"));
    writing->addWidget(writingScroll, 1);

    auto* saveBar = new Fill(AppColor::workbench(), m_writingColumn);
    saveBar->setObjectName(QStringLiteral("dailyHandoffSaveBar"));
    auto* bar = new QVBoxLayout(saveBar);
    bar->setContentsMargins(AppSpacing::x5, AppSpacing::x3, AppSpacing::x5, AppSpacing::x4);
    bar->setSpacing(AppSpacing::x2);
    m_saveWarning = DrawerPainting::label(DailyHandoffSaveBar::warningText, AppUIFontSize::micro, QFont::Normal, AppColor::warning(), saveBar);
    m_saveWarning->setAlignment(Qt::AlignHCenter);
    bar->addWidget(m_saveWarning);
    m_completeButton = new DailyHandoffPrimaryButton(QStringLiteral("收好这一天"), QStringLiteral("checkmark"), saveBar);
    m_completeButton->setObjectName(QStringLiteral("completeDailyHandoff"));
    m_completeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_completeButton, &QAbstractButton::clicked, this, &DailyHandoffView::complete);
    bar->addWidget(m_completeButton);
    writing->addWidget(saveBar);
    row->addWidget(m_writingColumn);
    column->addLayout(row, 1);

    // The rail: collapsed source buttons, or the planning context.
    m_collapsedRail = new GlobalRightContextRail(GlobalRightContextPolicy::dayPlanItems(), true, false, this);
    m_collapsedRail->setCollapsed(true);
    m_collapsedRail->setEnabled(m_options.allowsPlanning);
    QSet<QString> available;
    for (const auto& item : GlobalRightContextPolicy::dayPlanItems())
        available.insert(item.source);
    m_collapsedRail->setAvailableSources(available);
    connect(m_collapsedRail, &GlobalRightContextRail::sourceSelected, this, [this](const QString& name) {
        if (const auto parsed = Json::enumFromName<DayPlanContextSource>(name))
            m_store.dayPlan().setPlanningContextSource(*parsed);
    });
    connect(m_collapsedRail, &GlobalRightContextRail::collapseToggled, this, [this](bool collapsed) {
        if (!collapsed)
            setRightContextCollapsed(false);
    });
    m_context = new DayPlanContextView(store, contextInputs(), DailyHandoffLayout::contextWidth(width()), this);
    connectContextCollapse();

    // Layers over the page.
    m_scrim = new Scrim([this] { closeComposer(); }, this);
    DayPlanQuickComposer::Options composer;
    composer.showsNote = false;
    composer.showsDestinationPicker = true;
    m_quick = new DayPlanQuickComposer(store.projects(), store.timeline(), composer, this);
    m_quick->hide();
    LayoutTabOrder::holdTab(m_quick, m_scrim);
    connect(m_quick, &DayPlanQuickComposer::cancelRequested, this, &DailyHandoffView::closeComposer);
    connect(m_quick, &DayPlanQuickComposer::saveRequested, this, &DailyHandoffView::saveComposer);

    // A redraft changes the flow several times a minute; the panel's inputs follow only its
    // date, and the panel follows the plan itself.
    connect(&store.timeline(), &TimelineStore::todayFlowChanged, this, [this] {
        m_header->setDetail(m_store.timeline().todayFlow().summary.dateTitle);
        if (m_store.timeline().todayFlow().date != m_contextDate)
            m_context->setInputs(contextInputs());
    });
    connect(&store.dailyClose(), &DailyCloseStore::dailyHandoffDraftChanged, this, [this] {
        m_completionRefused = false;
        refreshSaveBar();
    });
    connect(&store, &AppStore::persistenceStateChanged, this, [this] {
        m_completionRefused = false;
        refreshSaveBar();
    });
    connect(&store.dayPlan(), &DayPlanStore::planningContextSourceChanged, this, [this] {
        m_collapsedRail->setSelectedSource(GlobalRightContextPolicy::sourceName(m_store.dayPlan().planningContextSource()));
    });
    connect(&store.dailyClose(), &DailyCloseStore::dailyHandoffSourceChanged, this, &DailyHandoffView::refreshLocator);
    m_collapsedRail->setSelectedSource(GlobalRightContextPolicy::sourceName(store.dayPlan().planningContextSource()));

    if (m_options.initialComposerDestination) {
        m_composer.draft.destination = *m_options.initialComposerDestination;
        m_composer.isPresented = true;
        presentComposer();
    }
    refreshSaveBar();
    refreshLocator();
    layoutPage();
}

DailyHandoffView::~DailyHandoffView() = default;

DayPlanContextInputs DailyHandoffView::contextInputs()
{
    m_contextDate = m_store.timeline().todayFlow().date;
    DayPlanContextInputs inputs;
    inputs.selectedDate = m_contextDate;
    inputs.isEditable = true;
    inputs.mode = DayPlanContextMode::dailyReview;
    inputs.draggingTodoID = [this] { return m_draggingTodoID; };
    inputs.editTodo = [this](const ActionTodo& todo) { openSourceTodoEditor(todo); };
    inputs.beginDrag = [this](const QUuid& id) { return beginDrag(id); };
    inputs.openWeeklyTodoComposer = [this](const ProjectWeeklyContext& context) { openWeeklyTodoComposer(context); };
    // This page's panel opens expanded in the rail's own width and leaves the stored rail
    // preference to the day plan.
    inputs.initiallyCollapsed = false;
    inputs.showsLabelsWhenExpanded = false;
    inputs.persistsCollapsePreference = false;
    return inputs;
}

void DailyHandoffView::connectContextCollapse()
{
    // The panel makes a new frame when its width changes; each frame is followed once.
    auto* frame = m_context->frame();
    if (!frame || frame == m_followedFrame)
        return;
    m_followedFrame = frame;
    connect(frame, &GlobalRightContextView::collapseStateChanged, this, [this](bool collapsed) {
        if (collapsed)
            setRightContextCollapsed(true);
    });
}

void DailyHandoffView::setRightContextCollapsed(bool collapsed)
{
    if (m_railCollapsed == collapsed)
        return;
    const double from = m_railShownWidth.value_or(DailyHandoffLayout::railWidth(width(), m_railCollapsed));
    m_railCollapsed = collapsed;
    if (m_railMotion)
        m_railMotion->stop();
    QPointer<DailyHandoffView> self(this);
    m_railMotion = DailyHandoffMotion::run(this, from, DailyHandoffLayout::railWidth(width(), collapsed),
        DailyHandoffMotion::railMs, AppEasing::easeOut(),
        [self](double value) {
            if (!self)
                return;
            self->m_railShownWidth = value;
            self->layoutPage();
        },
        [self] {
            if (!self)
                return;
            self->m_railShownWidth.reset();
            self->layoutPage();
        });
}

void DailyHandoffView::layoutPage()
{
    const int w = width();
    const int h = height();
    // While the rail slides, the main column gives way to its shown width.
    const int main = m_railShownWidth ? w - int(std::lround(*m_railShownWidth)) : DailyHandoffLayout::mainWidth(w, m_railCollapsed);
    m_surface->setGeometry(0, 0, main, h);
    m_gutter->setFixedWidth(DailyHandoffLayout::leadingGutter(main));
    m_writingColumn->setFixedWidth(DailyHandoffLayout::writingColumnWidth(main));
    const bool sliding = m_railShownWidth.has_value();
    m_collapsedRail->setVisible(m_railCollapsed);
    m_context->setVisible(!m_railCollapsed || sliding);
    m_collapsedRail->setGeometry(main, 0, DailyHandoffLayout::railWidth(w, true), h);
    if (!m_railCollapsed || sliding) {
        const int context = DailyHandoffLayout::railWidth(w, false);
        m_context->setPanelWidth(context);
        connectContextCollapse();
        m_context->setGeometry(main, 0, context, h);
    }
    if (m_railCollapsed)
        m_collapsedRail->raise();
    m_scrim->setGeometry(0, 0, main, h);
    const QPoint origin = DailyHandoffLayout::composerOrigin(main);
    m_quick->setGeometry(QRect(origin, QSize(DailyHandoffLayout::composerWidth(main), std::max(120, m_quick->sizeHint().height()))));
    if (m_locator) {
        m_locator->setGeometry(QRect(QPoint(0, DailyHandoffLayout::headerHeight), DailyHandoffLayout::locatorSize(main, h)));
        m_locator->raise();
    }
}

void DailyHandoffView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPage();
}

void DailyHandoffView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self)
            self->revealAIReportIfNeeded();
    });
}

void DailyHandoffView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_composer.isPresented)
            closeComposer();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- reveal ---

void DailyHandoffView::setReportRevealRequest(int value)
{
    if (m_revealRequest == value)
        return;
    m_revealRequest = value;
    revealAIReportIfNeeded();
}

void DailyHandoffView::revealAIReportIfNeeded()
{
    if (m_handledReveal >= m_revealRequest || !m_store.dailyClose().dailyHandoffReport())
        return;
    m_handledReveal = m_revealRequest;
    QWidget* block = m_facts->aiReport();
    QWidget* content = m_reportScroll->widget();
    content->adjustSize();
    QScrollBar* bar = m_reportScroll->verticalScrollBar();
    const int top = block->mapTo(content, QPoint(0, 0)).y();
    QPointer<QScrollBar> held(bar);
    DailyHandoffMotion::run(bar, bar->value(), std::clamp(top, bar->minimum(), bar->maximum()), DailyHandoffMotion::revealMs,
        AppEasing::easeInOut(), [held](double value) {
            if (held)
                held->setValue(int(std::lround(value)));
        });
}

// --- save bar ---

void DailyHandoffView::refreshSaveBar()
{
    const bool failed = m_store.persistenceState().isSaveFailed();
    m_saveWarning->setVisible(DailyHandoffSaveBar::showsWarning(failed, m_completionRefused));
    m_completeButton->setEnabled(DailyHandoffSaveBar::isEnabled(m_options.allowsCompletion, m_store.dailyClose().dailyHandoffDraft()));
}

void DailyHandoffView::complete()
{
    if (!DailyHandoffSaveBar::isEnabled(m_options.allowsCompletion, m_store.dailyClose().dailyHandoffDraft()))
        return;
    if (m_options.onComplete) {
        m_options.onComplete();
        return;
    }
    QPointer<DailyHandoffView> self(this);
    const bool saved = m_store.dailyClose().completeDailyHandoff(m_store.now(), m_store.calendar());
    // A refusal that changed nothing still says the save did not happen.
    if (self && !saved && m_store.dailyClose().dailyHandoffDraft()) {
        m_completionRefused = true;
        refreshSaveBar();
    }
}

// --- locator ---

void DailyHandoffView::refreshLocator()
{
    const auto& source = m_store.dailyClose().dailyHandoffSource();
    const bool shows = source && source->phase == DailyHandoffSourceState::Phase::overlay && m_options.makeSourceLocator;
    // The layer moves in from the leading edge while it fades in, and leaves the same way.
    const auto slide = [this](QWidget* layer, bool in) {
        QPointer<QWidget> held(layer);
        const int span = std::max(1, layer->width());
        DailyHandoffMotion::fade(layer, in, DailyHandoffMotion::locatorMs, in ? std::function<void()>() : [held] {
            if (held)
                held->deleteLater();
        });
        DailyHandoffMotion::run(layer, in ? 1.0 : 0.0, in ? 0.0 : 1.0, DailyHandoffMotion::locatorMs, AppEasing::easeOut(),
            [held, span](double away) {
                if (held)
                    held->move(-int(std::lround(away * span)), DailyHandoffLayout::headerHeight);
            });
    };
    if (shows && !m_locator) {
        m_locator = m_options.makeSourceLocator(m_store, this);
        if (m_locator) {
            layoutPage();
            slide(m_locator, true);
        }
    } else if (!shows && m_locator) {
        QWidget* leaving = m_locator;
        m_locator = nullptr;
        slide(leaving, false);
    }
}

// --- composer ---

void DailyHandoffView::presentComposer()
{
    m_composer.target.reset();
    m_composer.isPresented = true;
    m_quick->setDraft(m_composer.draft);
    m_quick->setShowsDestinationPicker(!m_editingItemID);
    layoutPage();
    m_scrim->raise();
    m_quick->raise();
    DailyHandoffMotion::fade(m_scrim, true, DailyHandoffMotion::composerMs);
    fadeComposer(true);
    if (m_locator)
        m_locator->raise();
    QTimer::singleShot(0, m_quick, [quick = QPointer(m_quick)] {
        if (quick && quick->isVisible())
            quick->focusTitle();
    });
}

void DailyHandoffView::openComposer(DayPlanDestination destination)
{
    m_editingItemID.reset();
    m_composer.draft = DayPlanComposerState { QString(), std::nullopt, destination, std::nullopt };
    presentComposer();
}

void DailyHandoffView::openWeeklyTodoComposer(const ProjectWeeklyContext& context)
{
    m_editingItemID.reset();
    m_composer.draft = DayPlanComposerState { QString(), context.projectID, DayPlanDestination::task, std::nullopt };
    presentComposer();
}

void DailyHandoffView::openEditor(const DailyReviewDraftItem& item, DayPlanDestination destination)
{
    m_editingItemID = item.id();
    m_composer.draft = DayPlanComposerState { item.title(), item.projectID(), destination, item.id() };
    presentComposer();
}

void DailyHandoffView::openSourceTodoEditor(const ActionTodo& todo)
{
    const auto core = m_store.dailyClose().dailyReviewCoreTodo();
    openEditor(DailyReviewDraftItem { todo }, core && core->id == todo.id ? DayPlanDestination::core : DayPlanDestination::task);
}

void DailyHandoffView::closeComposer()
{
    if (m_quick->titleField()->hasFocus())
        m_quick->titleField()->clearFocus();
    m_editingItemID.reset();
    m_composer.isPresented = false;
    m_composer.target.reset();
    fadeComposer(false);
    DailyHandoffMotion::fade(m_scrim, false, DailyHandoffMotion::composerMs);
}

void DailyHandoffView::fadeComposer(bool in)
{
    if (!in && m_quick->isHidden())
        return;
    // What reads open composers, and the keyboard's keeper, see a fading one as gone.
    m_quick->setProperty("leaving", !in);
    // A fade that replaces an unfinished one starts where that one stood.
    double from = in ? 0.0 : 1.0;
    if (auto* running = qobject_cast<ScaleFadeEffect*>(m_quick->graphicsEffect()))
        from = running->opacity();
    for (auto* old : m_quick->findChildren<QVariantAnimation*>(QStringLiteral("dailyHandoffMotion"), Qt::FindDirectChildrenOnly))
        old->stop();
    if (in)
        m_quick->show();
    // The composer's shadow is drawn with it while it fades (an opacity effect would take the
    // place of its shadow), and cast again once it stands still.
    auto* effect = new ScaleFadeEffect(QPointF(0.5, 0.5), m_quick);
    if (const auto shadow = m_quick->shadowLook())
        effect->setShadow(*shadow, m_quick->cornerRadius());
    effect->setOpacity(from);
    m_quick->setGraphicsEffect(effect);
    QPointer<ScaleFadeEffect> held(effect);
    QPointer<DayPlanQuickComposer> target(m_quick);
    DailyHandoffMotion::run(m_quick, from, in ? 1.0 : 0.0, DailyHandoffMotion::composerMs, AppEasing::easeOut(),
        [held](double value) {
            if (held)
                held->setOpacity(value);
        },
        [target, held, in] {
            if (target && held && target->graphicsEffect() == held) {
                target->restoreShadow();
                if (!in)
                    target->hide();
            }
        });
}

std::vector<DailyReviewDraftItem> DailyHandoffView::taskItems() const
{
    return DailyReviewQueue::taskItems(m_store.dailyClose().dailyHandoffDraft(), m_store.dayPlan().actionTodos());
}

void DailyHandoffView::saveComposer()
{
    if (!m_composer.isPresented)
        return;
    m_composer.draft = m_quick->draft();
    const DayPlanComposerState draft = m_composer.draft;
    const QString title = draft.title.trimmed();
    if (title.isEmpty()) {
        m_quick->focusTitle();
        return;
    }
    if (!m_editingItemID) {
        if (m_store.dailyClose().createDailyReviewTodo(title, draft.projectID, draft.destination, std::int64_t(taskItems().size())))
            closeComposer();
        return;
    }
    const QUuid id = *m_editingItemID;
    const auto& todos = m_store.dayPlan().actionTodos();
    const bool stored = std::any_of(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == id; });
    if (stored) {
        m_store.dayPlan().updateActionTodo(id, title, draft.projectID, m_store.now());
        // Only a rename the store now holds closes the editor.
        const auto& after = m_store.dayPlan().actionTodos();
        const auto found = std::find_if(after.begin(), after.end(), [&](const ActionTodo& t) { return t.id == id; });
        if (found != after.end() && found->title == title && found->projectID == draft.projectID)
            closeComposer();
        return;
    }
    if (updateDraftTodo(id, title, draft.projectID))
        closeComposer();
}

bool DailyHandoffView::updateDraftTodo(const QUuid& itemID, const QString& title, const std::optional<QUuid>& projectID)
{
    auto draft = m_store.dailyClose().dailyHandoffDraft();
    if (!draft || !DailyReviewDraftTodoEditor::update(*draft, itemID, title, projectID))
        return false;
    m_store.dailyClose().setDailyHandoffDraft(std::move(draft));
    return true;
}

// --- queue ---

void DailyHandoffView::demoteCore(const DailyReviewDraftItem& item)
{
    if (item.isExisting()) {
        m_store.dailyClose().moveDailyReviewItem(item.id(), DayPlanDestination::task, 0);
        return;
    }
    const auto& draft = m_store.dailyClose().dailyHandoffDraft();
    if (!draft)
        return;
    if (auto changed = DailyReviewQueue::demotingNewCore(*draft, QUuid::createUuid()))
        m_store.dailyClose().setDailyHandoffDraft(std::move(changed));
}

void DailyHandoffView::removeItem(const DailyReviewDraftItem& item)
{
    if (item.isExisting()) {
        m_store.dailyClose().removeDailyReviewTodo(item.id());
        return;
    }
    if (const auto& draft = m_store.dailyClose().dailyHandoffDraft())
        m_store.dailyClose().setDailyHandoffDraft(DailyReviewQueue::removingNewItem(*draft, item.id()));
}

// --- drag and drop ---

void DailyHandoffView::refreshDrag()
{
    m_queue->refresh();
    m_context->refreshCards();
}

QMimeData* DailyHandoffView::beginDrag(const QUuid& id)
{
    m_draggingTodoID = id;
    m_dragTarget.reset();
    QPointer<DailyHandoffView> self(this);
    m_dragCleanup.start([self, id] {
        if (self && self->m_draggingTodoID == id) {
            self->m_draggingTodoID.reset();
            self->m_dragTarget.reset();
            self->refreshDrag();
        }
    });
    auto* data = new QMimeData;
    data->setText(Json::uuidText(id));
    // The source card is still in its press handler: redraw after it.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->refreshDrag();
    });
    return data;
}

void DailyHandoffView::dragStep(const QUuid& id, double verticalTranslation)
{
    m_draggingTodoID = id;
    m_dragTarget = DayPlanSelectedTaskDragTarget::target(
        id, verticalTranslation, DailyReviewQueue::rowStride, DailyReviewQueue::ids(taskItems()));
    m_queue->refresh();
}

void DailyHandoffView::setDragTarget(std::optional<DayPlanDragTarget> target)
{
    if (m_dragTarget == target)
        return;
    m_dragTarget = std::move(target);
    m_queue->refresh();
}

void DailyHandoffView::performDrop()
{
    const auto dragged = m_draggingTodoID;
    const auto target = m_dragTarget;
    m_draggingTodoID.reset();
    m_dragTarget.reset();
    if (dragged && target) {
        if (target->kind == DayPlanDragTarget::Kind::core)
            m_store.dailyClose().moveDailyReviewItem(*dragged, DayPlanDestination::core, DailyCloseStore::dailyReviewQueueEnd);
        else
            m_store.dailyClose().moveDailyReviewItem(*dragged, DayPlanDestination::task, target->index);
    }
    refreshDrag();
}
