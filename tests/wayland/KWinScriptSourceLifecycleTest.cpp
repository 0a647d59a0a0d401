#include "wayland/support/TestProcesses.h"
#include "wayland/support/TestSession.h"

#include "platform/linux/wayland/KWinActiveWindowReport.h"
#include "platform/linux/wayland/KWinScriptSource.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// KWin's scripting interface as far as the source uses it, on a bus of the test's own.
class FakeKWinScripting final : public QDBusVirtualObject {
public:
    bool kwin6 = true; // where loaded scripts live: /Scripting/Script<id>, else /<id>
    int loadAnswer = 0; // the id loadScript returns; below 0 refuses
    bool reportsOnRun = true;
    QStringList loaded; // plugin names
    QStringList calls; // methods, in order

    explicit FakeKWinScripting(QDBusConnection connection)
        : m_connection(std::move(connection))
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        calls << message.member();
        const QVariantList arguments = message.arguments();
        if (message.path() == QLatin1String("/Scripting")) {
            if (message.member() == QLatin1String("isScriptLoaded"))
                return reply(message, loaded.contains(arguments.value(0).toString()));
            if (message.member() == QLatin1String("unloadScript"))
                return reply(message, loaded.removeAll(arguments.value(0).toString()) > 0);
            if (message.member() == QLatin1String("loadScript")) {
                if (loadAnswer >= 0 && !loaded.contains(arguments.value(1).toString())) {
                    loaded << arguments.value(1).toString();
                    m_scriptPath = arguments.value(0).toString();
                    return reply(message, loadAnswer);
                }
                return reply(message, -1);
            }
        }
        const QString scriptPath = kwin6 ? QStringLiteral("/Scripting/Script%1").arg(loadAnswer)
                                         : QStringLiteral("/%1").arg(loadAnswer);
        if (message.path() == scriptPath && message.member() == QLatin1String("run")) {
            m_connection.send(message.createReply());
            if (reportsOnRun)
                report(QStringLiteral("Notes"));
            return true;
        }
        m_connection.send(message.createErrorReply(QDBusError::UnknownObject, message.path()));
        return true;
    }

    // What the loaded script would send: to the service its text names.
    void report(const QString& caption)
    {
        QFile file(m_scriptPath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QRegularExpressionMatch service
            = QRegularExpression(QStringLiteral("var service = \"([^\"]*)\";"))
                  .match(QString::fromUtf8(file.readAll()));
        QDBusMessage call
            = QDBusMessage::createMethodCall(service.captured(1), KWinActiveWindowReceiver::objectPath,
                KWinActiveWindowReceiver::interfaceName, QStringLiteral("Report"));
        call << caption << QStringLiteral("org.kde.kate") << QStringLiteral("kate")
             << QStringLiteral("org.kde.kate") << 321 << 0 << true;
        m_connection.asyncCall(call);
    }

private:
    bool reply(const QDBusMessage& message, const QVariant& value)
    {
        m_connection.send(message.createReply(value));
        return true;
    }

    QDBusConnection m_connection;
    QString m_scriptPath;
};

class KWinScriptSourceLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(session.root().isEmpty());
        ASSERT_TRUE(session.startSessionBus()) << session.lastError().toStdString();
        startKWin(QStringLiteral("fake-kwin"));
    }

    void startKWin(const QString& connectionName)
    {
        QDBusConnection connection = session.sessionBus(connectionName);
        kwin = std::make_unique<FakeKWinScripting>(connection);
        ASSERT_TRUE(
            connection.registerVirtualObject(QStringLiteral("/"), kwin.get(), QDBusConnection::SubPath));
        ASSERT_TRUE(connection.registerService(KWinScriptSource::kwinService));
    }

    // Refreshes at the moment `now` while the bus answers, until `condition` holds.
    bool refreshUntil(const std::function<bool()>& condition, int timeoutMs = TestSession::patienceMs)
    {
        return TestSession::waitFor(
            [&] {
                source->refresh(now);
                return condition();
            },
            timeoutMs);
    }

    // Lets the bus deliver what is under way.
    void settle()
    {
        refreshUntil([] { return false; }, 300);
    }

    bool showsNotes() const
    {
        return source->frontWindow() && source->frontWindow()->title == QStringLiteral("Notes");
    }

    TestProcesses processes;
    TestSession session { processes };
    std::unique_ptr<FakeKWinScripting> kwin;
    std::unique_ptr<KWinScriptSource> source;
    WaylandClock::time_point now = WaylandClock::time_point() + std::chrono::hours(1);
};

TEST_F(KWinScriptSourceLifecycleTest, AStaleCopyIsUnloadedAndKWin6sScriptObjectIsRun)
{
    kwin->loaded << KWinScriptSource::pluginName;
    source = std::make_unique<KWinScriptSource>(
        session.sessionBus(QStringLiteral("capture")), session.runtimeDirectory());
    ASSERT_TRUE(refreshUntil([&] { return showsNotes(); }));
    EXPECT_EQ(kwin->calls,
        (QStringList { QStringLiteral("isScriptLoaded"), QStringLiteral("unloadScript"),
            QStringLiteral("loadScript"), QStringLiteral("run") }));
    EXPECT_EQ(source->problem(), std::nullopt);
    EXPECT_EQ(source->frontWindow()->processIdentifier, std::optional<qint64>(321));

    // The fake answers on this thread, so the unload lands once the wait for its answer is over.
    source.reset();
    EXPECT_TRUE(TestSession::waitFor([&] { return kwin->loaded.isEmpty(); }, TestSession::patienceMs));
}

TEST_F(KWinScriptSourceLifecycleTest, KWin5sScriptObjectIsRunWhereKWin6sIsMissing)
{
    kwin->kwin6 = false;
    kwin->loadAnswer = 3;
    source = std::make_unique<KWinScriptSource>(
        session.sessionBus(QStringLiteral("capture")), session.runtimeDirectory());
    ASSERT_TRUE(refreshUntil([&] { return showsNotes(); }));
    EXPECT_EQ(kwin->calls.count(QStringLiteral("run")), 2);
}

TEST_F(KWinScriptSourceLifecycleTest, ARefusedScriptIsUnavailableAndTriedAgainLater)
{
    kwin->loadAnswer = -1;
    source = std::make_unique<KWinScriptSource>(
        session.sessionBus(QStringLiteral("capture")), session.runtimeDirectory());
    ASSERT_TRUE(
        refreshUntil([&] { return source->problem() == CaptureSessionProblem::kwinScriptUnavailable; }));
    EXPECT_EQ(source->frontWindow(), std::nullopt);

    // Not before the retry interval: one refusal, one attempt.
    kwin->loadAnswer = 0;
    now += KWinScriptSource::retryInterval - std::chrono::seconds(1);
    settle();
    EXPECT_EQ(kwin->calls.count(QStringLiteral("loadScript")), 1);
    EXPECT_EQ(source->problem(), CaptureSessionProblem::kwinScriptUnavailable);

    now += std::chrono::seconds(1);
    ASSERT_TRUE(refreshUntil([&] { return showsNotes(); }));
    EXPECT_EQ(source->problem(), std::nullopt);
}

TEST_F(KWinScriptSourceLifecycleTest, AScriptThatNeverReportsIsUnavailable)
{
    kwin->reportsOnRun = false;
    source = std::make_unique<KWinScriptSource>(
        session.sessionBus(QStringLiteral("capture")), session.runtimeDirectory());
    ASSERT_TRUE(refreshUntil([&] { return kwin->calls.contains(QStringLiteral("run")); }));
    settle();
    EXPECT_EQ(source->problem(), CaptureSessionProblem::waylandWindowSourceStarting)
        << "nothing is recorded before the first report";
    EXPECT_EQ(source->frontWindow(), std::nullopt);
    now += KWinScriptSource::firstReportTimeout;
    source->refresh(now);
    EXPECT_EQ(source->problem(), CaptureSessionProblem::kwinScriptUnavailable);
}

TEST_F(KWinScriptSourceLifecycleTest, KWinLeavingTheBusIsUnavailableUntilTheNextOwnerRunsTheScript)
{
    source = std::make_unique<KWinScriptSource>(
        session.sessionBus(QStringLiteral("capture")), session.runtimeDirectory());
    ASSERT_TRUE(refreshUntil([&] { return showsNotes(); }));

    QDBusConnection first = session.sessionBus(QStringLiteral("fake-kwin"));
    ASSERT_TRUE(first.unregisterService(KWinScriptSource::kwinService));
    ASSERT_TRUE(
        refreshUntil([&] { return source->problem() == CaptureSessionProblem::kwinScriptUnavailable; }));
    EXPECT_EQ(source->frontWindow(), std::nullopt);

    // The old owner is not heard any more, even if its script were still running.
    FakeKWinScripting* gone = kwin.release();
    gone->report(QStringLiteral("Notes"));
    settle();
    EXPECT_EQ(source->frontWindow(), std::nullopt);

    // A new owner: loaded at once, not after the retry interval.
    startKWin(QStringLiteral("fake-kwin-2"));
    ASSERT_TRUE(refreshUntil([&] { return showsNotes(); }));
    EXPECT_EQ(source->problem(), std::nullopt);
    gone->report(QStringLiteral("Planted"));
    settle();
    EXPECT_TRUE(showsNotes());
    first.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    delete gone;
}

TEST_F(KWinScriptSourceLifecycleTest, NoPrivateFolderForTheScriptIsUnavailable)
{
    // The runtime folder named is a file.
    const QString file = session.root() + QStringLiteral("/not-a-folder");
    QFile(file).open(QIODevice::WriteOnly);
    source = std::make_unique<KWinScriptSource>(session.sessionBus(QStringLiteral("capture")), file);
    source->refresh(now);
    EXPECT_EQ(source->problem(), CaptureSessionProblem::kwinScriptUnavailable);
    EXPECT_FALSE(kwin->calls.contains(QStringLiteral("loadScript")));
}

} // namespace
