#include "app/agent/CodexCompletionChannel.h"
#include "app/agent/CodexCompletionController.h"
#include "app/entry/SessionBusFixture.h"
#include "app/preferences/PreferenceStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString desktopID = QStringLiteral("com.example.Agent");

QString executableOf(unsigned int pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

QByteArray stopPayload()
{
    return QJsonDocument(
        QJsonObject { { QStringLiteral("hook_event_name"), QStringLiteral("Stop") },
            { QStringLiteral("session_id"), QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8") },
            { QStringLiteral("turn_id"), QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9") },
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

class CodexHookProcessTest : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!SessionBusEnvironment::available())
            GTEST_SKIP() << "no session bus";
        ASSERT_TRUE(config.isValid());
        QDir().mkpath(config.filePath(QStringLiteral("Pallamo")));
        QFile preferences(config.filePath(QStringLiteral("Pallamo/preferences.json")));
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
        preferences.write(
            QJsonDocument(QJsonObject { { QStringLiteral("codex.desktopApplicationID"),
                              QJsonObject { { QStringLiteral("type"), QStringLiteral("string") },
                                  { QStringLiteral("value"), desktopID } } } })
                .toJson());
        preferences.close();

        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.interface()->registerService(QStringLiteral("app.pallamo.Pallamo")).isValid());
        defaults.setValue(QLatin1String(CodexCompletionController::enabledKey), PreferenceValue(true));
        const QString program = QFileInfo(QStringLiteral(PALLAMO_EXECUTABLE)).canonicalFilePath();
        CodexCompletionController::Dependencies d;
        d.defaults = &defaults;
        // The application hears only its own program; here that is the built binary.
        d.source = CodexEventSource::sessionBus([program](unsigned int uid, unsigned int pid) {
            return uid == ::getuid() && executableOf(pid) == program;
        });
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

    // `launcher` runs the hook as its child (none: this test process does).
    HookRun runHook(const QByteArray& input, bool fromDesktop, const QString& launcher = {})
    {
        QProcess hook;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), config.filePath(QStringLiteral("data")));
        environment.remove(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"));
        if (fromDesktop)
            environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"),
                QStringLiteral("/usr/share/applications/") + desktopID + QStringLiteral(".desktop"));
        hook.setProcessEnvironment(environment);
        const QStringList arguments { QStringLiteral("--pallamo-codex-hook") };
        if (launcher.isEmpty())
            hook.start(QStringLiteral(PALLAMO_EXECUTABLE), arguments);
        else
            hook.start(launcher,
                QStringList { QStringLiteral("20"), QStringLiteral(PALLAMO_EXECUTABLE) } + arguments);
        if (!hook.waitForStarted(5000))
            return {};
        hook.write(input);
        hook.closeWriteChannel();
        // The receiver answers on its own thread; the main thread takes the event in.
        pumpUntil([&] { return hook.state() == QProcess::NotRunning; }, 10000);
        hook.waitForFinished(1000);
        pumpUntil([] { return false; }, 50);
        return { hook.readAllStandardOutput(), hook.exitCode() };
    }

    QTemporaryDir config;
    PreferenceStore defaults;
    std::unique_ptr<CodexCompletionController> controller;
};

} // namespace

TEST_F(CodexHookProcessTest, ADesktopRunPutsAReminderInTheRunningController)
{
    const HookRun run = runHook(stopPayload(), true);
    EXPECT_EQ(run.output, QByteArray("{}\n"));
    EXPECT_EQ(run.exitCode, 0);
    pumpUntil([&] { return controller->current().has_value(); }, 2000);
    ASSERT_TRUE(controller->current());
    EXPECT_EQ(controller->current()->workspace, QStringLiteral("project"));
    EXPECT_EQ(controller->current()->kind, CodexCompletionEvent::Kind::completion);
}

TEST_F(CodexHookProcessTest, AnAncestorInTheDesktopAppsFolderMakesADesktopRun)
{
    // The desktop app: a program that stays the hook's parent (a copy of timeout(1)), named
    // by the desktop entry's Exec.
    const QString timeoutProgram = QStandardPaths::findExecutable(QStringLiteral("timeout"));
    if (timeoutProgram.isEmpty())
        GTEST_SKIP() << "needs timeout(1)";
    const QString folder = config.filePath(QStringLiteral("AgentApp"));
    QDir().mkpath(folder);
    const QString app = folder + QStringLiteral("/agent-app");
    ASSERT_TRUE(QFile::copy(timeoutProgram, app));
    QFile(app).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QDir().mkpath(config.filePath(QStringLiteral("data/applications")));
    QFile entry(config.filePath(QStringLiteral("data/applications/com.example.Agent.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(
        "[Desktop Entry]\nType=Application\nName=Agent\nExec=" + QFile::encodeName(app) + " --open %U\n");
    entry.close();

    const HookRun run = runHook(stopPayload(), false, app);
    EXPECT_EQ(run.output, QByteArray("{}\n"));
    pumpUntil([&] { return controller->current().has_value(); }, 2000);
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
    pumpUntil([&] { return caller.state() == QProcess::NotRunning; }, 5000);
    caller.waitForFinished(1000);
    pumpUntil([] { return false; }, 100);
    EXPECT_NE(caller.exitCode(), 0) << "the call is answered with a refusal";
    EXPECT_FALSE(controller->current());
}
