#include "StoreFixture.h"

#include "core/DefaultTodayData.h"
#include "persistence/LocalSQLiteDatabase.h"

#include <map>
#include <string>

// A refresh that finds nothing new stores nothing new: no profile, project or label row is
// rewritten with a fresh `updated_at`, no other row changes; seen from another connection.
namespace {

using namespace Review;

class QuietRefreshWrites : public StoreOnDisk {
protected:
    void appendActivity(int n, const QDateTime& start, const QDateTime& end, const QString& app)
    {
        CapturedActivityEvent e;
        e.id = id(QStringLiteral("quiet-%1").arg(n));
        e.startedAt = start;
        e.endedAt = end;
        e.appName = app;
        e.bundleId = app.toLower();
        e.windowTitle = QStringLiteral("%1 %2").arg(app).arg(n);
        store->repository()->appendActivityEvent(e);
    }

    // Every stored row but the recording block's, whose evidence is drawn afresh with each
    // refresh; `updated_at` included.
    static std::string storedRows(LocalSQLiteDatabase& observer)
    {
        QStringList tables;
        observer.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), {},
            [&](const SQLiteRow& row) { tables << row.text(0).value_or(QString()); });
        QStringList rows;
        for (const QString& table : tables) {
            const QString filter = table == QLatin1String("time_blocks") ? QStringLiteral(" WHERE status <> 'recording'") : QString();
            observer.query(QStringLiteral("SELECT * FROM %1%2 ORDER BY 1").arg(table, filter), {}, [&](const SQLiteRow& row) {
                QString line = table;
                for (int c = 0; c < row.columnCount(); ++c)
                    line += u'|' + row.text(c).value_or(QStringLiteral("NULL"));
                rows << line;
            });
        }
        return rows.join(u'\n').toStdString();
    }
};

TEST_F(QuietRefreshWrites, AHundredRefreshesWithoutNewActivityRewriteNoStoredRow)
{
    startAtNineWithTheDefaultProjects();
    const QString apps[] = { QStringLiteral("Code"), QStringLiteral("Slack") };
    for (int n = 0; n < 20; ++n)
        appendActivity(n, at(9, n * 2), at(9, n * 2 + 2), apps[(n / 5) % 2]);
    // Inside the last activity, whose block is still recording.
    clock = at(9, 39, 30);
    store->timeline().reloadCapturedActivityEvents(clock);
    ASSERT_FALSE(store->timeline().todayFlow().blocks.empty());
    // One refresh more settles what the first load left to write.
    store->timeline().reloadCapturedActivityEvents(clock);

    LocalSQLiteDatabase observer(path, SQLiteOpenMode::readOnly, nullptr);
    const std::string before = storedRows(observer);
    ASSERT_NE(before.find("profiles|"), std::string::npos);
    ASSERT_NE(before.find("labels|"), std::string::npos);
    for (int i = 0; i < 100; ++i) {
        clock = clock.addMSecs(100);
        store->timeline().reloadCapturedActivityEvents(clock);
    }
    EXPECT_EQ(storedRows(observer), before) << "a refresh without new activity rewrote stored rows";

    // A real change still writes: a renamed project is stored with its new name.
    auto flow = store->timeline().todayFlow();
    flow.themes.front().name = QStringLiteral("改名的项目");
    store->timeline().setTodayFlow(flow);
    store->timeline().reloadCapturedActivityEvents(clock);
    EXPECT_NE(storedRows(observer).find("改名的项目"), std::string::npos);
}

} // namespace

namespace {

using namespace Review;

// Counted on the store's own connection, every row any statement inserts, updates or
// deletes: a hundred refreshes that find nothing new write none, the recording block's
// included; the next captured stretch of that activity is written at once.
TEST_F(QuietRefreshWrites, AHundredQuietRefreshesWriteNoRowWhileABlockIsRecording)
{
    startAtNineWithTheDefaultProjects();
    const QString apps[] = { QStringLiteral("Code"), QStringLiteral("Slack") };
    for (int n = 0; n < 20; ++n)
        appendActivity(n, at(9, n * 2), at(9, n * 2 + 2), apps[(n / 5) % 2]);
    // Just after the last captured sample: its block is still recording.
    clock = at(9, 40, 1);
    store->timeline().reloadCapturedActivityEvents(clock);
    ASSERT_FALSE(store->timeline().todayFlow().blocks.empty());
    ASSERT_FALSE(store->timeline().todayFlow().blocks.back().endAt) << "the fixture's last block should be recording";
    store->timeline().reloadCapturedActivityEvents(clock);

    std::map<std::string, int> rowWrites;
    store->repository()->observeRowWrites([&](const char* table) { ++rowWrites[table]; });
    for (int i = 0; i < 100; ++i) {
        clock = clock.addMSecs(100);
        store->timeline().reloadCapturedActivityEvents(clock);
    }
    ASSERT_FALSE(store->timeline().todayFlow().blocks.back().endAt) << "the block should have stayed recording";
    EXPECT_EQ(rowWrites, (std::map<std::string, int> {})) << "quiet refreshes wrote rows";

    // Capture carries the activity on: that event, then the recording row are written.
    appendActivity(19, at(9, 38), at(9, 40, 10), QStringLiteral("Slack"));
    clock = at(9, 40, 12);
    store->timeline().reloadCapturedActivityEvents(clock);
    store->repository()->observeRowWrites({});
    EXPECT_EQ(rowWrites[std::string("activity_events")], 1);
    EXPECT_EQ(rowWrites[std::string("time_blocks")], 1);
    LocalSQLiteDatabase observer(path, SQLiteOpenMode::readOnly, nullptr);
    QString evidence;
    observer.query(QStringLiteral("SELECT evidence_summary_json, metadata_json FROM time_blocks WHERE status = 'recording'"),
        {}, [&](const SQLiteRow& row) { evidence = row.text(1).value_or(QString()); });
    EXPECT_TRUE(evidence.contains(QStringLiteral("\"duration\":1210"))) << evidence.toStdString();
}

} // namespace
