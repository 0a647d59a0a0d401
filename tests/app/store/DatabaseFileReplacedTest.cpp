#include "../timeline/StoreFixture.h"

#include "capture/ActivitySampler.h"
#include "capture/CapturedEventMetadata.h"
#include "app/dayplan/DayPlanStore.h"
#include "core/StorageProblem.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QHash<QString, CapturedActivityEvent> eventsInFile(const QString& file, const QDateTime& from, const QDateTime& to)
{
    SQLiteZedeRiviRepository repository(SQLiteZedeRiviRepository::ReadOnly { file });
    QHash<QString, CapturedActivityEvent> events;
    for (const CapturedActivityEvent& event : repository.loadActivityEvents(from, to))
        events.insert(event.appName.value_or(QString()), event);
    return events;
}

QSet<QString> appsInFile(const QString& file, const QDateTime& from, const QDateTime& to)
{
    const auto events = eventsInFile(file, from, to);
    return { events.keyBegin(), events.keyEnd() };
}

QByteArray bytesOf(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

class DatabaseFileReplaced : public StoreOnDisk {
protected:
    ActivityCaptureService* capture = nullptr;

    void startCapturing()
    {
        start(true);
        loadToday();
        capture = store->timeline().activityCaptureService();
        ASSERT_TRUE(capture);
    }
    // A case of a table: an empty folder, capture started at 09:00.
    void startAfresh()
    {
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        clock = Review::at(9, 0);
        startCapturing();
    }
    void tick(const QString& name)
    {
        activity = app(name, name + QStringLiteral(" window"));
        clock = clock.addSecs(20);
        capture->captureNow();
    }
    std::optional<StorageProblemCause> shownCause() const
    {
        return StorageProblems::causeOf(store->timeline().activityCaptureStatus());
    }
    // The copy of a lost file is made on a thread of its own: capture ticks again at the same
    // moment until the repository is done with it.
    void untilCopied()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                capture->captureNow();
                const auto replacement = store->repository()->fileReplacement();
                return replacement && replacement->state != FileReplacementState::copying;
            },
            60000));
    }
    // What the status says about the replaced file, by the state it should be in.
    std::optional<QString> noticeFor(FileReplacementState state) const
    {
        const QStringList copies = besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*"));
        if (copies.size() != 1)
            return std::nullopt;
        return StorageProblems::fileReplacementNotice({ state, copies.constFirst() });
    }
    std::optional<QString> shownNotice() const { return store->timeline().activityCaptureStatus().storageNotice; }
    // Ctrl+Q: the open activity is written, then the connection closes.
    void quit()
    {
        clock = clock.addSecs(5);
        capture->stopCurrentEvent(clock);
        store->closeStorage();
        store.reset();
    }
    QString copyOfTheFile(const QString& name)
    {
        const QString copy = folder.filePath(name);
        LocalSQLiteDatabase(path, SQLiteOpenMode::readOnly, nullptr).backup(copy);
        return copy;
    }
    QStringList besideTheFile(const QString& pattern) const
    {
        QStringList files = QDir(folder.path()).entryList({ pattern }, QDir::Files);
        // The companions SQLite keeps beside a file (a copy being made has its journal).
        files.removeIf([](const QString& name) {
            return name.endsWith(QStringLiteral("-wal")) || name.endsWith(QStringLiteral("-shm"))
                || name.endsWith(QStringLiteral("-journal"));
        });
        return files;
    }
    // A file of somebody else's that is no database, moved over the database.
    void moveNotADatabaseOver()
    {
        const QString stranger = folder.filePath(QStringLiteral("stranger"));
        {
            QFile file(stranger);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a database\n");
        }
        moveOver(stranger, path);
    }
    static void moveOver(const QString& from, const QString& to)
    {
        ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    }
};

enum class Replacement { olderCopy, removed, notADatabase, foreignDatabase };

// A file moved over the open database while capture runs (a restored backup, a sync tool), or
// the file removed: the capture says so and stops writing into the unlinked file; once the file
// at the path is one this program can use, everything captured in the run, before and after,
// is in it at quit. A file it cannot use is never written; what was captured goes on waiting
// and lands once a usable file is back (or, at quit, beside it with what the lost file held).
TEST_F(DatabaseFileReplaced, EverythingCapturedReachesTheFileAtThePath)
{
    struct Case {
        const char* name;
        Replacement replacement;
        bool usableFileComesBack = true;
    };
    const Case cases[] {
        { "an older copy of the same database", Replacement::olderCopy },
        { "the file removed", Replacement::removed },
        { "a file that is no database", Replacement::notADatabase },
        { "another program's database", Replacement::foreignDatabase },
        { "a file that is no database until quit", Replacement::notADatabase, false },
    };
    for (const auto& [name, replacement, usableFileComesBack] : cases) {
        SCOPED_TRACE(name);
        startAfresh();
        tick(QStringLiteral("Code"));
        const QString older = copyOfTheFile(QStringLiteral("older.sqlite"));
        tick(QStringLiteral("Slack"));
        tick(QStringLiteral("Mail"));

        QString stranger = folder.filePath(QStringLiteral("stranger"));
        if (replacement == Replacement::notADatabase) {
            QFile file(stranger);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a database, but somebody's notes\n");
        } else if (replacement == Replacement::foreignDatabase) {
            LocalSQLiteDatabase foreign(stranger, SQLiteOpenMode::readWrite, nullptr);
            foreign.executeBatch(QStringLiteral("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('kept');"));
        }
        const QByteArray strangerBytes = bytesOf(stranger);
        switch (replacement) {
        case Replacement::olderCopy:
            moveOver(older, path);
            break;
        case Replacement::removed:
            ASSERT_TRUE(QFile::remove(path));
            break;
        case Replacement::notADatabase:
        case Replacement::foreignDatabase:
            moveOver(stranger, path);
            break;
        }
        const bool usable = replacement == Replacement::olderCopy || replacement == Replacement::removed;

        tick(QStringLiteral("Notes"));
        ASSERT_EQ(besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*")).size(), 1)
            << "what the lost file held is kept beside it";
        untilCopied();
        // Nothing is lost, so nothing says it is: the status names what happened and the copy.
        EXPECT_FALSE(shownCause());
        const auto state = usable ? FileReplacementState::backAtPath : FileReplacementState::pathUnusable;
        EXPECT_EQ(shownNotice(), noticeFor(state));
        EXPECT_EQ(store->timeline().activityCaptureStatus().displayText(), noticeFor(state));
        tick(QStringLiteral("Terminal"));
        if (!usable) {
            EXPECT_FALSE(shownCause());
            EXPECT_EQ(shownNotice(), noticeFor(FileReplacementState::pathUnusable));
            EXPECT_EQ(bytesOf(path), strangerBytes) << "a file this program did not make is not written";
            const QString recovery
                = folder.filePath(besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*")).constFirst());
            EXPECT_TRUE(appsInFile(recovery, Review::at(8, 0), clock).contains(QStringLiteral("Mail")));
            if (!usableFileComesBack) {
                // Quitting keeps what capture still held in the file beside, and leaves the path's.
                quit();
                EXPECT_EQ(bytesOf(path), strangerBytes);
                const QSet<QString> kept = appsInFile(recovery, Review::at(8, 0), clock.addSecs(60));
                for (const QString& keptApp : { QStringLiteral("Code"), QStringLiteral("Slack"), QStringLiteral("Mail"),
                         QStringLiteral("Notes"), QStringLiteral("Terminal") })
                    EXPECT_TRUE(kept.contains(keptApp)) << keptApp.toStdString() << " is kept beside the file";
                continue;
            }
            // A usable file comes back to the path.
            moveOver(older, path);
            tick(QStringLiteral("Browser"));
        }
        tick(QStringLiteral("Editor"));
        EXPECT_FALSE(shownCause());
        EXPECT_EQ(shownNotice(), noticeFor(FileReplacementState::backAtPath)) << "said until the next start";
        quit();
        EXPECT_TRUE(besideTheFile(QStringLiteral("pallamo.sqlite.restoring-*")).isEmpty());

        const auto events = eventsInFile(path, Review::at(8, 0), clock.addSecs(60));
        const QSet<QString> apps { events.keyBegin(), events.keyEnd() };
        // The older copy holds the first event as it was then, still open; it ended later.
        if (events.contains(QStringLiteral("Code")) && events.contains(QStringLiteral("Slack")))
            EXPECT_EQ(events[QStringLiteral("Code")].endedAt, events[QStringLiteral("Slack")].startedAt);
        QStringList expected { QStringLiteral("Code"), QStringLiteral("Slack"), QStringLiteral("Mail"),
            QStringLiteral("Notes"), QStringLiteral("Terminal"), QStringLiteral("Editor") };
        if (!usable)
            expected << QStringLiteral("Browser");
        for (const QString& expectedApp : expected)
            EXPECT_TRUE(apps.contains(expectedApp)) << expectedApp.toStdString() << " is in the file at the path";
    }
}

// A symbolic link put at the database's path, to a database of ours under another name or to
// nothing: the road back to the path never opens or writes through it. What the link names
// stays as it was (or is never made), the link stays a link, and what is captured is kept in
// the copy beside.
TEST_F(DatabaseFileReplaced, TheRoadBackNeverFollowsALink)
{
    struct Case {
        const char* name;
        bool targetExists;
    };
    for (const Case& c : { Case { "a link to a database of another name", true }, Case { "a link to nothing", false } }) {
        SCOPED_TRACE(c.name);
        startAfresh();
        tick(QStringLiteral("Code"));
        tick(QStringLiteral("Slack"));
        const QString other = folder.filePath(QStringLiteral("other.sqlite"));
        if (c.targetExists)
            copyOfTheFile(QStringLiteral("other.sqlite"));
        const QByteArray otherBytes = bytesOf(other);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(other, path));

        tick(QStringLiteral("Mail"));
        untilCopied();
        tick(QStringLiteral("Notes"));
        tick(QStringLiteral("Terminal"));
        EXPECT_EQ(shownNotice(), noticeFor(FileReplacementState::pathUnusable));
        EXPECT_TRUE(QFileInfo(path).isSymLink()) << "the link stays a link";
        EXPECT_EQ(QFileInfo::exists(other), c.targetExists);
        EXPECT_EQ(bytesOf(other), otherBytes) << "what the link names is not written";
        for (const char* companion : { "-wal", "-shm", "-journal" })
            EXPECT_FALSE(QFileInfo::exists(other + QLatin1String(companion))) << companion;
        quit();
        EXPECT_EQ(bytesOf(other), otherBytes);
        const QStringList copies = besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*"));
        ASSERT_EQ(copies.size(), 1);
        const QSet<QString> kept = appsInFile(folder.filePath(copies.constFirst()), Review::at(8, 0), clock.addSecs(60));
        for (const QString& keptApp : { QStringLiteral("Code"), QStringLiteral("Slack"), QStringLiteral("Mail"),
                 QStringLiteral("Notes"), QStringLiteral("Terminal") })
            EXPECT_TRUE(kept.contains(keptApp)) << keptApp.toStdString() << " is kept beside the file";
    }
}

// A file that is no database moved over the open one: capture goes on (more switches than its
// queue holds) and writes every event into the copy beside as it closes, so that a process killed
// then (here: the files as they are on the disk, copied before any clean quit) has them all.
TEST_F(DatabaseFileReplaced, CaptureKeepsRecordingIntoTheCopyWhileThePathHoldsAFileItCannotUse)
{
    startCapturing();
    tick(QStringLiteral("App 0"));
    const QString stranger = folder.filePath(QStringLiteral("stranger"));
    {
        QFile file(stranger);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database, but somebody's notes\n");
    }
    const QByteArray strangerBytes = bytesOf(stranger);
    moveOver(stranger, path);
    tick(QStringLiteral("App 1"));
    untilCopied();
    for (int n = 2; n <= 40; ++n)
        tick(QStringLiteral("App %1").arg(n));
    const ActivityCaptureStatus& status = store->timeline().activityCaptureStatus();
    EXPECT_TRUE(status.isRunning) << "sampling goes on past the queue's 32";
    EXPECT_TRUE(capture->pendingClosures().empty());
    EXPECT_FALSE(shownCause());
    EXPECT_EQ(shownNotice(), noticeFor(FileReplacementState::pathUnusable));

    // Killed now: the disk holds the copy and its log as they are.
    const QStringList copies = besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*"));
    ASSERT_EQ(copies.size(), 1);
    QTemporaryDir killed;
    const QString after = killed.filePath(QStringLiteral("copy.sqlite"));
    ASSERT_TRUE(QFile::copy(folder.filePath(copies.constFirst()), after));
    if (QFile::exists(folder.filePath(copies.constFirst()) + QStringLiteral("-wal")))
        ASSERT_TRUE(QFile::copy(folder.filePath(copies.constFirst()) + QStringLiteral("-wal"), after + QStringLiteral("-wal")));
    const auto events = eventsInFile(after, Review::at(8, 0), clock.addSecs(60));
    for (int n = 0; n < 40; ++n) {
        const QString name = QStringLiteral("App %1").arg(n);
        ASSERT_TRUE(events.contains(name)) << name.toStdString() << " is in the copy as it closed";
        EXPECT_EQ(events[name].endedAt, events[QStringLiteral("App %1").arg(n + 1)].startedAt) << name.toStdString();
    }
    EXPECT_TRUE(events.contains(QStringLiteral("App 40"))) << "the open one as of its last sample";
    EXPECT_EQ(bytesOf(path), strangerBytes);
    quit();
}

// A run that starts over a file with earlier runs' events, then an older copy moved over it: the
// way back to the path carries this run's events only. The earlier run's events that the older
// copy lacks stay in the copy beside, with the blocks they belong to.
TEST_F(DatabaseFileReplaced, TheWayBackCarriesOnlyThisRunsEvents)
{
    startCapturing();
    const QString older = copyOfTheFile(QStringLiteral("older.sqlite"));
    tick(QStringLiteral("Slack"));
    tick(QStringLiteral("Mail"));
    quit();

    clock = clock.addSecs(3600);
    activity = app(QStringLiteral("Notes"), QStringLiteral("Notes window"));
    startCapturing();
    tick(QStringLiteral("Notes"));
    moveOver(older, path);
    tick(QStringLiteral("Terminal"));
    untilCopied();
    tick(QStringLiteral("Editor"));
    EXPECT_EQ(shownNotice(), noticeFor(FileReplacementState::backAtPath));
    quit();

    const QSet<QString> atPath = appsInFile(path, Review::at(8, 0), clock.addSecs(60));
    for (const char* name : { "Notes", "Terminal", "Editor" })
        EXPECT_TRUE(atPath.contains(QLatin1String(name))) << name << " (this run's) is at the path";
    for (const char* name : { "Slack", "Mail" })
        EXPECT_FALSE(atPath.contains(QLatin1String(name))) << name << " (an earlier run's) is not carried over";
    const QStringList copies = besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*"));
    ASSERT_EQ(copies.size(), 1);
    const QSet<QString> beside = appsInFile(folder.filePath(copies.constFirst()), Review::at(8, 0), clock.addSecs(60));
    for (const char* name : { "Slack", "Mail", "Notes" })
        EXPECT_TRUE(beside.contains(QLatin1String(name))) << name << " is kept in the copy";
}

// Capture writes into the copy beside a file it cannot use, and an away found there cuts back what
// came after the last input: the event then open is shortened and the window that came to the
// front alone is removed. When a usable file (here an older copy that still holds both as they
// were) comes back, the path holds them as capture left them, not as they were.
TEST_F(DatabaseFileReplaced, WhatCaptureCutsBackInTheCopyIsCutBackAtThePath)
{
    // The sample's own start where the test gives one (an away since the last input).
    adjustEnvironment = [this](AppStore::Environment& environment) {
        environment.sample = [this](const QDateTime& now, double, bool) -> ActivitySample {
            ActivitySnapshot s = activity;
            if (!s.suggestedStartAt.isValid())
                s.suggestedStartAt = now;
            return s;
        };
    };
    startCapturing();
    tick(QStringLiteral("Code"));
    tick(QStringLiteral("Mail"));
    const QDateTime lastInput = clock.addSecs(10);
    // A window comes to the front 10 s after the last input, with nobody there.
    activity = app(QStringLiteral("Notes"), QStringLiteral("Notes window"));
    activity.idleSeconds = 10;
    clock = clock.addSecs(20);
    capture->captureNow();
    const QString older = copyOfTheFile(QStringLiteral("older.sqlite"));
    ASSERT_TRUE(eventsInFile(older, Review::at(8, 0), clock.addSecs(60)).contains(QStringLiteral("Notes")));

    moveNotADatabaseOver();
    capture->captureNow();
    untilCopied();
    ASSERT_EQ(shownNotice(), noticeFor(FileReplacementState::pathUnusable));

    // The away, found while capture writes into the copy.
    activity.identity = ActivityIdentity { CapturedActivityEventType::idle, ActivitySampler::idleAppName };
    activity.appName = ActivitySampler::idleAppName;
    activity.bundleId.reset();
    activity.windowTitle.reset();
    activity.idleSeconds = 30;
    activity.suggestedStartAt = lastInput;
    activity.metadata = CapturedEventMetadata::idleSample(20);
    clock = clock.addSecs(20);
    capture->captureNow();
    const QString copy = folder.filePath(besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*")).constFirst());
    {
        const auto inCopy = eventsInFile(copy, Review::at(8, 0), clock.addSecs(60));
        ASSERT_FALSE(inCopy.contains(QStringLiteral("Notes")));
        ASSERT_EQ(inCopy[QStringLiteral("Mail")].endedAt, lastInput);
    }

    moveOver(older, path);
    clock = clock.addSecs(20);
    capture->captureNow();
    EXPECT_EQ(shownNotice(), noticeFor(FileReplacementState::backAtPath));
    quit();
    const auto atPath = eventsInFile(path, Review::at(8, 0), clock.addSecs(60));
    EXPECT_FALSE(atPath.contains(QStringLiteral("Notes"))) << "what capture removed stays removed";
    ASSERT_TRUE(atPath.contains(QStringLiteral("Mail")));
    EXPECT_EQ(atPath[QStringLiteral("Mail")].endedAt, lastInput) << "what capture cut back stays cut back";
    ASSERT_TRUE(atPath.contains(ActivitySampler::idleAppName));
    EXPECT_EQ(atPath[ActivitySampler::idleAppName].startedAt, lastInput);
}

// A file removed, replaced by one that is no database, or by a link, while capture runs: the
// writes the program makes itself and refuses meanwhile (capture's, the day's draft) are no edit
// of the user's, so nothing is said unsaved at quit; a todo the user adds while the path's file
// cannot be used is.
TEST_F(DatabaseFileReplaced, OnlyTheUsersOwnRefusedEditIsUnsaved)
{
    enum class Road { removed, notADatabase, linked };
    for (const Road road : { Road::removed, Road::notADatabase, Road::linked }) {
        SCOPED_TRACE(road == Road::removed ? "removed" : road == Road::linked ? "a link" : "no database");
        startAfresh();
        tick(QStringLiteral("Code"));
        tick(QStringLiteral("Slack"));
        const QString other = folder.filePath(QStringLiteral("other"));
        if (road == Road::linked) {
            // A link to a database of ours under another name.
            copyOfTheFile(QStringLiteral("other"));
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::link(other, path));
        } else if (road == Road::notADatabase) {
            moveNotADatabaseOver();
        } else {
            ASSERT_TRUE(QFile::remove(path));
        }
        // Switches while the copy is made and after: each one a full refresh and a draft save.
        for (const char* name : { "Mail", "Notes", "Terminal" }) {
            tick(QLatin1String(name));
            untilCopied();
        }
        tick(QStringLiteral("Editor"));
        EXPECT_FALSE(store->hasUnsavedUserEdit()) << "no edit of the user's was made";
        if (road != Road::removed) {
            const auto created = store->dayPlan().createDayPlanTodo(
                QStringLiteral("写周报"), std::nullopt, DayPlanDestination::task, clock, clock, Review::shanghai());
            EXPECT_FALSE(created) << "refused while the path holds a file that cannot be used";
            EXPECT_TRUE(store->hasUnsavedUserEdit()) << "the refused todo is the user's";
        }
        quit();
    }
}

// A file that is no database moved over the open one, kept there until quit: at the next start
// the words say the file is damaged and name the copy beside it with what it holds, not only that
// the file is damaged.
TEST_F(DatabaseFileReplaced, AfterARestartOverAFileThatIsNoDatabaseTheWordsNameTheCopyBeside)
{
    startCapturing();
    tick(QStringLiteral("Code"));
    tick(QStringLiteral("Slack"));
    moveNotADatabaseOver();
    tick(QStringLiteral("Mail"));
    untilCopied();
    tick(QStringLiteral("Notes"));
    quit();
    const QStringList copies = besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*"));
    ASSERT_EQ(copies.size(), 1);

    adjustEnvironment = [this](AppStore::Environment& environment) { environment.databasePath = [this] { return std::optional(path); }; };
    clock = clock.addSecs(3600);
    start(true);
    ASSERT_TRUE(store->persistenceState().isUnavailable());
    EXPECT_EQ(StorageProblems::shownFor(store->timeline().activityCaptureStatus()).value_or(QString()).toStdString(),
        QStringLiteral("活动没有保存：数据库文件已损坏；上次的记录另存在旁边的“%1”（5 条活动，最后一条到 3月5日 09:01）")
            .arg(copies.constFirst())
            .toStdString());
    store.reset();
}

// The store and the companion each hold a connection to the file: a replacement makes one copy,
// which both move to.
TEST_F(DatabaseFileReplaced, TheStoreAndTheCompanionMakeOneCopy)
{
    startCapturing();
    const auto companion = openRepository();
    companion->deleteMorningThought(QStringLiteral("2026-03-05"));
    tick(QStringLiteral("Slack"));
    const QString stranger = folder.filePath(QStringLiteral("stranger"));
    {
        QFile file(stranger);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database\n");
    }
    moveOver(stranger, path);
    tick(QStringLiteral("Mail"));
    untilCopied();
    // The companion's next writes: refused while its file is not usable, never a second copy.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            try {
                companion->deleteMorningThought(QStringLiteral("2026-03-05"));
            } catch (const PersistenceError&) {
            }
            const auto replacement = companion->fileReplacement();
            return replacement && replacement->state != FileReplacementState::copying;
        },
        60000));
    EXPECT_EQ(companion->fileReplacement(), store->repository()->fileReplacement());
    EXPECT_EQ(besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*")).size(), 1);
    quit();
}

// A quit right after the file was removed or an older copy moved over it, while its copy is still
// to be made: the file at the path holds everything at the next start, and nothing is left
// half-made beside it.
TEST_F(DatabaseFileReplaced, AQuitBeforeTheCopyIsTakenOverLeavesEverythingAtThePath)
{
    for (const Replacement replacement : { Replacement::removed, Replacement::olderCopy }) {
        SCOPED_TRACE(replacement == Replacement::removed ? "the file removed" : "an older copy moved over it");
        startAfresh();
        tick(QStringLiteral("Code"));
        const QString older = copyOfTheFile(QStringLiteral("older.sqlite"));
        tick(QStringLiteral("Slack"));
        if (replacement == Replacement::removed)
            ASSERT_TRUE(QFile::remove(path));
        else
            moveOver(older, path);
        tick(QStringLiteral("Mail"));
        quit();

        EXPECT_TRUE(besideTheFile(QStringLiteral("pallamo.sqlite.restoring-*")).isEmpty());
        ASSERT_TRUE(QFileInfo::exists(path));
        const QSet<QString> atPath = appsInFile(path, Review::at(8, 0), clock.addSecs(60));
        for (const char* name : { "Code", "Slack", "Mail" })
            EXPECT_TRUE(atPath.contains(QLatin1String(name))) << name << " is in the file at the path";
    }
}

// The data folder moved away (a backup tool, the user tidying up), a file put at its place or
// nothing: with a file there every write waits and the status says what stands at the path; the
// held writes land once the folder is back. At quit what capture holds (its queued closings and
// the open event) goes into the file at the path, by way of a copy, where the folder can be made
// again; where a file stands there it goes to the log with its stretch, never nowhere unsaid.
TEST_F(DatabaseFileReplaced, WhatCaptureHoldsWhenTheDataFolderBecomesAFileIsNeverDroppedUnsaid)
{
    enum class Road { folderBackBeforeQuit, fileThereAtQuit, nothingThere };
    struct Case {
        const char* name;
        Road road;
    };
    for (const Case& c : { Case { "the folder moved back before quit", Road::folderBackBeforeQuit },
             Case { "a file still there at quit", Road::fileThereAtQuit },
             Case { "the folder moved away, nothing put there", Road::nothingThere } }) {
        SCOPED_TRACE(c.name);
        startAfresh();
        tick(QStringLiteral("Code"));
        const QDateTime startedAt = clock;
        const QString away = folder.path() + QStringLiteral(".away");
        moveOver(folder.path(), away);
        const auto folderBack = [&] {
            QFile::remove(folder.path());
            moveOver(away, folder.path());
        };
        const auto cleanUp = qScopeGuard([&] {
            if (QFileInfo(away).isDir()) {
                QDir(folder.path()).removeRecursively();
                QFile::remove(folder.path());
                moveOver(away, folder.path());
            }
        });
        if (c.road != Road::nothingThere) {
            QFile file(folder.path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("somebody's notes\n");
        }
        tick(QStringLiteral("Slack"));
        tick(QStringLiteral("Mail"));

        if (c.road == Road::nothingThere) {
            // The folder is made again and the lost file copied into it, then put at its path.
            quit();
            ASSERT_TRUE(QFileInfo::exists(path));
            const QSet<QString> atPath = appsInFile(path, Review::at(8, 0), clock.addSecs(60));
            for (const char* name : { "Code", "Slack", "Mail" })
                EXPECT_TRUE(atPath.contains(QLatin1String(name))) << name << " is in the file at the path";
            continue;
        }
        EXPECT_EQ(shownCause(), StorageProblemCause::folderIsFile);
        EXPECT_EQ(store->timeline().activityCaptureStatus().lastError,
            QStringLiteral("活动没有保存：数据文件夹的位置上是一个文件"));
        EXPECT_EQ(capture->pendingClosures().size(), 2u) << "Code and Slack wait for the folder";
        EXPECT_EQ(store->activityWithoutPlace(clock), (ClosedDateRange { startedAt, clock }))
            << "the quit question names the stretch from Code's start";

        if (c.road == Road::folderBackBeforeQuit) {
            folderBack();
            tick(QStringLiteral("Mail"));
            EXPECT_TRUE(capture->pendingClosures().empty());
            EXPECT_FALSE(shownCause());
            EXPECT_FALSE(store->activityWithoutPlace(clock));
            quit();
            const QSet<QString> atPath = appsInFile(path, Review::at(8, 0), clock.addSecs(60));
            for (const char* name : { "Code", "Slack", "Mail" })
                EXPECT_TRUE(atPath.contains(QLatin1String(name))) << name << " landed once the folder was back";
            continue;
        }
        LogCapture log;
        quit();
        EXPECT_TRUE(log.contains(QStringLiteral("activity not saved: 3 events from")))
            << log.all().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("a file stands where the data folder belongs")));
        EXPECT_EQ(log.count(QStringLiteral("  not saved: ")), 3) << log.all().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral(" Mail"))) << "the open event at quit is said too";
        EXPECT_TRUE(log.contains(QStringLiteral(" Code")));
        EXPECT_TRUE(log.contains(QStringLiteral(" Slack")));
        EXPECT_FALSE(log.contains(QStringLiteral("window"))) << "the titles stay out of the log";
        EXPECT_EQ(bytesOf(folder.path()), QByteArray("somebody's notes\n"));
        folderBack();
    }
}

// The file removed: while the copy that goes back to the path is made, an edit is refused as one
// made while the file is being copied, never as if the path held a file this program cannot use.
TEST_F(DatabaseFileReplaced, AnEditWhileTheFileIsPutBackIsNotSaidRefusedByAnUnusableFile)
{
    startCapturing();
    tick(QStringLiteral("Code"));
    // A file of some size, so that its copy back to the path takes many steps and the edit
    // below comes while it is made. (A sample whose write is refused waits for the copy, so it
    // can still be back at the path before a look finds it under way; the edit then comes just
    // after, and must not be refused either way.)
    LocalSQLiteDatabase(path, SQLiteOpenMode::readWrite, nullptr)
        .executeBatch(QStringLiteral("CREATE TABLE padding(bytes BLOB); INSERT INTO padding VALUES (zeroblob(48000000));"));
    ASSERT_TRUE(QFile::remove(path));
    tick(QStringLiteral("Slack"));
    // Looked for before each sample: the sample after the copy is done puts it at the path and
    // removes it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!besideTheFile(QStringLiteral("pallamo.sqlite.restoring-*")).isEmpty())
                return true;
            const auto replacement = store->repository()->fileReplacement();
            if (QFileInfo::exists(path) && replacement && replacement->state == FileReplacementState::backAtPath)
                return true;
            capture->captureNow();
            return false;
        },
        60000));
    try {
        store->repository()->deleteMorningThought(QStringLiteral("2026-03-05"));
    } catch (const PersistenceError& error) {
        EXPECT_EQ(StorageProblems::classify(error.payload()), StorageProblemCause::replaced)
            << error.what();
    }
    untilCopied();
    quit();
}

// A file that comes to the path after a replacement may be given the lost file's number by the
// file system (ext4 gives a freed number to the next new file). When that file is replaced in
// turn, its own rows are copied: the earlier copy is of another file.
TEST_F(DatabaseFileReplaced, AFileGivenTheLostFilesNumberIsCopiedAnewWhenItIsReplaced)
{
    startCapturing();
    tick(QStringLiteral("Code"));
    const QString latest = copyOfTheFile(QStringLiteral("latest.sqlite"));
    struct stat lost {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &lost), 0);
    const QString stranger = folder.filePath(QStringLiteral("stranger"));
    {
        QFile file(stranger);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database\n");
    }
    moveOver(stranger, path);
    tick(QStringLiteral("Slack"));
    untilCopied();

    // A backup put back once the lost file is gone: it is made where the lost file's number is free.
    const QString restored = folder.filePath(QStringLiteral("restored.sqlite"));
    int made = 0;
    const bool sameNumber = QTest::qWaitFor(
        [&] {
            const QString candidate = folder.filePath(QStringLiteral("candidate-%1").arg(made++));
            QFile file(candidate);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.close();
            struct stat info {};
            if (::stat(QFile::encodeName(candidate).constData(), &info) != 0 || info.st_ino != lost.st_ino)
                return false;
            moveOver(candidate, restored);
            return true;
        },
        10000);
    for (const QString& candidate : QDir(folder.path()).entryList({ QStringLiteral("candidate-*") }, QDir::Files))
        QFile::remove(folder.filePath(candidate));
    if (!sameNumber)
        GTEST_SKIP() << "this file system gives a freed number to no new file";
    LocalSQLiteDatabase(latest, SQLiteOpenMode::readOnly, nullptr).backup(restored);
    moveOver(restored, path);
    tick(QStringLiteral("Mail"));
    tick(QStringLiteral("Notes"));
    EXPECT_EQ(shownNotice(), noticeFor(FileReplacementState::backAtPath));

    moveOver(latest, path);
    tick(QStringLiteral("Terminal"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            capture->captureNow();
            const auto replacement = store->repository()->fileReplacement();
            return besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*")).size() == 2 && replacement
                && replacement->state == FileReplacementState::backAtPath;
        },
        60000))
        << "each lost file gets its own copy";
    tick(QStringLiteral("Editor"));
    quit();

    const QSet<QString> atPath = appsInFile(path, Review::at(8, 0), clock.addSecs(60));
    for (const char* name : { "Code", "Slack", "Mail", "Notes", "Terminal", "Editor" })
        EXPECT_TRUE(atPath.contains(QLatin1String(name))) << name << " is in the file at the path";
}

// The log removed (alone, or with its index, as a cleanup of the file's companions does), then a
// disk too full to move its pages into the file: the connection that holds them is kept and the
// move is tried again, so nothing of the run is lost once there is room. With the index gone too,
// a new connection opens over the file alone: taking it then would drop the log's pages.
TEST_F(DatabaseFileReplaced, ALogThatCannotBeMovedForWantOfRoomIsKeptAndMovedLater)
{
    for (const bool indexRemoved : { false, true }) {
        SCOPED_TRACE(indexRemoved ? "the log and its index removed" : "the log removed");
        startAfresh();
        const auto bigTick = [&](const QString& name) {
            activity = app(name, QString(6000, QLatin1Char('x')) + name);
            clock = clock.addSecs(20);
            capture->captureNow();
        };
        for (const char* name : { "Code", "Slack", "Mail", "Notes", "Terminal", "Browser" })
            bigTick(QLatin1String(name));
        ASSERT_TRUE(QFile::remove(path + QStringLiteral("-wal")));
        if (indexRemoved)
            ASSERT_TRUE(QFile::remove(path + QStringLiteral("-shm")));

        // No room: the file may not grow by one page for the log's pages (a write past its end
        // fails outright, as on a full disk, not short); a new log, smaller than the file, still
        // has room.
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit full = saved;
        full.rlim_cur = rlim_t(QFileInfo(path).size());
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        bigTick(QStringLiteral("Editor"));
        const bool failureSaid = shownCause().has_value();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_TRUE(failureSaid) << "a write that waits is said";

        bigTick(QStringLiteral("Viewer"));
        EXPECT_FALSE(shownCause());
        quit();
        const QSet<QString> apps = appsInFile(path, Review::at(8, 0), clock.addSecs(60));
        for (const char* name : { "Code", "Slack", "Mail", "Notes", "Terminal", "Browser", "Editor", "Viewer" })
            EXPECT_TRUE(apps.contains(QLatin1String(name))) << name << " is in the file";
    }
}

// The log removed while capture runs, then a crash: what the files on the disk hold then lacks
// at most the last sample, not the run.
TEST_F(DatabaseFileReplaced, ARemovedLogLosesAtMostTheLastSample)
{
    startCapturing();
    tick(QStringLiteral("Code"));
    tick(QStringLiteral("Slack"));
    ASSERT_TRUE(QFile::remove(path + QStringLiteral("-wal")));
    tick(QStringLiteral("Mail"));
    tick(QStringLiteral("Notes"));
    EXPECT_FALSE(shownCause()) << "nothing is lost, so nothing fails";

    // A crash now: the disk holds the file and whatever log is at its path.
    QTemporaryDir crashed;
    const QString after = crashed.filePath(QStringLiteral("pallamo.sqlite"));
    ASSERT_TRUE(QFile::copy(path, after));
    if (QFile::exists(path + QStringLiteral("-wal")))
        ASSERT_TRUE(QFile::copy(path + QStringLiteral("-wal"), after + QStringLiteral("-wal")));
    const QSet<QString> apps = appsInFile(after, Review::at(8, 0), clock.addSecs(60));
    for (const QString& name :
        { QStringLiteral("Code"), QStringLiteral("Slack"), QStringLiteral("Mail"), QStringLiteral("Notes") })
        EXPECT_TRUE(apps.contains(name)) << name.toStdString() << " survives the crash";
    quit();
}

} // namespace
