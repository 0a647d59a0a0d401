// Days a file can hold but capture never writes: every event under 5 seconds, events after
// now, or 50,000 events of mixed lengths. Each says what it holds, or why it counts for no
// time, shows the same on every start and writes no block where no time passed.
#include "../store/StoreTestSupport.h"

#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/Json.h"
#include "core/StableID.h"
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

// 50,000 events from 02:40, before the day's start, to about 21:30: most under a second, some
// of minutes, in four applications and a browser, now and then away; touching, overlapping the
// one before or a little apart. The overview counts the same after a refresh with a new event,
// after a quit and a restart, and from the events alone without the saved blocks.
TEST_F(OddDay, AFiftyThousandEventDayShowsTheSameOverviewOnEveryStart)
{
    clock = QDateTime(QDate(2026, 3, 5), QTime(23, 0), Qt::UTC);
    const auto open = [this] {
        AppStore::Environment e = environment();
        e.startsCapture = false;
        return std::make_unique<AppStore>(std::move(e));
    };
    const auto overview = [](AppStore& store) {
        return store.timeline().zedeRiviPresentationClock().daySummaryProjection();
    };
    open().reset();
    {
        const QStringList apps { QStringLiteral("Code"), QStringLiteral("Terminal"), QStringLiteral("Firefox"),
            QStringLiteral("Slack") };
        LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        database.transaction([&] {
            QDateTime at(QDate(2026, 3, 5), QTime(2, 40), Qt::UTC);
            for (int i = 0; i < 50000; ++i) {
                const bool away = i % 997 == 500;
                const bool longer = !away && (i % 37 == 0 || i % 211 == 0);
                const qint64 ms = i == 0 ? 40 * 60000
                    : away                ? 12 * 60000
                    : i % 211 == 0        ? 240000 + (i % 7) * 60000
                    : i % 37 == 0         ? 5000 + (i % 11) * 5000
                                          : 200 + (i % 6) * 100;
                const QString app = away ? QStringLiteral("离开") : apps[(i / 700 + i % 2) % apps.size()];
                const bool browser = !away && app == QStringLiteral("Firefox");
                database.execute(QStringLiteral("INSERT INTO activity_events (id, profile_id, event_type, started_at,"
                                                " ended_at, app_name, bundle_id, window_title, url, idle_seconds,"
                                                " metadata_json, created_at) VALUES (?, 'local-profile', ?, ?, ?, ?, ?, ?, ?, ?, '{}', ?)"),
                    { Json::uuidText(StableID::uuid(QStringLiteral("odd-day"), { QString::number(i) })),
                        QString::fromLatin1(away ? "idle" : browser ? "urlActive" : "appActive"),
                        StoredTimestamp::format(at), StoredTimestamp::format(at.addMSecs(ms)), app, app.toLower(),
                        QStringLiteral("Notes %1").arg(i % 400),
                        browser ? std::optional<QString>(QStringLiteral("https://site%1.example/").arg(i % 13)) : std::nullopt,
                        away ? std::optional<double>(double(ms) / 1000.0) : std::nullopt, StoredTimestamp::format(at) });
                // Most touch the one before; the next starts within a longer one, a little
                // after some.
                at = at.addMSecs(i == 0 ? ms / 2 : longer ? 1000 : i % 13 == 0 ? ms + 2000 : ms);
            }
        });
    }

    auto store = open();
    const double first = overview(*store).recordedSeconds;
    ASSERT_GT(overview(*store).recordedSeconds, 3600) << "the day's longer events count";
    ASSERT_FALSE(overview(*store).evidence.empty());
    // A refresh after a new event, as a minute of capture gives.
    CapturedActivityEvent event;
    event.id = StableID::uuid(QStringLiteral("odd-day"), { QStringLiteral("new") });
    event.startedAt = clock;
    event.endedAt = clock.addSecs(600);
    event.appName = QStringLiteral("Code");
    event.bundleId = QStringLiteral("code");
    event.windowTitle = QStringLiteral("Notes new");
    SQLiteZedeRiviRepository(databasePath(), repositoryEnvironment()).appendActivityEvent(event);
    clock = clock.addSecs(660);
    store->timeline().reloadCapturedActivityEvents(clock);
    const DaySummaryProjection refreshed = overview(*store);
    EXPECT_EQ(refreshed.recordedSeconds, first + 600) << "the new event counts";

    // Quit as the shell does, then start again at the same moment.
    store->timeline().closeRecordingAtQuit(clock);
    store->closeStorage();
    store.reset();
    store = open();
    EXPECT_EQ(overview(*store), refreshed) << "after a restart";
    store.reset();

    // The same from the events alone.
    rawSQL(QStringLiteral("DELETE FROM time_blocks;"));
    store = open();
    EXPECT_EQ(overview(*store), refreshed) << "from the events without the saved blocks";
}

} // namespace
