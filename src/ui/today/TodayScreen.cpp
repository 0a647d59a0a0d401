#include "ui/today/TodayScreen.h"

#include "ui/shell/WindowSheetHost.h"

#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/today/ActivityEventDetailModal.h"
#include "ui/today/NativeTimelineScrollView.h"
#include "ui/today/NativeTimelineSnapshotBuilder.h"
#include "ui/today/PendingReviewInbox.h"
#include "ui/today/TimelineHeaderView.h"
#include "ui/today/TimelinePlacement.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Paints the page's rounded corners in the colour around it, over everything else, and
// lets every click through.
class RoundedCorners : public QWidget {
public:
    explicit RoundedCorners(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), AppRadius::large, AppRadius::large);
        painter.fillPath(outside.subtracted(inside), AppColor::canvas());
    }
};

std::optional<QDateTime> earliest(std::optional<QDateTime> current, const QDateTime& candidate)
{
    if (!current || candidate < *current)
        return candidate;
    return current;
}

} // namespace

TodayScreen::TodayScreen(AppStore& store, QWidget* parent)
    : TodayScreen(std::make_unique<AppStoreTodayScreenStore>(store), parent)
{
}

TodayScreen::TodayScreen(std::unique_ptr<TodayScreenStore> store, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_header(new TimelineHeaderView)
    , m_timelineContainer(new QWidget)
    , m_timeline(new NativeTimelineScrollView(m_store->calendar(), m_timelineContainer))
{
    setMinimumWidth(minimumPageWidth);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, AppColor::workbench());
    setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_timelineContainer, 1);
    m_timelineContainer->installEventFilter(this);
    auto* corners = new RoundedCorners(this);
    corners->raise();
    connect(m_store.get(), &TodayScreenStore::changed, this, &TodayScreen::refresh);
    connect(m_timeline, &NativeTimelineScrollView::viewportWidthChanged, m_header,
        [this](double width) { m_header->setLaneWidth(static_cast<int>(width)); });
    refresh();
}

TodayScreen::~TodayScreen()
{
    if (m_sheet)
        WindowSheetHost::dismiss(m_sheet);
}

NativeTimelineCallbacks TodayScreen::makeCallbacks()
{
    NativeTimelineCallbacks callbacks;
    QPointer<TodayScreen> self(this);
    callbacks.selectActivity = [self](const QUuid& id, const QPointF&) {
        if (self)
            self->openActivitySheet(id);
    };
    callbacks.selectBlock = [self](const QUuid& id) {
        if (!self)
            return;
        self->closeActivitySheet();
        self->m_store->selectBlockAndGenerateSuggestionIfRecording(id);
    };
    callbacks.toggleBlockSelection = [self](const QUuid& id) {
        if (!self)
            return;
        self->closeActivitySheet();
        self->m_store->toggleTimeBlockSelection(id);
    };
    callbacks.createManualBlock = [self](const QDateTime& from, const QDateTime& to) {
        if (!self)
            return;
        self->closeActivitySheet();
        self->m_store->createManualTimeBlock(from, to);
    };
    callbacks.resizeBlock = [self](const QUuid& id, const QDateTime& startAt, const QDateTime& endAt) {
        if (!self)
            return;
        self->closeActivitySheet();
        self->m_store->updateTimeBlockBoundary(id, startAt, endAt);
    };
    callbacks.classifyIdle = [self](const QUuid& id, const QString& option) {
        if (self)
            self->m_store->classifyIdleBlock(id, option);
    };
    callbacks.selectFocus = [self](const QUuid& id) {
        if (!self)
            return;
        self->closeActivitySheet();
        self->m_store->selectFocusSession(id);
    };
    return callbacks;
}

void TodayScreen::refresh()
{
    if (m_closedWindow.defer(*this))
        return;
    const TodayZedeRiviViewState& flow = m_store->todayFlow();
    const Calendar calendar = m_store->calendar();
    const QDateTime timelineNow = m_store->timelineNow();
    // A day load announces itself and its clock: the second finds nothing new to show.
    Inputs inputs { m_store->todayFlowRevision(), timelineNow, m_store->displaysToday(), m_store->selectedTimeBlockIDs(),
        m_store->timelineSelectionFocusRevision(), m_store->visiblePendingReviewCompletion(),
        m_store->pendingReviewCount(), calendar.timeZoneId() };
    if (inputs.revision != 0 && m_shownInputs == inputs)
        return;
    m_snapshot = NativeTimelineSnapshotBuilder::make(
        { &flow, timelineNow, inputs.displaysToday, inputs.selected, inputs.focusRevision }, calendar);
    m_shownInputs = std::move(inputs);

    std::optional<QDateTime> firstEvidence;
    for (const TimeBlock& block : flow.blocks)
        firstEvidence = earliest(firstEvidence, block.startAt);
    for (const ActivityEvent& event : flow.activityEvents)
        firstEvidence = earliest(firstEvidence, event.startAt);
    for (const FocusTimelineSession& session : flow.focusSessions)
        firstEvidence = earliest(firstEvidence, session.startedAt());
    for (const BreakSession& session : flow.breakSessions)
        firstEvidence = earliest(firstEvidence, session.startedAt);
    m_initialFocusDate = TimelineInitialScrollTarget::date(
        flow.date, timelineNow, m_store->wallClockNow(), firstEvidence, calendar);

    applySheetRules(flow);
    m_timeline->update(m_snapshot, m_initialFocusDate, makeCallbacks());
    updateBottomRow();
}

void TodayScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_closedWindow.takePending())
        refresh();
}

void TodayScreen::applySheetRules(const TodayZedeRiviViewState& flow)
{
    const Calendar calendar = m_store->calendar();
    if (m_sheet) {
        const bool otherDay = m_previousDate && !calendar.isSameDay(*m_previousDate, flow.date);
        const bool eventGone = std::none_of(flow.activityEvents.begin(), flow.activityEvents.end(),
            [&](const ActivityEvent& event) { return event.id == m_sheet->event().id; });
        const bool focusSelected
            = flow.selectedFocusSessionId && flow.selectedFocusSessionId != m_previousFocusSelection;
        if (otherDay || eventGone || focusSelected)
            closeActivitySheet();
    }
    m_previousDate = flow.date;
    m_previousFocusSelection = flow.selectedFocusSessionId;
}

void TodayScreen::openActivitySheet(const QUuid& id)
{
    const auto& events = m_store->todayFlow().activityEvents;
    const auto found
        = std::find_if(events.begin(), events.end(), [&](const ActivityEvent& e) { return e.id == id; });
    if (found == events.end())
        return;
    closeActivitySheet();
    m_sheet = new ActivityEventDetailModal(*found, m_store->calendar());
    // Inside the window, over its scrim, modal to it only.
    WindowSheetHost::present(this, m_sheet);
}

void TodayScreen::closeActivitySheet()
{
    if (!m_sheet)
        return;
    ActivityEventDetailModal* sheet = m_sheet;
    m_sheet = nullptr;
    sheet->close();
}

void TodayScreen::updateBottomRow()
{
    const auto completion = m_store->visiblePendingReviewCompletion();
    const auto presentation
        = completion ? std::nullopt : PendingReviewInboxPresentation::make(m_store->pendingReviewCount());
    if (completion && !m_completion) {
        QPointer<TodayScreen> self(this);
        m_completion = new TimelinePendingReviewCompletion(
            [self] {
                if (self)
                    self->m_store->openDailyHandoffFromPendingReviewCompletion(
                        self->m_store->wallClockNow(), self->m_store->calendar());
            },
            m_timelineContainer);
        m_completion->show();
    } else if (!completion && m_completion) {
        delete m_completion;
    }
    if (presentation) {
        if (!m_inbox) {
            QPointer<TodayScreen> self(this);
            m_inbox = new TimelinePendingReviewInbox(
                *presentation,
                [self] {
                    if (self)
                        self->m_store->openPendingReviewInbox();
                },
                m_timelineContainer);
            m_inbox->show();
        } else {
            m_inbox->setPresentation(*presentation);
        }
    } else if (m_inbox) {
        delete m_inbox;
    }
    placeBottomRow();
}

void TodayScreen::placeBottomRow()
{
    QRect lane = m_timelineContainer->rect();
    const std::pair<QWidget*, QRect> rows[] = {
        { m_inbox.data(), TimelinePendingReviewInbox::buttonRect() },
        { m_completion.data(), TimelinePendingReviewCompletion::buttonRect() },
    };
    for (const auto& [row, button] : rows) {
        if (!row)
            continue;
        const QSize size = row->sizeHint();
        // The button 16 points above the bottom edge; its shadow's margin around it.
        const int top = m_timelineContainer->height() - AppSpacing::x4 - button.height();
        row->setGeometry((m_timelineContainer->width() - size.width()) / 2, top - button.y(), size.width(),
            size.height());
        row->raise();
        // The lane ends above the row, so the row never lies over a block's title.
        lane.setBottom(std::min(lane.bottom(), top - AppSpacing::x2 - 1));
    }
    m_timeline->setGeometry(lane);
    m_header->setLaneWidth(static_cast<int>(m_timeline->timelineDocument()->viewportWidth()));
}

void TodayScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QObject* child : children()) {
        if (auto* corners = dynamic_cast<RoundedCorners*>(child)) {
            corners->setGeometry(rect());
            corners->raise();
        }
    }
    placeBottomRow();
}

bool TodayScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_timelineContainer && event->type() == QEvent::Resize)
        placeBottomRow();
    return QWidget::eventFilter(watched, event);
}

void TodayScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::workbench());
}
