#include "../timeline/StoreFixture.h"

#include "core/StorageProblem.h"
#include "support/DatabaseLogSyncs.h"

#include <QFileInfo>
#include <QTest>

#include <optional>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class CaptureLogSync : public StoreOnDisk {
protected:
    void TearDown() override { failApartSyncs = false; }

    ActivityCaptureService& capture()
    {
        ActivityCaptureService* service = store->timeline().activityCaptureService();
        EXPECT_TRUE(service);
        return *service;
    }
    void tick(int seconds)
    {
        clock = clock.addSecs(seconds);
        capture().captureNow();
    }
    bool eventsOnDisk() { return store->repository()->appendedEventsOnDisk(); }
    std::vector<CapturedActivityEvent> storedEvents()
    {
        // Another connection, as any reader of the file right after the write.
        return openRepository()->loadActivityEvents(clock.addSecs(-3600), clock.addSecs(1));
    }
    static std::optional<StorageProblemCause> causeOf(const ActivityCaptureStatus& status)
    {
        return StorageProblems::causeOf(status);
    }
};

// The sample's row is in the file for every reader as soon as the tick returns, and the log that
// holds it reaches the disk after it without another write to push it there.
TEST_F(CaptureLogSync, ASampleIsInTheFileAtOnceAndOnTheDiskSoonAfter)
{
    start(true);
    loadToday();
    tick(20);
    activity = app(QStringLiteral("Slack"), QStringLiteral("#general"));
    tick(20);
    const std::vector<CapturedActivityEvent> events = storedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].appName, QStringLiteral("Code"));
    EXPECT_EQ(events[0].endedAt, clock);
    EXPECT_EQ(events[1].appName, QStringLiteral("Slack"));
    QTRY_VERIFY_WITH_TIMEOUT(eventsOnDisk(), 30000);
    EXPECT_FALSE(store->timeline().activityCaptureStatus().lastError);
}

// A sync that fails after the commit returned is told as a failed write is, in plain words, and
// the event it may have left off the disk is written again; once a sync goes through again the
// words go and the file holds every event as captured.
TEST_F(CaptureLogSync, AFailedSyncIsToldAndWhatItCoveredIsWrittenAgain)
{
    start(true);
    loadToday();
    tick(20);
    QTRY_VERIFY_WITH_TIMEOUT(eventsOnDisk(), 30000);

    failApartSyncs = true;
    activity = app(QStringLiteral("Slack"), QStringLiteral("#general"));
    tick(20); // Code's event is closed at the switch; its sync fails
    const QDateTime switchedAt = clock;
    QTRY_VERIFY_WITH_TIMEOUT(failedSyncs.load() > 0, 30000);
    const int failedBefore = failedSyncs.load();
    std::map<QString, int> rowWrites;
    store->repository()->observeRowWrites([&](const char* table) { ++rowWrites[QString::fromUtf8(table)]; });
    tick(20);
    store->repository()->observeRowWrites({});
    const ActivityCaptureStatus failing = store->timeline().activityCaptureStatus();
    EXPECT_EQ(causeOf(failing), StorageProblemCause::writeFailed);
    ASSERT_TRUE(failing.lastError);
    EXPECT_TRUE(failing.lastError->startsWith(QStringLiteral("活动没有保存："))) << failing.lastError->toStdString();
    EXPECT_FALSE(failing.lastError->contains(QStringLiteral("I/O"))) << "no SQLite text";
    // Code's closed event again, and the open one of Slack.
    EXPECT_GE(rowWrites[QStringLiteral("activity_events")], 2);
    EXPECT_TRUE(capture().pendingClosures().empty());

    // Still failing (the sync of those writes again): still told.
    QTRY_VERIFY_WITH_TIMEOUT(failedSyncs.load() > failedBefore, 30000);
    tick(20);
    EXPECT_EQ(causeOf(store->timeline().activityCaptureStatus()), StorageProblemCause::writeFailed);

    failApartSyncs = false;
    // The sync under way ends (failing or not) before the next tick looks.
    store->repository()->syncAppendedEvents();
    tick(20); // the writes of a failed sync once more
    QTRY_VERIFY_WITH_TIMEOUT(eventsOnDisk(), 30000);
    tick(20);
    EXPECT_FALSE(causeOf(store->timeline().activityCaptureStatus()));
    EXPECT_FALSE(store->timeline().activityCaptureStatus().lastError);

    const std::vector<CapturedActivityEvent> events = storedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].appName, QStringLiteral("Code"));
    EXPECT_EQ(events[0].endedAt, switchedAt);
    EXPECT_EQ(events[1].appName, QStringLiteral("Slack"));
    EXPECT_EQ(events[1].endedAt, clock);
}

// Metadata merged into a closed event (a visual reading) after the sync of its append failed stays
// when the event is written again.
TEST_F(CaptureLogSync, AnEventWrittenAgainKeepsMetadataMergedAfterItsAppend)
{
    const std::shared_ptr<SQLiteZedeRiviRepository> repository = openRepository();
    CapturedActivityEvent event;
    event.id = QUuid::createUuid();
    event.startedAt = clock;
    event.endedAt = clock.addSecs(20);
    event.appName = QStringLiteral("Code");
    event.metadata = SharedStringMap { { QStringLiteral("source"), QStringLiteral("capture") } };
    CapturedActivityEvent before = event;
    before.id = QUuid::createUuid();
    before.startedAt = clock.addSecs(-20);
    before.endedAt = clock;
    repository->appendActivityEvent(before);
    QTRY_VERIFY_WITH_TIMEOUT(repository->appendedEventsOnDisk(), 30000);

    failApartSyncs = true;
    const int failedBefore = failedSyncs.load();
    repository->appendActivityEvent(event);
    QTRY_VERIFY_WITH_TIMEOUT(failedSyncs.load() > failedBefore, 30000);
    repository->syncAppendedEvents();
    ASSERT_TRUE(repository->mergeActivityEventMetadata(event.id, { { QStringLiteral("visual"), QStringLiteral("seen") } }));

    ActivityEventRepository::AppendedEventSync sync = repository->takeAppendedEventSync();
    ASSERT_TRUE(sync.failure);
    ASSERT_EQ(sync.unsynced.size(), 1u);
    EXPECT_EQ(sync.unsynced[0].id, event.id);
    const std::map<QString, QString> expected { { QStringLiteral("source"), QStringLiteral("capture") },
        { QStringLiteral("visual"), QStringLiteral("seen") } };
    EXPECT_EQ(sync.unsynced[0].metadata.map(), expected);

    failApartSyncs = false;
    repository->appendActivityEvent(sync.unsynced[0]);
    const std::vector<CapturedActivityEvent> stored = storedEvents();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].metadata.map(), expected);
}

// Quitting: the quit's sample is on the disk when the call returns, made so by a sync of the
// log, and a sync that fails then is told at once.
TEST_F(CaptureLogSync, TheQuitsSampleIsOnTheDiskWhenItReturns)
{
    for (const bool failing : { false, true }) {
        SCOPED_TRACE(failing ? "the sync fails" : "the sync goes through");
        path = folder.filePath(QStringLiteral("%1/pallamo.sqlite").arg(failing ? "failing" : "through"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        clock = Review::at(9, 0);
        activity = app(QStringLiteral("Code"), QStringLiteral("merge.cpp"));
        start(true);
        loadToday();
        tick(20);
        QTRY_VERIFY_WITH_TIMEOUT(eventsOnDisk(), 30000);
        failApartSyncs = failing;
        const int syncsBefore = apartSyncsThrough.load();
        activity = app(QStringLiteral("Slack"), QStringLiteral("#general"));
        clock = clock.addSecs(3);
        store->timeline().sampleAtUserQuit();
        if (!failing) {
            EXPECT_TRUE(eventsOnDisk());
            EXPECT_GT(apartSyncsThrough.load(), syncsBefore);
            EXPECT_FALSE(store->timeline().activityCaptureStatus().lastError);
        } else {
            EXPECT_FALSE(eventsOnDisk());
            EXPECT_EQ(causeOf(store->timeline().activityCaptureStatus()), StorageProblemCause::writeFailed);
        }
        const std::vector<CapturedActivityEvent> events = storedEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().appName, QStringLiteral("Slack"));
        failApartSyncs = false;
        store.reset();
    }
}

} // namespace
