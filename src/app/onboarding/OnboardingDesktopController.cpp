#include "app/onboarding/OnboardingDesktopController.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <utility>

Q_LOGGING_CATEGORY(lcOnboardingDesktop, "com.rostelm.keltari.onboarding-desktop")

OnboardingDesktopController::OnboardingDesktopController(
    OnboardingDesktopWindows& windows, bool animationsEnabled, QObject* parent)
    : QObject(parent)
    , m_windows(windows)
    , m_animationsEnabled(animationsEnabled)
{
}

void OnboardingDesktopController::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

void OnboardingDesktopController::attach()
{
    if (m_phase == Phase::finished || m_attached)
        return;
    m_attached = true;
    if (m_phase != Phase::welcome)
        return;
    m_windows.suppressMain();
    qCDebug(lcOnboardingDesktop, "main_window_suppressed");
    const int generation = m_generation;
    QPointer<OnboardingDesktopController> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        if (self && self->m_generation == generation && self->m_phase == Phase::welcome)
            self->showWelcome();
    });
}

void OnboardingDesktopController::showWelcome()
{
    if (m_phase != Phase::welcome)
        return;
    m_windows.hideMain();
    m_windows.showWelcome();
    m_windows.positionWelcome();
    m_windows.showScrim(m_animationsEnabled);
    qCDebug(lcOnboardingDesktop, "welcome_visible");
}

void OnboardingDesktopController::start()
{
    if (m_phase != Phase::welcome)
        return;
    ++m_generation;
    setPhase(Phase::panel);
    if (!m_windows.hasMainWindow() && m_openMainWindow)
        m_openMainWindow();
    qCDebug(lcOnboardingDesktop, "story_panel_requested");
}

void OnboardingDesktopController::panelContentAttached()
{
    if (m_phase != Phase::panel || m_revealedGeneration == m_generation)
        return;
    m_revealedGeneration = m_generation;
    const int generation = m_generation;
    QPointer<OnboardingDesktopController> self(this);
    m_windows.revealMain(m_animationsEnabled, [self, generation] {
        if (!self || self->m_generation != generation || self->m_phase != Phase::panel)
            return;
        self->m_windows.removeWelcome();
        self->m_windows.removeScrim();
        qCDebug(lcOnboardingDesktop, "story_panel_visible");
    });
}

void OnboardingDesktopController::returnToWelcome()
{
    if (m_phase == Phase::finished)
        return;
    ++m_generation;
    m_windows.hideMain();
    setPhase(Phase::welcome);
    showWelcome();
}

bool OnboardingDesktopController::reopen()
{
    switch (m_phase) {
    case Phase::finished:
        return false;
    case Phase::panel:
        if (!m_windows.hasMainWindow())
            return false;
        m_windows.bringMainForward();
        return true;
    case Phase::welcome:
        showWelcome();
        return true;
    }
    return false;
}

void OnboardingDesktopController::finish()
{
    ++m_generation;
    setPhase(Phase::finished);
    m_windows.removeWelcome();
    m_windows.removeScrim();
    m_windows.makeMainOpaque();
}

void OnboardingDesktopController::close()
{
    ++m_generation;
    m_windows.removeWelcome();
    m_windows.removeScrim();
    m_closed = true;
}

void OnboardingDesktopController::dismissWelcome()
{
    ++m_generation;
    // Hiding the welcome while no other window of the program can be reached would leave
    // nothing to click (no tray before the signed-in runtime): it is minimised instead.
    if (m_windows.isMainReachable()) {
        m_windows.removeWelcome();
    } else {
        m_windows.minimiseWelcome();
    }
    m_windows.removeScrim();
    qCDebug(lcOnboardingDesktop, "welcome_dismissed");
}

void OnboardingDesktopController::welcomeClosed()
{
    m_windows.removeScrim();
    if (m_closed || m_phase != Phase::welcome || m_windows.isMainReachable())
        return;
    m_windows.showMainMinimised();
    m_reopensOnActivation = true;
}

void OnboardingDesktopController::applicationDidResignActive()
{
    if (!m_closed)
        m_windows.removeScrim();
}

void OnboardingDesktopController::applicationDidBecomeActive()
{
    if (std::exchange(m_reopensOnActivation, false) && !m_closed && m_phase == Phase::welcome
        && !m_windows.isWelcomeVisible()) {
        showWelcome();
        return;
    }
    if (!m_closed && m_phase == Phase::welcome && m_windows.isWelcomeVisible())
        m_windows.showScrim(m_animationsEnabled);
}

void OnboardingDesktopController::screenParametersChanged()
{
    if (m_closed || m_phase != Phase::welcome || !m_windows.isWelcomeVisible())
        return;
    m_windows.positionWelcome();
    m_windows.removeScrim();
    m_windows.showScrim(m_animationsEnabled);
}
