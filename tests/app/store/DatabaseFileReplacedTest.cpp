#include "../timeline/StoreFixture.h"

#include "core/StorageProblem.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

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
        files.removeIf([](const QString& name) { return name.endsWith(QStringLiteral("-wal")) || name.endsWith(QStringLiteral("-shm")); });
        return files;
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
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        clock = Review::at(9, 0);
        startCapturing();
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
        EXPECT_EQ(shownCause(), usable ? StorageProblemCause::replaced : StorageProblemCause::replacedByUnusable);
        EXPECT_NE(store->timeline().activityCaptureStatus().displayText(), QStringLiteral("活动采集已开启"));
        ASSERT_EQ(besideTheFile(QStringLiteral("pallamo.sqlite.recovered-*")).size(), 1)
            << "what the lost file held is kept beside it";
        tick(QStringLiteral("Terminal"));
        if (!usable) {
            EXPECT_EQ(shownCause(), StorageProblemCause::replacedByUnusable);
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
        EXPECT_EQ(store->timeline().activityCaptureStatus().displayText(), QStringLiteral("活动采集已开启"));
        quit();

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
