#include "ui/shell/AppShellView.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/controls/ButtonReturnKey.h"
#include "ui/controls/TabScrollFollower.h"

#include "core/StorageProblem.h"

#include "app/focus/FocusStore.h"
#include "app/onboarding/FirstShellGuide.h"
#include "app/onboarding/GettingStartedProgressStore.h"
#include "app/shell/IvraHosting.h"
#include "app/shell/ShellStoreOperations.h"
#include "app/preferences/PreferenceStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "ui/shell/BottomStatusBarView.h"
#include "ui/shell/BubbleClearance.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/dailyclose/DailyHandoffSourceReturnBar.h"
#include "ui/ivra/IvraGlobalOverlay.h"
#include "ui/onboarding/FirstShellGuideOverlay.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/onboarding/OnboardingResources.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/SidebarPresentation.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/TopToolbarPresentation.h"
#include "ui/shell/TopToolbarView.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/shell/WindowTitleBarView.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"

#include "capture/CaptureSessionProblem.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Weekly feedback and the week plan are one page whose mode differs.
ShellSection pageBranch(ShellSection section)
{
    return section == ShellSection::weeklyFeedback ? ShellSection::weekPlan : section;
}

} // namespace

AppShellView::AppShellView(AppStore& store, ShellPages pages, IvraRuntime* ivraRuntime, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_pages(std::move(pages))
{
    TabScrollFollower::install();
    ButtonReturnKey::install();
    if (ivraRuntime) {
        m_ivra = ivraRuntime;
    } else {
        // A window without its own companion: no storage, every turn unavailable.
        m_ownedIvra = std::make_unique<IvraRuntime>();
        m_ivra = m_ownedIvra.get();
    }

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_titleBar = new WindowTitleBarView(this);
    KeyboardKeeper::markPanel(m_titleBar);
    body->addWidget(m_titleBar);
    m_layers = new QStackedWidget(this);
    body->addWidget(m_layers, 1);

    m_workbench = new QWidget(m_layers);
    auto* column = new QVBoxLayout(m_workbench);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Shown by itself while a close's source is looked at in the full time flow.
    auto* returnBar = new DailyHandoffSourceReturnBar(store.dailyClose(), m_workbench);
    KeyboardKeeper::markPanel(returnBar);
    column->addWidget(returnBar);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new SidebarView(m_workbench);
    KeyboardKeeper::markPanel(m_sidebar);
    row->addWidget(m_sidebar);
    m_contentColumn = new QVBoxLayout;
    m_contentColumn->setContentsMargins(0, 0, 0, 0);
    m_contentColumn->setSpacing(0);
    row->addLayout(m_contentColumn, 1);
    column->addLayout(row, 1);
    m_statusBar = new BottomStatusBarView([&store] { return store.now(); }, m_workbench);
    KeyboardKeeper::markPanel(m_statusBar);
    column->addWidget(m_statusBar);
    m_layers->addWidget(m_workbench);
    m_ivraOverlay = new IvraGlobalOverlay(m_store, *m_ivra, ivraActions(), m_workbench);
    KeyboardKeeper::markPanel(m_ivraOverlay);
    // The bubble lies over the page, which keeps its height; what scrolls under it can be
    // scrolled clear of it.
    connect(m_ivraOverlay, &IvraGlobalOverlay::bubbleRectChanged, this, &AppShellView::queueBubbleRoom);

    // The settings page is made each time settings open and dropped when they close.
    m_settingsPage = new QWidget(m_layers);
    auto* settingsLayout = new QVBoxLayout(m_settingsPage);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    m_layers->addWidget(m_settingsPage);

    connect(m_sidebar, &SidebarView::sectionClicked, this, [this](ShellSection section) {
        // The sidebar keeps the keyboard on the entry acted on.
        const bool outer = std::exchange(m_selectingFromSidebar, true);
        selectSection(section);
        m_selectingFromSidebar = outer;
    });
    m_gettingStartedProgress
        = new GettingStartedProgressStore(m_store.userDefaults(), GettingStartedGuideContent::allTopicIDs(), this);
    const auto showNextTopic = [this] {
        const auto next = m_gettingStartedProgress->nextTopic();
        m_sidebar->setNextTopicTitle(next ? std::optional(next->title) : std::nullopt);
    };
    showNextTopic();
    connect(m_gettingStartedProgress, &GettingStartedProgressStore::changed, this, showNextTopic);
    connect(m_sidebar, &SidebarView::gettingStartedClicked, this, [this] {
        // The entry opened the sheet: the keyboard comes back to it when the sheet closes,
        // also after a click (the entry takes focus only from Tab).
        if (QWidget* entry = m_sidebar->gettingStartedEntry(); entry && entry->isVisible())
            entry->setFocus(Qt::OtherFocusReason);
        presentGettingStarted();
    });
    connect(m_statusBar, &BottomStatusBarView::actionTriggered, this, [this](BottomStatusBarPresentation::Action action) {
        using Action = BottomStatusBarPresentation::Action;
        const QDateTime now = m_store.now();
        switch (action) {
        case Action::pauseFocus:
            ShellStoreOperations::pauseFocus(m_store, now);
            break;
        case Action::resumeFocus:
            ShellStoreOperations::resumeFocus(m_store, now);
            break;
        case Action::endFocus:
            ShellStoreOperations::endFocus(m_store, now);
            break;
        case Action::resumeTracking:
            // Read again at the tap: the label may be older than the state.
            if (m_store.timeline().isTrackingPaused())
                ShellStoreOperations::resumeTracking(m_store);
            else
                m_store.setSelectedSection(ShellSection::focus);
            break;
        case Action::endBreak:
            m_store.focus().endManualBreak(now);
            break;
        case Action::openFocus:
            if (m_store.timeline().isTrackingPaused())
                ShellStoreOperations::resumeTracking(m_store);
            else
                m_store.setSelectedSection(ShellSection::focus);
            break;
        }
    });

    connect(&m_store, &AppStore::selectedSectionChanged, this, &AppShellView::sectionChanged);
    connect(&m_store, &AppStore::isSettingsPresentedChanged, this, &AppShellView::settingsChanged);
    connect(&m_store.settings(), &SettingsStore::requestedSettingsCategoryChanged, this, [this] {
        const auto requested = m_store.settings().requestedSettingsCategory();
        if (!requested)
            return;
        m_selectedSettingsCategory = *requested;
        if (m_settingsView)
            m_settingsView->restore(*requested);
    });
    connect(&m_store.timeline(), &TimelineStore::todayFlowChanged, this, &AppShellView::dayChanged);
    connect(&m_store.focus(), &FocusStore::focusChanged, this, &AppShellView::updateStatusBar);
    connect(&m_store.timeline(), &TimelineStore::isTrackingPausedChanged, this, &AppShellView::updateStatusBar);
    connect(&m_store.timeline(), &TimelineStore::activityCaptureStatusChanged, this, &AppShellView::updateStatusBar);
    // A preferences file changed from outside and left unread is said as at a start.
    connect(&m_store.userDefaults(), &PreferenceStore::fileProblemChanged, this, &AppShellView::updateStatusBar);
    connect(&m_store.timeline(), &TimelineStore::currentDayBlocksChanged, this, &AppShellView::updateStatusBar);
    connect(&m_store.timeline(), &TimelineStore::pendingReviewCompletionChanged, this, &AppShellView::reportPendingReviewCompletion);
    connect(&m_store.dailyClose(), &DailyCloseStore::dailyHandoffRouteChanged, this, [this] {
        if (m_store.selectedSection() == ShellSection::dailyShutdown)
            rebuildPage(ShellSection::dailyShutdown);
        synchronizeIvra();
    });
    // When a close's source comes into the full time flow, the flow is brought to it; the
    // request runs after the operation that opened the trip has selected the source block.
    const auto followSourceTrip = [this] {
        const bool trip = DailyHandoffSourceReturnBar::isShown(m_store.dailyClose());
        const bool began = trip && !m_wasDailyHandoffSourceTrip;
        m_wasDailyHandoffSourceTrip = trip;
        if (began)
            QMetaObject::invokeMethod(this, [this] { m_store.dailyClose().focusDailyHandoffSourceIfNeeded(); }, Qt::QueuedConnection);
    };
    connect(&m_store.dailyClose(), &DailyCloseStore::dailyHandoffRouteChanged, this, followSourceTrip);
    connect(&m_store.dailyClose(), &DailyCloseStore::dailyHandoffSourceChanged, this, followSourceTrip);
    connect(&m_store.weekPlan(), &WeekPlanStore::weekPlanModeChanged, this, [this] {
        if (m_store.weekPlan().weekPlanMode() != WeekPlanMode::feedback)
            m_store.weekPlan().resetWeeklyFeedbackReport();
        synchronizeIvra();
    });
    connect(&m_store.weekPlan(), &WeekPlanStore::weeklyFeedbackReportPhaseChanged, this, &AppShellView::synchronizeIvra);
    connect(&m_store.dailyClose(), &DailyCloseStore::dailyHandoffReportPhaseChanged, this, [this] {
        const ReportPhase previous = m_dailyReportPhase;
        m_dailyReportPhase = m_store.dailyClose().dailyHandoffReportPhase();
        synchronizeIvra();
        const bool ready = m_dailyReportPhase == ReportPhase::ready;
        if (IvraHosting::announcesReportReady(previous == ReportPhase::loading, ready,
                m_store.dailyClose().dailyHandoffReport().has_value(),
                m_store.dailyClose().dailyHandoffReportErrorCategory().has_value(), m_store.dailyClose().dailyHandoffDraft().has_value()))
            m_ivra->send({ IvraRuntimeEvent::DailyReviewReportReady { m_store.dailyClose().dailyHandoffDraft()->localDateKey } });
    });
    connect(&m_store.weekPlan(), &WeekPlanStore::weekPlanWeekKeyChanged, this, &AppShellView::synchronizeIvra);

    m_dailyReportPhase = m_store.dailyClose().dailyHandoffReportPhase();
    rebuildPage(m_store.selectedSection());
    m_sidebar->setDisplayedSection(m_store.selectedSection());
    settingsChanged();
    m_shownDay = m_store.timeline().todayFlow().date;
    m_pendingCount = int(m_store.timeline().todayFlow().summary.pendingCount);
    dayChanged();
    updateStatusBar();
    m_wasDailyHandoffSourceTrip = DailyHandoffSourceReturnBar::isShown(m_store.dailyClose());
    m_store.dailyClose().focusDailyHandoffSourceIfNeeded();
    synchronizeIvra();

    m_firstShellGuide = new FirstShellGuideStore(m_store.userDefaults(), this);
    connect(m_firstShellGuide, &FirstShellGuideStore::changed, this, [this] { followFirstShellGuide(true); });
    followFirstShellGuide(false);
}

AppShellView::~AppShellView() = default;

GettingStartedModal* AppShellView::gettingStartedSheet() const
{
    return m_gettingStarted;
}

FirstShellGuideOverlay* AppShellView::firstShellGuideOverlay() const
{
    return m_guideOverlay;
}

namespace {

void placeFirstShellGuide(QWidget* overlay, QWidget* titleDim, const QWidget* shell)
{
    overlay->setGeometry(shell->rect());
    overlay->setMask(QRegion(shell->rect()).subtracted(QRegion(0, 0, shell->width(), WindowTitleBarView::height)));
    overlay->raise();
    if (titleDim) {
        titleDim->setGeometry(0, 0, shell->width(), WindowTitleBarView::height);
        titleDim->raise();
    }
}

// The guide's dimming over the title strip: drawn like the rest of it, but the strip's
// window controls (move, minimise, close) stay in reach.
class GuideTitleDim final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor dim = AppColor::canvas();
        dim.setAlphaF(0.82);
        painter.fillRect(rect(), dim);
    }
};

} // namespace

void AppShellView::followFirstShellGuide(bool animated)
{
    const auto presentation = m_firstShellGuide->presentation();
    if (!presentation) {
        if (m_guideOverlay) {
            m_guideOverlay->hide();
            m_guideOverlay->deleteLater();
            m_guideOverlay = nullptr;
        }
        if (m_guideTitleDim)
            m_guideTitleDim->deleteLater();
        return;
    }
    if (!m_guideOverlay) {
        // Over the title strip too, so the entry lies at the spotlight's rectangle; the strip
        // is dimmed by a layer that takes no input, so its controls keep working.
        m_guideOverlay = new FirstShellGuideOverlay(OnboardingResources::portrait(), this);
        m_guideTitleDim = new GuideTitleDim(this);
        m_guideTitleDim->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_guideTitleDim->setObjectName(QStringLiteral("firstShellGuideTitleDim"));
        placeFirstShellGuide(m_guideOverlay, m_guideTitleDim, this);
        // Step 1 tells capture's problem as it stands now.
        connect(&m_store.timeline(), &TimelineStore::activityCaptureStatusChanged, m_guideOverlay, [this] { followFirstShellGuide(false); });
        connect(m_guideOverlay, &FirstShellGuideOverlay::actionTriggered, this, [this] {
            if (m_firstShellGuide->step() == FirstShellGuideStep::zedeRivi) {
                m_firstShellGuide->advance();
            } else {
                // The sheet opens as from the sidebar's entry, which takes the keyboard back.
                if (QWidget* entry = m_sidebar->gettingStartedEntry(); entry && entry->isVisible())
                    entry->setFocus(Qt::OtherFocusReason);
                m_firstShellGuide->complete();
                presentGettingStarted();
            }
        });
    }
    const auto& problem = m_store.timeline().activityCaptureStatus().sessionProblem;
    m_guideOverlay->setPresentation(*presentation,
        FirstShellGuideLayout::detail(presentation->step,
            problem ? std::optional(captureSessionProblemText(*problem)) : std::nullopt),
        animated);
    placeFirstShellGuide(m_guideOverlay, m_guideTitleDim, this);
    m_guideOverlay->setVisible(m_layers->currentWidget() == m_workbench);
    if (m_guideTitleDim)
        m_guideTitleDim->setVisible(m_guideOverlay->isVisibleTo(this));
}

void AppShellView::raiseDailyReviewReportRevealRequest()
{
    Q_EMIT dailyReviewReportRevealRequestChanged(++m_dailyReviewReportRevealRequest);
}

bool AppShellView::isShowingSettings() const
{
    return m_layers->currentWidget() == m_settingsPage;
}

void AppShellView::sectionChanged()
{
    const ShellSection section = m_store.selectedSection();
    m_sidebar->setDisplayedSection(section);
    if (!m_hasPage || pageBranch(section) != pageBranch(m_pageSection) || section == ShellSection::settings)
        rebuildPage(section);
    m_pageSection = section;
    // Whatever else set the section, the store loads that section's data, once.
    if (!m_selectingSection && !m_store.isSelectingShellSection())
        ShellStoreOperations::selectShellSection(m_store, section, m_store.now(), m_store.calendar());
    synchronizeIvra();
}

void AppShellView::selectSection(ShellSection section)
{
    const bool outer = m_selectingSection;
    m_selectingSection = true;
    ShellStoreOperations::selectShellSection(m_store, section, m_store.now(), m_store.calendar());
    m_selectingSection = outer;
}

void AppShellView::settingsChanged()
{
    const bool presented = m_store.isSettingsPresented();
    if (presented && !m_settingsView) {
        // The window's own holder, also while another program's window is in front.
        m_beforeSettings = window()->focusWidget();
        SettingsView::CategoryBinding binding;
        binding.get = [this] { return m_selectedSettingsCategory; };
        binding.set = [this](SettingsCategory category) { m_selectedSettingsCategory = category; };
        m_settingsView = new SettingsView(m_store, std::move(binding), {}, m_settingsPage);
        KeyboardKeeper::markPanel(m_settingsView);
        if (m_revealsVisualAssist)
            m_settingsView->revealVisualAssist();
        m_settingsPage->layout()->addWidget(m_settingsView);
    } else if (!presented && m_settingsView) {
        m_settingsView->hide();
        m_settingsView->deleteLater();
        m_settingsView = nullptr;
    }
    // The workbench stays built under the settings page, so its page keeps its state.
    m_layers->setCurrentWidget(presented ? m_settingsPage : m_workbench);
    if (m_guideOverlay)
        m_guideOverlay->setVisible(!presented);
    if (m_guideTitleDim)
        m_guideTitleDim->setVisible(m_guideOverlay && !presented);
    if (presented) {
        m_settingsView->setFocus(Qt::OtherFocusReason);
    } else if (m_beforeSettings) {
        // After the window's keyboard rule has answered the closing page.
        QTimer::singleShot(0, this, [back = std::exchange(m_beforeSettings, nullptr)] {
            if (KeyboardKeeper::isSensibleHolder(back) && QApplication::focusWidget() != back)
                back->setFocus(Qt::OtherFocusReason);
        });
    }
}

void AppShellView::queueBubbleRoom()
{
    if (m_bubbleRoomQueued)
        return;
    m_bubbleRoomQueued = true;
    // After the layouts of this turn have placed the areas.
    QTimer::singleShot(0, this, [this] {
        m_bubbleRoomQueued = false;
        giveScrollingRoomForBubble();
    });
}

void AppShellView::giveScrollingRoomForBubble()
{
    if (!m_page)
        return;
    const QRect bubble = m_ivraOverlay && m_ivraOverlay->isVisible() ? m_ivraOverlay->bubbleRect() : QRect();
    // One walk of the page's widgets for both.
    const QList<QScrollArea*> areas = m_page->findChildren<QScrollArea*>();
    BubbleClearance::apply(areas, m_page, m_workbench, bubble);
    // An area shown, resized or given new content later asks again.
    for (QScrollArea* area : areas) {
        area->installEventFilter(this);
        area->viewport()->installEventFilter(this);
    }
}

bool AppShellView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::ChildAdded:
    case QEvent::LayoutRequest:
        if (m_page && watched->isWidgetType())
            queueBubbleRoom();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void AppShellView::rebuildPage(ShellSection section)
{
    // The window's holder, also while another program is in front: a page made again in its
    // place starts on its first control, not on whatever control Qt finds after the old one.
    QWidget* holder = window()->focusWidget();
    // A page chosen elsewhere (the top panel, the tray, a guide) while the sidebar holds the
    // keyboard starts on its first control too: the sidebar's entry was not acted on.
    const bool pageHeld = (m_page && m_page->isAncestorOf(holder))
        || (m_page && !m_selectingFromSidebar && m_sidebar && m_sidebar->isAncestorOf(holder));
    if (m_page) {
        m_contentColumn->removeWidget(m_page);
        m_page->deleteLater();
        m_page = nullptr;
        m_toolbar = nullptr;
    }
    if (section == ShellSection::zedeRivi)
        m_page = makeTimeFlowPage();
    else if (section == ShellSection::dailyShutdown && m_store.dailyClose().dailyHandoffRoute() == DailyHandoffRoute::hidden)
        m_page = new QWidget(m_workbench); // no handoff to show: the column stays empty
    else
        m_page = m_pages.makeSection(section, m_store, m_workbench);
    KeyboardKeeper::markPanel(m_page);
    m_contentColumn->addWidget(m_page, 1);
    m_page->installEventFilter(this);
    queueBubbleRoom();
    if (m_ivraOverlay)
        m_ivraOverlay->raise();
    m_pageSection = section;
    m_hasPage = true;
    if (m_toolbar)
        m_toolbar->setDay(m_store.timeline().todayFlow().summary.dateTitle, m_store.timeline().todayFlow().date);
    if (pageHeld && m_workbench->isVisible()) {
        // Shown now, so it may hold the keyboard; the window's rule hands it to the page's
        // first control (at once, or as the window comes forward).
        m_page->show();
        m_page->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* AppShellView::makeTimeFlowPage()
{
    auto* page = new QWidget(m_workbench);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new TopToolbarView([this] { return m_store.now(); }, m_store.calendar(), page);
    KeyboardKeeper::markPanel(m_toolbar);
    column->addWidget(m_toolbar);
    connect(m_toolbar, &TopToolbarView::dateChosen, this, [this](const QDateTime& date) {
        const QDateTime now = m_store.now();
        const Calendar calendar = m_store.calendar();
        const auto choice = TopToolbarPresentation::choose(date, now, calendar);
        ShellStoreOperations::loadZedeRiviDay(m_store, choice.day, choice.followsCurrentEvidenceDay, now, calendar);
    });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(AppSpacing::x4, 0, AppSpacing::x4, AppSpacing::x3);
    row->setSpacing(AppSpacing::x4);
    QWidget* today = m_pages.makeToday(m_store, page);
    QWidget* drawer = m_pages.makeDetailDrawer(m_store, page);
    KeyboardKeeper::markPanel(today);
    KeyboardKeeper::markPanel(drawer);
    row->addWidget(today, 1);
    row->addWidget(drawer, 0);
    column->addLayout(row, 1);
    return page;
}

void AppShellView::dayChanged()
{
    const TodayZedeRiviViewState& day = m_store.timeline().todayFlow();
    if (m_toolbar)
        m_toolbar->setDay(day.summary.dateTitle, day.date);
    updateStatusBar();
    const bool dateChanged = day.date != m_shownDay;
    const bool countChanged = int(day.summary.pendingCount) != m_pendingCount;
    m_shownDay = day.date;
    m_pendingCount = int(day.summary.pendingCount);
    if (dateChanged)
        m_store.dailyClose().cancelDailyHandoffIfReviewedDayChanged(m_store.calendar());
    if (dateChanged || countChanged)
        synchronizeIvra();
}

void AppShellView::updateStatusBar()
{
    BottomStatusBarPresentation::Input input;
    input.hasActiveFocus = ShellStoreOperations::hasActiveFocus(m_store);
    input.focusPhase = m_store.focus().focus().phase();
    input.activeSession = m_store.focus().focus().activeSession;
    input.isTrackingPaused = m_store.timeline().isTrackingPaused();
    input.hasRecordingBlock = m_store.timeline().currentRecordingBlock().has_value();
    // An open away block is today's while the user is away: then nothing is being recorded.
    const std::vector<TimeBlock>& today = m_store.timeline().currentDayBlocks();
    input.isCapturing = m_store.timeline().activityCaptureStatus().isRunning && !input.isTrackingPaused
        && std::none_of(today.begin(), today.end(),
            [](const TimeBlock& b) { return b.state == TimeBlockState::idle && !b.endAt; });
    input.storageProblem = StorageProblems::shownFor(m_store.timeline().activityCaptureStatus());
    input.preferencesProblem = m_store.userDefaults().problem();
    // A rest ended at this very moment is over, though its end still counts as inside it.
    const QDateTime at = m_store.now();
    if (const auto rest = m_store.focus().manualBreak(at); rest && rest->endedAt > at)
        input.manualBreak = rest;
    m_statusBar->setInput(input);
}

void AppShellView::invokeWeeklyFeedback()
{
    m_ivra->send({ IvraRuntimeEvent::CurrentInvitationAction { IvraInvitationReceiptDisposition::invoked } });
    m_store.weekPlan().retryWeeklyFeedbackReport(m_store.now(), m_store.calendar());
}

IvraGlobalOverlay::Actions AppShellView::ivraActions()
{
    using Event = IvraRuntimeEvent;
    using Disposition = IvraInvitationReceiptDisposition;
    IvraGlobalOverlay::Actions a;
    a.dismiss = [this] { m_ivra->send({ Event::DismissCurrent {} }); };
    a.recall = [this] { m_ivra->send({ Event::Recall {} }); };
    a.openPendingReview = [this] {
        m_ivra->send({ Event::CurrentInvitationAction { Disposition::openedSource } });
        m_store.timeline().openPendingReviewInbox();
    };
    a.openPendingReviewCompletion = [this] {
        m_ivra->send({ Event::CurrentInvitationAction { Disposition::openedSource } });
        m_store.openDailyHandoffFromPendingReviewCompletion(m_store.now(), m_store.calendar());
    };
    a.invokeDailyReview = [this] {
        m_ivra->send({ Event::CurrentInvitationAction { Disposition::invoked } });
        m_store.dailyClose().retryDailyHandoffReport(m_store.now(), m_store.calendar());
    };
    a.openDailyReviewReport = [this] {
        m_ivra->send({ Event::CurrentInvitationAction { Disposition::openedSource } });
        selectSection(ShellSection::dailyShutdown);
        raiseDailyReviewReportRevealRequest();
    };
    a.invokeWeeklyFeedback = [this] { invokeWeeklyFeedback(); };
    return a;
}

void AppShellView::synchronizeIvra()
{
    const Calendar calendar = m_store.calendar();
    IvraHosting::Situation situation;
    situation.section = m_store.selectedSection();
    situation.displayedDayKey = ActionFeedbackCalendar::dayKey(m_store.timeline().todayFlow().date, calendar);
    situation.pendingReviewCount = int(m_store.timeline().todayFlow().summary.pendingCount);
    situation.weekPlanWeekKey = m_store.weekPlan().weekPlanWeekKey();
    situation.weekPlanIsFeedback = m_store.weekPlan().weekPlanMode() == WeekPlanMode::feedback;
    situation.dailyHandoffComposing = m_store.dailyClose().dailyHandoffRoute() == DailyHandoffRoute::composing;
    if (m_store.dailyClose().dailyHandoffDraft())
        situation.dailyHandoffDraftDayKey = m_store.dailyClose().dailyHandoffDraft()->localDateKey;
    situation.dailyHandoffReportReady = m_store.dailyClose().dailyHandoffReportPhase() == ReportPhase::ready;
    situation.weeklyFeedbackReportReady = m_store.weekPlan().weeklyFeedbackReportPhase() == ReportPhase::ready;
    for (const IvraRuntimeEvent& event : IvraHosting::synchronization(situation))
        m_ivra->send(event);
}

void AppShellView::reportPendingReviewCompletion()
{
    const auto& completion = m_store.timeline().pendingReviewCompletion();
    if (!completion)
        return;
    const int hour = m_store.calendar().fields(m_store.now()).hour;
    m_ivra->send({ IvraRuntimeEvent::PendingReviewCompleted { completion->dayKey, IvraHosting::isLateHours(hour) } });
}

void AppShellView::presentGettingStarted()
{
    if (m_gettingStarted)
        return;
    m_gettingStarted = new GettingStartedModal(
        *m_gettingStartedProgress,
        [this](ShellSection section) {
            // The guide's one way into settings is its visual assistance topic.
            m_revealsVisualAssist = section == ShellSection::settings;
            selectSection(section);
            m_revealsVisualAssist = false;
        },
        this);
    connect(m_gettingStarted, &GettingStartedModal::dismissRequested, m_gettingStarted,
        [sheet = m_gettingStarted] { WindowSheetHost::dismiss(sheet); });
    m_sidebar->setGettingStartedPresented(true);
    WindowSheetHost::Options options;
    options.drawsCard = false;
    // 920 × 720 from a 760-high window on; below that it shrinks and scrolls.
    options.margin = 20;
    // Inside the window, over its scrim: the sidebar stays where it is, under the scrim.
    if (WindowSheetHost* host = WindowSheetHost::present(this, m_gettingStarted, options))
        connect(host, &WindowSheetHost::closed, this, [this] {
            m_sidebar->setGettingStartedPresented(false);
            // Once the host gave the keyboard back to what had it: where that is gone (a topic
            // changed the page), the sidebar's entry takes it, never nothing.
            QTimer::singleShot(0, this, [self = QPointer(this)] {
                if (!self || !self->isVisible())
                    return;
                QWidget* focused = QApplication::focusWidget();
                if (focused && self->window()->isAncestorOf(focused))
                    return;
                if (QWidget* entry = self->m_sidebar->gettingStartedEntry(); entry && entry->isVisible())
                    entry->setFocus(Qt::OtherFocusReason);
            });
        });
}

bool AppShellView::focusNextPrevChild(bool next)
{
    // An editor over its scrim keeps Tab, so the keyboard never reaches the sidebar or the
    // page under the scrim while what was typed there waits.
    if (QWidget* held = LayoutTabOrder::heldAreaOf(QApplication::focusWidget()); held && isAncestorOf(held))
        return LayoutTabOrder::cycleWithin(held, next) || QWidget::focusNextPrevChild(next);
    return QWidget::focusNextPrevChild(next);
}

void AppShellView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_store.isSettingsPresented()) {
        ShellStoreOperations::closeSettings(m_store);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppShellView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_guideOverlay)
        placeFirstShellGuide(m_guideOverlay, m_guideTitleDim, this);
}

QAbstractButton* AppShellView::closeSettingsButton() const
{
    return m_settingsView ? m_settingsView->categoryList()->returnButton() : nullptr;
}

void AppShellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::canvas());
}
