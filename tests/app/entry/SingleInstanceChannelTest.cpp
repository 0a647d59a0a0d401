#include "TestBuildPaths.h"
#include "SessionBusFixture.h"

#include "app/entry/LaunchActivation.h"
#include "app/entry/LaunchArguments.h"
#include "app/entry/LaunchHandoff.h"
#include "app/entry/SingleInstanceChannel.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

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
    for (const auto& [name, value] : variables) {
        if (value.isNull())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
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

// A running instance that does not answer (here: its thread is busy, as a stopped one) must
// not lead to a second window and a second capture, nor lose the launch: the new process keeps
// it where the running one takes it once it answers, and says so. Without a runtime folder to
// keep it in, it says the launch was not delivered and fails.
TEST_F(SingleInstanceChannelTest, ALaunchTheRunningInstanceDoesNotAnswerIsKeptForIt)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    const QString folder = runtime.filePath(QStringLiteral("pallamo/launches"));
    SingleInstanceChannel primary;
    std::vector<QStringList> received;
    primary.setArgumentsHandler([&](const QStringList& arguments, const QString&) { received.push_back(arguments); });
    ASSERT_EQ(primary.claim(QDBusConnection::sessionBus(), {}).outcome, SingleInstanceChannel::Outcome::primary);
    primary.takeKeptLaunches(folder, [] { return QDateTime::currentDateTimeUtc(); });

    struct Case {
        const char* what;
        QString runtimeFolder; // null: none
        bool kept;
    };
    const QString callback = QStringLiteral("pallamo://auth/callback?code=1&state=2");
    for (const Case& c : { Case { "with a runtime folder", runtime.path(), true }, Case { "without one", QString(), false } }) {
        SCOPED_TRACE(c.what);
        received.clear();
        std::unique_ptr<QProcess> second(
            launchSecond({ callback }, { { QStringLiteral("XDG_RUNTIME_DIR"), c.runtimeFolder } }));
        QElapsedTimer elapsed;
        elapsed.start();
        // Blocking wait: this thread answers no bus calls meanwhile.
        ASSERT_TRUE(second->waitForFinished(15000));
        EXPECT_GE(elapsed.elapsed(), 1500);
        const QString said = QString::fromUtf8(second->readAllStandardError());
        EXPECT_TRUE(said.contains(SingleInstanceChannel::noAnswerMessage(c.kept))) << said.toStdString();
        if (c.kept) {
            EXPECT_EQ(second->exitCode(), 0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 15000)) << "the kept launch is taken";
        } else {
            EXPECT_NE(second->exitCode(), 0);
        }
        // The late bus call, from a caller that has gone, arrives now and adds nothing.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(received, c.kept ? std::vector<QStringList> { { callback } } : std::vector<QStringList> {});
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty()) << "nothing stays";
    }
    QDBusConnection::sessionBus().unregisterService(QString::fromLatin1(SingleInstanceChannel::serviceName));
    QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(SingleInstanceChannel::objectPath));
}

// What the hand-off folder holds is taken once: a launch kept within its time in order, an
// expired one, a file of another form and a link are removed unread (a link's target stays).
TEST(LaunchHandoffTest, KeptLaunchesAreTakenOnceAndOnlyWhileFresh)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString folder = runtime.filePath(QStringLiteral("pallamo/launches"));
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-05T09:00:00.250Z"), Qt::ISODateWithMs);
    const auto launch = [&](const char* id, qint64 ageMs, QStringList arguments) {
        return LaunchHandoff::Launch { QString::fromLatin1(id), std::move(arguments), QStringLiteral("token"),
            now.addMSecs(-ageMs) };
    };
    const LaunchHandoff::Launch later = launch("6f1c2b3a-4d5e-4f60-8172-93a4b5c6d7e8", 1000, { QStringLiteral("pallamo://b") });
    const LaunchHandoff::Launch earlier = launch("0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9", 5000, { QStringLiteral("pallamo://a") });
    const LaunchHandoff::Launch expired
        = launch("1b2c3d4e-5f60-4172-8384-a5b6c7d8e9f0", LaunchHandoff::keptForMilliseconds + 1, { QStringLiteral("pallamo://old") });
    for (const auto& kept : { later, earlier, expired })
        ASSERT_TRUE(LaunchHandoff::keep(folder, kept));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("/") + later.id + QStringLiteral(".launch")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    QFile garbage(folder + QStringLiteral("/2c3d4e5f-6071-4283-9495-b6c7d8e9f0a1.launch"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a launch");
    garbage.close();
    const QString target = runtime.filePath(QStringLiteral("elsewhere.json"));
    QFile targetFile(target);
    ASSERT_TRUE(targetFile.open(QIODevice::WriteOnly));
    targetFile.write(LaunchHandoff::toJson(launch("3d4e5f60-7182-4394-a5a6-c7d8e9f0a1b2", 0, { QStringLiteral("pallamo://link") })));
    targetFile.close();
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/3d4e5f60-7182-4394-a5a6-c7d8e9f0a1b2.launch")));

    EXPECT_EQ(LaunchHandoff::takeAll(folder, now), (std::vector<LaunchHandoff::Launch> { earlier, later }));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(LaunchHandoff::takeAll(folder, now).empty());

    // A folder that is a link is never written through.
    const QString linked = runtime.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QDir().mkpath(runtime.filePath(QStringLiteral("real"))));
    ASSERT_TRUE(QFile::link(runtime.filePath(QStringLiteral("real")), linked));
    EXPECT_FALSE(LaunchHandoff::keep(linked + QStringLiteral("/launches"), later));
    EXPECT_FALSE(QFileInfo::exists(runtime.filePath(QStringLiteral("real/launches"))));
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
        // As written: the sign-in judges the scheme's case.
        { { QStringLiteral("PALLAMO://auth/callback") }, { QStringLiteral("PALLAMO://auth/callback") } },
        { { QStringLiteral("--new-window"), QStringLiteral("/home/u/file.txt"), QStringLiteral("https://example.com") },
            {} },
        { { QStringLiteral("pallamoo://x"), QStringLiteral("pallamo:") }, {} },
        { { QStringLiteral("a"), QStringLiteral("pallamo://one"), QStringLiteral("pallamo://two") },
            { QStringLiteral("pallamo://one"), QStringLiteral("pallamo://two") } },
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const QString& url : LaunchArguments::callbackURLs(c.arguments))
            got.append(url);
        EXPECT_EQ(got, c.expected) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
