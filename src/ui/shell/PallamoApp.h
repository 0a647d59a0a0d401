#pragma once

#include "app/entry/KeltariDelegate.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class AppStore;
class MainWindow;

// The application object: the one main window and its settings command, the start-up
// task that connects the sign-in callback path and activates the signed-in runtime, and
// the answer to a later launch of the program. Until onboarding and sign-in exist, the
// window goes straight to the signed-in window with a companion that does nothing.
class PallamoApp : public QObject {
    Q_OBJECT
public:
    // Where callback URLs end up: the account service, which checks them. This build has
    // none, so they are dropped unread.
    using AccountCallbackReceiver = std::function<void(const QUrl&)>;

    struct Options {
        AccountCallbackReceiver accountCallbacks;
        // The URLs the first launch itself was given.
        QStringList launchArguments;
        // The system bus for sleep and wake; none in tests.
        bool observesSystemSleep = true;
    };

    PallamoApp(AppStore& store, Options options, QObject* parent = nullptr);
    ~PallamoApp() override;

    // Launch: delegate, window, start-up task.
    void start();
    // Arguments of a later launch, handed over by the single-instance channel with the
    // launcher's activation token (empty: none).
    void handleLaterLaunch(const QStringList& arguments, const QString& activationToken = {});
    // The "设置…" command.
    void openSettings();
    // The quit sequence; also run when the event loop ends.
    void quit();

    MainWindow* mainWindow() const { return m_window.get(); }
    KeltariDelegate& delegate() const { return *m_delegate; }

private:
    void runStartupTask();
    void morningActivation(bool isInitialSceneActivation);

    AppStore& m_store;
    Options m_options;
    std::unique_ptr<KeltariDelegate> m_delegate;
    std::unique_ptr<MainWindow> m_window;
    bool m_quitting = false;
};
