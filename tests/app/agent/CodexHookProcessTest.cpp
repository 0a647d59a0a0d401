#include "TestBuildPaths.h"
#include "app/agent/CodexCompletionChannel.h"
#include "app/agent/CodexCompletionController.h"
#include "app/agent/CodexHookInstallation.h"
#include "app/entry/SessionBusFixture.h"
#include "app/entry/StagedInstall.h"
#include "app/preferences/PreferenceStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace {

const QString desktopID = QStringLiteral("com.example.Agent");

QByteArray stopPayload(const QString& turn = QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"))
{
    return QJsonDocument(
        QJsonObject { { QStringLiteral("hook_event_name"), QStringLiteral("Stop") },
            { QStringLiteral("session_id"), QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8") },
            { QStringLiteral("turn_id"), turn },
            { QStringLiteral("transcript_path"), QStringLiteral("/tmp/t.jsonl") },
            { QStringLiteral("cwd"), QStringLiteral("/home/me/project") },
            { QStringLiteral("last_assistant_message"), QString(4000, u'x') } })
        .toJson(QJsonDocument::Compact);
}

struct HookRun {
    QByteArray output;
    int exitCode = -1;
};

template <typename Predicate> void pumpUntil(Predicate done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

// The running application's receiver with its real caller check, bound to the staged
// install's window program; hooks run the staged programs without a display, and the agent's
// desktop application is found by the scheme of its task links among the desktop entries.
class CodexHookProcessTest : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!SessionBusEnvironment::available())
            GTEST_SKIP() << "no session bus";
        ASSERT_TRUE(stage().isValid()) << stage().log().toStdString();
        ASSERT_TRUE(home.isValid());
        // The agent's desktop application as its package installs it: it opens codex: links.
        QDir().mkpath(home.filePath(QStringLiteral("data/applications")));
        QDir().mkpath(home.filePath(QStringLiteral("system")));
        QFile entry(home.filePath(QStringLiteral("data/applications/") + desktopID + QStringLiteral(".desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Agent\nExec=" + QFile::encodeName(agentApp())
            + " --open %U\nMimeType=x-scheme-handler/codex;\n");
        entry.close();

        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.interface()->registerService(QStringLiteral("app.pallamo.Pallamo")).isValid());
        defaults.setValue(QLatin1String(CodexCompletionController::enabledKey), PreferenceValue(true));
        CodexCompletionController::Dependencies d;
        d.defaults = &defaults;
        d.source = CodexEventSource::sessionBus(CodexCompletionReceiver::sameInstall(stage().windowProgram()));
        controller = std::make_unique<CodexCompletionController>(std::move(d));
        controller->start();
        ASSERT_TRUE(controller->isListening());
    }

    void TearDown() override
    {
        if (controller)
            controller->stop();
        controller.reset();
        QDBusConnection::sessionBus().interface()->unregisterService(QStringLiteral("app.pallamo.Pallamo"));
    }

    static StagedInstall& stage() { return StagedInstall::shared(); }
    QString agentApp() const { return home.filePath(QStringLiteral("AgentApp/agent-app")); }

    // `launcher` runs the hook as its child (none: this test process does).
    HookRun runHook(const QByteArray& input, bool fromDesktop, const QString& launcher = {},
        const QString& program = stage().program())
    {
        QProcess hook;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("system")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), home.filePath(QStringLiteral("system")));
        for (const char* name : { "GIO_LAUNCHED_DESKTOP_FILE", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            environment.remove(QLatin1String(name));
        if (fromDesktop)
            environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"),
                home.filePath(QStringLiteral("data/applications/") + desktopID + QStringLiteral(".desktop")));
        hook.setProcessEnvironment(environment);
        const QStringList arguments { QStringLiteral("--pallamo-codex-hook") };
        if (launcher.isEmpty())
            hook.start(program, arguments);
        else
            hook.start(launcher, QStringList { QStringLiteral("20"), program } + arguments);
        if (!hook.waitForStarted(30000))
            return {};
        hook.write(input);
        hook.closeWriteChannel();
        // The receiver answers on its own thread; the main thread takes the event in.
        pumpUntil([&] { return hook.state() == QProcess::NotRunning; }, 30000);
        hook.waitForFinished(1000);
        pumpUntil([] { return false; }, 50);
        return { hook.readAllStandardOutput(), hook.exitCode() };
    }

    QTemporaryDir home;
    PreferenceStore defaults;
    std::unique_ptr<CodexCompletionController> controller;
};

} // namespace

TEST(CodexHookPrograms, AnInstallHearsItsOwnTwoProgramsOnly)
{
    StagedInstall& stage = StagedInstall::shared();
    ASSERT_TRUE(stage.isValid()) << stage.log().toStdString();
    const QString program = QFileInfo(stage.program()).canonicalFilePath();
    const QString window = QFileInfo(stage.windowProgram()).canonicalFilePath();
    EXPECT_EQ(CodexCompletionChannel::installedPrograms(window), (QStringList { window, program }));
    EXPECT_EQ(CodexCompletionChannel::hookProgram(window), program) << "the hooks run the lean program";
    const QString built = QFileInfo(QStringLiteral(PALLAMO_EXECUTABLE)).canonicalFilePath();
    const QString builtWindow = QFileInfo(built).absolutePath() + QStringLiteral("/pallamo-window");
    EXPECT_EQ(CodexCompletionChannel::hookProgram(builtWindow), built) << "in a build tree: beside it";
    EXPECT_TRUE(CodexCompletionChannel::installedPrograms(QString()).isEmpty());
}

TEST_F(CodexHookProcessTest, ADesktopRunPutsAReminderInTheRunningController)
{
    const HookRun run = runHook(stopPayload(), true);
    EXPECT_EQ(run.output, QByteArray("{}\n"));
    EXPECT_EQ(run.exitCode, 0);
    pumpUntil([&] { return controller->current().has_value(); }, 15000);
    ASSERT_TRUE(controller->current());
    EXPECT_EQ(controller->current()->workspace, QStringLiteral("project"));
    EXPECT_EQ(controller->current()->kind, CodexCompletionEvent::Kind::completion);
}

TEST_F(CodexHookProcessTest, TheInstallsWindowProgramIsHeardAndAnotherInstallIsNot)
{
    const HookRun window
        = runHook(stopPayload(QStringLiteral("1B2C3D4E-5F60-4172-8384-A5B6C7D8E9F0")), true, {}, stage().windowProgram());
    EXPECT_EQ(window.output, QByteArray("{}\n"));
    pumpUntil([&] { return controller->pendingCount() == 1; }, 15000);
    EXPECT_EQ(controller->pendingCount(), 1);
    // The build tree's program is the same code from another place: not this install.
    const HookRun other = runHook(stopPayload(QStringLiteral("2C3D4E5F-6071-4283-9495-B6C7D8E9F0A1")), true, {},
        QStringLiteral(PALLAMO_EXECUTABLE));
    EXPECT_EQ(other.output, QByteArray("{}\n"));
    EXPECT_EQ(other.exitCode, 0);
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(controller->pendingCount(), 1);
}

TEST_F(CodexHookProcessTest, AnAncestorInTheDesktopAppsFolderMakesADesktopRun)
{
    // The desktop app: a program that stays the hook's parent (a copy of timeout(1)), named
    // by the desktop entry's Exec.
    const QString timeoutProgram = QStandardPaths::findExecutable(QStringLiteral("timeout"));
    if (timeoutProgram.isEmpty())
        GTEST_SKIP() << "needs timeout(1)";
    const QString app = agentApp();
    QDir().mkpath(QFileInfo(app).absolutePath());
    ASSERT_TRUE(QFile::copy(timeoutProgram, app));
    QFile(app).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const HookRun run = runHook(stopPayload(), false, app);
    EXPECT_EQ(run.output, QByteArray("{}\n"));
    pumpUntil([&] { return controller->current().has_value(); }, 15000);
    EXPECT_TRUE(controller->current());
}

TEST_F(CodexHookProcessTest, EveryOtherRunAnswersTheSameAndDeliversNothing)
{
    struct Case {
        const char* what;
        QByteArray input;
        bool desktop;
    };
    const std::vector<Case> cases {
        { "terminal run", stopPayload(), false },
        { "empty input", QByteArray(), true },
        { "garbage", QByteArray("\x01\x02 not json"), true },
        { "oversized", QByteArray(1048577, ' '), true },
    };
    for (const Case& c : cases) {
        const HookRun run = runHook(c.input, c.desktop);
        EXPECT_EQ(run.output, QByteArray("{}\n")) << c.what;
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_FALSE(controller->current()) << c.what;
    }
}

TEST_F(CodexHookProcessTest, AnotherProgramIsRefused)
{
    const QString gdbus = QStandardPaths::findExecutable(QStringLiteral("gdbus"));
    if (gdbus.isEmpty())
        GTEST_SKIP() << "needs gdbus";
    CodexCompletionEvent event;
    event.threadID = QUuid::createUuid();
    event.turnID = QUuid::createUuid();
    event.receivedAt = QDateTime::currentDateTimeUtc();
    QProcess caller;
    caller.start(gdbus,
        { QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
            QStringLiteral("app.pallamo.Pallamo"), QStringLiteral("--object-path"),
            QLatin1String(CodexCompletionChannel::objectPath), QStringLiteral("--method"),
            QLatin1String(CodexCompletionChannel::interfaceName) + QStringLiteral(".Deliver"),
            QStringLiteral("com.rostelm.pallamo.codex-completion.%1").arg(::getuid()),
            QString::fromUtf8(event.toJsonBytes()) });
    pumpUntil([&] { return caller.state() == QProcess::NotRunning; }, 30000);
    caller.waitForFinished(1000);
    pumpUntil([] { return false; }, 100);
    EXPECT_NE(caller.exitCode(), 0) << "the call is answered with a refusal";
    EXPECT_FALSE(controller->current());
}

// The agent kills a hook that outlives the timeout the hook registered for it. However the
// input ends (never, as an agent that hangs leaves it, or closed before the hook started) the
// hook answers within the shortest of those timeouts and delivers nothing.
TEST(CodexHookInput, AnInputLeftOpenOrClosedIsAnsweredWithinTheAgentsTimeout)
{
    const QJsonObject hooks = QJsonDocument::fromJson(CodexHookInstallation::updated(std::nullopt,
                                                          QStringLiteral(PALLAMO_EXECUTABLE)))
                                  .object()
                                  .value(QStringLiteral("hooks"))
                                  .toObject();
    int shortestSeconds = std::numeric_limits<int>::max();
    for (const QString& event : hooks.keys()) {
        for (const QJsonValue& group : hooks.value(event).toArray()) {
            for (const QJsonValue& hook : group.toObject().value(QStringLiteral("hooks")).toArray())
                shortestSeconds = std::min(shortestSeconds, hook.toObject().value(QStringLiteral("timeout")).toInt());
        }
    }
    ASSERT_GE(shortestSeconds, 1);
    ASSERT_LT(shortestSeconds, 60);

    struct Case {
        const char* what;
        bool closedBeforeStart;
    };
    for (const Case& c : { Case { "input left open", false }, Case { "standard input closed", true } }) {
        SCOPED_TRACE(c.what);
        QProcess hook;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        hook.setProcessEnvironment(environment);
        if (c.closedBeforeStart)
            hook.setChildProcessModifier([] { ::close(STDIN_FILENO); });
        hook.start(QStringLiteral(PALLAMO_EXECUTABLE), { QStringLiteral("--pallamo-codex-hook") });
        ASSERT_TRUE(hook.waitForStarted(30000));
        // The agent's clock, from the moment the hook runs: a loaded machine's slow start of
        // the process is not the hook's time.
        QElapsedTimer elapsed;
        elapsed.start();
        if (!c.closedBeforeStart)
            hook.write("{\"hook_event_name\":");
        ASSERT_TRUE(hook.waitForFinished(60000)) << "the hook must end by itself";
        EXPECT_LT(elapsed.elapsed(), shortestSeconds * 1000) << "the agent would have killed it";
        EXPECT_EQ(hook.readAllStandardOutput(), QByteArray("{}\n"));
        EXPECT_EQ(hook.exitCode(), 0);
    }
}
