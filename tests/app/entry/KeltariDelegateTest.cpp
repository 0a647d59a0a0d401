#include "app/entry/KeltariDelegate.h"
#include "app/entry/SystemSleepMonitor.h"
#include "core/diagnostics/RuntimeDiagnostics.h"

#include <QDBusConnection>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RecordingPart : public SignedInRuntimePart {
public:
    RecordingPart(QString name, std::vector<QString>* log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void close() override { m_log->push_back(m_name + QStringLiteral(".close")); }

private:
    QString m_name;
    std::vector<QString>* m_log;
};

QDBusConnection noBus()
{
    return QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/pallamo-system-bus"), QStringLiteral("pallamo-test-no-system-bus"));
}

struct DelegateFixture {
    std::vector<QString> log;
    int morningRoutes = 0;
    int updateStarts = 0;
    QTemporaryDir folder;
    std::shared_ptr<RuntimeDiagnostics> diagnostics = std::make_shared<RuntimeDiagnostics>(folder.path());
    KeltariDelegate delegate { dependencies() };

    KeltariDelegate::Dependencies dependencies()
    {
        KeltariDelegate::Dependencies d;
        d.diagnostics = diagnostics;
        d.startUpdates = [this] { ++updateStarts; };
        d.morningActivation = [this] { ++morningRoutes; };
        const auto part = [this](const char* name) {
            return [this, name]() -> std::unique_ptr<SignedInRuntimePart> {
                log.push_back(QString::fromLatin1(name) + QStringLiteral(".create"));
                return std::make_unique<RecordingPart>(QString::fromLatin1(name), &log);
            };
        };
        d.runtime.quickCapturePanel = part("quickCapture");
        d.runtime.globalShortcuts = part("shortcuts");
        d.runtime.menuBarStatus = part("menuBar");
        d.runtime.topPanel = part("topPanel");
        return d;
    }

    std::vector<RuntimeDiagnosticEvent> recorded()
    {
        std::vector<RuntimeDiagnosticEvent> events;
        for (const RuntimeDiagnosticEntry& entry : diagnostics->snapshot().entries)
            events.push_back(entry.event);
        return events;
    }
};

TEST(KeltariDelegateTest, CallbackURLsWaitInArrivalOrderUntilAHandlerIsInstalled)
{
    DelegateFixture f;
    const QString first = QStringLiteral("pallamo://auth/callback?code=1&state=a");
    const QString second = QStringLiteral("pallamo://auth/callback?code=2&state=b");
    const QString third = QStringLiteral("pallamo://auth/callback?code=3&state=c");
    f.delegate.openURLs({ first, second });
    EXPECT_EQ(f.delegate.pendingAuthorizationCallbacks(), (std::vector<QString> { first, second }));

    std::vector<QString> handled;
    f.delegate.setAuthorizationCallbackHandler([&](const QString& url) { handled.push_back(url); });
    for (const QString& url : f.delegate.takePendingAuthorizationCallbacks())
        handled.push_back(url);
    EXPECT_TRUE(f.delegate.pendingAuthorizationCallbacks().empty());
    f.delegate.openURLs({ third });
    EXPECT_EQ(handled, (std::vector<QString> { first, second, third }));
    EXPECT_TRUE(f.delegate.pendingAuthorizationCallbacks().empty());
}

// The callback carries the authorization code: the fact is logged, the address never.
TEST(KeltariDelegateTest, CallbackURLsAreNeverWrittenToTheLog)
{
    static std::vector<QString> messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            messages.push_back(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message);
        });
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=true"));
    {
        DelegateFixture f;
        f.delegate.openURLs({ QStringLiteral("pallamo://auth/callback?code=SECRET42&state=STATE42") });
        f.delegate.setAuthorizationCallbackHandler([](const QString&) { });
        f.delegate.openURLs({ QStringLiteral("pallamo://auth/callback?code=SECRET43") });
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    bool sawReceipt = false;
    for (const QString& message : messages) {
        EXPECT_FALSE(message.contains(QStringLiteral("SECRET"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("STATE42"))) << message.toStdString();
        sawReceipt = sawReceipt || message.contains(QStringLiteral("callback_url_received"));
    }
    EXPECT_TRUE(sawReceipt);
}

TEST(KeltariDelegateTest, TheSignedInRuntimeStartsOnceInOrder)
{
    DelegateFixture f;
    EXPECT_FALSE(f.delegate.isRuntimeActive());
    f.delegate.activateAuthenticatedRuntime();
    f.delegate.activateAuthenticatedRuntime();
    f.delegate.activateAuthenticatedRuntime();
    EXPECT_TRUE(f.delegate.isRuntimeActive());
    EXPECT_EQ(f.log, (std::vector<QString> { QStringLiteral("quickCapture.create"), QStringLiteral("shortcuts.create"),
                         QStringLiteral("menuBar.create"), QStringLiteral("topPanel.create") }));
}

TEST(KeltariDelegateTest, AFailingRuntimePartLeavesTheOthersRunning)
{
    DelegateFixture f;
    KeltariDelegate::Dependencies d = f.dependencies();
    d.runtime.globalShortcuts = []() -> std::unique_ptr<SignedInRuntimePart> { throw std::runtime_error("no keys"); };
    KeltariDelegate delegate(std::move(d));
    delegate.activateAuthenticatedRuntime();
    delegate.applicationWillTerminate();
    EXPECT_EQ(f.log, (std::vector<QString> { QStringLiteral("quickCapture.create"), QStringLiteral("menuBar.create"),
                         QStringLiteral("topPanel.create"), QStringLiteral("menuBar.close"),
                         QStringLiteral("topPanel.close"), QStringLiteral("quickCapture.close") }));
}

TEST(KeltariDelegateTest, ReopenRunsTheMorningRouteOnlyOnceTheRuntimeIsActive)
{
    DelegateFixture f;
    bool onboardingReopens = true;
    f.delegate.setOnboardingReopen([&] { return onboardingReopens; });
    EXPECT_FALSE(f.delegate.applicationShouldHandleReopen()); // the welcome came forward
    onboardingReopens = false;
    EXPECT_TRUE(f.delegate.applicationShouldHandleReopen());
    EXPECT_EQ(f.morningRoutes, 0); // runtime not active yet
    f.delegate.activateAuthenticatedRuntime();
    EXPECT_TRUE(f.delegate.applicationShouldHandleReopen());
    EXPECT_EQ(f.morningRoutes, 1);
}

TEST(KeltariDelegateTest, LaunchBeginsTheDiagnosticsSessionAndQuitFinishesItInOrder)
{
    DelegateFixture f;
    f.delegate.setCloseOnboarding([&] { f.log.push_back(QStringLiteral("onboarding.close")); });
    f.delegate.applicationDidFinishLaunching(noBus());
    EXPECT_EQ(f.updateStarts, 1);
    ASSERT_NE(f.delegate.sleepMonitor(), nullptr);
    EXPECT_FALSE(f.delegate.sleepMonitor()->isListening());
    // logind's signal, as the monitor hands it on.
    f.delegate.sleepMonitor()->handlePrepareForSleep(true);
    f.delegate.sleepMonitor()->handlePrepareForSleep(false);
    f.delegate.activateAuthenticatedRuntime();
    f.log.clear();
    f.delegate.applicationWillTerminate();
    f.delegate.applicationWillTerminate(); // once
    EXPECT_EQ(f.log, (std::vector<QString> { QStringLiteral("onboarding.close"), QStringLiteral("menuBar.close"),
                         QStringLiteral("topPanel.close"), QStringLiteral("quickCapture.close"),
                         QStringLiteral("shortcuts.close") }));
    const auto events = f.recorded();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), RuntimeDiagnosticEvent::appStarted);
    EXPECT_NE(std::find(events.begin(), events.end(), RuntimeDiagnosticEvent::systemSleep), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), RuntimeDiagnosticEvent::systemWake), events.end());
    EXPECT_EQ(events.back(), RuntimeDiagnosticEvent::appTerminated);
    EXPECT_FALSE(KeltariDelegate::shouldTerminateAfterLastWindowClosed());
}

TEST(KeltariDelegateTest, QuittingBeforeActivationOnlyClosesOnboardingAndFinishesTheSession)
{
    DelegateFixture f;
    f.delegate.setCloseOnboarding([&] { f.log.push_back(QStringLiteral("onboarding.close")); });
    f.delegate.applicationDidFinishLaunching(noBus());
    f.delegate.applicationWillTerminate();
    EXPECT_EQ(f.log, (std::vector<QString> { QStringLiteral("onboarding.close") }));
    EXPECT_EQ(f.recorded().back(), RuntimeDiagnosticEvent::appTerminated);
}

TEST(SystemSleepMonitorTest, SleepAndWakeReachTheirHandlersAndNoBusMeansNoListening)
{
    int sleeps = 0;
    int wakes = 0;
    SystemSleepMonitor monitor([&] { ++sleeps; }, [&] { ++wakes; });
    EXPECT_FALSE(monitor.start(noBus()));
    monitor.handlePrepareForSleep(true);
    monitor.handlePrepareForSleep(false);
    monitor.handlePrepareForSleep(false);
    EXPECT_EQ(sleeps, 1);
    EXPECT_EQ(wakes, 2);
    monitor.stop();
}

} // namespace
