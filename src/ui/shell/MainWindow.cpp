#include "ui/shell/MainWindow.h"

#include "app/entry/LaunchActivation.h"
#include "app/shell/MorningLaunchRoute.h"
#include "ui/account/AccountGatePresentation.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/shell/MainWindowPlacement.h"
#include "ui/settings/SettingsView.h"
#include "ui/style/AppPalette.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHideEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStackedLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(windowId));
    setWindowTitle(QString::fromLatin1(title));
    setWindowIcon(AppIcons::windowIcon());
    setMinimumSize(minimumWidth, minimumHeight);
    resize(std::max(defaultWidth, minimumWidth), std::max(defaultHeight, minimumHeight));
    // The application's palette, also where no application object set it (a window built alone).
    setPalette(AppPalette::application());
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedLayout;
    layout->addLayout(m_stack);
    // A control on a page that is not on screen (the shell behind the first run, a page the
    // stack keeps back) never keeps the keyboard: focus set there while it stays hidden goes
    // back to where it was. Checked a turn later, so focus given just before a show stays.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!now || now->window() != this || now->isVisible())
            return;
        QPointer<QWidget> previous(old);
        QPointer<QWidget> taken(now);
        QTimer::singleShot(0, this, [this, previous, taken] {
            if (taken && QApplication::focusWidget() == taken && !taken->isVisible())
                keepKeyboardOnScreen(previous);
        });
    });
    // A holder that lets go of the keyboard hands it on within its panel, never to nothing.
    new KeyboardKeeper(this, [this] { return frontControl(); });
}

void MainWindow::keepKeyboardOnScreen(QWidget* previous)
{
    if (previous && previous->window() == this && previous->isVisible() && previous->isEnabled()) {
        previous->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* control = frontControl()) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* page = m_stack->currentWidget();
    if (!page)
        return;
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    page->setFocus(Qt::OtherFocusReason);
}

QWidget* MainWindow::frontControl() const
{
    QWidget* page = m_stack->currentWidget();
    if (page && page == m_shell)
        page = m_shell->isShowingSettings() && m_shell->settingsView() ? static_cast<QWidget*>(m_shell->settingsView())
                                                                        : m_shell->currentPage();
    return KeyboardKeeper::firstHolderIn(page);
}

void MainWindow::setShell(AppShellView* shell)
{
    m_shell = shell;
    m_stack->addWidget(shell);
    if (!isShowingGate() && !isShowingOnboarding())
        m_stack->setCurrentWidget(shell);
}

void MainWindow::setGate(QWidget* gate)
{
    m_gate = gate;
    m_stack->addWidget(gate);
}

void MainWindow::showGate(bool shown)
{
    // The first-run flow comes before gate and shell.
    if (isShowingOnboarding())
        return;
    QWidget* target = shown ? m_gate : static_cast<QWidget*>(m_shell);
    if (!target)
        return;
    m_stack->setCurrentWidget(target);
    // The gate asks for less room than the shell.
    if (shown)
        setRouteMinimum(
            QSize(AccountGatePresentation::minimumWindowWidth, AccountGatePresentation::minimumWindowHeight));
    else
        setRouteMinimum(QSize(minimumWidth, minimumHeight));
}

void MainWindow::setOnboarding(QWidget* onboarding)
{
    m_onboarding = onboarding;
    m_stack->addWidget(onboarding);
    m_stack->setCurrentWidget(onboarding);
}

void MainWindow::showOnboarding(bool shown)
{
    if (!m_onboarding)
        return;
    if (shown) {
        m_stack->setCurrentWidget(m_onboarding);
        return;
    }
    m_stack->setCurrentWidget(m_shell);
    setRouteMinimum(QSize(minimumWidth, minimumHeight));
}

bool MainWindow::isShowingOnboarding() const
{
    return m_onboarding && m_stack->currentWidget() == m_onboarding;
}

void MainWindow::setRouteMinimum(const QSize& minimum)
{
    m_routeMinimum = minimum;
    // A route changed after placement gives way on a small screen as placement does, so the
    // window never asks for more room than its screen has.
    setMinimumSize(m_placedWithin ? placement(*m_placedWithin).minimum : minimum);
}

MainWindowPlacement::Placement MainWindow::placement(const QRect& available) const
{
    // Before the window manager has framed the window both geometries are equal.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom());
    return MainWindowPlacement::place(available,
        QSize(std::max(defaultWidth, minimumWidth), std::max(defaultHeight, minimumHeight)), m_routeMinimum, frame);
}

bool MainWindow::isShowingGate() const
{
    return m_gate && m_stack->currentWidget() == m_gate;
}

void MainWindow::bringForward(const QString& activationToken)
{
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // Qt's Wayland window hands this token to xdg-activation at the next activation request.
    if (wayland && !activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (isMinimized())
        showNormal();
    else
        show();
    // The window comes forward on a named control: the one that had the keyboard, else the
    // first of the page in front (not a page's unnamed container, not the title bar).
    if (!KeyboardKeeper::isSensibleHolder(focusWidget())) {
        if (QWidget* control = frontControl())
            control->setFocus(Qt::OtherFocusReason);
    }
    raise();
    activateWindow();
    if (!wayland && !activationToken.isEmpty()) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            LaunchActivation::activateX11(x11->connection(), static_cast<quint32>(winId()), activationToken);
    }
}

void MainWindow::placeOnScreen(QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    m_placedOn = screen;
    placeWithin(screen->availableGeometry());
}

void MainWindow::placeWithin(const QRect& available)
{
    m_placedWithin = available;
    const auto fitted = placement(available);
    setMinimumSize(fitted.minimum);
    setGeometry(fitted.geometry);
    m_placedSize = size();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_onShown)
        m_onShown();
    if (!m_hasHandledInitialActivation) {
        // Once framed, a window placed on a small screen is fitted again with its real frame,
        // unless it was resized meanwhile.
        if (m_placedOn) {
            QPointer<MainWindow> self(this);
            QPointer<QScreen> screen(m_placedOn);
            QTimer::singleShot(200, this, [self, screen] {
                if (self && screen && self->size() == self->m_placedSize
                    && !screen->availableGeometry().contains(self->frameGeometry()))
                    self->placeOnScreen(screen);
            });
        }
        m_hasHandledInitialActivation = true;
        if (m_onActivation)
            m_onActivation(true);
    }
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window is hidden by the window system (a spontaneous event).
    if (!event->spontaneous() && m_onClosed)
        m_onClosed();
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Active with the keyboard on nothing (its holder went while the window was away):
        // the page in front takes it.
        QPointer<QWidget> previous = focusWidget();
        QTimer::singleShot(0, this, [this, previous] {
            QWidget* focused = QApplication::focusWidget();
            if (isActiveWindow() && (!focused || (focused->window() == this && !focused->isVisible())))
                keepKeyboardOnScreen(previous);
        });
    }
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !m_hasHandledInitialActivation)
        return;
    const bool normalLevel = !(windowFlags() & Qt::WindowStaysOnTopHint);
    if (m_onActivation && MorningMainWindowActivationPolicy::isMainWindowActivation(windowTitle(), normalLevel))
        m_onActivation(false);
}
