#include "ui/notch/NotchPanelController.h"

#include "app/agent/CodexCompletionController.h"
#include "app/focus/FocusStore.h"
#include "app/store/AppStore.h"
#include "core/notch/NotchGeometry.h"
#include "ui/notch/NotchPanelDesktop.h"
#include "ui/notch/NotchShapes.h"
#include "ui/notch/NotchSurfaceWidget.h"
#include "ui/shell/DesktopCompositing.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QLineEdit>
#include <QWindow>

#include <cmath>

namespace {

using K = NotchSurfaceState::Kind;
using P = NotchPresentationMode;
using NotchPanelRules::Disposition;

NotchScreenInfo infoOf(const QScreen* screen)
{
    NotchScreenInfo info;
    info.frame = screen->geometry();
    info.availableFrame = screen->availableGeometry();
    info.name = screen->name();
    return info;
}

// The transparent panel window; hands clicks in the header band to the controller.
class PanelWindow : public QWidget {
public:
    explicit PanelWindow(std::function<bool(QMouseEvent*)> press, std::function<void(QEvent*)> hover)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
        , m_press(std::move(press))
        , m_hover(std::move(hover))
    {
        setWindowTitle(QStringLiteral("Pallamo Notch"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Enter || e->type() == QEvent::Leave || e->type() == QEvent::MouseMove)
            m_hover(e);
        return QWidget::event(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!m_press(e))
            QWidget::mousePressEvent(e);
    }

private:
    std::function<bool(QMouseEvent*)> m_press;
    std::function<void(QEvent*)> m_hover;
};

} // namespace

NotchScreenSource NotchScreenSource::desktop(std::function<QWidget*()> mainWindow)
{
    NotchScreenSource source;
    source.screens = [] {
        std::vector<NotchScreenInfo> infos;
        for (const QScreen* screen : QGuiApplication::screens())
            infos.push_back(infoOf(screen));
        return infos;
    };
    const auto indexOf = [](const QScreen* screen) -> std::optional<int> {
        const int i = int(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen)));
        return screen && i >= 0 ? std::optional(i) : std::nullopt;
    };
    source.mainWindowScreen = [mainWindow, indexOf]() -> std::optional<int> {
        QWidget* window = mainWindow ? mainWindow() : nullptr;
        return window && window->screen() ? indexOf(window->screen()) : std::nullopt;
    };
    source.primaryScreen = [indexOf]() { return indexOf(QGuiApplication::primaryScreen()); };
    return source;
}

NotchPanelController::NotchPanelController(AppStore& store, Environment environment, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_environment(std::move(environment))
    , m_reminders(m_environment.reminders ? *m_environment.reminders : CodexCompletionController::shared())
{
    if (!m_environment.desktop)
        m_environment.desktop = NotchPanelDesktop::forThisSession();
    m_screens = m_environment.screens ? *m_environment.screens
                                      : NotchScreenSource::desktop([this] { return mainWindow(); });
    if (!m_environment.timers)
        m_environment.timers = &NotchTimerSource::realTime();
}

NotchPanelController::~NotchPanelController()
{
    close();
}

NotchTimerSource& NotchPanelController::timers() const
{
    return *m_environment.timers;
}

qint64 NotchPanelController::nowMs() const
{
    if (m_environment.clockMs)
        return m_environment.clockMs();
    static QElapsedTimer uptime = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return uptime.elapsed();
}

QPointF NotchPanelController::pointerLocation() const
{
    if (m_environment.pointerLocation)
        return m_environment.pointerLocation();
    if (const std::optional<QPointF> at = m_environment.desktop->pointer())
        return *at;
    return QPointF(QCursor::pos());
}

QWidget* NotchPanelController::mainWindow() const
{
    if (m_environment.mainWindow)
        return m_environment.mainWindow();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != m_panel && window->isWindow() && window->windowType() != Qt::Tool
            && window->windowType() != Qt::Popup && window->windowTitle() == QLatin1String("Pallamo"))
            return window;
    }
    return nullptr;
}

std::optional<NotchScreenInfo> NotchPanelController::targetScreen() const
{
    const std::vector<NotchScreenInfo> screens = m_screens.screens ? m_screens.screens() : std::vector<NotchScreenInfo> {};
    const auto at = [&](std::optional<int> i) -> std::optional<NotchScreenInfo> {
        if (i && *i >= 0 && std::size_t(*i) < screens.size())
            return screens[std::size_t(*i)];
        return std::nullopt;
    };
    if (screens.empty())
        return std::nullopt;
    for (const NotchScreenInfo& screen : screens) {
        if (NotchDisplayMeasurement::hasCameraHousing(screen))
            return screen;
    }
    if (auto main = at(m_screens.mainWindowScreen ? m_screens.mainWindowScreen() : std::nullopt))
        return main;
    if (auto primary = at(m_screens.primaryScreen ? m_screens.primaryScreen() : std::nullopt))
        return primary;
    return screens.front();
}

bool NotchPanelController::shouldShowNotchPanel() const
{
    NotchPanelRules::VisibilityInputs in;
    in.settings = m_store.settings().settings().notch;
    in.state = m_currentSurfaceState;
    in.isTrackingPaused = m_store.timeline().isTrackingPaused();
    const std::optional<NotchScreenInfo> screen = targetScreen();
    in.hasTargetScreen = screen.has_value();
    in.targetScreenHasHousing = screen && NotchDisplayMeasurement::hasCameraHousing(*screen);
    return NotchPanelRules::shouldShowNotchPanel(in);
}

void NotchPanelController::show()
{
    m_isRunning = true;
    m_reminders.start();
    if (!m_panel)
        createPanel();
    positionPanel();
    startEventMonitoring();
    if (!m_workspaceStarted) {
        m_workspaceStarted = true;
        QPointer<NotchPanelController> self(this);
        m_environment.desktop->startWorkspace([self] {
            if (self)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->refreshForeignFullScreenState();
                });
        });
        refreshForeignFullScreenState();
    }
    bindVisibilityPreference();
    refreshVisibility();
}

void NotchPanelController::close()
{
    if (!m_isRunning && !m_panel)
        return;
    m_isRunning = false;
    m_reminders.stop();
    m_bound = false;
    m_lastVisibilityInputs.reset();
    disconnect(&m_store, nullptr, this, nullptr);
    m_workspaceStarted = false;
    m_environment.desktop->stopWorkspace();
    hidePanel(true);
}

void NotchPanelController::createPanel()
{
    QPointer<NotchPanelController> self(this);
    NativeNotchView::Callbacks callbacks;
    callbacks.activateMainWindow = [self] {
        if (self)
            self->activateMainWindow();
    };
    callbacks.onSurfaceSizeChange = [self](QSizeF size) {
        if (self)
            self->updateContentSize(size);
    };
    callbacks.onPresentationChange = [self](NotchPresentationMode mode) {
        if (!self || self->m_currentPresentation == mode)
            return;
        self->m_currentPresentation = mode;
        if (mode == NotchPresentationMode::compact)
            self->returnKeyboard();
        self->updatePanelDisposition();
    };
    callbacks.onSurfaceStateChange = [self](const NotchSurfaceState& state) {
        if (!self)
            return;
        self->m_currentSurfaceState = state;
        self->updatePanelDisposition();
    };
    callbacks.onExpandedInteractionChange = [self](bool interactive) {
        if (!self)
            return;
        self->m_isExpandedSurfaceInteractive = interactive;
        if (self->m_isPanelVisible)
            self->handleMouseMoved(self->pointerLocation());
    };
    callbacks.onHeaderInteractionHeightChange = [self](double height) {
        if (self)
            self->m_currentHeaderHeight = height;
    };
    NativeNotchView::Options options = m_environment.viewOptions;
    if (!options.timers)
        options.timers = m_environment.timers;
    m_view = std::make_unique<NativeNotchView>(m_store, m_profile, m_reminders, std::move(callbacks), options);

    auto* panel = new PanelWindow(
        [self](QMouseEvent* e) {
            if (!self || !self->m_surface)
                return false;
            const QRectF surface = self->m_surface->surfaceRect();
            const QPointF local = e->position() - surface.topLeft();
            if (!surface.contains(e->position())
                || !NotchPanelGeometry::isHeaderPoint(local, QRectF(QPointF(0, 0), surface.size()),
                    self->m_currentHeaderHeight))
                return false;
            return self->handleHeaderClick();
        },
        [self](QEvent* e) {
            // Where the desktop reports no pointer (an ordinary window), hover comes from
            // the window's own enter and leave.
            if (!self || self->m_pointerFromDesktop || !self->m_monitoring)
                return;
            if (e->type() == QEvent::Leave)
                self->handleMouseMoved(QPointF(-1e6, -1e6));
            else
                self->pointerEvent();
        });
    m_panel = panel;
    qApp->installEventFilter(this);
    m_surface = new NotchSurfaceWidget(*m_view, m_store.focus(), panel);
    m_surface->setKeyboardRequest([self](bool take) {
        if (self)
            self->takeKeyboard(take);
    });
    const std::optional<NotchScreenInfo> screen = targetScreen();
    const QRectF frame = screen ? NotchPanelRules::panelFrame(screen->frame) : QRectF();
    if (m_environment.desktop->isOrdinaryWindow())
        panel->resize(m_latestContentSize.toSize());
    else
        panel->setGeometry(frame.toRect());
    m_surface->setGeometry(panel->rect());
    panel->winId();
    m_environment.desktop->prepare(panel);
    connect(m_view.get(), &NativeNotchView::changed, this, [this] { applyShape(); });
    setInputRegion(std::nullopt);
    // The root view is on screen from its panel's creation, shown or not: its reports
    // decide whether the panel shows.
    m_shown = true;
    m_view->appear();
}

void NotchPanelController::positionPanel()
{
    if (!m_panel)
        return;
    const std::optional<NotchScreenInfo> screen = targetScreen();
    if (!screen)
        return;
    const NotchProfileValues measured = NotchDisplayMeasurement::measure(*screen);
    m_profile.update(measured.mode, measured.closedSurfaceHeight, measured.notchWidth, measured.screenName);
    if (m_environment.desktop->isOrdinaryWindow()) {
        m_panel->resize(m_latestContentSize.toSize());
    } else {
        m_panel->setGeometry(NotchPanelRules::panelFrame(screen->frame).toRect());
    }
    m_surface->setGeometry(m_panel->rect());
    applyShape();
    updatePanelDisposition();
}

void NotchPanelController::updateContentSize(QSizeF size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QSizeF rounded(std::ceil(size.width()), std::ceil(size.height()));
    if (std::abs(rounded.width() - m_latestContentSize.width()) <= 0.5
        && std::abs(rounded.height() - m_latestContentSize.height()) <= 0.5)
        return;
    m_latestContentSize = rounded;
    // The surface reports its first size while it is being made.
    if (m_panel && m_surface && m_environment.desktop->isOrdinaryWindow()) {
        m_panel->resize(rounded.toSize());
        m_surface->setGeometry(m_panel->rect());
    }
    applyShape();
}

void NotchPanelController::applyShape()
{
    if (!m_panel || !m_surface || !m_view)
        return;
    // Without a compositing manager the clear parts would paint black: cut the window to
    // the drawn outline.
    const QRectF surface = m_surface->surfaceRect();
    const bool expanded = m_view->presentation() != P::compact;
    DesktopCompositing::shapeWhereNotBlended(m_panel,
        NotchShapes::motionMask(surface.adjusted(-1, 0, 1, 1), expanded ? m_view->shellProgress() : 0,
            m_view->compactSurfaceSize() + QSizeF(2, 1)));
    if (m_inputRegion)
        m_environment.desktop->setInputRegion(m_panel, m_inputRegion);
}

void NotchPanelController::updatePanelDisposition()
{
    if (!m_isRunning || !m_panel)
        return;
    const bool show = shouldShowNotchPanel();
    const NotchSettings& settings = m_store.settings().settings().notch;
    m_lastDisposition = NotchPanelRules::disposition(
        show, m_currentPresentation, m_foreignFullScreen, settings.compactAlwaysOnTop);
    switch (m_lastDisposition) {
    case Disposition::raised:
    case Disposition::ambient:
        if (!m_panel->isVisible()) {
            m_panel->show();
            m_environment.desktop->shown(m_panel);
        }
        if (m_lastDisposition == Disposition::raised)
            m_environment.desktop->raise(m_panel);
        m_isPanelVisible = true;
        break;
    case Disposition::hiddenByPreference:
        hidePanel(false);
        return;
    case Disposition::setAside:
        m_panel->hide();
        m_isPanelVisible = false;
        break;
    }
    startEventMonitoring();
    handleMouseMoved(pointerLocation());
}

void NotchPanelController::hidePanel(bool closePanel)
{
    returnKeyboard();
    stopEventMonitoring();
    m_isPanelVisible = false;
    pointerReset();
    if (m_panel)
        m_panel->hide();
    if (closePanel) {
        if (m_view && m_shown)
            m_view->disappear();
        m_shown = false;
        delete m_panel.data();
        m_panel = nullptr;
        m_surface = nullptr;
        m_view.reset();
    }
}

void NotchPanelController::pointerReset()
{
    m_hoverTimer.reset();
    m_hover.cancelAll();
    m_profile.updateHoveringSurface(false);
    m_profile.updatePointerInsideSurface(false);
    setInputRegion(std::nullopt);
}

void NotchPanelController::setInputRegion(const std::optional<QRegion>& region)
{
    if (m_inputRegion == region && m_panel)
        return;
    m_inputRegion = region;
    if (m_panel)
        m_environment.desktop->setInputRegion(m_panel, region);
}

void NotchPanelController::bindVisibilityPreference()
{
    if (m_bound)
        return;
    m_bound = true;
    const auto changed = [this] {
        const std::pair<NotchSettings, bool> inputs { m_store.settings().settings().notch, m_store.timeline().isTrackingPaused() };
        if (m_lastVisibilityInputs && *m_lastVisibilityInputs == inputs)
            return;
        m_lastVisibilityInputs = inputs;
        QPointer<NotchPanelController> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->m_isRunning)
                return;
            self->pointerReset();
            self->refreshVisibility();
        });
    };
    connect(&m_store.settings(), &SettingsStore::settingsChanged, this, changed);
    connect(&m_store.timeline(), &TimelineStore::isTrackingPausedChanged, this, changed);
    m_lastVisibilityInputs = std::pair { m_store.settings().settings().notch, m_store.timeline().isTrackingPaused() };
}

void NotchPanelController::refreshVisibility()
{
    if (!m_isRunning)
        return;
    if (!shouldShowNotchPanel() && m_isPanelVisible)
        m_store.timeline().recordNotchHiddenByPreference();
    updatePanelDisposition();
}

void NotchPanelController::refreshForeignFullScreenState()
{
    const std::optional<NotchScreenInfo> screen = targetScreen();
    m_foreignFullScreen = screen && m_environment.desktop->foreignFullScreen(screen->frame);
    updatePanelDisposition();
}

void NotchPanelController::startEventMonitoring()
{
    if (m_monitoring)
        return;
    m_monitoring = true;
    QPointer<NotchPanelController> self(this);
    m_pointerFromDesktop = m_environment.desktop->startPointer([self] {
        if (!self)
            return;
        self->m_desktopReportsMotion = true;
        self->pointerEvent();
        // The poll follows a motion until the pointer rests, so the resting place is handed
        // on even when the throttle held the last motion back.
        if (self->m_pointerPoll && !self->m_pointerPoll->isActive())
            self->m_pointerPoll->start(NotchPanelRules::pointerIntervalMs);
    });
    if (!m_environment.desktop->isOrdinaryWindow() && m_environment.pollsPointer) {
        // Some X servers (Xvfb's test input) send no raw motion: the pointer is also read
        // at the same 0.04 s pace; the throttle lets one position through either way. A
        // pointer that stayed where it was is no motion (changes of the panel itself are
        // followed where they happen); where the desktop reports motion, the poll then
        // sleeps until the next one instead of waking 25 times a second all day, and where
        // it does not, a pointer at rest is read less often the longer it rests.
        m_polledPointer.reset();
        m_restingPolls = 0;
        m_pointerPoll = std::make_unique<QTimer>();
        QObject::connect(m_pointerPoll.get(), &QTimer::timeout, this, [this] {
            const QPointF point = pointerLocation();
            if (m_polledPointer == point) {
                if (m_desktopReportsMotion) {
                    m_pointerPoll->stop();
                } else {
                    const int interval = NotchPanelRules::restingPointerPollIntervalMs(++m_restingPolls);
                    if (m_pointerPoll->interval() != interval)
                        m_pointerPoll->setInterval(interval);
                }
                return;
            }
            m_restingPolls = 0;
            if (m_pointerPoll->interval() != NotchPanelRules::pointerIntervalMs)
                m_pointerPoll->setInterval(NotchPanelRules::pointerIntervalMs);
            if (pointerEvent(point))
                m_polledPointer = point;
        });
        m_pointerPoll->start(NotchPanelRules::pointerIntervalMs);
    }
}

void NotchPanelController::stopEventMonitoring()
{
    if (!m_monitoring)
        return;
    m_monitoring = false;
    m_pointerPoll.reset();
    m_environment.desktop->stopPointer();
    m_pointerFromDesktop = false;
}

bool NotchPanelController::pointerEvent(std::optional<QPointF> at)
{
    if (!m_throttle.admit(nowMs()))
        return false;
    QPointer<NotchPanelController> self(this);
    const QPointF point = at ? *at : pointerLocation();
    QTimer::singleShot(0, this, [self, point] {
        if (self)
            self->handleMouseMoved(point);
    });
    return true;
}

std::optional<QRectF> NotchPanelController::compactSurfaceFrame() const
{
    const std::optional<NotchScreenInfo> screen = targetScreen();
    if (!screen || !m_view)
        return std::nullopt;
    const QSizeF size = m_view->compactSurfaceSize();
    if (m_environment.desktop->isOrdinaryWindow() && m_panel)
        return NotchPanelGeometry::topCentred(QRectF(m_panel->mapToGlobal(QPoint(0, 0)), m_panel->size()),
            size.width(), size.height());
    return NotchPanelGeometry::topCentred(screen->frame, size.width(), size.height());
}

std::optional<QRectF> NotchPanelController::expandedSurfaceFrame() const
{
    if (!m_panel)
        return std::nullopt;
    const QRectF panel(m_panel->mapToGlobal(QPoint(0, 0)), m_panel->size());
    return NotchPanelGeometry::topCentred(panel, m_latestContentSize.width(), m_latestContentSize.height());
}

bool NotchPanelController::isPointInsideVisibleSurface(const QPointF& point) const
{
    if (!targetScreen())
        return false;
    if (m_currentPresentation != P::compact && m_isExpandedSurfaceInteractive && m_panel)
        return NotchPanelGeometry::containsSurface(
            point, *expandedSurfaceFrame(), NotchPanelGeometry::expandedCornerRadius, 0);
    const std::optional<QRectF> compact = compactSurfaceFrame();
    return compact && NotchPanelGeometry::containsSurface(point, *compact, NotchPanelGeometry::compactCornerRadius, 0);
}

bool NotchPanelController::isPointInsideHoverArea(const QPointF& point) const
{
    if (m_currentPresentation != P::compact && m_panel
        && NotchPanelGeometry::containsSurface(point, *expandedSurfaceFrame(), NotchPanelGeometry::expandedCornerRadius,
            NotchPanelGeometry::hoverTolerance))
        return true;
    const std::optional<QRectF> compact = compactSurfaceFrame();
    return compact
        && NotchPanelGeometry::containsSurface(
            point, *compact, NotchPanelGeometry::compactCornerRadius, NotchPanelGeometry::hoverTolerance);
}

void NotchPanelController::handleMouseMoved(const QPointF& point)
{
    if (!m_isRunning || !shouldShowNotchPanel())
        return;
    const NotchSettings& settings = m_store.settings().settings().notch;
    const bool inside = isPointInsideVisibleSurface(point);
    const bool inHover = settings.hoverExpand && isPointInsideHoverArea(point);
    if (m_panel) {
        std::optional<QRegion> region;
        if (inside) {
            const bool expanded = m_currentPresentation != P::compact && m_isExpandedSurfaceInteractive;
            const QRectF frame = expanded ? *expandedSurfaceFrame() : *compactSurfaceFrame();
            // The rounded outline, as a polygon: a click in a cut corner reaches the window beneath.
            const QPainterPath outline
                = NotchShapes::surface(frame.translated(-QPointF(m_panel->mapToGlobal(QPoint(0, 0)))), expanded);
            region = QRegion(outline.toFillPolygon().toPolygon());
        }
        setInputRegion(region);
    }
    m_profile.updatePointerInsideSurface(inside);
    if (m_hover.pointer(nowMs(), inHover, settings.hoverExpand, NotchPanelRules::hoverEntryDelayMs(settings.hoverEntryDelay)))
        applyHover();
    armHoverTimer();
}

void NotchPanelController::armHoverTimer()
{
    const std::optional<qint64> deadline = m_hover.nextDeadline();
    if (!deadline) {
        m_hoverTimer.reset();
        return;
    }
    QPointer<NotchPanelController> self(this);
    m_hoverTimer = timers().start(int(std::max<qint64>(*deadline - nowMs(), 0)), [self] {
        if (!self)
            return;
        if (self->m_hover.advance(self->nowMs()))
            self->applyHover();
        self->armHoverTimer();
    });
}

void NotchPanelController::applyHover()
{
    m_profile.updateHoveringSurface(m_hover.isHovering());
}

bool NotchPanelController::handleHeaderClick()
{
    if (m_currentSurfaceState.kind == K::codexCompletion) {
        if (m_view && m_reminders.current())
            m_view->handleHeaderTap();
        return true;
    }
    if (m_store.focus().hasActiveFocus() && m_store.settings().settings().notch.showFocus)
        m_store.focus().openFocusFromNotch();
    else
        m_store.timeline().openCurrentZedeRiviBlockFromNotch();
    activateMainWindow();
    return true;
}

void NotchPanelController::activateMainWindow()
{
    // The main window takes the keyboard now: what a click into the panel lent is not given
    // back to the window that had it, or that window would come in front again.
    const auto endLoan = [this] {
        if (!m_holdsKeyboard)
            return;
        m_holdsKeyboard = false;
        if (QWidget* focused = m_panel ? m_panel->focusWidget() : nullptr)
            focused->clearFocus();
    };
    if (m_environment.activateMainWindow) {
        endLoan();
        m_environment.activateMainWindow();
        return;
    }
    QWidget* window = mainWindow();
    if (!window)
        return;
    endLoan();
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void NotchPanelController::takeKeyboard(bool take)
{
    if (!m_panel)
        return;
    if (take) {
        lendKeyboard();
        if (m_surface && m_surface->receiptField())
            m_surface->receiptField()->setFocus(Qt::MouseFocusReason);
    } else {
        returnKeyboard();
    }
}

// The panel never takes the keyboard by itself, so a question cannot catch the keys of
// someone typing elsewhere; a click into it lends it the keyboard until Escape, an action
// that closes what it asked, or its collapse gives it back.
void NotchPanelController::lendKeyboard()
{
    if (!m_panel || m_holdsKeyboard)
        return;
    m_holdsKeyboard = true;
    m_environment.desktop->takeKeyboard(m_panel);
}

void NotchPanelController::returnKeyboard()
{
    if (!m_holdsKeyboard)
        return;
    m_holdsKeyboard = false;
    if (QWidget* focused = m_panel ? m_panel->focusWidget() : nullptr)
        focused->clearFocus();
    m_environment.desktop->giveBackKeyboard();
}

// Escape closes what the panel asks (the start receipt, a reminder) or folds the hovered
// panel, and gives the keyboard back.
void NotchPanelController::escapePanel()
{
    if (m_view) {
        if (m_currentSurfaceState.kind == K::focusStartReceipt)
            m_view->dismissReceipt();
        else if (m_currentSurfaceState.kind == K::focusEnded) {
            // As "好的": the review is answered and leaves the screen.
            m_store.focus().dismissFocusCompletionPrompt();
            m_view->suppressHoverAfterAction();
        } else if (m_currentSurfaceState.kind == K::codexCompletion)
            m_view->dismissCodexReminder();
        else
            m_view->suppressHoverAfterAction();
    }
    returnKeyboard();
}

bool NotchPanelController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && m_panel && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == m_panel) {
        if (type == QEvent::MouseButtonPress) {
            lendKeyboard();
        } else if (m_holdsKeyboard && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            escapePanel();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
