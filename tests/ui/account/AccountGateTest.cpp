#include "app/account/AccountSessionController.h"
#include "app/entry/KeltariDelegate.h"
#include "support/AccountTestDoubles.h"
#include "ui/account/AccountGatePresentation.h"
#include "ui/account/AccountGateView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellStoreFixture.h"
#include "ui/shell/SidebarView.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace AccountTestDoubles;
using Action = AccountGatePresentation::Action;

// A configured session over the stand-ins, which the test keeps pointers to.
struct SessionFixture {
    InMemoryAccountCredentialStore* store = new InMemoryAccountCredentialStore;
    FakeOAuthService* oauth = new FakeOAuthService;
    FakeBootstrapClient* bootstrap = new FakeBootstrapClient;
    FakeProfileClient* profile = new FakeProfileClient;
    std::unique_ptr<AccountSessionController> controller;

    explicit SessionFixture(std::optional<QString> stored = std::nullopt)
    {
        store->token = stored;
        AccountSessionController::Collaborators c;
        c.oauth.reset(oauth);
        c.bootstrapClient.reset(bootstrap);
        c.credentialStore.reset(store);
        c.profileClient.reset(profile);
        controller = std::make_unique<AccountSessionController>(
            std::move(c), [] { return QDateTime(QDate(2025, 3, 5), QTime(2, 0), Qt::UTC); });
        settle();
    }

    // Drives the session into `failed` with the given stage.
    void fail(AccountSessionFailure stage)
    {
        switch (stage) {
        case AccountSessionFailure::browserLogin:
            controller->signIn();
            oauth->finishAuthorization(OAuthServiceError::stateMismatch);
            break;
        case AccountSessionFailure::tokenExchange:
            controller->signIn();
            oauth->finishAuthorization(OAuthServiceError::invalidGrant);
            break;
        case AccountSessionFailure::accountBootstrap:
            bootstrap->failure = AccountBootstrapError::rejected;
            controller->signIn();
            oauth->finishAuthorization(OAuthTokens { "AT", "RT", 3600 });
            break;
        case AccountSessionFailure::sessionRestore:
            store->loadStatus = 4;
            controller->retry(AccountSessionFailure::sessionRestore);
            break;
        }
        settle();
        bootstrap->failure.reset();
        store->loadStatus = 0;
    }
};

TEST(AccountGatePresentation, EachPhaseHasItsTextsAndOneAction)
{
    struct Case {
        AccountSessionPhase phase;
        const char* headline;
        bool subtitle;
        Action action;
        const char* text; // progress, or the failure's message
        const char* button;
        bool privacy;
    };
    const Case cases[] = {
        { AccountSessionPhase::signedOut(), "登录 Pallamo", true, Action::signIn, "", "在浏览器中登录",
            true },
        { AccountSessionPhase::signingIn(), "登录 Pallamo", true, Action::waitingForBrowser, "等待浏览器登录",
            "", true },
        { AccountSessionPhase::restoring(), "正在打开 Pallamo", false, Action::waiting, "正在确认登录状态",
            "", false },
        { AccountSessionPhase::ready({}), "正在打开 Pallamo", false, Action::waiting, "正在进入 Pallamo", "",
            false },
        { AccountSessionPhase::failed(AccountSessionFailure::browserLogin), "登录 Pallamo", true,
            Action::retry, "登录没有完成，请重试。", "重新打开浏览器", true },
        { AccountSessionPhase::failed(AccountSessionFailure::tokenExchange), "登录 Pallamo", true,
            Action::retry, "这次登录会话已失效，请重新打开浏览器。", "重新打开浏览器", true },
        { AccountSessionPhase::failed(AccountSessionFailure::accountBootstrap), "登录 Pallamo", true,
            Action::retry, "暂时无法确认账户，请稍后重试。", "重试", true },
        { AccountSessionPhase::failed(AccountSessionFailure::sessionRestore), "登录 Pallamo", true,
            Action::retry, "暂时无法恢复登录，请稍后重试。", "重试", true },
    };
    for (const Case& c : cases) {
        const auto content = AccountGatePresentation::content(c.phase);
        EXPECT_EQ(content.headline, QString::fromUtf8(c.headline)) << c.text;
        EXPECT_EQ(content.subtitle.has_value(), c.subtitle) << c.text;
        if (c.subtitle) {
            EXPECT_EQ(*content.subtitle, QStringLiteral("使用邮箱登录，完成后自动返回。"));
        }
        EXPECT_EQ(content.action, c.action) << c.text;
        EXPECT_EQ(
            c.action == Action::retry ? content.message : content.progressText, QString::fromUtf8(c.text));
        EXPECT_EQ(content.buttonTitle, QString::fromUtf8(c.button)) << c.text;
        EXPECT_EQ(content.showsPrivacyNote, c.privacy) << c.text;
    }
}

TEST(AccountGateView, EachControlCallsItsSessionOperation)
{
    SessionFixture s;
    s.controller->restoreIfNeeded();
    settle();
    AccountGateView gate(*s.controller, std::nullopt);
    gate.resize(800, 600);
    gate.show();
    ASSERT_TRUE(gate.primaryButton());
    EXPECT_EQ(gate.primaryButton()->text(), QStringLiteral("在浏览器中登录"));
    EXPECT_EQ(gate.primaryButton()->width(), 300);
    EXPECT_FALSE(gate.cancelButton());
    QTest::mouseClick(gate.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(s.oauth->authorizeCalls, 1);
    ASSERT_EQ(gate.shownContent().action, Action::waitingForBrowser);
    EXPECT_FALSE(gate.primaryButton());
    ASSERT_TRUE(gate.cancelButton());
    EXPECT_EQ(gate.progressLabel()->text(), QStringLiteral("等待浏览器登录"));
    QTest::mouseClick(gate.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(s.oauth->cancelCalls, 1);
    EXPECT_EQ(s.controller->phase(), AccountSessionPhase::signedOut());

    // A retry after a lost token exchange opens the browser again; after a failed restore it does not.
    s.fail(AccountSessionFailure::tokenExchange);
    ASSERT_TRUE(gate.primaryButton());
    EXPECT_EQ(gate.primaryButton()->text(), QStringLiteral("重新打开浏览器"));
    EXPECT_EQ(gate.messageLabel()->text(), QStringLiteral("这次登录会话已失效，请重新打开浏览器。"));
    QTest::mouseClick(gate.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(s.oauth->authorizeCalls, 3);
    s.oauth->finishAuthorization(OAuthServiceError::authorizationCancelled);

    s.fail(AccountSessionFailure::sessionRestore);
    ASSERT_EQ(gate.shownContent().retryStage, AccountSessionFailure::sessionRestore);
    s.store->holdLoads = true;
    QTest::mouseClick(gate.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(s.controller->phase(), AccountSessionPhase::restoring());
    EXPECT_EQ(gate.progressLabel()->text(), QStringLiteral("正在确认登录状态"));
    EXPECT_FALSE(gate.privacyNote()->isVisible());
    EXPECT_FALSE(gate.subtitleLabel()->isVisible());
    EXPECT_EQ(s.oauth->authorizeCalls, 3);
}

TEST(AccountGateView, ShowsTheIconInItsBoxAndNeverTheAddress)
{
    SessionFixture s(QStringLiteral("RT"));
    s.oauth->refreshAnswer = AccountResult<OAuthTokens>(OAuthTokens { "AT", "RT2", 3600 });
    s.controller->restoreIfNeeded();
    settle();
    ASSERT_TRUE(s.controller->profile());
    QPixmap wide(120, 40);
    wide.fill(Qt::red);
    AccountGateView gate(*s.controller, wide);
    gate.show();
    const QPixmap shown = gate.iconLabel()->pixmap();
    const QSizeF logical = shown.deviceIndependentSize();
    EXPECT_LE(logical.width(), 56.0);
    EXPECT_NEAR(logical.width() / logical.height(), 3.0, 0.2);
    EXPECT_EQ(gate.iconLabel()->size(), QSize(56, 56));
    for (QLabel* label : gate.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("mei@example.org")));

    AccountGateView plain(*s.controller, std::nullopt);
    EXPECT_FALSE(plain.iconLabel()->pixmap().isNull()); // the timer symbol
}

TEST(AccountGateView, ALongFailureMessageWrapsInsideTheActionArea)
{
    SessionFixture s;
    s.fail(AccountSessionFailure::tokenExchange);
    AccountGateView gate(*s.controller, std::nullopt);
    gate.resize(720, 520);
    gate.show();
    QApplication::processEvents();
    ASSERT_TRUE(gate.messageLabel());
    EXPECT_TRUE(gate.messageLabel()->wordWrap());
    EXPECT_LE(gate.messageLabel()->width(), 300);
    EXPECT_EQ(gate.actionArea()->width(), 300);
}

// The program's own window over a store with a real database file.
struct AppFixture {
    ShellStoreFixture shell;
    SessionFixture session;
    std::unique_ptr<PallamoApp> app;

    explicit AppFixture(std::optional<QString> stored, QStringList launchArguments = {})
        : session(stored)
    {
        // A launch after the first run.
        shell.store->userDefaults().setValue(QStringLiteral("pallamo.onboarding.completed"), true);
        PallamoApp::Options options;
        options.launchArguments = launchArguments;
        options.observesSystemSleep = false;
        options.account = session.controller.get();
        app = std::make_unique<PallamoApp>(*shell.store, options);
    }
    SidebarView* sidebar() const { return app->mainWindow()->shell()->sidebar(); }
};

TEST(PallamoAppAccount, AStoredSessionOpensTheMainWindowAndStartsTheRuntimeOnceReady)
{
    AppFixture f(QStringLiteral("RT-0"));
    f.session.oauth->refreshAnswer = AccountResult<OAuthTokens>(OAuthTokens { "AT-1", "RT-1", 3600 });
    f.session.bootstrap->hold = true;
    f.app->start();
    EXPECT_FALSE(f.app->mainWindow()->isShowingGate()); // restoring with a stored token
    EXPECT_FALSE(f.app->delegate().isRuntimeActive());
    settle();
    ASSERT_EQ(f.session.bootstrap->held.size(), 1u);
    f.session.bootstrap->release();
    settle();
    EXPECT_TRUE(f.session.controller->isReady());
    EXPECT_TRUE(f.app->delegate().isRuntimeActive());
    EXPECT_FALSE(f.app->mainWindow()->isShowingGate());
    EXPECT_EQ(f.sidebar()->accountPopover()->detailText(), QStringLiteral("mei@example.org"));
    EXPECT_EQ(f.sidebar()->accountPopover()->statusText(), QStringLiteral("已登录"));
}

TEST(PallamoAppAccount, TheGateSignsInThroughACallbackFromALaterLaunch)
{
    const QString early = QStringLiteral("pallamo://auth/callback?code=early&state=s");
    AppFixture f(std::nullopt, { early });
    f.app->start();
    settle();
    ASSERT_TRUE(f.app->mainWindow()->isShowingGate());
    EXPECT_FALSE(f.app->delegate().isRuntimeActive());
    EXPECT_EQ(f.app->mainWindow()->minimumSize(), QSize(720, 520));
    // The callback that came with the launch waited for the handler and reached the session.
    EXPECT_EQ(f.session.oauth->callbacks, (std::vector<QString> { early }));

    // The settings command waits for the main interface.
    f.app->openSettings();
    EXPECT_TRUE(f.app->mainWindow()->isShowingGate());
    EXPECT_FALSE(f.shell.store->isSettingsPresented());

    QTest::mouseClick(f.app->gate()->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(f.session.oauth->authorizeCalls, 1);
    const QString later = QStringLiteral("pallamo://auth/callback?code=c&state=s");
    f.app->handleLaterLaunch({ later, QStringLiteral("--unrelated") });
    ASSERT_EQ(f.session.oauth->callbacks.size(), 2u);
    EXPECT_EQ(f.session.oauth->callbacks.back(), later);
    f.session.oauth->finishAuthorization(OAuthTokens { "AT-1", "RT-1", 3600 });
    settle();
    EXPECT_TRUE(f.session.controller->isReady());
    EXPECT_FALSE(f.app->mainWindow()->isShowingGate());
    EXPECT_TRUE(f.app->delegate().isRuntimeActive());
    // The shell's minimum, giving way where the test screen is smaller, and kept when the
    // window is fitted again once framed.
    MainWindow* window = f.app->mainWindow();
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QSize room = window->screen()->availableGeometry().size() - frame;
    const QSize shellMinimum = QSize(MainWindow::minimumWidth, MainWindow::minimumHeight).boundedTo(room);
    EXPECT_EQ(window->minimumSize(), shellMinimum);
    QTest::qWait(300);
    EXPECT_EQ(window->minimumSize(), shellMinimum);
    f.app->openSettings();
    EXPECT_TRUE(f.shell.store->isSettingsPresented());
}

TEST(PallamoAppAccount, TheGatesCancelAndRetryActInTheProgramsWindow)
{
    AppFixture f(std::nullopt);
    f.app->start();
    settle();
    AccountGateView* gate = f.app->gate();
    QTest::mouseClick(gate->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(gate->cancelButton());
    QTest::mouseClick(gate->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(f.session.controller->phase(), AccountSessionPhase::signedOut());
    EXPECT_TRUE(f.app->mainWindow()->isShowingGate());

    f.session.fail(AccountSessionFailure::accountBootstrap);
    ASSERT_EQ(gate->primaryButton()->text(), QStringLiteral("重试"));
    QTest::mouseClick(gate->primaryButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(f.session.controller->isReady());
    EXPECT_EQ(f.session.oauth->authorizeCalls, 2); // the retry repeated the bootstrap only
    EXPECT_FALSE(f.app->mainWindow()->isShowingGate());
    EXPECT_TRUE(f.app->delegate().isRuntimeActive());
}

// A sign-in that cannot keep its session keeps the stage's message; when the desktop has no
// usable keyring one line under it says what is needed.
TEST(PallamoAppAccount, ASignInWithoutAKeyringSaysWhatIsNeeded)
{
    struct Case {
        const char* what;
        bool keyringUnavailable;
        bool showsNote;
    };
    for (const Case c : { Case { "no keyring", true, true }, Case { "another keyring failure", false, false } }) {
        SCOPED_TRACE(c.what);
        AppFixture f(std::nullopt);
        f.app->start();
        settle();
        AccountGateView* gate = f.app->gate();
        f.session.store->saveStatus = 5;
        f.session.store->keyringUnavailable = c.keyringUnavailable;
        QTest::mouseClick(gate->primaryButton(), Qt::LeftButton);
        f.session.oauth->finishAuthorization(OAuthTokens { "AT", "RT", 3600 });
        settle();
        EXPECT_EQ(f.session.controller->phase(), AccountSessionPhase::failed(AccountSessionFailure::accountBootstrap));
        EXPECT_TRUE(f.app->mainWindow()->isShowingGate());
        ASSERT_TRUE(gate->messageLabel());
        EXPECT_EQ(gate->messageLabel()->text(), QStringLiteral("暂时无法确认账户，请稍后重试。"));
        EXPECT_EQ(gate->keyringNoteLabel() != nullptr, c.showsNote);
        if (gate->keyringNoteLabel()) {
            EXPECT_EQ(gate->keyringNoteLabel()->text(),
                QStringLiteral("需要系统密钥环（如 GNOME Keyring 或 KWallet）才能保持登录。"));
            EXPECT_EQ(gate->keyringNoteLabel()->textFormat(), Qt::PlainText);
        }
        // Once the keyring works the retry keeps the session and the line is gone.
        f.session.store->saveStatus = 0;
        QTest::mouseClick(gate->primaryButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(f.session.controller->isReady());
        EXPECT_FALSE(f.session.controller->isKeyringUnavailable());
        EXPECT_FALSE(f.app->mainWindow()->isShowingGate());
    }
}

TEST(PallamoAppAccount, ABuildWithoutAccountSettingsHasNoGate)
{
    ShellStoreFixture shell;
    const auto unconfigured = AccountSessionController::unconfigured();
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    options.account = unconfigured.get();
    PallamoApp app(*shell.store, options);
    app.start();
    EXPECT_FALSE(app.gate());
    EXPECT_FALSE(app.mainWindow()->isShowingGate());
    EXPECT_TRUE(app.delegate().isRuntimeActive());
    SidebarView* sidebar = app.mainWindow()->shell()->sidebar();
    EXPECT_EQ(sidebar->accountPopover()->statusText(), QStringLiteral("此版本未配置账户"));
    std::optional<AccountResult<QString>> token;
    unconfigured->accessToken([&](AccountResult<QString> r) { token = r; });
    ASSERT_TRUE(token && !token->hasValue());
    EXPECT_EQ(*accountErrorAs<AccountAccessTokenError>(token->error()), AccountAccessTokenError::unavailable);
}

} // namespace
