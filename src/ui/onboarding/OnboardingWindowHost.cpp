#include "ui/onboarding/OnboardingWindowHost.h"

#include "platform/linux/ProcessMemory.h"

#include "app/onboarding/OnboardingModel.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/onboarding/OnboardingResources.h"
#include "ui/onboarding/OnboardingStoryView.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/OnboardingWelcomeScene.h"
#include "ui/shell/MainWindow.h"
#include "ui/style/AppColor.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStackedLayout>
#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

QRect centred(const QRect& area, const QSize& size)
{
    // QRect::center() rounds down by a pixel on even sizes: the free space is halved instead.
    return { area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size };
}

QScreen* screenOf(const QWidget& widget)
{
    if (QScreen* screen = widget.screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

OnboardingWindowHost::OnboardingWindowHost(
    OnboardingDesktopController& controller, bool welcomeInWindow, FlowFactory makeFlow, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_makeFlow(std::move(makeFlow))
{
    m_stack = new QStackedLayout(this);
    m_welcomePage = new QWidget(this);
    auto* welcomeLayout = new QVBoxLayout(m_welcomePage);
    welcomeLayout->setContentsMargins(0, 0, 0, 0);
    if (welcomeInWindow) {
        m_welcome = new OnboardingWelcomeMotionView(OnboardingResources::portrait(), std::nullopt, m_welcomePage);
        welcomeLayout->addWidget(m_welcome);
        connect(m_welcome, &OnboardingWelcomeMotionView::startRequested, &m_controller, &OnboardingDesktopController::start);
        connect(m_welcome, &OnboardingWelcomeMotionView::dismissRequested, &m_controller,
            &OnboardingDesktopController::dismissWelcome);
    }
    m_stack->addWidget(m_welcomePage);
    m_flowPage = new QWidget(this);
    auto* flowLayout = new QVBoxLayout(m_flowPage);
    flowLayout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_flowPage);
    connect(&m_controller, &OnboardingDesktopController::phaseChanged, this, &OnboardingWindowHost::followPhase);
    followPhase();
}

OnboardingView* OnboardingWindowHost::flow() const
{
    return m_flow;
}

bool OnboardingWindowHost::isShowingWelcome() const
{
    return m_stack->currentWidget() == m_welcomePage;
}

void OnboardingWindowHost::followPhase()
{
    if (m_controller.phase() == OnboardingDesktopController::Phase::welcome) {
        m_stack->setCurrentWidget(m_welcomePage);
        if (m_welcome) {
            m_welcome->restart();
            m_welcome->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (!m_flow && m_makeFlow) {
        // What was mapped before the flow's movies loaded their libraries.
        m_mappedBeforeFlow = ProcessMemory::readOnlyFileMappings();
        m_flow = m_makeFlow(m_flowPage);
        m_flowPage->layout()->addWidget(m_flow);
    }
    m_stack->setCurrentWidget(m_flowPage);
    // The welcome had the keyboard: the flow's first step takes it over (its primary action).
    if (m_flow && !m_flowPage->isAncestorOf(QApplication::focusWidget())) {
        if (OnboardingStoryView* story = m_flow->story(); story && m_flow->step() == OnboardingStep::story)
            story->continueButton()->setFocus(Qt::OtherFocusReason);
        else
            m_flow->setFocus(Qt::OtherFocusReason);
    }
    if (m_controller.phase() != OnboardingDesktopController::Phase::panel)
        return;
    // The flow is in the window: the controller reveals it on the next turn.
    QPointer<OnboardingWindowHost> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_controller.phase() == OnboardingDesktopController::Phase::panel)
            self->m_controller.panelContentAttached();
    });
}

namespace {

// Long enough for a stopped player's threads to have ended.
constexpr int afterPipelinesMs = 3000;

} // namespace

void OnboardingWindowHost::releaseFlow()
{
    m_makeFlow = nullptr;
    if (!m_flow)
        return;
    // Freed decoder and frame buffers otherwise stay with the process, and so do the pages of
    // the decoders' libraries, which nothing reads once the movies are gone.
    QObject::connect(m_flow, &QObject::destroyed, [before = std::move(m_mappedBeforeFlow)] {
        ProcessMemory::returnFreedMemory();
        // Again once the players' pipelines, which wind down on threads of their own, are gone.
        QTimer::singleShot(afterPipelinesMs, QCoreApplication::instance(), [before] {
            ProcessMemory::returnFreedMemory();
            ProcessMemory::pageOutFileMappingsSince(before);
        });
    });
    m_flow->hide();
    m_flow->deleteLater();
    m_flow = nullptr;
}

void OnboardingWindowHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::canvas());
}

InWindowOnboardingWindows::InWindowOnboardingWindows(MainWindow& window, std::function<OnboardingWindowHost*()> host)
    : m_window(window)
    , m_host(std::move(host))
{
}

void InWindowOnboardingWindows::showWelcome()
{
    positionWelcome();
    m_window.bringForward();
}

void InWindowOnboardingWindows::positionWelcome()
{
    const QRect visible = screenOf(m_window)->availableGeometry();
    const QSize size = OnboardingModel::welcomeSize(QSizeF(visible.size())).toSize();
    m_window.setRouteMinimum(QSize(std::min(size.width(), 800), std::min(size.height(), 520)));
    m_window.setGeometry(centred(visible, size));
}

bool InWindowOnboardingWindows::isWelcomeVisible() const
{
    OnboardingWindowHost* host = m_host();
    return m_window.isVisible() && host && host->isShowingWelcome();
}

void InWindowOnboardingWindows::removeWelcome()
{
    // The welcome is the window itself: hiding it is removing the welcome (Escape minimises
    // instead, see minimiseWelcome).
    if (OnboardingWindowHost* host = m_host(); host && host->isShowingWelcome())
        m_window.hide();
}

bool InWindowOnboardingWindows::isMainReachable() const
{
    OnboardingWindowHost* host = m_host();
    return m_window.isVisible() && !(host && host->isShowingWelcome());
}

void InWindowOnboardingWindows::minimiseWelcome()
{
    m_window.showMinimized();
}

void InWindowOnboardingWindows::showMainMinimised()
{
    m_window.showMinimized();
}

void InWindowOnboardingWindows::revealMain(bool animated, std::function<void()> done)
{
    const QRect visible = screenOf(m_window)->availableGeometry();
    const QSize size(std::min(1180, visible.width()), std::min(760, visible.height()));
    m_window.setRouteMinimum(QSize(std::min(1120, visible.width()), std::min(620, visible.height())));
    m_window.setGeometry(centred(visible, size));
    m_window.bringForward();
    OnboardingWindowHost* host = m_host();
    if (!animated || !host) {
        done();
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(host->flowPage());
    effect->setOpacity(0);
    host->flowPage()->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", host->flowPage());
    fade->setDuration(350);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(OnboardingMotion::systemDefault());
    QPointer<QWidget> page = host->flowPage();
    QObject::connect(fade, &QPropertyAnimation::finished, page, [page, done] {
        if (page)
            page->setGraphicsEffect(nullptr);
        done();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void InWindowOnboardingWindows::bringMainForward()
{
    m_window.bringForward();
}

namespace {

// The welcome's own window: frameless, translucent, the scene drawn on nothing.
class WelcomeWindow : public QWidget {
public:
    WelcomeWindow(std::function<void()> onStart, std::function<void()> onDismiss, std::function<void()> onClosed)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
        , m_onClosed(std::move(onClosed))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Pallamo"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        scene = new OnboardingWelcomeMotionView(OnboardingResources::portrait(), std::nullopt, this);
        layout->addWidget(scene);
        QObject::connect(scene, &OnboardingWelcomeMotionView::startRequested, this, [onStart] { onStart(); });
        QObject::connect(scene, &OnboardingWelcomeMotionView::dismissRequested, this, [onDismiss] { onDismiss(); });
    }
    OnboardingWelcomeMotionView* scene = nullptr;
    // Cleared before the program closes the window itself, so only the desktop's close reports.
    void forgetClose() { m_onClosed = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (auto closed = std::exchange(m_onClosed, nullptr))
            closed();
    }

private:
    std::function<void()> m_onClosed;
};

// The dimming over the whole screen: black from 0.6 at the top to 0.88 at the bottom;
// every input passes through to what lies below.
class ScrimWindow : public QWidget {
public:
    ScrimWindow()
        : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.6));
        gradient.setColorAt(0.52, QColor::fromRgbF(0, 0, 0, 0.76));
        gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.88));
        painter.fillRect(rect(), gradient);
    }
};

const QString opacityFadeName = QStringLiteral("windowOpacityFade");

// Ends a fade still running on `window`, so an opacity set now is not overwritten by it; an
// ended fade does not report its end.
void stopOpacityFade(QWidget* window)
{
    if (!window)
        return;
    for (QVariantAnimation* fade :
        window->findChildren<QVariantAnimation*>(opacityFadeName, Qt::FindDirectChildrenOnly))
        fade->stop();
}

// `context` is the window itself: one fade per window, a new one replacing the last.
void fadeOpacity(QWidget* window, qreal to, int ms, QObject* context, std::function<void()> done = {},
    const QEasingCurve& easing = OnboardingMotion::easeInOut())
{
    stopOpacityFade(window);
    auto* fade = new QVariantAnimation(context);
    fade->setObjectName(opacityFadeName);
    fade->setStartValue(window->windowOpacity());
    fade->setEndValue(to);
    fade->setDuration(ms);
    fade->setEasingCurve(easing);
    QPointer<QWidget> target = window;
    QObject::connect(fade, &QVariantAnimation::valueChanged, context, [target](const QVariant& v) {
        if (target)
            target->setWindowOpacity(v.toReal());
    });
    if (done)
        QObject::connect(fade, &QVariantAnimation::finished, context, done);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

CompositedOnboardingWindows::CompositedOnboardingWindows(MainWindow& window, std::function<void()> onStart,
    std::function<void()> onDismiss, std::function<void()> onClosed)
    : m_window(window)
    , m_onStart(std::move(onStart))
    , m_onDismiss(std::move(onDismiss))
    , m_onClosed(std::move(onClosed))
{
}

CompositedOnboardingWindows::~CompositedOnboardingWindows()
{
    removeWelcome();
    removeScrim();
}

void CompositedOnboardingWindows::suppressMain()
{
    stopOpacityFade(&m_window);
    m_window.setWindowOpacity(0);
}

void CompositedOnboardingWindows::hideMain()
{
    stopOpacityFade(&m_window);
    m_window.setWindowOpacity(0);
    m_window.hide();
}

void CompositedOnboardingWindows::showWelcome()
{
    if (!m_welcome) {
        // Closed by the desktop: forgotten, then reported (the program's own close says nothing).
        auto* welcome = new WelcomeWindow(m_onStart, m_onDismiss, [this] {
            m_welcome = nullptr;
            if (m_onClosed)
                m_onClosed();
        });
        m_welcome = welcome;
    }
    // Placed before it is shown, so it never appears anywhere but centred; a reveal's fade
    // still running on it ends here.
    positionWelcome();
    stopOpacityFade(m_welcome);
    m_welcome->setWindowOpacity(1);
    if (m_welcome->isMinimized())
        m_welcome->showNormal();
    else
        m_welcome->show();
    m_welcome->raise();
    m_welcome->activateWindow();
}

void CompositedOnboardingWindows::positionWelcome()
{
    if (!m_welcome)
        return;
    QScreen* screen = m_welcome->screen() ? m_welcome->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect visible = screen->availableGeometry();
    m_welcome->setGeometry(centred(visible, OnboardingModel::welcomeSize(QSizeF(visible.size())).toSize()));
}

bool CompositedOnboardingWindows::isWelcomeVisible() const
{
    return m_welcome && m_welcome->isVisible();
}

void CompositedOnboardingWindows::removeWelcome()
{
    if (QWidget* welcome = m_welcome.data()) {
        m_welcome = nullptr;
        static_cast<WelcomeWindow*>(welcome)->forgetClose();
        welcome->hide();
        welcome->close();
    }
}

void CompositedOnboardingWindows::showScrim(bool animated)
{
    if (m_scrim || !m_welcome || !m_welcome->isVisible() || !m_welcome->screen())
        return;
    m_scrim = new ScrimWindow;
    m_scrim->setGeometry(m_welcome->screen()->geometry());
    m_scrim->setWindowOpacity(0);
    m_scrim->show();
    // Directly below the welcome.
    m_welcome->raise();
    if (animated)
        fadeOpacity(m_scrim, 1, 1400, m_scrim);
    else
        m_scrim->setWindowOpacity(1);
}

void CompositedOnboardingWindows::removeScrim()
{
    if (QWidget* scrim = m_scrim.data()) {
        m_scrim = nullptr;
        scrim->hide();
        scrim->close();
    }
}

void CompositedOnboardingWindows::revealMain(bool animated, std::function<void()> done)
{
    m_window.setRouteMinimum(QSize(1120, 620));
    m_window.placeOnScreen(m_welcome ? m_welcome->screen() : nullptr);
    m_window.bringForward();
    if (!animated) {
        m_window.setWindowOpacity(1);
        if (m_welcome)
            m_welcome->setWindowOpacity(0);
        if (m_scrim)
            m_scrim->setWindowOpacity(0);
        done();
        return;
    }
    // The cross-fade keeps the default pacing; only the scrim's own fade-in eases in and out.
    fadeOpacity(&m_window, 1, 350, &m_window, done, OnboardingMotion::systemDefault());
    if (m_welcome)
        fadeOpacity(m_welcome, 0, 350, m_welcome, {}, OnboardingMotion::systemDefault());
    if (m_scrim)
        fadeOpacity(m_scrim, 0, 350, m_scrim, {}, OnboardingMotion::systemDefault());
}

void CompositedOnboardingWindows::bringMainForward()
{
    m_window.setWindowOpacity(1);
    m_window.bringForward();
}

void CompositedOnboardingWindows::makeMainOpaque()
{
    m_window.setWindowOpacity(1);
}

bool CompositedOnboardingWindows::isMainReachable() const
{
    return m_window.isVisible() && m_window.windowOpacity() > 0;
}

void CompositedOnboardingWindows::minimiseWelcome()
{
    if (m_welcome)
        m_welcome->showMinimized();
}

void CompositedOnboardingWindows::showMainMinimised()
{
    m_window.setWindowOpacity(1);
    m_window.showMinimized();
}
