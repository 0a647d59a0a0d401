#pragma once

#include "platform/linux/ProcessMemory.h"

#include "app/onboarding/OnboardingDesktopController.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class MainWindow;
class OnboardingView;
class OnboardingWelcomeMotionView;
class QStackedLayout;

// What the main window shows until onboarding is complete: the welcome scene (when the
// welcome lives in the main window) or nothing, then the flow, made when the controller
// leaves its welcome phase and reported to it once it is in the window.
class OnboardingWindowHost : public QWidget {
    Q_OBJECT
public:
    using FlowFactory = std::function<OnboardingView*(QWidget* parent)>;

    OnboardingWindowHost(OnboardingDesktopController& controller, bool welcomeInWindow, FlowFactory makeFlow,
        QWidget* parent = nullptr);

    OnboardingWelcomeMotionView* welcome() const { return m_welcome; }
    OnboardingView* flow() const;
    bool isShowingWelcome() const;
    QWidget* flowPage() const { return m_flowPage; }
    // The flow is over: its views, and the movie player with them, go, and the memory they
    // held is handed back to the system.
    void releaseFlow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followPhase();

    OnboardingDesktopController& m_controller;
    FlowFactory m_makeFlow;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_welcomePage = nullptr;
    OnboardingWelcomeMotionView* m_welcome = nullptr;
    QWidget* m_flowPage = nullptr;
    QPointer<OnboardingView> m_flow;
    ProcessMemory::FileMappings m_mappedBeforeFlow;
};

// The welcome in the main window itself: Wayland (a client can neither place nor stack
// windows) and X11 without compositing. No scrim, no second window; the window shows the
// welcome at 800 × 520, then grows to 1180 × 760 for the flow and cross-fades it in.
class InWindowOnboardingWindows final : public OnboardingDesktopWindows {
public:
    InWindowOnboardingWindows(MainWindow& window, std::function<OnboardingWindowHost*()> host);

    void suppressMain() override { }
    void hideMain() override { }
    void showWelcome() override;
    void positionWelcome() override;
    bool isWelcomeVisible() const override;
    void removeWelcome() override;
    void showScrim(bool) override { }
    void removeScrim() override { }
    bool hasMainWindow() const override { return true; }
    void revealMain(bool animated, std::function<void()> done) override;
    void bringMainForward() override;
    void makeMainOpaque() override { }
    // While it shows the welcome, the main window is the welcome.
    bool isMainReachable() const override;
    void minimiseWelcome() override;
    void showMainMinimised() override;

private:
    MainWindow& m_window;
    std::function<OnboardingWindowHost*()> m_host;
};

// X11 with a compositor: a frameless translucent welcome window over a full-screen scrim
// that lets every input through; the main window waits transparent and fades in.
class CompositedOnboardingWindows final : public OnboardingDesktopWindows {
public:
    // `onClosed`: the desktop closed the welcome window.
    CompositedOnboardingWindows(MainWindow& window, std::function<void()> onStart, std::function<void()> onDismiss,
        std::function<void()> onClosed = {});
    ~CompositedOnboardingWindows() override;

    void suppressMain() override;
    void hideMain() override;
    void showWelcome() override;
    void positionWelcome() override;
    bool isWelcomeVisible() const override;
    void removeWelcome() override;
    void showScrim(bool animated) override;
    void removeScrim() override;
    bool hasMainWindow() const override { return true; }
    void revealMain(bool animated, std::function<void()> done) override;
    void bringMainForward() override;
    void makeMainOpaque() override;
    bool isMainReachable() const override;
    void minimiseWelcome() override;
    void showMainMinimised() override;

    QWidget* welcomeWindow() const { return m_welcome; }
    QWidget* scrimWindow() const { return m_scrim; }

private:
    MainWindow& m_window;
    std::function<void()> m_onStart;
    std::function<void()> m_onDismiss;
    std::function<void()> m_onClosed;
    QPointer<QWidget> m_welcome;
    QPointer<QWidget> m_scrim;
};
