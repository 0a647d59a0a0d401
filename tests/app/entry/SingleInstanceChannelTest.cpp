#include "TestBuildPaths.h"
#include "SessionBusFixture.h"

#include "app/entry/LaunchActivation.h"
#include "app/entry/LaunchArguments.h"
#include "app/entry/SingleInstanceChannel.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

#ifndef PALLAMO_EXECUTABLE
#error "the tests need the program's path"
#endif

QProcess* launchSecond(const QStringList& arguments, const std::map<QString, QString>& variables = {})
{
    auto* process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(PALLAMO_EXECUTABLE), arguments);
    return process;
}

// Runs the event loop (so the primary can answer) until the process ends.
bool waitServing(QProcess& process, int timeoutMs)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return process.state() == QProcess::NotRunning;
}

class SingleInstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SessionBusEnvironment::available())
            GTEST_SKIP() << "no dbus-daemon on this machine";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
};

// The browser's sign-in callback opens a second process; it must reach the running one
// word for word, and the second process must end at once with status 0.
TEST_F(SingleInstanceChannelTest, ASecondLaunchHandsTheCallbackURLToTheRunningInstance)
{
    SingleInstanceChannel primary;
    std::vector<QStringList> received;
    primary.setArgumentsHandler([&](const QStringList& arguments, const QString&) { received.push_back(arguments); });
    const auto claim = primary.claim(QDBusConnection::sessionBus(), {});
    ASSERT_EQ(claim.outcome, SingleInstanceChannel::Outcome::primary);

    const QString callback = QStringLiteral("pallamo://auth/callback?code=abc%20123&state=xyz");
    std::unique_ptr<QProcess> second(launchSecond({ callback, QStringLiteral("--unknown-switch") }));
    ASSERT_TRUE(waitServing(*second, 15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (QStringList { callback, QStringLiteral("--unknown-switch") }));
    // Nothing of the address is written anywhere by the second process.
    const QByteArray output = second->readAllStandardError() + second->readAllStandardOutput();
    EXPECT_FALSE(output.contains("abc")) << output.toStdString();
    QDBusConnection::sessionBus().unregisterService(QString::fromLatin1(SingleInstanceChannel::serviceName));
    QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(SingleInstanceChannel::objectPath));
}

// A launcher's activation token travels with the arguments, so the running instance can
// bring its window forward with it (Wayland's token first, else X11's startup id).
TEST_F(SingleInstanceChannelTest, TheLaunchersActivationTokenReachesTheRunningInstance)
{
    SingleInstanceChannel primary;
    std::vector<QString> tokens;
    primary.setArgumentsHandler([&](const QStringList&, const QString& token) { tokens.push_back(token); });
    ASSERT_EQ(primary.claim(QDBusConnection::sessionBus(), {}).outcome, SingleInstanceChannel::Outcome::primary);
    const std::vector<std::map<QString, QString>> launches {
        { { QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("kwin-1234") },
            { QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("ignored_TIME1") } },
        { { QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("openbox/pallamo/4-0-host_TIME96123") } },
        {},
    };
    for (const auto& variables : launches) {
        std::unique_ptr<QProcess> second(launchSecond({}, variables));
        ASSERT_TRUE(waitServing(*second, 15000));
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    }
    EXPECT_EQ(tokens,
        (std::vector<QString> { QStringLiteral("kwin-1234"), QStringLiteral("openbox/pallamo/4-0-host_TIME96123"), QString() }));
    QDBusConnection::sessionBus().unregisterService(QString::fromLatin1(SingleInstanceChannel::serviceName));
    QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(SingleInstanceChannel::objectPath));
}

TEST(LaunchActivationTest, TheStartupIdsTimeIsItsTrailingNumber)
{
    const std::vector<std::pair<QString, std::optional<quint32>>> cases {
        { QStringLiteral("openbox/pallamo/4-0-host_TIME96123"), 96123u },
        { QStringLiteral("xdg_TIME4294967295"), 4294967295u },
        { QStringLiteral("xdg_TIME4294967296"), std::nullopt },
        { QStringLiteral("_TIME12x"), std::nullopt },
        { QStringLiteral("kwin-1234"), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto& [id, time] : cases)
        EXPECT_EQ(LaunchActivation::startupTime(id), time) << id.toStdString();
}

// A running instance that does not answer (here: its thread is busy) must not lead to a
// second window and a second capture: the new process says so and fails.
TEST_F(SingleInstanceChannelTest, ARunningInstanceThatDoesNotAnswerMakesTheNewProcessFail)
{
    SingleInstanceChannel primary;
    int calls = 0;
    primary.setArgumentsHandler([&](const QStringList&, const QString&) { ++calls; });
    ASSERT_EQ(primary.claim(QDBusConnection::sessionBus(), {}).outcome, SingleInstanceChannel::Outcome::primary);

    std::unique_ptr<QProcess> second(launchSecond({ QStringLiteral("pallamo://auth/callback?code=1") }));
    QElapsedTimer elapsed;
    elapsed.start();
    // Blocking wait: this thread answers no bus calls meanwhile.
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_GE(elapsed.elapsed(), 1500);
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(second->readAllStandardError()).contains(SingleInstanceChannel::noAnswerMessage()));
    QCoreApplication::processEvents(); // the late call arrives now
    QDBusConnection::sessionBus().unregisterService(QString::fromLatin1(SingleInstanceChannel::serviceName));
    QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(SingleInstanceChannel::objectPath));
}

TEST(SingleInstanceChannelAloneTest, WithoutASessionBusTheProcessStartsAlone)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/pallamo-test-bus"), QStringLiteral("pallamo-test-nowhere"));
    ASSERT_FALSE(nowhere.isConnected());
    SingleInstanceChannel channel;
    const auto claim = channel.claim(nowhere, { QStringLiteral("pallamo://auth/callback?code=1") });
    EXPECT_EQ(claim.outcome, SingleInstanceChannel::Outcome::startedAlone);
    EXPECT_FALSE(claim.reason.contains(QStringLiteral("code")));
    QDBusConnection::disconnectFromBus(QStringLiteral("pallamo-test-nowhere"));
}

TEST(LaunchArgumentsTest, OnlyPallamoAddressesAreCallbacks)
{
    struct Case {
        QStringList arguments;
        QStringList expected;
    };
    const std::vector<Case> cases {
        { {}, {} },
        { { QStringLiteral("pallamo://auth/callback?code=a&state=b") },
            { QStringLiteral("pallamo://auth/callback?code=a&state=b") } },
        { { QStringLiteral("PALLAMO://auth/callback") }, { QStringLiteral("pallamo://auth/callback") } },
        { { QStringLiteral("--new-window"), QStringLiteral("/home/u/file.txt"), QStringLiteral("https://example.com") },
            {} },
        { { QStringLiteral("pallamoo://x"), QStringLiteral("pallamo:") }, {} },
        { { QStringLiteral("a"), QStringLiteral("pallamo://one"), QStringLiteral("pallamo://two") },
            { QStringLiteral("pallamo://one"), QStringLiteral("pallamo://two") } },
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const QUrl& url : LaunchArguments::callbackURLs(c.arguments))
            got.append(url.toString());
        EXPECT_EQ(got, c.expected) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
