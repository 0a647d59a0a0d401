#pragma once

#include <QWidget>

#include <functional>

class AppShellView;
class QStackedLayout;

// The application's one window, titled "Pallamo" and identified as "main". It hosts the
// shell; closing it only hides it (the program keeps recording), and every time it comes
// to the front it asks the morning route.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* windowId = "main";
    static constexpr const char* title = "Pallamo";
    static constexpr int defaultWidth = 1180;
    static constexpr int defaultHeight = 760;
    // The sidebar, the day timeline's 632, the drawer and three 16-pixel gaps.
    static constexpr int minimumWidth = 200 + 632 + 400 + 3 * 16;
    static constexpr int minimumHeight = 720;

    // Called with true the first time the window is shown, with false at every later
    // activation of the window.
    using ActivationHandler = std::function<void(bool isInitialSceneActivation)>;

    explicit MainWindow(QWidget* parent = nullptr);

    void setShell(AppShellView* shell);
    AppShellView* shell() const { return m_shell; }
    // The sign-in gate, shown in place of the shell while the session is not ready.
    void setGate(QWidget* gate);
    QWidget* gate() const { return m_gate; }
    void showGate(bool shown);
    bool isShowingGate() const;
    void setActivationHandler(ActivationHandler handler) { m_onActivation = std::move(handler); }
    // Shows the window (again), raised and active.
    void bringForward();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AppShellView* m_shell = nullptr;
    QWidget* m_gate = nullptr;
    QStackedLayout* m_stack = nullptr;
    ActivationHandler m_onActivation;
    bool m_hasHandledInitialActivation = false;
};
