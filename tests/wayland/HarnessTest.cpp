#include "wayland/support/HeadlessCompositors.h"
#include "wayland/support/TestProcesses.h"
#include "wayland/support/TestSession.h"
#include "wayland/support/TestWindow.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

TestProcesses::Spec shell(const QString& script, const TestSession& session, const QString& logName)
{
    TestProcesses::Spec spec;
    spec.program = QStringLiteral("sh");
    spec.arguments = QStringList { QStringLiteral("-c"), script };
    spec.environment = session.environment();
    spec.logName = logName;
    return spec;
}

class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(session->root().isEmpty()); }

    TestProcesses processes;
    std::unique_ptr<TestSession> session = std::make_unique<TestSession>(processes);
};

TEST_F(HarnessTest, StopEndsTheProcessAndWhatItSpawnedEvenWhenTheyIgnoreTerm)
{
    // One child ignores SIGTERM, one leaves the process group for a session of its own.
    const qint64 pid = processes.start(shell(QStringLiteral("sleep 300 & (trap '' TERM; exec sleep 301) & "
                                                            "setsid sleep 302 & echo started; wait"),
                                           *session, QStringLiteral("family.log")),
        session->root());
    ASSERT_GT(pid, 0) << processes.lastError().toStdString();
    ASSERT_TRUE(TestSession::waitFor([&] { return TestProcesses::familyOf(pid).size() == 4; }, 15000))
        << TestProcesses::familyOf(pid).size();
    const std::vector<qint64> family = TestProcesses::familyOf(pid);
    EXPECT_TRUE(processes.isRunning(pid));

    processes.stop(pid);

    EXPECT_FALSE(processes.isRunning(pid));
    for (qint64 member : family)
        EXPECT_FALSE(TestProcesses::isAlive(member)) << member;
    EXPECT_TRUE(processes.logOf(pid).contains(QLatin1String("started")));
}

TEST_F(HarnessTest, TheDestructorStopsTheLastStartedFirst)
{
    const QString record = session->root() + QStringLiteral("/order");
    auto recorder = [&](const QString& name) {
        return shell(
            QStringLiteral("trap 'echo %1 >> %2; exit 0' TERM; echo up; while :; do sleep 0.05; done")
                .arg(name, record),
            *session, name + QStringLiteral(".log"));
    };
    std::vector<qint64> started;
    {
        TestProcesses scoped;
        for (const QString& name :
            { QStringLiteral("bus"), QStringLiteral("compositor"), QStringLiteral("window") }) {
            const qint64 pid = scoped.start(recorder(name), session->root());
            ASSERT_GT(pid, 0) << scoped.lastError().toStdString();
            ASSERT_TRUE(
                TestSession::waitFor([&] { return scoped.logOf(pid).contains(QLatin1String("up")); }, 15000));
            started.push_back(pid);
        }
    }
    for (qint64 pid : started)
        EXPECT_FALSE(TestProcesses::isAlive(pid)) << pid;
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("window\ncompositor\nbus\n"));
}

TEST_F(HarnessTest, StartReportsAMissingProgramAndFeedsStandardInput)
{
    TestProcesses::Spec missing;
    missing.program = QStringLiteral("pallamo-no-such-program");
    missing.environment = session->environment();
    EXPECT_EQ(processes.start(missing, session->root()), -1);
    EXPECT_TRUE(processes.lastError().contains(missing.program)) << processes.lastError().toStdString();

    TestProcesses::Spec echo = shell(
        QStringLiteral("read line; echo \"got:$line\"; exit 3"), *session, QStringLiteral("echo.log"));
    echo.withInput = true;
    const qint64 pid = processes.start(echo, session->root());
    ASSERT_GT(pid, 0) << processes.lastError().toStdString();
    EXPECT_TRUE(processes.write(pid, "hello\n"));
    ASSERT_TRUE(TestSession::waitFor([&] { return !processes.isRunning(pid); }, 15000));
    EXPECT_EQ(processes.logOf(pid), QStringLiteral("got:hello\n"));
    EXPECT_EQ(processes.exitCode(pid), 3);
}

TEST_F(HarnessTest, TheSessionHasItsOwnFoldersAndNothingOfTheOuterDisplay)
{
    qputenv("DISPLAY", ":77");
    qputenv("WAYLAND_DISPLAY", "wayland-77");
    const QProcessEnvironment environment = session->environment();
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");

    EXPECT_FALSE(environment.contains(QStringLiteral("DISPLAY")));
    EXPECT_FALSE(environment.contains(QStringLiteral("WAYLAND_DISPLAY")));
    EXPECT_FALSE(environment.contains(QStringLiteral("QT_QPA_PLATFORM")));
    EXPECT_EQ(environment.value(QStringLiteral("XDG_RUNTIME_DIR")), session->root() + QStringLiteral("/run"));
    EXPECT_EQ(environment.value(QStringLiteral("HOME")), session->home());
    EXPECT_EQ(environment.value(QStringLiteral("XDG_DATA_HOME")),
        session->home() + QStringLiteral("/.local/share"));
    struct stat runtime { };
    ASSERT_EQ(::stat(QFile::encodeName(session->runtimeDirectory()).constData(), &runtime), 0);
    EXPECT_EQ(runtime.st_mode & 07777, 0700u);
    EXPECT_TRUE(QFileInfo(session->home() + QStringLiteral("/.config")).isDir());

    const QString root = session->root();
    session.reset();
    EXPECT_FALSE(QFileInfo::exists(root));
}

// Under a sanitizer build the programs a test starts must halt on a report as the test does.
TEST_F(HarnessTest, SanitizerOptionsReachTheSessionsPrograms)
{
    const QByteArray outer = qgetenv("UBSAN_OPTIONS");
    const bool wasSet = qEnvironmentVariableIsSet("UBSAN_OPTIONS");
    qputenv("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1");
    const TestProcesses::Spec spec
        = shell(QStringLiteral("echo \"ubsan:$UBSAN_OPTIONS\""), *session, QStringLiteral("options.log"));
    if (wasSet)
        qputenv("UBSAN_OPTIONS", outer);
    else
        qunsetenv("UBSAN_OPTIONS");

    const qint64 pid = processes.start(spec, session->root());
    ASSERT_GT(pid, 0) << processes.lastError().toStdString();
    ASSERT_TRUE(TestSession::waitFor([&] { return !processes.isRunning(pid); }, 10000));
    EXPECT_EQ(processes.logOf(pid), QStringLiteral("ubsan:halt_on_error=1:print_stacktrace=1\n"));
}

TEST_F(HarnessTest, ThePrivateBusesAnswerAndAreApart)
{
    ASSERT_TRUE(session->startSessionBus()) << session->lastError().toStdString();
    ASSERT_TRUE(session->startSystemBus()) << session->lastError().toStdString();
    EXPECT_NE(session->sessionBusAddress(), session->systemBusAddress());
    EXPECT_TRUE(session->sessionBusAddress().startsWith(QStringLiteral("unix:path=") + session->root()));
    EXPECT_EQ(session->environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
        session->sessionBusAddress());
    EXPECT_EQ(
        session->environment().value(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")), session->systemBusAddress());

    QDBusConnection sessionBus = session->sessionBus(QStringLiteral("harness-session"));
    QDBusConnection systemBus = session->systemBus(QStringLiteral("harness-system"));
    ASSERT_TRUE(sessionBus.isConnected()) << sessionBus.lastError().message().toStdString();
    ASSERT_TRUE(systemBus.isConnected()) << systemBus.lastError().message().toStdString();
    const QString probe = QStringLiteral("org.pallamo.HarnessProbe");
    ASSERT_TRUE(systemBus.registerService(probe));
    const QStringList sessionNames = sessionBus.interface()->registeredServiceNames().value();
    const QStringList systemNames = systemBus.interface()->registeredServiceNames().value();
    EXPECT_TRUE(sessionNames.contains(sessionBus.baseService()));
    EXPECT_TRUE(systemNames.contains(probe));
    EXPECT_FALSE(sessionNames.contains(probe));

    const qint64 sessionDaemon = session->sessionBusPid();
    const qint64 systemDaemon = session->systemBusPid();
    session.reset();
    EXPECT_FALSE(TestProcesses::isAlive(sessionDaemon));
    EXPECT_FALSE(TestProcesses::isAlive(systemDaemon));
}

TEST_F(HarnessTest, ServicesTheBusActivatesEndWithTheSession)
{
    ASSERT_TRUE(session->startSessionBus()) << session->lastError().toStdString();
    QDBusConnection bus = session->sessionBus(QStringLiteral("harness-activation"));
    ASSERT_TRUE(bus.isConnected());
    // dconf-service is what gsettings starts; the accessibility launcher starts a bus of its own.
    QStringList started;
    for (const QString& service : { QStringLiteral("ca.desrt.dconf"), QStringLiteral("org.a11y.Bus") }) {
        if (!QFileInfo::exists(QStringLiteral("/usr/share/dbus-1/services/%1.service").arg(service)))
            continue;
        const QDBusReply<void> reply = bus.interface()->startService(service);
        ASSERT_TRUE(reply.isValid()) << service.toStdString() << ": "
                                     << reply.error().message().toStdString();
        started.append(service);
    }
    if (started.isEmpty())
        GTEST_SKIP() << "neither dconf-service nor at-spi2-core is installed";
    std::vector<qint64> services;
    for (const QString& service : std::as_const(started)) {
        const QDBusReply<uint> pid = bus.interface()->servicePid(service);
        ASSERT_TRUE(pid.isValid()) << service.toStdString();
        services.push_back(pid.value());
    }
    const std::vector<qint64> family = TestProcesses::familyOf(session->sessionBusPid());
    EXPECT_GE(family.size(), services.size() + 1);
    for (qint64 pid : services)
        EXPECT_NE(std::find(family.begin(), family.end(), pid), family.end()) << pid;

    session.reset();

    for (qint64 pid : family)
        EXPECT_FALSE(TestProcesses::isAlive(pid)) << pid;
}

class HarnessSwayTest : public HarnessTest {
protected:
    void SetUp() override
    {
        HarnessTest::SetUp();
        if (TestSession::findProgram(QStringLiteral("sway")).isEmpty())
            GTEST_SKIP() << "sway is not installed";
        sway = startSway(processes, *session);
        ASSERT_TRUE(sway.ok()) << sway.error.toStdString();
    }

    HeadlessSway sway;
};

TEST_F(HarnessSwayTest, AWaylandWindowShowsItsAppIdAndTitleAndQuits)
{
    EXPECT_TRUE(QFileInfo::exists(sway.waylandSocket));
    const QString appId = QStringLiteral("org.pallamo.HarnessProbe");
    auto window = TestWindow::start(processes, session->root(), sway.environment(*session),
        QStringLiteral("wayland"), appId, QStringLiteral("First title"));
    ASSERT_TRUE(window) << processes.lastError().toStdString();

    auto byAppId
        = [&](const QJsonObject& node) { return node.value(QLatin1String("app_id")).toString() == appId; };
    const std::optional<QJsonObject> shown = swayWindow(sway, byAppId);
    ASSERT_TRUE(shown) << processes.logOf(sway.pid).toStdString();
    EXPECT_EQ(shown->value(QLatin1String("name")).toString(), QStringLiteral("First title"));
    EXPECT_EQ(shown->value(QLatin1String("shell")).toString(), QStringLiteral("xdg_shell"));
    EXPECT_EQ(shown->value(QLatin1String("pid")).toInteger(), window->pid());

    window->setTitle(QStringLiteral("Second title"));
    EXPECT_TRUE(TestSession::waitFor(
        [&] {
            const auto node = swayWindow(sway, byAppId);
            return node && node->value(QLatin1String("name")).toString() == QStringLiteral("Second title");
        },
        TestSession::patienceMs));

    window->quit();
    ASSERT_TRUE(TestSession::waitFor([&] { return !processes.isRunning(window->pid()); }, 15000));
    EXPECT_EQ(processes.exitCode(window->pid()), 0) << window->log().toStdString();
    EXPECT_TRUE(TestSession::waitFor([&] { return !swayWindow(sway, byAppId); }, 15000));
}

TEST_F(HarnessSwayTest, AnX11WindowRunsOnXwaylandWithItsClass)
{
    ASSERT_FALSE(sway.xDisplay.isEmpty());
    const QString appId = QStringLiteral("pallamo-harness-x11");
    auto window = TestWindow::start(processes, session->root(), sway.environment(*session),
        QStringLiteral("xcb"), appId, QStringLiteral("X11 title"));
    ASSERT_TRUE(window) << processes.lastError().toStdString() << processes.logOf(sway.pid).toStdString();

    // Xwayland maps the window before sway has matched it to its surface.
    std::optional<QJsonObject> shown;
    TestSession::waitFor(
        [&] {
            shown = swayWindow(sway, [&](const QJsonObject& node) {
                const QJsonObject properties = node.value(QLatin1String("window_properties")).toObject();
                return properties.value(QLatin1String("class")).toString() == appId;
            });
            return shown.has_value();
        },
        TestSession::patienceMs);
    ASSERT_TRUE(shown) << processes.logOf(sway.pid).toStdString();
    EXPECT_EQ(shown->value(QLatin1String("shell")).toString(), QStringLiteral("xwayland"));
    EXPECT_EQ(shown->value(QLatin1String("name")).toString(), QStringLiteral("X11 title"));
    EXPECT_EQ(shown->value(QLatin1String("window_properties"))
                  .toObject()
                  .value(QLatin1String("instance"))
                  .toString(),
        appId);

    // Xwayland belongs to sway's family and goes with it.
    const std::vector<qint64> family = TestProcesses::familyOf(sway.pid);
    EXPECT_GE(family.size(), 2u);
    processes.stop(window->pid());
    processes.stop(sway.pid);
    for (qint64 member : family)
        EXPECT_FALSE(TestProcesses::isAlive(member)) << member;
}

} // namespace
