// The coding-agent reminders listen only while the top panel runs: not during the first run
// (an event then would wait in the queue and show up later), from the signed-in runtime's top
// panel on, and no longer once the program quits. Through the application object over a real
// database and the session bus the hook posts on.
#include "ShellStoreFixture.h"

#include "app/account/AccountSessionController.h"
#include "app/agent/CodexCompletionController.h"
#include "app/onboarding/OnboardingModel.h"
#include "support/AccountTestDoubles.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace {

using AccountTestDoubles::settle;

TEST(TopPanelReminders, ListenFromTheTopPanelsStartToTheQuitAndNotDuringTheFirstRun)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus to listen on";
    CodexCompletionController& reminders = CodexCompletionController::shared();
    reminders.stop();
    ShellStoreFixture f;
    auto account = AccountSessionController::unconfigured();
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    options.account = account.get();

    f.store->userDefaults().remove(QString::fromLatin1(OnboardingModel::completedKey));
    {
        PallamoApp app(*f.store, options);
        app.start();
        settle();
        ASSERT_TRUE(app.mainWindow()->isShowingOnboarding());
        EXPECT_FALSE(app.delegate().isRuntimeActive());
        EXPECT_FALSE(reminders.isListening()) << "the first run has no top panel";
        app.quit();
    }

    f.store->userDefaults().setValue(QString::fromLatin1(OnboardingModel::completedKey), true);
    PallamoApp app(*f.store, options);
    app.start();
    settle();
    ASSERT_TRUE(app.delegate().isRuntimeActive());
    EXPECT_TRUE(reminders.isListening()) << "the top panel starts them";
    app.quit();
    EXPECT_FALSE(reminders.isListening()) << "the top panel's close stops them";
}

} // namespace
