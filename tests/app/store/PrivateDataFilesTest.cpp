// The data folder, the database and every file the program writes are the owner's only, and
// a symbolic link at any of those paths is neither written through nor narrowed.
#include "StoreTestSupport.h"

#include "app/online/suggestions/DescriptionGenerationTraces.h"
#include "core/PrivateFiles.h"
#include "core/StorageProblem.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

void setMode(const QString& path, unsigned mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

void writeTo(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

QByteArray bytesOf(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The program's own data folder lives under this home while the test runs.
class PrivateDataFiles : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.filePath(QStringLiteral("user"))));
        dataFolder = PrivateFiles::applicationDataDirectory();
        ASSERT_TRUE(dataFolder.startsWith(home.path()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dataFolder).absolutePath()));
    }
    void TearDown() override { qputenv("HOME", savedHome); }

    // The store as the program opens it: the database at its default place.
    std::unique_ptr<AppStore> openStore()
    {
        AppStore::Environment e = environment();
        e.openRepository = {};
        e.databasePath = {};
        return std::make_unique<AppStore>(std::move(e));
    }

    QString database() const { return QDir(dataFolder).filePath(QStringLiteral("pallamo.sqlite")); }

    QByteArray savedHome;
    QString dataFolder;
};

// A folder left 0755 and a database with its log and index left 0644 by an earlier version are
// narrowed when the program starts, before it writes anything.
TEST_F(PrivateDataFiles, AFolderAndDatabaseLeftWideAreNarrowedAtStart)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    setMode(dataFolder, 0755);
    // A connection of an earlier run still holds the log and its index open.
    LocalSQLiteDatabase earlier(database(), SQLiteOpenMode::readWrite, nullptr);
    earlier.executeBatch(QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE kept (x); INSERT INTO kept VALUES (1);"));
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        ASSERT_TRUE(QFileInfo::exists(database() + suffix)) << suffix.toStdString();
        setMode(database() + suffix, 0644);
    }

    const auto store = openStore();
    ASSERT_EQ(store->persistenceState().kind, PersistenceState::Kind::active) << store->persistenceState().message.toStdString();
    EXPECT_EQ(modeOf(dataFolder), 0700u);
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        EXPECT_EQ(modeOf(database() + suffix), 0600u) << suffix.toStdString();
}

// Narrowing takes rights from group and others only: the owner's stay as they are (a folder or
// file the user made read-only is not made writable), and another user's path is left alone.
TEST_F(PrivateDataFiles, NarrowingNeverGivesTheOwnerARight)
{
    struct Case {
        bool folder;
        unsigned before;
        unsigned after;
    };
    for (const Case& c : { Case { true, 0755, 0700 }, Case { true, 0500, 0500 }, Case { true, 0555, 0500 },
             Case { false, 0644, 0600 }, Case { false, 0444, 0400 }, Case { false, 0400, 0400 },
             Case { false, 0000, 0000 }, Case { false, 0666, 0600 } }) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.folder ? "folder" : "file").arg(c.before, 4, 8, QLatin1Char('0')).toStdString());
        const QString path = home.filePath(QStringLiteral("narrowed"));
        ::chmod(QFile::encodeName(path).constData(), 0700);
        QDir(path).removeRecursively();
        QFile::remove(path);
        if (c.folder)
            ASSERT_TRUE(QDir().mkdir(path));
        else
            writeTo(path, "x");
        setMode(path, c.before);
        EXPECT_TRUE(c.folder ? PrivateFiles::restrictDirectory(path) : PrivateFiles::restrictFile(path));
        EXPECT_EQ(modeOf(path), c.after);
        setMode(path, 0700);
    }
}

// A file of another user's at the database path (left there by someone else) is not the
// program's to change: its mode and bytes stay as they were. Needs root, to make such a file.
TEST_F(PrivateDataFiles, AStrangersFileAtTheDatabasePathIsLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's";
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    const QByteArray notes = "somebody else's notes\n";
    writeTo(database(), notes);
    setMode(database(), 0644);
    ASSERT_EQ(::chown(QFile::encodeName(database()).constData(), 4321, 4321), 0);

    const auto store = openStore();
    EXPECT_EQ(store->persistenceState().kind, PersistenceState::Kind::unavailable);
    EXPECT_EQ(modeOf(database()), 0644u);
    EXPECT_EQ(bytesOf(database()), notes);
}

// A link where the database or its log would be: the store does not open it, says why in plain
// words, and the link and what it names stay as they were. A linked data folder is used as it
// is and not narrowed.
TEST_F(PrivateDataFiles, ALinkedDatabaseIsRefusedAndALinkedFolderIsUsedAsItIs)
{
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString target = QDir(elsewhere).filePath(QStringLiteral("notes.txt"));
    const QByteArray notes = "someone else's notes\n";
    struct Case {
        const char* name;
        QString linked; // the path that is a link to `target`
    };
    for (const Case& c : { Case { "the database file", database() }, Case { "its log", database() + QStringLiteral("-wal") } }) {
        SCOPED_TRACE(c.name);
        QDir(dataFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        writeTo(target, notes);
        setMode(target, 0644);
        ASSERT_TRUE(QFile::link(target, c.linked));

        const auto store = openStore();
        EXPECT_EQ(store->persistenceState().kind, PersistenceState::Kind::unavailable);
        EXPECT_EQ(StorageProblems::sentenceFor(store->persistenceState().message),
            QStringLiteral("活动没有保存：数据库文件是符号链接，Pallamo 不会写入它指向的文件"));
        EXPECT_TRUE(QFileInfo(c.linked).isSymLink());
        EXPECT_EQ(bytesOf(target), notes);
        EXPECT_EQ(modeOf(target), 0644u);
        QFile::remove(c.linked);
    }

    QDir(dataFolder).removeRecursively();
    const QString realFolder = QDir(elsewhere).filePath(QStringLiteral("synced"));
    ASSERT_TRUE(QDir().mkpath(realFolder));
    setMode(realFolder, 0755);
    ASSERT_TRUE(QFile::link(realFolder, dataFolder));
    const auto store = openStore();
    EXPECT_EQ(store->persistenceState().kind, PersistenceState::Kind::active) << store->persistenceState().message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(realFolder).filePath(QStringLiteral("pallamo.sqlite"))));
    EXPECT_EQ(modeOf(realFolder), 0755u) << "a linked folder is not narrowed";
    EXPECT_TRUE(QFileInfo(dataFolder).isSymLink());
}

// Every other file the program writes: a link at its path is left as it is and so is its target,
// and the refusal says so.
TEST_F(PrivateDataFiles, NoWriterWritesThroughALink)
{
    const QString target = home.filePath(QStringLiteral("package.json"));
    const QByteArray original = "{\"name\": \"tool\"}\n";
    struct Case {
        const char* name;
        QString path;
        std::function<void()> write;
    };
    const QString autostart = home.filePath(QStringLiteral("config/autostart"));
    XdgAutostartLaunchAtLoginService login(autostart, QStringLiteral("/usr/bin/pallamo"));
    const QString traces = home.filePath(QStringLiteral("traces"));
    DescriptionGenerationTraceStore traceStore(traces);
    DescriptionGenerationTrace trace;
    trace.requestId = QUuid::createUuid();
    PreferenceStore* preferences = nullptr;
    const std::vector<Case> cases {
        { "the autostart entry", autostart + QStringLiteral("/pallamo.desktop"), [&] { login.registerItem(); } },
        { "removing the autostart entry", autostart + QStringLiteral("/pallamo.desktop"), [&] { login.unregisterItem(); } },
        { "a description trace", QDir(traces).filePath(trace.requestId.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json")),
            [&] { traceStore.record(trace); } },
        { "preferences that became a link after they were read", home.filePath(QStringLiteral("config/Pallamo/preferences.json")),
            [&] {
                if (!preferences->setValue(QStringLiteral("pallamo.visual-context.enabled"), true))
                    throw std::runtime_error(preferences->lastError().value_or(QString()).toStdString());
            } },
    };
    PreferenceStore store(home.filePath(QStringLiteral("config/Pallamo/preferences.json")));
    preferences = &store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTo(target, original);
        setMode(target, 0644);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.path).absolutePath()));
        QFile::remove(c.path);
        ASSERT_TRUE(QFile::link(target, c.path));
        try {
            c.write();
            ADD_FAILURE() << "a write through a link is refused";
        } catch (const std::exception& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("符号链接"))) << error.what();
        }
        EXPECT_TRUE(QFileInfo(c.path).isSymLink());
        EXPECT_EQ(bytesOf(target), original);
        EXPECT_EQ(modeOf(target), 0644u);
        EXPECT_FALSE(PrivateFiles::restrictFile(c.path));
        EXPECT_EQ(modeOf(target), 0644u) << "narrowing a link leaves its target";
    }
}

} // namespace
