#include "StoreFixture.h"

#include "app/timeline/TimelineStore.h"

#include "core/Json.h"
#include "core/StoredTimestamp.h"
#include "core/ZedeRiviDayBoundary.h"

// The store that starts on a year of events publishes every event that reaches into today,
// however long before today it started, in the order of one read of the start index.

namespace {

using StartupDayEvents = StoreOnDisk;

TEST_F(StartupDayEvents, AYearOfEventsGivesTodayEveryEventReachingIntoIt)
{
    clock = Review::at(15, 0);
    const auto day = ZedeRiviDayBoundary::rangeContaining(clock, Review::shanghai());
    openRepository(); // the schema
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        const auto insert = [&](const QString& name, const QDateTime& start, const std::optional<QDateTime>& end) {
            db.execute("INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name,"
                       " bundle_id, window_title, metadata_json, created_at)"
                       " VALUES (?, 'local-profile', 'appActive', ?, ?, 'Code', 'code', ?, '{}', ?)",
                { Json::uuidText(Review::id(name)), StoredTimestamp::format(start),
                    end ? SQLiteBinding(StoredTimestamp::format(*end)) : SQLiteBinding(), name,
                    StoredTimestamp::format(start) });
        };
        db.transaction([&] {
            db.execute("INSERT OR IGNORE INTO profiles VALUES ('local-profile', 'Local Profile', 'Asia/Shanghai', ?, ?)",
                { StoredTimestamp::format(day.start), StoredTimestamp::format(day.start) });
            // Ten minutes every 14 hours for a year.
            for (int n = 626; n > 0; --n) {
                const QDateTime start = day.start.addSecs(-14 * 3600 * qint64(n));
                insert(QStringLiteral("year %1").arg(n), start, start.addSecs(600));
            }
            insert(QStringLiteral("from 200 days before"), day.start.addDays(-200), day.start.addSecs(2 * 3600));
            insert(QStringLiteral("ends where today starts"), day.start.addSecs(-3600), day.start);
            insert(QStringLiteral("open since last week"), day.start.addDays(-7), std::nullopt);
            insert(QStringLiteral("morning"), Review::at(9, 0), Review::at(9, 30));
            insert(QStringLiteral("also morning"), Review::at(9, 0), Review::at(9, 20));
            insert(QStringLiteral("afternoon"), Review::at(14, 0), Review::at(14, 45));
        });
    }
    QStringList expected;
    openRepository(); // a write connection's close leaves the file whole
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.query("SELECT window_title FROM activity_events WHERE profile_id = 'local-profile' AND started_at < ?"
                 " AND (ended_at IS NULL OR ended_at > ?) ORDER BY started_at ASC, rowid ASC",
            { StoredTimestamp::format(day.end), StoredTimestamp::format(day.start) },
            [&](const SQLiteRow& row) { expected << row.text(0).value_or(QString()); });
    }
    ASSERT_EQ(expected,
        QStringList({ "from 200 days before", "open since last week", "morning", "also morning", "afternoon" }));

    start();
    QStringList published;
    for (const auto& event : store->timeline().capturedActivityEvents())
        published << event.windowTitle.value_or(QString());
    EXPECT_EQ(published.join(u'|').toStdString(), expected.join(u'|').toStdString());
}

} // namespace
