#include "TestBuildPaths.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

struct ProgramRun {
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PALLAMO_EXECUTABLE), arguments);
    if (!program.waitForStarted(5000))
        return {};
    program.closeWriteChannel();
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
        return {};
    }
    if (program.exitStatus() != QProcess::NormalExit)
        return { program.readAllStandardOutput(), program.readAllStandardError(), -2 };
    return { program.readAllStandardOutput(), program.readAllStandardError(), program.exitCode() };
}

TEST(ProgramCommandLine, HelpAndVersionPrintWithoutStartingTheWindow)
{
    const ProgramRun version = runProgram({ QStringLiteral("--version") });
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QByteArray("pallamo " PALLAMO_TEST_VERSION "\n"));
    const ProgramRun help = runProgram({ QStringLiteral("--help") });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("用法: pallamo")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--dogfood-replay"));
    EXPECT_TRUE(help.out.contains("--version"));
}

// A replay over what is not this program's database says so in one line and never waits on a
// FIFO.
TEST(ProgramCommandLine, ReplayOfAnUnusableDatabaseFailsInOneLine)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe.sqlite"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString foreign = folder.filePath(QStringLiteral("other.sqlite"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    for (const QString& path : { fifo, foreign, folder.filePath(QStringLiteral("missing.sqlite")) }) {
        SCOPED_TRACE(path.toStdString());
        const ProgramRun run = runProgram({ QStringLiteral("--dogfood-replay"), QStringLiteral("2026-03-05"),
            QStringLiteral("--db"), path });
        EXPECT_EQ(run.exitCode, 1);
        // The run ends in one failure line; before it, at most the rules' warning (the rules are
        // read first and their failure is not fatal).
        const QList<QByteArray> lines = run.err.trimmed().split('\n');
        ASSERT_LE(lines.size(), 2) << run.err.toStdString();
        EXPECT_TRUE(lines.back().startsWith("Dogfood replay failed: ")) << run.err.toStdString();
        if (lines.size() == 2)
            EXPECT_TRUE(lines.front().startsWith("Recognition rules unavailable; using built-in catalog: "))
                << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

// A display nobody answers at (an X display without a server, a Wayland socket that is not
// there) ends the start with one line and status 1, never with Qt's abort.
TEST(ProgramCommandLine, ADisplayThatCannotBeOpenedEndsInOneLine)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QString unused;
    for (int number = 7391; number < 7491 && unused.isEmpty(); ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            unused = QStringLiteral(":%1").arg(number);
    }
    ASSERT_FALSE(unused.isEmpty());
    struct Case {
        const char* what;
        QString platform; // empty: Qt chooses
        QStringList arguments;
        QString display;
        QString said;
    };
    const std::vector<Case> cases {
        { "the -display option", QStringLiteral("xcb"), { QStringLiteral("-display"), unused }, QString(), unused },
        { "DISPLAY, Qt's own choice", QString(), {}, unused, unused },
        { "no display at all", QString(), {}, QString(), QString() },
        { "a Wayland socket that is not there", QStringLiteral("wayland"), {}, QString(),
            QStringLiteral("pallamo-test-nowhere") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET" })
            environment.remove(QLatin1String(name));
        // Should a window start after all, it starts on an empty profile of its own.
        for (const char* name : { "XDG_RUNTIME_DIR", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME" })
            environment.insert(QLatin1String(name), runtime.path());
        if (!c.platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        if (!c.display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), c.display);
        if (c.platform == QLatin1String("wayland"))
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), c.said);
        const ProgramRun run = runProgram(c.arguments, environment);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        const QList<QByteArray> lines = run.err.trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        const QString line = QString::fromUtf8(lines.front());
        EXPECT_TRUE(line.startsWith(QStringLiteral("pallamo: "))) << run.err.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("窗口无法打开"))) << run.err.toStdString();
        if (!c.said.isEmpty()) {
            EXPECT_TRUE(line.contains(c.said)) << run.err.toStdString();
        }
    }
}

} // namespace

#include "app/entry/QtTranslations.h"

#include <QCoreApplication>

namespace {

// Qt's own dialogs and context menus speak Chinese once the translations are installed.
TEST(QtTranslationsTest, QtsOwnTextsReadInChinese)
{
    const auto translator = QtTranslations::install();
    ASSERT_NE(translator, nullptr) << "the system's Qt translations (qt6-translations-l10n)";
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Open"));
    QCoreApplication::removeTranslator(translator.get());
}

} // namespace
