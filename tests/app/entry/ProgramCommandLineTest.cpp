#include "TestBuildPaths.h"

#include <QFile>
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

ProgramRun runProgram(const QStringList& arguments)
{
    QProcess program;
    program.start(QStringLiteral(PALLAMO_EXECUTABLE), arguments);
    if (!program.waitForStarted(5000))
        return {};
    program.closeWriteChannel();
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
        return {};
    }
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
        const QList<QByteArray> lines = run.err.trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines.front().startsWith("Dogfood replay failed: ")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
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
