#include "StoreFixture.h"

#include "core/DefaultTodayData.h"
#include "core/Json.h"
#include "core/ZedeRiviDayBoundary.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <map>

// The minute's refresh writes only the rows of the blocks that changed, and the file then
// holds exactly what a whole write of the same day would hold.
namespace {

using namespace Review;

using Rows = std::map<QString, QStringList>; // id -> every column but the two moments

class StoreRefreshWrites : public StoreOnDisk {
protected:
    // The test reads the file through one connection that writes nothing and stays open:
    // a connection closing checkpoints the log, which the store would take for a change.
    std::unique_ptr<LocalSQLiteDatabase> reader;
    std::int64_t traced = 0;

    // What a refresh wrote, logged by the file itself.
    void traceBlockWrites()
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral(
            "CREATE TABLE block_writes (n INTEGER PRIMARY KEY, id TEXT NOT NULL);"
            "CREATE TRIGGER trace_insert AFTER INSERT ON time_blocks BEGIN INSERT INTO block_writes (id) VALUES (new.id); END;"
            "CREATE TRIGGER trace_update AFTER UPDATE ON time_blocks BEGIN INSERT INTO block_writes (id) VALUES (new.id); END;"
            "CREATE TRIGGER trace_delete AFTER DELETE ON time_blocks BEGIN INSERT INTO block_writes (id) VALUES (old.id); END;"));
    }

    static Rows rows(LocalSQLiteDatabase& db)
    {
        Rows result;
        db.query(QStringLiteral("SELECT id, project_id, start_at, end_at, title, label, secondary_label, block_type,"
                                " status, confidence, source, is_user_edited, evidence_summary_json, metadata_json"
                                " FROM time_blocks"),
            {}, [&](const SQLiteRow& row) {
                QStringList columns;
                for (int c = 1; c <= 13; ++c)
                    columns << row.text(c).value_or(QStringLiteral("<null>"));
                result[row.text(0).value_or(QString())] = columns;
            });
        return result;
    }

    // The row with the identifiers left out of the evidence lines a redraft names afresh
    // (applications, time away, switches, declared focus): what else a write changed.
    static QStringList withoutFreshNames(QStringList columns)
    {
        static const QSet<QString> namedAfresh { QStringLiteral("app"), QStringLiteral("idle"),
            QStringLiteral("switchFrequency"), QStringLiteral("declaredFocusContext") };
        QJsonObject metadata = QJsonDocument::fromJson(columns[12].toUtf8()).object();
        QJsonArray lines = metadata.value(QStringLiteral("evidence")).toArray();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QJsonObject line = lines[i].toObject();
            if (namedAfresh.contains(line.value(QStringLiteral("kind")).toString()))
                line.remove(QStringLiteral("id"));
            lines[i] = line;
        }
        metadata[QStringLiteral("evidence")] = lines;
        columns[12] = QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact));
        return columns;
    }

    // The rows written since the last call.
    QSet<QString> takeWrites()
    {
        QSet<QString> ids;
        reader->query(QStringLiteral("SELECT n, id FROM block_writes WHERE n > ? ORDER BY n"), { traced },
            [&](const SQLiteRow& row) {
                traced = row.integer(0).value_or(traced);
                ids.insert(row.text(1).value_or(QString()));
            });
        return ids;
    }

    // One finished activity written as capture writes it: through the store's own connection.
    void appendActivity(int n, const QDateTime& start, const QDateTime& end)
    {
        static const QString apps[] = { QStringLiteral("Code"), QStringLiteral("Slack"), QStringLiteral("Figma") };
        CapturedActivityEvent e;
        e.id = id(QStringLiteral("minute-%1").arg(n));
        e.startedAt = start;
        e.endedAt = end;
        const QString& app = apps[(n / 15) % 3];
        e.appName = app;
        e.bundleId = app.toLower();
        e.windowTitle = QStringLiteral("%1 %2").arg(app).arg(n / 3);
        store->repository()->appendActivityEvent(e);
    }
};

TEST_F(StoreRefreshWrites, HundredRefreshesWriteOnlyChangedRowsAndMatchAWholeWrite)
{
    startFinerDayAtNine();
    // A minute's activity each, another application every quarter of an hour and ten
    // minutes away every twenty minutes, so the day holds several blocks.
    const QDateTime first = at(9, 0);
    const auto startOf = [&](int n) { return first.addSecs(n * 61 + (n / 20) * 600); };
    int n = 0;
    for (; n < 40; ++n)
        appendActivity(n, startOf(n), startOf(n).addSecs(60));
    clock = startOf(n);
    loadToday();
    ASSERT_FALSE(store->timeline().todayFlow().blocks.empty());
    // A reviewed block among the generated ones.
    store->timeline().confirmBlock(store->timeline().todayFlow().blocks.front().id);
    traceBlockWrites();
    reader = std::make_unique<LocalSQLiteDatabase>(path, SQLiteOpenMode::readOnly, nullptr);
    fullRefresh();
    takeWrites();

    QTemporaryDir copies;
    for (int refresh = 0; refresh < 100; ++refresh, ++n) {
        appendActivity(n, startOf(n), startOf(n).addSecs(60));
        const Rows before = rows(*reader);
        clock = startOf(n).addSecs(61);
        store->timeline().reloadCapturedActivityEvents(clock);
        const Rows after = rows(*reader);
        const QSet<QString> written = takeWrites();
        for (const QString& id : written) {
            const auto was = before.find(id);
            const auto is = after.find(id);
            // A redraft names some evidence lines afresh; a block whose content stayed keeps
            // its earlier names and is not written, the recording one too.
            const bool changed = was == before.end() || is == after.end()
                || withoutFreshNames(was->second) != withoutFreshNames(is->second);
            EXPECT_TRUE(changed) << "refresh " << refresh << " rewrote the unchanged row " << id.toStdString();
        }
        if (refresh % 10 != 9)
            continue;
        // A whole write of the day the store shows, onto a copy of the file.
        const QString copy = copies.filePath(QStringLiteral("whole-%1.sqlite").arg(refresh));
        reader->backup(copy);
        {
            auto environment = repositoryEnvironment();
            environment.reusesWork = false;
            SQLiteZedeRiviRepository whole(copy, environment);
            whole.saveGeneratedDraft(store->timeline().todayFlow());
        }
        LocalSQLiteDatabase wholeFile(copy, SQLiteOpenMode::readOnly, nullptr);
        EXPECT_EQ(rows(wholeFile), after) << "refresh " << refresh;
    }
    EXPECT_GT(store->timeline().todayFlow().blocks.size(), 3u);
}

// With reviewed blocks among the generated ones, as a user leaves them over a day, every
// block the store shows after a minute's refresh is in the file as shown: none is skipped
// for an identifier an edited row holds, none is shown twice.
TEST_F(StoreRefreshWrites, EveryShownBlockIsStoredBesideReviewedOnes)
{
    startFinerDayAtNine();
    const QDateTime first = at(9, 0);
    const auto startOf = [&](int n) { return first.addSecs(n * 61 + (n / 20) * 600); };
    int n = 0;
    for (; n < 60; ++n)
        appendActivity(n, startOf(n), startOf(n).addSecs(60));
    clock = startOf(n);
    loadToday();
    const auto shownBlocks = store->timeline().todayFlow().blocks;
    ASSERT_GT(shownBlocks.size(), 3u);
    for (size_t i = 0; i < shownBlocks.size(); i += 3)
        store->timeline().confirmBlock(shownBlocks[i].id);
    auto environment = repositoryEnvironment();
    environment.reusesWork = false;
    SQLiteZedeRiviRepository file(SQLiteZedeRiviRepository::ReadOnly { path }, environment);

    for (int refresh = 0; refresh < 40; ++refresh, ++n) {
        appendActivity(n, startOf(n), startOf(n).addSecs(60));
        clock = startOf(n).addSecs(61);
        store->timeline().reloadCapturedActivityEvents(clock);
        const auto day = ZedeRiviDayBoundary::rangeContaining(clock, shanghai());
        std::map<QUuid, TimeBlock> stored;
        for (TimeBlock& block : file.loadTimeBlocks(day.start, day.end))
            stored.emplace(block.id, std::move(block));
        QSet<QUuid> shown;
        for (const TimeBlock& block : store->timeline().todayFlow().blocks) {
            EXPECT_FALSE(shown.contains(block.id)) << "refresh " << refresh << " shows a block twice";
            shown.insert(block.id);
            const auto row = stored.find(block.id);
            ASSERT_NE(row, stored.end()) << "refresh " << refresh << " left a shown block unsaved";
            EXPECT_EQ(row->second.startAt, block.startAt) << "refresh " << refresh;
            EXPECT_EQ(row->second.endAt, block.endAt) << "refresh " << refresh;
            EXPECT_EQ(row->second.isUserEdited, block.isUserEdited) << "refresh " << refresh;
        }
        for (const auto& [id, block] : stored)
            EXPECT_TRUE(shown.contains(id)) << "refresh " << refresh << " kept a row no longer shown";
    }
}

// A refresh loads the day into the storage of the load before last: whatever the day became
// in between (more events, fewer, other metadata, a clear), the store shows what a fresh
// load of the file gives.
TEST_F(StoreRefreshWrites, RefreshesShowWhatAFreshLoadGivesWhateverTheDayBecame)
{
    clock = at(9, 0);
    start();
    const auto startOf = [](int n) { return at(9, 0).addSecs(n * 61); };
    int n = 0;
    const auto appendMinutes = [&](int count) {
        for (int i = 0; i < count; ++i, ++n)
            appendActivity(n, startOf(n), startOf(n).addSecs(60));
    };
    appendMinutes(30);
    clock = startOf(n);
    loadToday();
    // Opened once and only reading, so the store's kept loads stay incremental.
    auto environment = repositoryEnvironment();
    environment.reusesWork = false;
    SQLiteZedeRiviRepository fresh(SQLiteZedeRiviRepository::ReadOnly { path }, environment);
    LocalSQLiteDatabase other(path, SQLiteOpenMode::readWrite, nullptr);

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps {
        { "nothing new", [] {} },
        { "a minute more", [&] { appendMinutes(1); } },
        { "ten minutes more", [&] { appendMinutes(10); } },
        { "metadata merged into an early event",
            [&] {
                store->repository()->mergeActivityEventMetadata(
                    id(QStringLiteral("minute-3")), { { QStringLiteral("a"), QStringLiteral("1") },
                                                        { QStringLiteral("b"), QStringLiteral("2") } });
            } },
        { "the morning deleted by another connection",
            [&] {
                for (int k = 0; k < 20; ++k)
                    other.execute(QStringLiteral("DELETE FROM activity_events WHERE id = ?"),
                        { Json::uuidText(id(QStringLiteral("minute-%1").arg(k))) });
            } },
        { "a minute after the deletion", [&] { appendMinutes(1); } },
        { "the day's events cleared", [&] { ASSERT_TRUE(store->timeline().clearTodayCapturedEvents()); } },
        { "two minutes after the clear", [&] { appendMinutes(2); } },
    };
    for (const Step& step : steps) {
        step.change();
        clock = startOf(n);
        store->timeline().reloadCapturedActivityEvents(clock);
        const auto day = ZedeRiviDayBoundary::rangeContaining(clock, shanghai());
        EXPECT_EQ(store->timeline().capturedActivityEvents(), fresh.loadActivityEventsOverlapping(day.start, day.end))
            << step.name;
    }
    EXPECT_EQ(store->timeline().capturedActivityEvents().size(), 2u);
}

} // namespace
