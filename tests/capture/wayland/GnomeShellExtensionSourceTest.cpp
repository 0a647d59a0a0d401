#include "platform/linux/wayland/GnomeShellExtensionSource.h"
#include "capture/wayland/GnomeShellStandIn.h"
#include "platform/linux/wayland/GnomeShellExtensionInstaller.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace GnomeShellStandIn;

// How long an answer over the bus may take on a loaded machine; a wait ends as soon as it comes.
constexpr int patience = 30000;

class GnomeShellExtensionSourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isUp())
            GTEST_SKIP() << "no private bus (is dbus-daemon installed?)";
        dataHome = bus.folder() + QStringLiteral("/data");
        helperEnvironment.insert(QStringLiteral("PATH"), bus.folder() + QStringLiteral("/no-programs"));
    }

    void TearDown() override { source.reset(); }

    QDBusConnection connection(const QString& name)
    {
        QDBusConnection connected = bus.connection(name);
        EXPECT_TRUE(connected.isConnected());
        return connected;
    }

    QDBusConnection startShell(const QString& name, FakeShell& shell) { return bus.startShell(name, shell); }

    void startSource()
    {
        source = std::make_unique<GnomeShellExtensionSource>(
            connection(QStringLiteral("program")), dataHome, helperEnvironment);
    }

    bool waitForProblem(std::optional<CaptureSessionProblem> problem)
    {
        return QTest::qWaitFor([&] { return source->problem() == problem; }, patience);
    }

    bool waitForTitle(const QString& title)
    {
        return QTest::qWaitFor(
            [&] { return source->frontWindow() && source->frontWindow()->title == title; }, patience);
    }

    // Lets the source take its turns until `condition`, with the clock moving on.
    bool refreshUntil(const std::function<bool()>& condition, std::chrono::seconds step, int turns = 20)
    {
        for (int turn = 0; turn < turns; ++turn) {
            m_now += step;
            source->refresh(m_now);
            if (QTest::qWaitFor(condition, 250))
                return true;
        }
        return false;
    }

    QByteArray installedScript() const
    {
        QFile file(GnomeShellExtensionInstaller::folder(dataHome) + QStringLiteral("/extension.js"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    PrivateBus bus;
    WaylandClock::time_point m_now = WaylandClock::now();
    QString dataHome;
    QProcessEnvironment helperEnvironment;
    std::unique_ptr<GnomeShellExtensionSource> source;
};

TEST_F(GnomeShellExtensionSourceTest, InstallsTheExtensionAndSaysItIsNotEnabledUntilItRuns)
{
    FakeShell shell;
    QDBusConnection shellBus = startShell(QStringLiteral("shell"), shell);
    startSource();
    // Before the Shell has said anything, a sample records nothing (and no unknown window).
    EXPECT_EQ(source->problem(), CaptureSessionProblem::waylandWindowSourceStarting);

    ASSERT_TRUE(waitForProblem(CaptureSessionProblem::gnomeExtensionNotEnabled));
    EXPECT_FALSE(source->frontWindow());
    EXPECT_TRUE(installedScript().contains("function init()"));
    EXPECT_TRUE(source->installError().isEmpty());
    EXPECT_EQ(shell.enableCalls, 1);

    // Asking again does not enable it again: a user who turned it off is heard.
    EXPECT_FALSE(
        refreshUntil([&] { return !source->problem(); }, GnomeShellExtensionSource::retryInterval, 4));
    EXPECT_EQ(source->problem(), CaptureSessionProblem::gnomeExtensionNotEnabled);
    EXPECT_EQ(shell.enableCalls, 1);

    // The extension starts (the user enabled it) and says so.
    shell.setRunning(true);
    shell.setFocus(focusAnswer(QStringLiteral("first")));
    sendChanged(shellBus, focusAnswer(QStringLiteral("first")));
    ASSERT_TRUE(waitForTitle(QStringLiteral("first")));
    EXPECT_FALSE(source->problem());
    EXPECT_EQ(source->frontWindow()->desktopEntryName, QStringLiteral("Notes"));
    EXPECT_EQ(source->frontWindow()->processIdentifier, 4242);
}

TEST_F(GnomeShellExtensionSourceTest, AShellOlderThanTheExtensionIsUnreadableAndLeftAlone)
{
    FakeShell shell;
    shell.setVersion(QStringLiteral("42.9"));
    startShell(QStringLiteral("shell"), shell);
    startSource();
    ASSERT_TRUE(waitForProblem(CaptureSessionProblem::waylandWindowUnreadable));
    EXPECT_FALSE(
        refreshUntil([&] { return source->problem() != CaptureSessionProblem::waylandWindowUnreadable; },
            GnomeShellExtensionSource::retryInterval, 3));
    EXPECT_FALSE(QFileInfo::exists(GnomeShellExtensionInstaller::folder(dataHome)));
    EXPECT_FALSE(source->installError().isEmpty());
    EXPECT_EQ(shell.enableCalls, 0);
}

TEST_F(GnomeShellExtensionSourceTest, TakesChangesOnlyFromTheShell)
{
    FakeShell shell;
    shell.setRunning(true);
    shell.setFocus(focusAnswer(QStringLiteral("first")));
    QDBusConnection shellBus = startShell(QStringLiteral("shell"), shell);
    startSource();
    ASSERT_TRUE(waitForTitle(QStringLiteral("first")));
    EXPECT_FALSE(source->problem());
    EXPECT_EQ(shell.enableCalls, 0);

    QDBusConnection stranger = connection(QStringLiteral("stranger"));
    sendChanged(stranger, focusAnswer(QStringLiteral("forged")));
    sendChanged(stranger, "{}");
    QTest::qWait(200);
    EXPECT_EQ(source->frontWindow()->title, QStringLiteral("first"));
    EXPECT_FALSE(source->problem());

    sendChanged(shellBus, focusAnswer(QStringLiteral("second")));
    EXPECT_TRUE(waitForTitle(QStringLiteral("second")));

    // The overview shows no application in front, and that is no fault.
    sendChanged(shellBus, focusAnswer(QStringLiteral("second"), true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !source->frontWindow(); }, patience));
    EXPECT_FALSE(source->problem());
}

TEST_F(GnomeShellExtensionSourceTest, AnUnreadableAnswerClosesTheWindowUntilAGoodOne)
{
    FakeShell shell;
    shell.setRunning(true);
    shell.setFocus("{}");
    QDBusConnection shellBus = startShell(QStringLiteral("shell"), shell);
    startSource();
    // Until the first answer the source waits, and says the extension is not answering yet.
    ASSERT_TRUE(waitFor([&] { return shell.focusAnswers > 0; }, patience));
    QTest::qWait(100);
    EXPECT_EQ(source->problem(), CaptureSessionProblem::gnomeExtensionUnreachable);
    EXPECT_FALSE(source->frontWindow());

    shell.setFocus(focusAnswer(QStringLiteral("first")));
    sendChanged(shellBus, focusAnswer(QStringLiteral("first")));
    ASSERT_TRUE(waitForTitle(QStringLiteral("first")));
    for (const QByteArray bad :
        { QByteArray("{}"), QByteArray("not json"), QByteArray(R"({"overview":1,"window":null})") }) {
        sendChanged(shellBus, bad);
        EXPECT_TRUE(waitForProblem(CaptureSessionProblem::gnomeExtensionUnreachable)) << bad.constData();
        EXPECT_FALSE(source->frontWindow());
        sendChanged(shellBus, focusAnswer(QStringLiteral("again")));
        EXPECT_TRUE(waitForTitle(QStringLiteral("again")));
    }
}

TEST_F(GnomeShellExtensionSourceTest, AShellThatLeavesIsUnreachableAndANewOneIsFollowed)
{
    FakeShell first;
    first.setRunning(true);
    first.setFocus(focusAnswer(QStringLiteral("first")));
    QDBusConnection firstBus = startShell(QStringLiteral("shell"), first);
    startSource();
    ASSERT_TRUE(waitForTitle(QStringLiteral("first")));

    firstBus.unregisterService(QStringLiteral("org.gnome.Shell"));
    ASSERT_TRUE(waitForProblem(CaptureSessionProblem::gnomeExtensionUnreachable));
    EXPECT_FALSE(source->frontWindow());
    // What the old owner still sends is no longer the Shell's word.
    sendChanged(firstBus, focusAnswer(QStringLiteral("stale")));
    QTest::qWait(200);
    EXPECT_FALSE(source->frontWindow());

    // A newer Shell comes up: the module form is installed and the extension asked at once.
    FakeShell second;
    second.setVersion(QStringLiteral("46.2"));
    second.setRunning(true);
    second.setFocus(focusAnswer(QStringLiteral("back")));
    QDBusConnection secondBus = startShell(QStringLiteral("shell-again"), second);
    ASSERT_TRUE(waitForTitle(QStringLiteral("back")));
    EXPECT_FALSE(source->problem());
    EXPECT_TRUE(installedScript().contains("export default class"));
    sendChanged(firstBus, focusAnswer(QStringLiteral("stale")));
    QTest::qWait(200);
    EXPECT_EQ(source->frontWindow()->title, QStringLiteral("back"));
}

TEST_F(GnomeShellExtensionSourceTest, AnExtensionThatStopsIsNoticed)
{
    FakeShell shell;
    shell.setRunning(true);
    shell.setFocus(focusAnswer(QStringLiteral("first")));
    QDBusConnection shellBus = startShell(QStringLiteral("shell"), shell);
    startSource();
    ASSERT_TRUE(waitForTitle(QStringLiteral("first")));

    // The Shell says it stopped the extension.
    QDBusMessage stopped = QDBusMessage::createSignal(QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("ExtensionStateChanged"));
    stopped << QString::fromLatin1(GnomeShellExtensionBundle::uuid)
            << QVariant::fromValue(QVariantMap { { QStringLiteral("state"), 2.0 } });
    shellBus.send(stopped);
    ASSERT_TRUE(waitForProblem(CaptureSessionProblem::gnomeExtensionUnreachable));
    // The user turned it off: it is asked about again, but not turned back on.
    shell.setRunning(false);
    shell.setFocus(std::nullopt);
    EXPECT_FALSE(
        refreshUntil([&] { return !source->problem(); }, GnomeShellExtensionSource::retryInterval, 4));
    EXPECT_EQ(source->problem(), CaptureSessionProblem::gnomeExtensionUnreachable);
    EXPECT_EQ(shell.enableCalls, 0);
    shell.setRunning(true);
    shell.setFocus(focusAnswer(QStringLiteral("first")));

    // It runs again; then it falls silent without a word, and the periodic check notices.
    sendChanged(shellBus, focusAnswer(QStringLiteral("again")));
    ASSERT_TRUE(waitForTitle(QStringLiteral("again")));
    shell.setFocus(std::nullopt);
    EXPECT_TRUE(
        refreshUntil([&] { return source->problem() == CaptureSessionProblem::gnomeExtensionUnreachable; },
            GnomeShellExtensionSource::checkInterval));
    EXPECT_FALSE(source->frontWindow());
}

} // namespace
