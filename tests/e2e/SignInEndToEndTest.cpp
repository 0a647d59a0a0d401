#include "TestBuildPaths.h"
#include "app/account/AccountConfiguration.h"
#include "app/account/AccountSessionController.h"
#include "app/account/KeychainAccountCredentialStore.h"
#include "app/entry/KeltariDelegate.h"
#include "app/entry/SingleInstanceChannel.h"
#include "support/GnomeKeyringSession.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "ui/account/AccountGateView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellStoreFixture.h"
#include "ui/shell/SidebarView.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using Answer = LoopbackHttpServer::Answer;

// A session bus of the test process's own, set before anything reaches the bus.
class PrivateBus : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!m_daemon.waitForStarted(5000))
            return;
        QByteArray address;
        while (!address.contains('\n') && m_daemon.waitForReadyRead(5000))
            address += m_daemon.readAllStandardOutput();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
    }
    void TearDown() override
    {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }

private:
    QProcess m_daemon;
};
::testing::Environment* const privateBus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

// A home whose desktop opens https addresses with a stand-in browser that writes each
// address it is given to a file.
struct BrowserHome {
    QTemporaryDir home;
    QString opened() const { return home.filePath(QStringLiteral("opened.txt")); }

    BrowserHome()
    {
        QDir root(home.path());
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("data/applications"));
        const QString recorder = home.filePath(QStringLiteral("record-url"));
        QFile script(recorder);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + opened().toUtf8() + "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile entry(home.filePath(QStringLiteral("data/applications/pallamo-test-browser.desktop")));
        entry.open(QIODevice::WriteOnly);
        entry.write("[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" + recorder.toUtf8()
            + " %u\nMimeType=x-scheme-handler/https;\n");
        entry.close();
        QFile mimeapps(home.filePath(QStringLiteral("config/mimeapps.list")));
        mimeapps.open(QIODevice::WriteOnly);
        mimeapps.write("[Default Applications]\nx-scheme-handler/https=pallamo-test-browser.desktop\n");
        mimeapps.close();
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("BROWSER");
        // The desktop's opener asks only that some display is named.
        qputenv("DISPLAY", ":pallamo-test");
    }

    QUrl waitForOpenedAddress() const
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            QFile file(opened());
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray line = file.readLine().trimmed();
                if (!line.isEmpty())
                    return QUrl::fromEncoded(line, QUrl::StrictMode);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return {};
    }
};

template <typename Predicate> bool waitUntil(Predicate predicate, int milliseconds = 15000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!predicate() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return predicate();
}

TEST(SignInEndToEnd, TheBrowsersCallbackFromASecondLaunchSignsInAndARestartRestoresFromTheKeyring)
{
    for (const char* program : { "gnome-keyring-daemon", "xdg-open", "dbus-daemon" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed";
    }
    LogCapture log;
    BrowserHome browser;
    GnomeKeyringSession keyring;
    ASSERT_TRUE(keyring.start());

    const QString accountID = QStringLiteral("6f1d2c3b-4a5e-4f60-8b7c-9d0e1f2a3b4c");
    LoopbackHttpServer server;
    server.setAnswers("POST", "/oauth/token",
        { Answer::json(
              200, R"({"access_token":"fake-access-1","refresh_token":"fake-refresh-1","expires_in":3600})"),
            Answer::json(200,
                R"({"access_token":"fake-access-2","refresh_token":"fake-refresh-2","expires_in":3600})") });
    server.setAnswer("POST", "/functions/v1/account-bootstrap",
        Answer::json(200, R"({"accountID":")" + accountID.toLatin1() + "\"}"));
    server.setAnswer("GET", "/oauth/userinfo", Answer::json(200, R"({"email":"fake.person@example.org"})"));

    // The live pieces over the loopback fake instead of the https hosts.
    AccountConfiguration configuration = *AccountConfiguration::fromSettings(
        QStringLiteral("client_0123456789"), QStringLiteral("clerk.example.com"),
        QStringLiteral("www.example.com"), QStringLiteral("api.example.com"));
    configuration.oauth.authorizeURL = server.url(QStringLiteral("/oauth/authorize"));
    configuration.oauth.tokenURL = server.url(QStringLiteral("/oauth/token"));
    configuration.oauth.loginBridgeURL = QUrl(QStringLiteral("https://www.example.com/login/"));
    configuration.userInfoURL = server.url(QStringLiteral("/oauth/userinfo"));
    configuration.bootstrapURL = server.url(QStringLiteral("/functions/v1/account-bootstrap"));
    std::unique_ptr<AccountSessionController> account = AccountSessionController::live(configuration);

    ShellStoreFixture shell;
    shell.store->userDefaults().setValue(QStringLiteral("pallamo.onboarding.completed"), true);
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    options.account = account.get();
    PallamoApp app(*shell.store, options);
    SingleInstanceChannel channel;
    ASSERT_EQ(
        channel.claim(QDBusConnection::sessionBus(), {}).outcome, SingleInstanceChannel::Outcome::primary);
    channel.setArgumentsHandler([&app](const QStringList& later, const QString& token) { app.handleLaterLaunch(later, token); });
    app.start();

    ASSERT_TRUE(waitUntil([&] { return account->phase() == AccountSessionPhase::signedOut(); }));
    ASSERT_TRUE(app.mainWindow()->isShowingGate());
    QTest::mouseClick(app.gate()->primaryButton(), Qt::LeftButton);
    ASSERT_EQ(account->phase(), AccountSessionPhase::signingIn());

    const QUrl bridge = browser.waitForOpenedAddress();
    ASSERT_TRUE(bridge.isValid()) << "the browser was not opened";
    const QUrl authorize(
        QUrlQuery(bridge).queryItemValue(QStringLiteral("authorization_url"), QUrl::FullyDecoded));
    const QUrlQuery items(authorize);
    const QString state = items.queryItemValue(QStringLiteral("state"));
    const QString challenge = items.queryItemValue(QStringLiteral("code_challenge"));
    ASSERT_EQ(state.size(), 32);

    // The provider sends the browser to the callback, whose handler is a second launch.
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(PALLAMO_EXECUTABLE),
        { QStringLiteral("pallamo://auth/callback?code=fake-code-7&state=") + state });
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0);

    ASSERT_TRUE(waitUntil([&] { return account->isReady(); })) << int(account->phase().kind);
    EXPECT_EQ(account->phase().identity.accountID, QUuid(accountID));
    EXPECT_FALSE(app.mainWindow()->isShowingGate());
    EXPECT_TRUE(app.delegate().isRuntimeActive());
    ASSERT_TRUE(waitUntil([&] { return account->profile().has_value(); }));
    EXPECT_EQ(app.mainWindow()->shell()->sidebar()->accountPopover()->detailText(),
        QStringLiteral("fake.person@example.org"));

    const auto exchange = server.requestsTo(QStringLiteral("/oauth/token")).front();
    const QUrlQuery form(QString::fromLatin1(exchange.body));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("code")), QStringLiteral("fake-code-7"));
    const QByteArray verifier = form.queryItemValue(QStringLiteral("code_verifier")).toLatin1();
    EXPECT_EQ(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
        challenge.toLatin1());
    EXPECT_EQ(
        server.requestsTo(QStringLiteral("/functions/v1/account-bootstrap")).front().header("Authorization"),
        QByteArray("Bearer fake-access-1"));

    // The refresh token is in the keyring, and a new session restores from it.
    KeychainAccountCredentialStore store;
    std::optional<AccountResult<std::optional<QString>>> stored;
    store.loadRefreshToken([&](AccountResult<std::optional<QString>> r) { stored = r; });
    ASSERT_TRUE(waitUntil([&] { return stored.has_value(); }));
    ASSERT_TRUE(stored->hasValue());
    EXPECT_EQ(stored->value(), QStringLiteral("fake-refresh-1"));

    std::unique_ptr<AccountSessionController> restarted = AccountSessionController::live(configuration);
    ASSERT_TRUE(waitUntil([&] { return restarted->hasAnsweredCandidateRead(); }));
    EXPECT_TRUE(restarted->shouldShowMainInterface());
    restarted->restoreIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return restarted->isReady(); }));
    const auto refresh = server.requestsTo(QStringLiteral("/oauth/token")).back();
    EXPECT_TRUE(refresh.body.contains("grant_type=refresh_token&refresh_token=fake-refresh-1"));

    for (const char* secret : { "fake-code-7", "fake-access-1", "fake-refresh-1", "fake-access-2",
             "fake-refresh-2", "fake.person@example.org" })
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
    EXPECT_FALSE(log.contains(state)) << qPrintable(log.all().filter(state).join(QLatin1Char('\n')));
    EXPECT_FALSE(log.contains(QString::fromLatin1(verifier)));
    app.quit();
}

} // namespace
