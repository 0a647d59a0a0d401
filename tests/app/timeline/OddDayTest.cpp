// Days a file can hold but capture never writes: every event under 5 seconds, or events after
// now. Each says what it holds, or why it counts for no time, and writes no block where no time
// passed.
#include "../store/StoreTestSupport.h"

#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/StoredTimestamp.h"

namespace {

class OddDay : public StoreFixture {
protected:
    // `count` events of `seconds` each, back to back from `from`.
    void insertEvents(const QDateTime& from, int count, double seconds, const QString& prefix)
    {
        const QString at = QLatin1Char('\'') + from.toString(Qt::ISODate).chopped(1) + QLatin1Char('\'');
        const QString step = QString::number(seconds);
        rawSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ")
            + QString::number(count - 1)
            + QStringLiteral(") INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name,"
                             " bundle_id, window_title, metadata_json, created_at) SELECT '")
            + prefix
            + QStringLiteral("' || substr('0000000' || i, -7) || '-0000-4000-8000-000000000000', 'local-profile', 'appActive',"
                             " strftime('%Y-%m-%dT%H:%M:%fZ', ")
            + at + QStringLiteral(", '+' || (i * ") + step + QStringLiteral(") || ' seconds'), strftime('%Y-%m-%dT%H:%M:%fZ', ")
            + at + QStringLiteral(", '+' || (i * ") + step + QStringLiteral(" + ") + step
            + QStringLiteral(") || ' seconds'), 'Editor', 'editor', 'Notes ' || (i % 7), '{}', '")
            + StoredTimestamp::format(from) + QStringLiteral("' FROM n;"));
    }
};

TEST_F(OddDay, ADayOfFiftyThousandShortEventsSaysWhyItCountsNoTime)
{
    // Without capture, so the file's events are all the day holds.
    const auto open = [this] {
        AppStore::Environment e = environment();
        e.startsCapture = false;
        return std::make_unique<AppStore>(std::move(e));
    };
    open().reset(); // the file and its profile
    insertEvents(QDateTime(QDate(2026, 3, 5), QTime(3, 30), Qt::UTC), 50000, 0.4, QStringLiteral("A"));
    auto store = open();
    const DaySummaryProjection& summary = store->timeline().zedeRiviPresentationClock().daySummaryProjection();
    EXPECT_EQ(summary.recordedSeconds, 0);
    EXPECT_EQ(summary.tooShortEvents, 50000);
}

TEST_F(OddDay, EventsAfterNowDraftNoBlockAndQuitWritesNone)
{
    makeStore().reset();
    insertEvents(clock.addSecs(-3600), 6, 300, QStringLiteral("B")); // 09:00 to 09:30
    insertEvents(clock.addSecs(600), 6, 300, QStringLiteral("C")); // 10:10 to 10:40, after now
    {
        auto store = makeStore();
        ASSERT_FALSE(store->timeline().todayFlow().blocks.empty()) << "the morning's events make a block";
        for (const TimeBlock& block : store->timeline().todayFlow().blocks) {
            EXPECT_LE(block.startAt, clock) << "no block starts after now";
            EXPECT_GT(block.endAt.value_or(clock), block.startAt) << "no block without time";
        }
    }
    LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readOnly, nullptr);
    EXPECT_EQ(database.scalarInt(QStringLiteral("SELECT COUNT(*) FROM time_blocks WHERE start_at > ?"),
                  { SQLiteBinding(StoredTimestamp::format(clock)) }),
        0);
    EXPECT_EQ(database.scalarInt(QStringLiteral("SELECT COUNT(*) FROM time_blocks WHERE end_at IS NOT NULL AND end_at <= start_at")), 0);
}

} // namespace
