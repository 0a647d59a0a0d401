// The tray menu's roads into the main window, through the application object, its shell and
// a store over a real database: "设置…" opens settings in every build, "打开时间流" shows the
// time flow even from settings, and a window shown again with a ready session tells the store.
#include "ShellStoreFixture.h"
#include "app/online/suggestions/SuggestionsStore.h"

#include "app/account/AccountSessionController.h"
#include "support/AccountTestDoubles.h"
#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/notch/MenuBarStatusController.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using namespace AccountTestDoubles;

void trigger(MenuBarStatusController& tray, const QString& text)
{
    tray.rebuildMenu();
    ASSERT_TRUE(tray.menu());
    for (QAction* action : tray.menu()->actions()) {
        if (action->text() == text) {
            ASSERT_TRUE(action->isEnabled()) << text.toStdString();
            action->trigger();
            return;
        }
    }
    FAIL() << "no menu item " << text.toStdString();
}

struct TrayApp {
    ShellStoreFixture f;
    std::unique_ptr<AccountSessionController> account;
    std::unique_ptr<PallamoApp> app;
    std::unique_ptr<MenuBarStatusController> tray;

    explicit TrayApp(std::unique_ptr<AccountSessionController> session)
        : account(std::move(session))
    {
        PallamoApp::Options options;
        options.observesSystemSleep = false;
        options.account = account.get();
        app = std::make_unique<PallamoApp>(*f.store, options);
        app->start();
        settle();
        f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
        tray = std::make_unique<MenuBarStatusController>(*f.store, app->trayEnvironment());
        tray->start();
    }
    ~TrayApp()
    {
        tray.reset();
        app->quit();
    }
    bool showsSettings() const { return app->mainWindow()->shell()->isShowingSettings(); }
};

TEST(TrayRoads, WithoutAccountSettingsSettingsOpenAndTheTimeFlowLeavesThem)
{
    TrayApp t(AccountSessionController::unconfigured());
    ASSERT_FALSE(t.app->mainWindow()->isShowingGate());
    t.f.store->setSelectedSection(ShellSection::dayPlan);

    trigger(*t.tray, QStringLiteral("设置…"));
    EXPECT_TRUE(t.f.store->isSettingsPresented());
    EXPECT_TRUE(t.showsSettings());
    EXPECT_EQ(t.f.store->selectedSection(), ShellSection::dayPlan) << "settings lie over the section";
    {
        // The window as the user then sees it: the settings page, painted.
        MainWindow* window = t.app->mainWindow();
        EXPECT_TRUE(window->isVisible());
        QApplication::processEvents();
        DrawerScreenshotSupport::Shot shot;
        shot.image = window->grab().toImage();
        shot.image.setDevicePixelRatio(1);
        shot.colours = DrawerScreenshotSupport::colours(shot.image);
        DrawerScreenshotSupport::collectTexts(window, shot);
        DrawerScreenshotSupport::expectShows(shot, window->size(), { QStringLiteral("活动采集") });
        if (const QString out = DrawerScreenshotSupport::outputFolder(); !out.isEmpty()) {
            EXPECT_TRUE(shot.image.save(out + QStringLiteral("/tray-after-settings.png")));
        }
    }

    trigger(*t.tray, QStringLiteral("打开时间流"));
    EXPECT_FALSE(t.f.store->isSettingsPresented());
    EXPECT_FALSE(t.showsSettings());
    EXPECT_EQ(t.f.store->selectedSection(), ShellSection::zedeRivi);
}

// An account session restored to ready.
std::unique_ptr<AccountSessionController> readySession()
{
    auto* credentials = new InMemoryAccountCredentialStore;
    credentials->token = QStringLiteral("RT");
    auto* oauth = new FakeOAuthService;
    oauth->refreshAnswer = AccountResult<OAuthTokens>(OAuthTokens { "AT", "RT2", 3600 });
    AccountSessionController::Collaborators c;
    c.oauth.reset(oauth);
    c.bootstrapClient = std::make_unique<FakeBootstrapClient>();
    c.credentialStore.reset(credentials);
    c.profileClient = std::make_unique<FakeProfileClient>();
    return std::make_unique<AccountSessionController>(
        std::move(c), [] { return QDateTime(QDate(2025, 3, 5), QTime(2, 0), Qt::UTC); });
}

// The top panel the signed-in runtime shows opens the time flow from its header as the tray
// does: the window comes forward and the ready session is told, so an online description that
// failed for want of access is cleared.
TEST(TrayRoads, TheTopPanelsHeaderShowsTheWindowAsTheTrayDoes)
{
    TrayApp t(readySession());
    ASSERT_TRUE(t.account->isReady());
    t.f.store->settings().updateTopStatusPresentation(TopStatusPresentation::notch);
    t.f.store->setSelectedSection(ShellSection::dayPlan);
    QWidget* panel = nullptr;
    for (int i = 0; i < 200 && !(panel && panel->isVisible()); ++i) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == QStringLiteral("Pallamo Notch"))
                panel = w;
        }
    }
    ASSERT_TRUE(panel && panel->isVisible()) << "the runtime shows the top panel";
    const QUuid block = QUuid::createUuid();
    TimeBlockSuggestionRequestState state;
    state.phase = TimeBlockSuggestionRequestState::Phase::failed;
    state.failureCategory = TimeBlockSuggestionFailureCategory::unavailable;
    t.f.store->suggestions().setSuggestionRequestStates({ { block, state } });

    // A press in the middle of the panel's header band.
    const QPoint header(panel->width() / 2, 6);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(header), panel->mapToGlobal(QPointF(header)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    QApplication::processEvents();

    EXPECT_EQ(t.f.store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_TRUE(t.f.store->suggestions().suggestionRequestStates().empty()) << "the ready session was not told";
}

TEST(TrayRoads, AWindowShownAgainWithAReadySessionTellsTheStore)
{
    TrayApp t(readySession());
    ASSERT_TRUE(t.account->isReady());

    // A description that failed for want of access; access becoming available clears it.
    const QUuid block = QUuid::createUuid();
    const auto unavailable = [&] {
        TimeBlockSuggestionRequestState state;
        state.phase = TimeBlockSuggestionRequestState::Phase::failed;
        state.failureCategory = TimeBlockSuggestionFailureCategory::unavailable;
        t.f.store->suggestions().setSuggestionRequestStates({ { block, state } });
    };
    for (const QString& item : { QStringLiteral("打开时间流"), QStringLiteral("设置…") }) {
        SCOPED_TRACE(item.toStdString());
        unavailable();
        trigger(*t.tray, item);
        EXPECT_TRUE(t.f.store->suggestions().suggestionRequestStates().empty());
    }
    EXPECT_TRUE(t.showsSettings());
}

} // namespace
