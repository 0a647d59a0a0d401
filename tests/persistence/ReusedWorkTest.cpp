#include "RepositoryTestSupport.h"

#include "core/StoredTimestamp.h"
#include "core/ZedeRiviDayBoundary.h"
#include "persistence/TimeBlockLoadCache.h"

#include <QUrl>

#include <functional>
#include <map>
#include <variant>

// A repository that keeps statements and decoded events and writes only changed rows must
// give what one that reads and writes everything gives, whatever was written in between.
namespace {

const QDateTime dayStart = QDateTime(QDate(2025, 3, 1), QTime(1, 0), Qt::UTC); // 09:00 in Shanghai
// The 03:00 day of 1 March in Shanghai.
const QDateTime rangeFrom = QDateTime(QDate(2025, 2, 28), QTime(19, 0), Qt::UTC);
const QDateTime rangeTo = rangeFrom.addDays(1);

CapturedActivityEvent event(int n, int startMinute, std::optional<int> endMinute)
{
    CapturedActivityEvent e;
    e.id = QUuid(QStringLiteral("EE000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
    e.eventType = CapturedActivityEventType::appActive;
    e.startedAt = dayStart.addSecs(startMinute * 60);
    if (endMinute)
        e.endedAt = dayStart.addSecs(*endMinute * 60);
    e.appName = QStringLiteral("Code");
    e.windowTitle = QStringLiteral("file %1").arg(n);
    e.metadata = { { "titleSource", "window" } };
    return e;
}

class ReusedWorkTest : public RepositoryTest {
protected:
    SQLiteZedeRiviRepository::Environment whole()
    {
        auto e = environment();
        e.reusesWork = false;
        return e;
    }

    // Two files written side by side: by a repository that writes only changed rows and by
    // one that rewrites the day, each with a connection of its own for other writers (one
    // for the whole test: closing one checkpoints the log, which others see as a change).
    struct SideBySide {
        QTemporaryDir otherFolder;
        std::unique_ptr<SQLiteZedeRiviRepository> changedOnly;
        std::unique_ptr<SQLiteZedeRiviRepository> rewriting;
        std::unique_ptr<LocalSQLiteDatabase> changedOnlyRaw;
        std::unique_ptr<LocalSQLiteDatabase> rewritingRaw;
    };
    std::unique_ptr<SideBySide> sideBySide()
    {
        auto both = std::make_unique<SideBySide>();
        const QString wholePath = both->otherFolder.filePath("whole.sqlite");
        both->changedOnly = open();
        both->rewriting = std::make_unique<SQLiteZedeRiviRepository>(wholePath, whole());
        both->changedOnlyRaw = raw();
        both->rewritingRaw = std::make_unique<LocalSQLiteDatabase>(wholePath, SQLiteOpenMode::readWrite, nullptr);
        return both;
    }

    // Loads both ranges through the reusing repository and through a fresh whole reader.
    void expectLoadsAgree(SQLiteZedeRiviRepository& reusing, const char* step)
    {
        SQLiteZedeRiviRepository reference(path(), whole());
        EXPECT_EQ(reusing.loadActivityEventsOverlapping(rangeFrom, rangeTo),
            reference.loadActivityEventsOverlapping(rangeFrom, rangeTo))
            << step;
        EXPECT_EQ(
            reusing.loadActivityEvents(rangeFrom, rangeTo), reference.loadActivityEvents(rangeFrom, rangeTo))
            << step;
    }
};

TEST_F(ReusedWorkTest, EventLoadsSeeEveryWriteSinceTheLastLoad)
{
    auto repository = open();
    for (int n = 0; n < 5; ++n)
        repository->appendActivityEvent(event(n, n * 10, n * 10 + 9));
    expectLoadsAgree(*repository, "first load");

    struct Step {
        const char* name;
        std::function<void(SQLiteZedeRiviRepository&, LocalSQLiteDatabase&)> write;
    };
    const std::vector<Step> steps {
        { "nothing written", [](auto&, auto&) {} },
        { "a new open event", [](auto& r, auto&) { r.appendActivityEvent(event(10, 60, std::nullopt)); } },
        { "the open event extended and closed",
            [](auto& r, auto&) { r.appendActivityEvent(event(10, 60, 70)); } },
        { "an event edited in the middle",
            [](auto& r, auto&) {
                auto e = event(2, 20, 29);
                e.windowTitle = QStringLiteral("renamed");
                r.appendActivityEvent(e);
            } },
        { "metadata merged",
            [](auto& r, auto&) {
                r.mergeActivityEventMetadata(event(3, 0, 0).id, { { "k", "v" } });
            } },
        { "an event moved out of the day",
            [](auto& r, auto&) { r.appendActivityEvent(event(1, 60 * 24, 60 * 25)); } },
        { "an event with the start of another",
            [](auto& r, auto&) { r.appendActivityEvent(event(11, 40, 41)); } },
        { "an event moved before another of equal start",
            [](auto& r, auto&) { r.appendActivityEvent(event(0, 40, 42)); } },
        { "the morning deleted",
            [](auto& r, auto&) { r.deleteActivityEvents(dayStart, dayStart.addSecs(35 * 60)); } },
        { "a row edited by another connection",
            [](auto&, auto& raw) {
                raw.execute("UPDATE activity_events SET window_title = 'elsewhere' WHERE id = ?",
                    { Json::uuidText(event(4, 0, 0).id) });
            } },
        { "a row deleted by another connection",
            [](auto&, auto& raw) {
                raw.execute(
                    "DELETE FROM activity_events WHERE id = ?", { Json::uuidText(event(11, 0, 0).id) });
            } },
        { "a new event after the others",
            [](auto& r, auto&) { r.appendActivityEvent(event(12, 80, std::nullopt)); } },
    };
    auto other = raw();
    for (const Step& step : steps) {
        step.write(*repository, *other);
        expectLoadsAgree(*repository, step.name);
    }
}

// An overlapping load reads only the events that start at most the longest stored event's
// length before its range. Whatever lengthens an event here or elsewhere, stores an open one
// or one of another timestamp form, each short range must still get every event reaching
// into it: the ranges end just before each stored event does, where only a bound as long as
// that event finds it, and slide over the day.
TEST_F(ReusedWorkTest, OverlappingLoadsOfShortRangesGetEveryEventReachingIntoThem)
{
    auto repository = open();
    for (int n = 0; n < 30; ++n)
        repository->appendActivityEvent(event(n, n * 10, n * 10 + 9));

    // Open for the whole test: closing a connection checkpoints the log, which the repository
    // sees as another connection's change, and that would hide a bound kept too long.
    SQLiteZedeRiviRepository reference(path(), whole());
    auto other = raw();
    const auto expectOverlapsAgree = [&](const char* step) {
        std::vector<std::pair<QDateTime, QDateTime>> ranges;
        for (const QString& ended : texts(*other, "SELECT ended_at FROM activity_events WHERE ended_at IS NOT NULL")) {
            const auto end = StoredTimestamp::parse(ended);
            ASSERT_TRUE(end) << step;
            ranges.emplace_back(end->addMSecs(-2), end->addMSecs(-1));
        }
        for (int minute = -90; minute < 24 * 60; minute += 37)
            ranges.emplace_back(dayStart.addSecs(minute * 60), dayStart.addSecs(minute * 60 + 5));
        // A row the reader refuses fails both loads alike.
        const auto outcome = [](SQLiteZedeRiviRepository& r, const QDateTime& from, const QDateTime& to) {
            try {
                return std::variant<std::vector<CapturedActivityEvent>, std::string>(r.loadActivityEventsOverlapping(from, to));
            } catch (const std::exception& error) {
                return std::variant<std::vector<CapturedActivityEvent>, std::string>(std::string(error.what()));
            }
        };
        for (const auto& [from, to] : ranges) {
            EXPECT_EQ(outcome(*repository, from, to), outcome(reference, from, to))
                << step << ": " << qPrintable(StoredTimestamp::format(from));
        }
    };
    expectOverlapsAgree("short events");

    struct Step {
        const char* name;
        std::function<void(SQLiteZedeRiviRepository&, LocalSQLiteDatabase&)> write;
    };
    const auto insertElsewhere = [](LocalSQLiteDatabase& raw, int n, const QString& started, const SQLiteBinding& ended) {
        raw.execute("INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name,"
                    " metadata_json, created_at) VALUES (?, 'local-profile', 'appActive', ?, ?, 'Other', '{}', ?)",
            { Json::uuidText(event(n, 0, 0).id), started, ended, started });
    };
    const std::vector<Step> steps {
        { "a long event written here", [](auto& r, auto&) { r.appendActivityEvent(event(40, -600, 300)); } },
        { "a short event made long here", [](auto& r, auto&) { r.appendActivityEvent(event(3, 30, 1000)); } },
        { "a long event across a leap day and a year's end written here",
            [](auto& r, auto&) {
                auto e = event(41, 0, 0);
                e.startedAt = QDateTime(QDate(2023, 12, 31), QTime(20, 0), Qt::UTC);
                e.endedAt = QDateTime(QDate(2024, 3, 1), QTime(1, 0), Qt::UTC);
                r.appendActivityEvent(e);
                auto later = event(42, 0, 0);
                later.startedAt = QDateTime(QDate(2024, 2, 28), QTime(22, 0), Qt::UTC);
                later.endedAt = QDateTime(QDate(2024, 3, 1), QTime(2, 0), Qt::UTC);
                r.appendActivityEvent(later);
            } },
        { "metadata merged here", [](auto& r, auto&) { r.mergeActivityEventMetadata(event(5, 0, 0).id, { { "k", "v" } }); } },
        { "an event made longer by another connection",
            [](auto&, auto& raw) {
                raw.execute("UPDATE activity_events SET started_at = ? WHERE id = ?",
                    { StoredTimestamp::format(dayStart.addDays(-40)), Json::uuidText(event(7, 0, 0).id) });
            } },
        { "a longer event written here after that", [](auto& r, auto&) { r.appendActivityEvent(event(43, -60 * 24 * 50, 200)); } },
        { "the long events deleted here",
            [](auto& r, auto&) { r.deleteActivityEvents(dayStart.addYears(-3), dayStart.addSecs(-60)); } },
        { "an open event stored long ago by another connection",
            [&](auto&, auto& raw) {
                insertElsewhere(raw, 44, StoredTimestamp::format(dayStart.addDays(-3)), SQLiteBinding());
            } },
        { "the open event deleted elsewhere",
            [](auto&, auto& raw) {
                raw.execute("DELETE FROM activity_events WHERE id = ?", { Json::uuidText(event(44, 0, 0).id) });
            } },
        { "a start of another form stored elsewhere",
            [&](auto&, auto& raw) {
                insertElsewhere(raw, 45, QStringLiteral("2025-02-27 01:00:00"), StoredTimestamp::format(dayStart.addSecs(600)));
            } },
        { "that start given the stored form",
            [](auto&, auto& raw) {
                raw.execute("UPDATE activity_events SET started_at = ? WHERE id = ?",
                    { StoredTimestamp::format(dayStart.addDays(-2)), Json::uuidText(event(45, 0, 0).id) });
            } },
        { "a failed write here",
            [](auto& r, auto& raw) {
                raw.execute("CREATE TRIGGER refuse BEFORE INSERT ON activity_events BEGIN SELECT RAISE(ABORT, 'no'); END");
                EXPECT_ANY_THROW(r.appendActivityEvent(event(46, -60 * 24 * 9, 100)));
                raw.execute("DROP TRIGGER refuse");
            } },
        { "a long event written here after the failure",
            [](auto& r, auto&) { r.appendActivityEvent(event(47, -60 * 24 * 4, 100)); } },
    };
    for (const Step& step : steps) {
        step.write(*repository, *other);
        expectOverlapsAgree(step.name);
    }
}

// Where most of the year starts before a range, an overlapping load with no bound on the
// longest event (at start-up, or with an open event stored) reads the events that start
// before the range in one pass over the table and the others from the start index. Whatever
// the rows (long, open, ending or starting exactly at the range's start, equal starts,
// another profile's, an end before the start) and whoever wrote them, it must give the
// events, in the order, that one read of the start index gives.
TEST_F(ReusedWorkTest, OverlappingLoadsOnAYearGetEveryEventReachingInFromLongBefore)
{
    auto repository = open();
    // As at start-up: no bound is taken.
    repository->deferEventSpanBound(true);
    // A year of short events before the day, one every 18 hours, and then the day's.
    for (int n = 0; n < 480; ++n) {
        const int start = -60 * 18 * (480 - n);
        repository->appendActivityEvent(event(1000 + n, start, start + 5));
    }
    for (int n = 0; n < 20; ++n)
        repository->appendActivityEvent(event(n, n * 10, n * 10 + 9));
    // rangeFrom is minute -360 of dayStart, rangeTo minute 1080.
    repository->appendActivityEvent(event(2000, -60 * 24 * 200, 120)); // from 200 days before
    repository->appendActivityEvent(event(2001, -60 * 24 * 100, std::nullopt)); // open for 100 days
    repository->appendActivityEvent(event(2002, -600, -360)); // ends where the range starts
    repository->appendActivityEvent(event(2003, -360, -300)); // starts where it starts
    repository->appendActivityEvent(event(2005, -400, -100)); // equal starts before it, rows in
    repository->appendActivityEvent(event(2004, -400, -200)); // the other order than the ids
    repository->appendActivityEvent(event(2007, 500, 510)); // equal starts inside it
    repository->appendActivityEvent(event(2006, 500, 505));
    repository->appendActivityEvent(event(2008, 1080, 1100)); // starts where it ends
    repository->appendActivityEvent(event(2009, 1079, 1200));
    repository->appendActivityEvent(event(2010, -360, -360)); // no length, at its start

    auto other = raw();
    const auto insertElsewhere = [&](const char* profile, int n, int startMinute, int endMinute) {
        other->execute("INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name,"
                       " metadata_json, created_at) VALUES (?, ?, 'appActive', ?, ?, 'Other', '{}', ?)",
            { Json::uuidText(event(n, 0, 0).id), QString::fromLatin1(profile),
                StoredTimestamp::format(dayStart.addSecs(startMinute * 60)),
                StoredTimestamp::format(dayStart.addSecs(endMinute * 60)),
                StoredTimestamp::format(dayStart) });
    };
    other->execute("INSERT INTO profiles VALUES ('other-profile', 'Other', 'UTC', ?, ?)",
        { StoredTimestamp::format(dayStart), StoredTimestamp::format(dayStart) });
    insertElsewhere("other-profile", 2011, -60 * 24 * 30, 100); // another profile's
    insertElsewhere("local-profile", 2012, 600, -1000); // ends before it starts

    const std::vector<std::pair<QDateTime, QDateTime>> ranges {
        { rangeFrom, rangeTo },
        { dayStart.addSecs(2 * 3600), dayStart.addSecs(3 * 3600) },
        { dayStart.addSecs(-360 * 60), dayStart.addSecs(-360 * 60) }, // an empty one
        { rangeTo, rangeFrom }, // ends before it starts
        { dayStart.addSecs(19 * 3600), dayStart.addDays(2) }, // after the last start
        { dayStart.addDays(-340), dayStart.addDays(-339) }, // near the year's start
    };
    const auto expectLoadsAgree = [&](const char* step) {
        std::map<QUuid, CapturedActivityEvent> byID;
        for (auto& e : repository->loadActivityEvents(dayStart.addYears(-2), dayStart.addYears(1)))
            byID.emplace(e.id, e);
        SQLiteZedeRiviRepository fresh(path(), environment());
        fresh.deferEventSpanBound(true);
        SQLiteZedeRiviRepository noBound(path(), whole());
        for (const auto& [from, to] : ranges) {
            const QStringList expected = texts(*other,
                "SELECT id FROM activity_events WHERE profile_id = 'local-profile' AND started_at < ?"
                " AND (ended_at IS NULL OR ended_at > ?) ORDER BY started_at ASC, rowid ASC",
                { StoredTimestamp::format(to), StoredTimestamp::format(from) });
            for (SQLiteZedeRiviRepository* loader : { repository.get(), &fresh, &noBound }) {
                const auto loaded = loader->loadActivityEventsOverlapping(from, to);
                QStringList ids;
                for (const auto& e : loaded) {
                    ids << Json::uuidText(e.id);
                    const auto stored = byID.find(e.id);
                    ASSERT_NE(stored, byID.end()) << step;
                    EXPECT_EQ(e, stored->second) << step;
                }
                EXPECT_EQ(ids.join(u' ').toStdString(), expected.join(u' ').toStdString()) << step << ": " << qPrintable(StoredTimestamp::format(from)) << " to "
                                         << qPrintable(StoredTimestamp::format(to));
            }
        }
    };
    expectLoadsAgree("a year");

    struct Step {
        const char* name;
        std::function<void()> write;
    };
    const std::vector<Step> steps {
        { "an event of the year made to reach into the day by another connection",
            [&] {
                other->execute("UPDATE activity_events SET ended_at = ? WHERE id = ?",
                    { StoredTimestamp::format(dayStart.addSecs(3600)), Json::uuidText(event(1100, 0, 0).id) });
            } },
        { "the open event closed here before the day",
            [&] { repository->appendActivityEvent(event(2001, -60 * 24 * 100, -60 * 24 * 99)); } },
        { "an event from long before written here", [&] { repository->appendActivityEvent(event(2013, -60 * 24 * 300, 30)); } },
        { "the long events deleted elsewhere",
            [&] {
                other->execute("DELETE FROM activity_events WHERE id IN (?, ?)",
                    { Json::uuidText(event(2000, 0, 0).id), Json::uuidText(event(2013, 0, 0).id) });
            } },
    };
    for (const Step& step : steps) {
        step.write();
        expectLoadsAgree(step.name);
    }
}

// A load into a buffer holding an earlier load (other events, more or fewer, metadata of
// other sizes) gives what a fresh load gives, through the kept load and through a whole one.
TEST_F(ReusedWorkTest, EventLoadsIntoAnEarlierLoadLeaveNothingOfItBehind)
{
    auto repository = open();
    auto other = raw();
    SQLiteZedeRiviRepository reference(SQLiteZedeRiviRepository::ReadOnly { path() }, whole());
    const auto withMetadata = [](int n, int startMinute, std::optional<int> endMinute,
                                  std::map<QString, QString> metadata) {
        auto e = event(n, startMinute, endMinute);
        e.metadata = std::move(metadata);
        return e;
    };
    struct Step {
        const char* name;
        std::function<void(SQLiteZedeRiviRepository&, LocalSQLiteDatabase&)> write;
    };
    const std::vector<Step> steps {
        { "a first day",
            [&](auto& r, auto&) {
                for (int n = 0; n < 6; ++n)
                    r.appendActivityEvent(withMetadata(n, n * 10, n * 10 + 9,
                        { { "titleSource", "window" }, { "n", QString::number(n) }, { "z", "last" } }));
            } },
        { "nothing written", [](auto&, auto&) {} },
        { "an event's metadata emptied", [&](auto& r, auto&) { r.appendActivityEvent(withMetadata(2, 20, 29, {})); } },
        { "an event's metadata grown",
            [&](auto& r, auto&) {
                r.appendActivityEvent(withMetadata(3, 30, 39, { { "a", "1" }, { "b", "2" }, { "c", "3" }, { "d", "4" } }));
            } },
        { "an event's texts dropped",
            [&](auto& r, auto&) {
                auto e = event(4, 40, 49);
                e.appName.reset();
                e.windowTitle.reset();
                r.appendActivityEvent(e);
            } },
        { "the morning deleted", [](auto& r, auto&) { r.deleteActivityEvents(dayStart, dayStart.addSecs(25 * 60)); } },
        { "more events than ever",
            [&](auto& r, auto&) {
                for (int n = 6; n < 14; ++n)
                    r.appendActivityEvent(withMetadata(n, n * 10, std::nullopt, { { "m", QString::number(n) } }));
            } },
        { "a row edited by another connection",
            [](auto&, auto& raw) {
                raw.execute("UPDATE activity_events SET window_title = 'elsewhere' WHERE id = ?",
                    { Json::uuidText(event(7, 0, 0).id) });
            } },
        { "all but one deleted by another connection",
            [](auto&, auto& raw) {
                raw.execute("DELETE FROM activity_events WHERE id != ?", { Json::uuidText(event(13, 0, 0).id) });
            } },
    };
    std::vector<CapturedActivityEvent> kept;
    std::vector<CapturedActivityEvent> keptWhole;
    for (const Step& step : steps) {
        step.write(*repository, *other);
        repository->loadActivityEventsOverlapping(rangeFrom, rangeTo, kept);
        reference.loadActivityEventsOverlapping(rangeFrom, rangeTo, keptWhole);
        const auto expected = reference.loadActivityEventsOverlapping(rangeFrom, rangeTo);
        EXPECT_EQ(kept, expected) << step.name;
        EXPECT_EQ(keptWhole, expected) << step.name;
    }
    EXPECT_EQ(kept.size(), 1u);
}

// A buffer that holds the last load, changed by its holder in every way a value can change
// (texts edited in place, dropped or added, URL and metadata changed, events swapped,
// dropped or added), reads as the rows again after the next load, whether anything was
// written in between or not.
TEST_F(ReusedWorkTest, EventLoadsIntoABufferItsHolderChangedGiveTheRowsAgain)
{
    auto repository = open();
    SQLiteZedeRiviRepository reference(SQLiteZedeRiviRepository::ReadOnly { path() }, whole());
    for (int n = 0; n < 4; ++n) {
        auto e = event(n, n * 10, n * 10 + 9);
        e.url = QUrl(QStringLiteral("https://example.com"));
        e.browserTitle = QStringLiteral("page %1").arg(n);
        e.metadata = { { "titleSource", "window" }, { "n", QString::number(n) } };
        repository->appendActivityEvent(e);
    }
    using Events = std::vector<CapturedActivityEvent>;
    struct Change {
        const char* name;
        std::function<void(Events&)> change;
    };
    const std::vector<Change> changes {
        { "nothing", [](Events&) {} },
        { "an application name edited in place", [](Events& e) { e[1].appName->append(QLatin1Char('x')); } },
        { "a window title dropped", [](Events& e) { e[2].windowTitle.reset(); } },
        { "a bundle identifier added", [](Events& e) { e[0].bundleId = QStringLiteral("code"); } },
        { "a browser title emptied", [](Events& e) { e[3].browserTitle = QString(); } },
        { "a URL changed", [](Events& e) { e[0].url = QUrl(QStringLiteral("https://elsewhere.org")); } },
        { "a URL edited in place", [](Events& e) { e[1].url->setHost(QStringLiteral("other.org")); } },
        { "a URL dropped", [](Events& e) { e[2].url.reset(); } },
        { "a metadata value edited in place", [](Events& e) { e[0].metadata.begin()->second.append('!'); } },
        { "a metadata key added", [](Events& e) { e[1].metadata["extra"] = "1"; } },
        { "metadata emptied", [](Events& e) { e[2].metadata.clear(); } },
        { "two events swapped", [](Events& e) { std::swap(e[0], e[3]); } },
        { "the last event dropped", [](Events& e) { e.pop_back(); } },
        { "an event added", [](Events& e) { e.push_back(e.front()); } },
        { "times and type changed",
            [](Events& e) {
                e[1].startedAt = e[1].startedAt.addSecs(1);
                e[2].endedAt.reset();
                e[3].eventType = CapturedActivityEventType::idle;
                e[0].idleSeconds = 5;
            } },
    };
    Events kept;
    for (const bool writes : { false, true }) {
        int written = 100;
        for (const Change& c : changes) {
            repository->loadActivityEventsOverlapping(rangeFrom, rangeTo, kept);
            c.change(kept);
            if (writes)
                repository->appendActivityEvent(event(written, written, std::nullopt)), ++written;
            repository->loadActivityEventsOverlapping(rangeFrom, rangeTo, kept);
            EXPECT_EQ(kept, reference.loadActivityEventsOverlapping(rangeFrom, rangeTo))
                << c.name << (writes ? ", an event written" : "");
        }
    }
}

TimeBlock block(int n, int startMinute, int minutes, std::optional<Theme> theme = std::nullopt)
{
    TimeBlock b;
    b.id = QUuid(QStringLiteral("B0000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
    b.startAt = dayStart.addSecs(startMinute * 60);
    b.endAt = b.startAt.addSecs(minutes * 60);
    b.title = QStringLiteral("block %1").arg(n);
    b.label = TimeBlockLabel::coding;
    b.state = TimeBlockState::needsConfirmation;
    b.confidence = ConfidenceLevel::medium;
    b.theme = theme;
    b.evidence.push_back(
        { QUuid(QStringLiteral("EF000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))),
            EvidenceKind::app, QStringLiteral("Code"), QString(), 60.0 * minutes });
    return b;
}

TodayZedeRiviViewState dayOf(std::vector<TimeBlock> blocks)
{
    TodayZedeRiviViewState state;
    state.date = QDateTime(QDate(2025, 3, 1), QTime(4, 0), Qt::UTC);
    state.now = dayStart.addSecs(8 * 3600);
    state.themes = { Theme { QUuid(QStringLiteral("A1000000-0000-0000-0000-000000000001")),
        QStringLiteral("Pallamo"), ThemeColorToken::focus, false } };
    state.blocks = std::move(blocks);
    return state;
}

// The same drafts saved by a repository that writes only changed rows and by one that
// rewrites the day: both files read back the same after every save.
TEST_F(ReusedWorkTest, GeneratedSavesWritingOnlyChangedRowsReadBackAsWholeSaves)
{
    QTemporaryDir otherFolder;
    const QString wholePath = otherFolder.filePath("whole.sqlite");
    auto changedOnly = open();
    SQLiteZedeRiviRepository rewriting(wholePath, whole());
    const Theme project = dayOf({}).themes.front();

    TimeBlock edited = block(9, 200, 30);
    edited.isUserEdited = true;
    edited.title = QStringLiteral("the user's");
    TimeBlock recording = block(5, 300, 0);
    recording.endAt.reset();
    recording.state = TimeBlockState::recording;

    TimeBlock retitled = block(2, 30, 20);
    retitled.title = QStringLiteral("renamed");
    TimeBlock extended = block(3, 50, 25, project);
    TimeBlock movedAfterEdited = block(9, 230, 5);
    const std::vector<std::pair<const char*, std::vector<TimeBlock>>> drafts {
        { "first draft", { block(1, 0, 30), block(2, 30, 20), block(3, 50, 10), recording } },
        { "same draft again", { block(1, 0, 30), block(2, 30, 20), block(3, 50, 10), recording } },
        { "retitled, extended, one gone, one new", { retitled, extended, block(4, 75, 10), recording } },
        { "an edited block kept by the draft", { retitled, extended, edited, recording } },
        { "a draft block on the edited block's identifier", { retitled, extended, movedAfterEdited } },
        { "the same identifier twice", { retitled, retitled, extended } },
        { "two blocks of equal start", { block(6, 100, 0), block(7, 100, 10), extended } },
        { "empty draft", {} },
    };
    for (const auto& [name, blocks] : drafts) {
        const auto state = dayOf(blocks);
        changedOnly->saveGeneratedDraft(state);
        rewriting.saveGeneratedDraft(state);
        EXPECT_EQ(
            changedOnly->loadTimeBlocks(rangeFrom, rangeTo), rewriting.loadTimeBlocks(rangeFrom, rangeTo))
            << name;
        EXPECT_EQ(changedOnly->loadTodayFlow(state).blocks, rewriting.loadTodayFlow(state).blocks) << name;
    }
}

// The recording row too: its `updated_at` says when it last changed.
TEST_F(ReusedWorkTest, GeneratedSaveLeavesUnchangedRowsAloneTheRecordingOneToo)
{
    auto repository = open();
    TimeBlock recording = block(5, 300, 0);
    recording.endAt.reset();
    recording.state = TimeBlockState::recording;
    const auto state = dayOf({ block(1, 0, 30), block(2, 30, 20), recording });
    repository->saveGeneratedDraft(state);
    const auto updated = [&](int n) {
        return texts(
            "SELECT updated_at FROM time_blocks WHERE id = ?", { Json::uuidText(block(n, 0, 0).id) });
    };
    const QStringList first = updated(1);
    clock = clock.addSecs(60);
    auto changed = state;
    changed.blocks[1].title = QStringLiteral("renamed");
    repository->saveGeneratedDraft(changed);
    EXPECT_EQ(updated(1), first);
    EXPECT_NE(updated(2), first);
    EXPECT_EQ(updated(5), first) << "the unchanged recording row";

    clock = clock.addSecs(60);
    changed.blocks[2].title = QStringLiteral("still recording, renamed");
    repository->saveGeneratedDraft(changed);
    EXPECT_NE(updated(5), first) << "the changed recording row";
    EXPECT_EQ(texts("SELECT title FROM time_blocks WHERE id = ?", { Json::uuidText(recording.id) }),
        QStringList { QStringLiteral("still recording, renamed") });
}

// An edited row that a generated save keeps is written again only when what the save may
// move of it changed, however the repository learnt what the row holds (its own update, a
// review save, a read after another connection wrote); the file then reads back as one
// that rewrote the row every time.
TEST_F(ReusedWorkTest, GeneratedSavesRewriteAnEditedRowOnlyWhenItsBoundaryChanges)
{
    const auto both = sideBySide();
    auto& db = *both->changedOnlyRaw;

    TimeBlock edited = block(2, 30, 20);
    edited.isUserEdited = true;
    edited.title = QStringLiteral("the user's");
    TimeBlock longer = edited;
    longer.endAt = longer.endAt->addSecs(300);
    TimeBlock retitled = longer; // the title is the user's: a generated save never writes it
    retitled.title = QStringLiteral("another title");
    TimeBlock confirmed = longer;
    confirmed.state = TimeBlockState::confirmed;
    TimeBlock moreEvidence = confirmed;
    moreEvidence.evidence.push_back({ QUuid(QStringLiteral("EF000000-0000-0000-0000-000000000099")),
        EvidenceKind::app, QStringLiteral("Terminal"), QString(), 30.0 });
    const auto updatedAt
        = [&] { return texts(db, "SELECT updated_at FROM time_blocks WHERE id = ?", { Json::uuidText(edited.id) }); };

    struct Step {
        const char* name;
        std::function<void(SQLiteZedeRiviRepository&, LocalSQLiteDatabase&)> write;
        bool rewritten;
    };
    const auto generated = [](const TimeBlock& b) {
        return [b](SQLiteZedeRiviRepository& r, LocalSQLiteDatabase&) {
            r.saveGeneratedDraft(dayOf({ block(1, 0, 30), b, block(3, 60, 10) }));
        };
    };
    const std::vector<Step> steps {
        { "a review save", [&](auto& r, auto&) { r.save(dayOf({ block(1, 0, 30), edited, block(3, 60, 10) })); },
            true },
        { "kept as reviewed", generated(edited), false },
        { "its end moved", generated(longer), true },
        { "kept as moved", generated(longer), false },
        { "only its title differs", generated(retitled), false },
        { "its state changed", generated(confirmed), true },
        { "its metadata changed", generated(moreEvidence), true },
        { "another connection retitled a neighbour",
            [](auto&, auto& raw) {
                raw.execute("UPDATE time_blocks SET title = 'elsewhere' WHERE id = ?",
                    { Json::uuidText(block(1, 0, 0).id) });
            },
            false },
        { "kept after the row was read back", generated(moreEvidence), false },
        { "moved back after the row was read back", generated(confirmed), true },
    };
    for (const Step& step : steps) {
        clock = clock.addSecs(60);
        const QStringList before = updatedAt();
        step.write(*both->changedOnly, db);
        step.write(*both->rewriting, *both->rewritingRaw);
        EXPECT_EQ(updatedAt() != before, step.rewritten) << step.name;
        EXPECT_EQ(both->changedOnly->loadTimeBlocks(rangeFrom, rangeTo),
            both->rewriting->loadTimeBlocks(rangeFrom, rangeTo))
            << step.name;
    }
}

// The memory of the day's rows must notice every write it did not make: another
// connection's, a review save, a single block's update, a save of another day.
TEST_F(ReusedWorkTest, GeneratedSavesSeeWritesMadeBetweenThem)
{
    const auto both = sideBySide();
    auto& changedOnly = both->changedOnly;
    auto& rewriting = *both->rewriting;
    auto& changedOnlyRaw = both->changedOnlyRaw;
    auto& rewritingRaw = *both->rewritingRaw;

    const auto draft = dayOf({ block(1, 0, 30), block(2, 30, 20), block(3, 50, 10) });
    TimeBlock reviewed = block(2, 30, 20);
    reviewed.isUserEdited = true;
    reviewed.title = QStringLiteral("reviewed");
    TimeBlock nextDay = block(8, 60 * 24, 10);
    struct Step {
        const char* name;
        std::function<void(SQLiteZedeRiviRepository&, LocalSQLiteDatabase&)> write;
    };
    const std::vector<Step> steps {
        { "nothing written", [](auto&, auto&) {} },
        { "a row retitled by another connection",
            [](auto&, auto& db) {
                db.execute("UPDATE time_blocks SET title = 'elsewhere' WHERE id = ?",
                    { Json::uuidText(block(1, 0, 0).id) });
            } },
        { "a row deleted by another connection",
            [](auto&, auto& db) {
                db.execute("DELETE FROM time_blocks WHERE id = ?", { Json::uuidText(block(3, 0, 0).id) });
            } },
        { "one block updated", [](auto& r, auto&) {
             auto b = block(1, 0, 30);
             b.title = QStringLiteral("updated");
             r.updateTimeBlock(b);
         } },
        { "a review save of the day",
            [&](auto& r, auto&) { r.save(dayOf({ block(1, 0, 30), reviewed, block(3, 50, 10) })); } },
        { "a generated save of the next day",
            [&](auto& r, auto&) {
                auto other = dayOf({ nextDay });
                other.date = other.date.addDays(1);
                r.saveGeneratedDraft(other);
            } },
        { "the reviewed row moved into the next day by another connection",
            [&](auto&, auto& db) {
                db.execute("UPDATE time_blocks SET start_at = ? WHERE id = ?",
                    { StoredTimestamp::format(dayStart.addDays(1)), Json::uuidText(reviewed.id) });
            } },
    };
    for (const Step& step : steps) {
        step.write(*changedOnly, *changedOnlyRaw);
        step.write(rewriting, rewritingRaw);
        changedOnly->saveGeneratedDraft(draft);
        rewriting.saveGeneratedDraft(draft);
        EXPECT_EQ(changedOnly->loadTimeBlocks(rangeFrom, rangeTo.addDays(1)),
            rewriting.loadTimeBlocks(rangeFrom, rangeTo.addDays(1)))
            << step.name;
    }
}

// Every column of every row of a table, in identifier order.
QStringList rowsOf(LocalSQLiteDatabase& db, const QString& table)
{
    QStringList rows;
    db.query(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table), {}, [&](const SQLiteRow& row) {
        QStringList columns;
        for (int c = 0; c < row.columnCount(); ++c)
            columns << row.text(c).value_or(QStringLiteral("<null>"));
        rows << columns.join(QLatin1Char('|'));
    });
    return rows;
}

// The profile, project and label rows a generated save leaves, and the project and label
// names the day's blocks are read with, follow every change to them however it was made,
// as they do where every save rewrites them and every load reads them.
TEST_F(ReusedWorkTest, GeneratedSavesAndDayLoadsFollowEveryChangeToProfileProjectsAndLabels)
{
    const auto both = sideBySide();
    const QUuid codingLabel = *stableDirectionLabelID(TimeBlockLabel::coding);
    auto draft = dayOf({});
    TimeBlock labelled = block(1, 0, 30, draft.themes.front());
    labelled.customLabel = TimeBlockCustomLabel { codingLabel, QStringLiteral("as drafted") };
    draft.blocks = { labelled, block(2, 30, 20) };
    const auto directionsNamed = [&](const QString& name) {
        DirectionViewState directions;
        directions.labels
            = { DirectionLabel { codingLabel, name, "", false, true, true, TimeBlockLabel::coding } };
        return directions;
    };
    const QString projectID = Json::uuidText(draft.themes.front().id);
    struct Step {
        const char* name;
        std::function<void(SQLiteZedeRiviRepository&, LocalSQLiteDatabase&)> write;
    };
    const std::vector<Step> steps {
        { "nothing written", [](auto&, auto&) {} },
        { "the direction labels saved here",
            [&](auto& r, auto&) { r.saveDirectionState(directionsNamed(QStringLiteral("named here"))); } },
        { "a label renamed by another connection",
            [&](auto&, auto& db) {
                db.execute(
                    "UPDATE labels SET name = 'elsewhere' WHERE id = ?", { Json::uuidText(codingLabel) });
            } },
        { "a system label renamed by another connection",
            [](auto&, auto& db) { db.execute("UPDATE labels SET name = 'x' WHERE id LIKE 'system-%'"); } },
        { "the profile's zone changed by another connection",
            [](auto&, auto& db) { db.execute("UPDATE profiles SET timezone = 'UTC'"); } },
        { "the calendar's zone changed", [&](auto&, auto&) { zone = QStringLiteral("Europe/Berlin"); } },
        { "the project renamed in the draft", [&](auto&, auto&) { draft.themes.front().name = "renamed"; } },
        { "the project renamed by another connection",
            [&](auto&, auto& db) {
                db.execute("UPDATE projects SET name = 'elsewhere' WHERE id = ?", { projectID });
            } },
        { "the project renamed here",
            [&](auto& r, auto&) {
                r.setProjectName(QStringLiteral("named here"), draft.themes.front().id);
            } },
        { "the project archived by another connection",
            [&](auto&, auto& db) {
                db.execute("UPDATE projects SET is_archived = 1 WHERE id = ?", { projectID });
            } },
        { "nothing written again", [](auto&, auto&) {} },
    };
    for (const Step& step : steps) {
        step.write(*both->changedOnly, *both->changedOnlyRaw);
        step.write(*both->rewriting, *both->rewritingRaw);
        clock = clock.addSecs(61);
        both->changedOnly->saveGeneratedDraft(draft);
        both->rewriting->saveGeneratedDraft(draft);
        for (const QString table :
            { QStringLiteral("profiles"), QStringLiteral("projects"), QStringLiteral("labels") })
            EXPECT_EQ(rowsOf(*both->changedOnlyRaw, table), rowsOf(*both->rewritingRaw, table))
                << step.name << ": " << table.toStdString();
        EXPECT_EQ(both->changedOnly->loadTimeBlocks(rangeFrom, rangeTo),
            both->rewriting->loadTimeBlocks(rangeFrom, rangeTo))
            << step.name;
    }
}

// An unchanged set of inferred focus sessions is not written again; a changed one, or one
// another connection touched, is.
TEST_F(ReusedWorkTest, InferredFocusSessionsAreWrittenOnlyWhenTheyWouldChange)
{
    auto repository = open();
    InferredFocusSession session;
    session.id = QUuid(QStringLiteral("F0000000-0000-0000-0000-000000000001"));
    session.startedAt = dayStart;
    session.endedAt = dayStart.addSecs(1800);
    // One connection for the whole test: closing one checkpoints the log, which other
    // connections see as a change.
    auto db = raw();
    const auto written = [&] {
        return texts(*db, "SELECT updated_at FROM focus_sessions WHERE id = ?", { Json::uuidText(session.id) });
    };
    repository->replaceInferredFocusSessions({ session }, rangeFrom, rangeTo);
    const QStringList first = written();
    ASSERT_EQ(first.size(), 1);

    clock = clock.addSecs(60);
    repository->replaceInferredFocusSessions({ session }, rangeFrom, rangeTo);
    EXPECT_EQ(written(), first) << "unchanged";

    db->execute("DELETE FROM focus_sessions WHERE id = ?", { Json::uuidText(session.id) });
    repository->replaceInferredFocusSessions({ session }, rangeFrom, rangeTo);
    EXPECT_EQ(written().size(), 1) << "deleted elsewhere";

    clock = clock.addSecs(60);
    const QStringList before = written();
    auto longer = session;
    longer.endedAt = longer.endedAt.addSecs(60);
    repository->replaceInferredFocusSessions({ longer }, rangeFrom, rangeTo);
    EXPECT_NE(written(), before) << "changed";
    EXPECT_EQ(repository->loadFocusSessions(rangeFrom, rangeTo).size(), 1u);
}

// Only the inferred sessions that changed are written (a live session's end moves on each
// minute); the file holds the same sessions as where every replacement rewrites the day,
// whatever another connection did meanwhile.
TEST_F(ReusedWorkTest, InferredFocusSessionsWriteOnlyWhatChangedAndLeaveTheSameRows)
{
    const auto both = sideBySide();
    const auto session = [](int n, int startMinute, int endMinute) {
        InferredFocusSession s;
        s.id = QUuid(QStringLiteral("F4000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
        s.startedAt = dayStart.addSecs(startMinute * 60);
        s.endedAt = dayStart.addSecs(endMinute * 60);
        FocusInferenceEvidenceSnapshot evidence;
        evidence.switchCount = 3;
        s.evidence = evidence;
        return s;
    };
    // Every column but the write times, which only tell when a row was last written.
    const auto sessions = [](LocalSQLiteDatabase& db) {
        QStringList rows;
        db.query(QStringLiteral("SELECT id, profile_id, started_at, ended_at, project_id, label, sound_mode,"
                                " linked_block_id, source, metadata_json FROM focus_sessions ORDER BY id"),
            {}, [&](const SQLiteRow& row) {
                QStringList columns;
                for (int c = 0; c < row.columnCount(); ++c)
                    columns << row.text(c).value_or(QStringLiteral("<null>"));
                rows << columns.join(QLatin1Char('|'));
            });
        return rows;
    };
    const auto writtenAt = [](LocalSQLiteDatabase& db, const InferredFocusSession& s) {
        return texts(db, "SELECT updated_at FROM focus_sessions WHERE id = ?", { Json::uuidText(s.id) });
    };
    const InferredFocusSession morning = session(1, 0, 50);
    InferredFocusSession live = session(2, 120, 150);
    struct Step {
        const char* name;
        std::vector<InferredFocusSession> sessions;
        std::function<void(LocalSQLiteDatabase&)> elsewhere;
    };
    const auto grown = [&](int minutes) {
        InferredFocusSession s = live;
        s.endedAt = s.endedAt.addSecs(minutes * 60);
        return s;
    };
    InferredFocusSession otherEvidence = grown(2);
    otherEvidence.evidence->switchCount = 7;
    const std::vector<Step> steps {
        { "first write", { morning, live }, {} },
        { "the live session grew", { morning, grown(1) }, {} },
        { "it grew again", { morning, grown(2) }, {} },
        { "its evidence changed", { morning, otherEvidence }, {} },
        { "a new session", { morning, otherEvidence, session(3, 200, 230) }, {} },
        { "a session went", { otherEvidence, session(3, 200, 230) }, {} },
        { "another connection deleted one",
            { otherEvidence, session(3, 200, 231) },
            [](LocalSQLiteDatabase& db) { db.execute("DELETE FROM focus_sessions WHERE source = 'inferred'"); } },
        { "the same again", { otherEvidence, session(3, 200, 231) }, {} },
        { "none", {}, {} },
    };
    for (const Step& step : steps) {
        if (step.elsewhere) {
            step.elsewhere(*both->changedOnlyRaw);
            step.elsewhere(*both->rewritingRaw);
        }
        const QStringList untouched = step.sessions.empty() ? QStringList() : writtenAt(*both->changedOnlyRaw, step.sessions.front());
        clock = clock.addSecs(61);
        both->changedOnly->replaceInferredFocusSessions(step.sessions, rangeFrom, rangeTo);
        both->rewriting->replaceInferredFocusSessions(step.sessions, rangeFrom, rangeTo);
        EXPECT_EQ(sessions(*both->changedOnlyRaw), sessions(*both->rewritingRaw)) << step.name;
        EXPECT_EQ(both->changedOnly->loadFocusSessions(rangeFrom, rangeTo),
            both->rewriting->loadFocusSessions(rangeFrom, rangeTo))
            << step.name;
        if (std::string(step.name) == "the live session grew" || std::string(step.name) == "it grew again")
            EXPECT_EQ(writtenAt(*both->changedOnlyRaw, morning), untouched) << step.name << ": the unchanged session";
    }
}

// A load of the same range is answered from the last one only while nothing could have
// changed its rows: each write, through this connection or another, is seen by the next load.
TEST_F(ReusedWorkTest, FocusSessionLoadsSeeEveryWriteSinceTheLastLoad)
{
    auto repository = open();
    auto db = raw();
    const auto manual = [](int n, int minutes) {
        return FocusSession(QUuid(QStringLiteral("F1000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))),
            dayStart.addSecs(n * 3600), dayStart.addSecs(n * 3600 + minutes * 60), FocusScene::develop,
            SoundMode::silent, FocusDuration::m45, std::nullopt, 0, false, std::nullopt, std::nullopt);
    };
    InferredFocusSession inferred;
    inferred.id = QUuid(QStringLiteral("F2000000-0000-0000-0000-000000000001"));
    inferred.startedAt = dayStart.addSecs(7200);
    inferred.endedAt = dayStart.addSecs(9000);
    struct Step {
        const char* name;
        std::function<void()> write;
    };
    const std::vector<Step> steps {
        { "nothing written", [] {} },
        { "a manual session saved here", [&] { repository->saveFocusSession(manual(1, 30)); } },
        { "the same session ended later", [&] { repository->saveFocusSession(manual(1, 40)); } },
        { "inferred sessions replaced here", [&] {
             repository->replaceInferredFocusSessions({ inferred }, rangeFrom, rangeTo);
         } },
        { "a session inserted by another connection", [&] {
             db->execute("INSERT INTO focus_sessions (id, profile_id, started_at, ended_at, project_id, label,"
                         " sound_mode, linked_block_id, source, metadata_json, created_at, updated_at)"
                         " SELECT 'F3000000-0000-0000-0000-000000000001', profile_id, ?, ?, NULL, '', 'calm', NULL,"
                         " 'manual', '{}', created_at, updated_at FROM focus_sessions LIMIT 1",
                 { StoredTimestamp::format(dayStart.addSecs(4 * 3600)),
                     StoredTimestamp::format(dayStart.addSecs(5 * 3600)) });
         } },
        { "inferred sessions deleted by another connection",
            [&] { db->execute("DELETE FROM focus_sessions WHERE source = 'inferred'"); } },
    };
    for (const Step& step : steps) {
        step.write();
        SQLiteZedeRiviRepository reference(path(), whole());
        EXPECT_EQ(repository->loadFocusSessions(rangeFrom, rangeTo), reference.loadFocusSessions(rangeFrom, rangeTo))
            << step.name;
        EXPECT_EQ(repository->loadFocusSessions(rangeFrom, rangeTo), reference.loadFocusSessions(rangeFrom, rangeTo))
            << step.name << ", loaded again";
    }
}

// Decoded metadata is kept by its stored bytes: a load must still give what the row holds
// now, whoever changed it, and a row that cannot be decoded fails every load until mended.
TEST_F(ReusedWorkTest, FocusSessionLoadsGiveTheMetadataTheRowsHoldNow)
{
    auto repository = open();
    auto db = raw();
    const QUuid id(QStringLiteral("F0000000-0000-0000-0000-000000000002"));
    const FocusSession session(id, dayStart, dayStart.addSecs(1800), FocusScene::writing, SoundMode::calm,
        FocusDuration::m45, std::nullopt, 0, false, QStringLiteral("first"), std::nullopt);
    repository->saveFocusSession(session);
    const auto intention = [&]() -> std::optional<QString> {
        const auto sessions = repository->loadFocusSessions(rangeFrom, rangeTo);
        if (sessions.size() != 1 || !sessions[0].manualSession())
            return std::nullopt;
        return sessions[0].manualSession()->intention;
    };
    const QString stored = texts(*db, "SELECT metadata_json FROM focus_sessions WHERE id = ?", { Json::uuidText(id) })
                               .value(0);
    EXPECT_EQ(intention(), QStringLiteral("first"));
    db->execute("UPDATE focus_sessions SET metadata_json = json_set(metadata_json, '$.intention', 'second')"
                " WHERE id = ?",
        { Json::uuidText(id) });
    EXPECT_EQ(intention(), QStringLiteral("second")) << "changed by another connection";
    db->execute("UPDATE focus_sessions SET metadata_json = '{' WHERE id = ?", { Json::uuidText(id) });
    EXPECT_ANY_THROW(repository->loadFocusSessions(rangeFrom, rangeTo)) << "undecodable";
    EXPECT_ANY_THROW(repository->loadFocusSessions(rangeFrom, rangeTo)) << "still undecodable";
    db->execute("UPDATE focus_sessions SET metadata_json = ? WHERE id = ?", { stored, Json::uuidText(id) });
    EXPECT_EQ(intention(), QStringLiteral("first")) << "mended";
}

// The kept load of the day re-reads only what generated saves wrote; whatever else happens
// to the rows, their projects or their labels, it gives what a fresh whole load gives.
TEST_F(ReusedWorkTest, DayLoadsSeeEveryWriteSinceTheLastLoad)
{
    auto repository = open();
    auto other = raw();
    const Theme project = dayOf({}).themes.front();
    TimeBlock evening = block(20, -8 * 60, 6 * 60); // from the evening before into the day
    TimeBlock recording = block(5, 300, 0);
    recording.endAt.reset();
    recording.state = TimeBlockState::recording;
    const std::vector<TimeBlock> first { evening, block(1, 0, 30, project), block(2, 30, 20), recording };
    // Opened once and only reading: a connection that opens or closes may commit or
    // checkpoint, which the kept load takes for another writer.
    SQLiteZedeRiviRepository reference(SQLiteZedeRiviRepository::ReadOnly { path() }, whole());
    const auto expectLoadsAgree = [&](const char* step) {
        EXPECT_EQ(repository->loadTimeBlocks(rangeFrom, rangeTo), reference.loadTimeBlocks(rangeFrom, rangeTo))
            << step;
    };
    const auto generated = [](std::vector<TimeBlock> blocks) {
        return [blocks](SQLiteZedeRiviRepository& r, LocalSQLiteDatabase&) { r.saveGeneratedDraft(dayOf(blocks)); };
    };
    TimeBlock extendedRecording = recording;
    extendedRecording.evidence.front().duration = 120;
    TimeBlock retitled = block(2, 30, 20);
    retitled.title = QStringLiteral("renamed");
    TimeBlock reviewed = block(1, 0, 30, project);
    reviewed.isUserEdited = true;
    reviewed.title = QStringLiteral("reviewed");
    struct Step {
        const char* name;
        std::function<void(SQLiteZedeRiviRepository&, LocalSQLiteDatabase&)> write;
    };
    const std::vector<Step> steps {
        { "the first draft", generated(first) },
        { "the same draft again", generated(first) },
        { "the recording block extended", generated({ evening, block(1, 0, 30, project), block(2, 30, 20),
                                               extendedRecording }) },
        { "one retitled, one gone, one new",
            generated({ evening, block(1, 0, 30, project), retitled, block(3, 100, 10), recording }) },
        { "a new block of the start of another",
            generated({ evening, block(1, 0, 30, project), retitled, block(3, 100, 10), block(4, 100, 0),
                recording }) },
        { "a block moved before another of equal start",
            generated({ evening, block(1, 0, 30, project), block(4, 30, 0), retitled, block(3, 100, 10), recording }) },
        { "a block moved out of the day",
            generated({ evening, block(1, 0, 30, project), block(4, 30, 0), retitled, block(3, 60 * 24, 10),
                recording }) },
        { "the evening's block dropped", generated({ block(1, 0, 30, project), retitled, recording }) },
        { "the project renamed",
            [&](auto& r, auto&) {
                auto state = dayOf({ block(1, 0, 30, project), retitled, recording });
                state.themes.front().name = QStringLiteral("Renamed project");
                r.saveGeneratedDraft(state);
            } },
        { "the project renamed through this repository",
            [&](auto& r, auto&) { r.setProjectName(QStringLiteral("Named here"), project.id); } },
        { "a review save of the day",
            [&](auto& r, auto&) { r.save(dayOf({ reviewed, retitled, recording })); } },
        { "a generated save keeping the reviewed block", generated({ reviewed, retitled, extendedRecording }) },
        { "one block updated",
            [&](auto& r, auto&) {
                auto b = retitled;
                b.title = QStringLiteral("updated");
                r.updateTimeBlock(b);
            } },
        { "a row retitled by another connection",
            [](auto&, auto& db) {
                db.execute("UPDATE time_blocks SET title = 'elsewhere' WHERE id = ?",
                    { Json::uuidText(block(2, 0, 0).id) });
            } },
        { "a generated save after it", generated({ reviewed, retitled, recording }) },
        { "a project renamed by another connection",
            [&](auto&, auto& db) {
                db.execute("UPDATE projects SET name = 'elsewhere' WHERE id = ?", { Json::uuidText(project.id) });
            } },
        { "a row deleted by another connection",
            [](auto&, auto& db) {
                db.execute("DELETE FROM time_blocks WHERE id = ?", { Json::uuidText(block(2, 0, 0).id) });
            } },
        { "the last draft once more", generated({ reviewed, retitled, recording }) },
    };
    for (const Step& step : steps) {
        step.write(*repository, *other);
        expectLoadsAgree(step.name);
        // A second load with nothing written in between gives the same again.
        expectLoadsAgree(step.name);
    }
}

// The metadata a generated save wrote is taken as decoded for its bytes only where a read of
// them gives it: a load after each save gives what a fresh read gives, to each text's
// nullness and each number's sign (which only the stored JSON of the blocks tells apart).
TEST_F(ReusedWorkTest, DayLoadsAfterGeneratedSavesGiveTheMetadataAFreshReadGives)
{
    auto repository = open();
    SQLiteZedeRiviRepository reference(SQLiteZedeRiviRepository::ReadOnly { path() }, whole());
    const auto drafted = [](int n, int startMinute) {
        TimeBlock b = block(n, startMinute, 10);
        b.statusText = QString::fromUtf8("已整理");
        b.note = QString::fromUtf8("由今天的真实活动自动整理。");
        b.evidence.front().detail = QStringLiteral("10m");
        b.evidence.front().duration = 600.125;
        return b;
    };
    struct Step {
        const char* name;
        std::function<void(TimeBlock&)> change;
    };
    const std::vector<Step> steps {
        { "as drafted", [](TimeBlock&) {} },
        { "the duration grown", [](TimeBlock& b) { b.evidence.front().duration = 660.5; } },
        { "an empty detail", [](TimeBlock& b) { b.evidence.front().detail = QString(); } },
        { "an empty status", [](TimeBlock& b) { b.statusText = QString(); } },
        { "a duration of -0", [](TimeBlock& b) { b.evidence.front().duration = -0.0; } },
        { "a lone surrogate in the note", [](TimeBlock& b) { b.note = QString(QChar(0xD800)) + "x"; } },
        { "a lone surrogate in the title", [](TimeBlock& b) { b.title = QString(QChar(0xDC00)) + "t"; } },
        { "a custom label and a second project",
            [](TimeBlock& b) {
                b.customLabel = TimeBlockCustomLabel { QUuid("{C0000000-0000-0000-0000-000000000001}"), "Deep" };
                b.secondaryProjectAllocation = TimeBlockProjectAllocation { dayOf({}).themes.front(), 0.25 };
            } },
        { "a suggestion made at a moment with milliseconds",
            [](TimeBlock& b) {
                TimeBlockSuggestion suggestion;
                suggestion.createdAt = b.startAt.addMSecs(250);
                suggestion.expiresAt = suggestion.createdAt.addSecs(600);
                b.suggestion = suggestion;
            } },
        { "merged blocks ending at a moment with milliseconds",
            [&](TimeBlock& b) {
                TimeBlock merged = drafted(30, 0);
                merged.endAt = merged.startAt.addMSecs(1500);
                b.recoverableMergeBlocks = std::vector<TimeBlock> { merged };
            } },
        { "as drafted again", [](TimeBlock&) {} },
    };
    const auto storedForm = [](const std::vector<TimeBlock>& blocks) {
        return Json::write(Json::encode(blocks));
    };
    for (const Step& step : steps) {
        TimeBlock changed = drafted(2, 20);
        step.change(changed);
        repository->saveGeneratedDraft(dayOf({ drafted(1, 0), changed }));
        const auto loaded = repository->loadTimeBlocks(rangeFrom, rangeTo);
        const auto fresh = reference.loadTimeBlocks(rangeFrom, rangeTo);
        EXPECT_EQ(loaded, fresh) << step.name;
        EXPECT_EQ(storedForm(loaded), storedForm(fresh)) << step.name;
    }
}

// The rows a generated save wrote whole are taken as written, placed among the other rows
// of their start (a row of the next day here) by rowid as a read orders them.
TEST_F(ReusedWorkTest, LoadsPlaceRowsASaveWroteAmongOtherRowsOfTheirStart)
{
    auto repository = open();
    SQLiteZedeRiviRepository reference(SQLiteZedeRiviRepository::ReadOnly { path() }, whole());
    const auto nextDayOf = [](std::vector<TimeBlock> blocks) {
        auto state = dayOf(std::move(blocks));
        state.date = state.date.addDays(1);
        return state;
    };
    const int nextDayMinute = 18 * 60 + 20; // 03:20 on 2 March in Shanghai
    auto farDay = dayOf({});
    farDay.date = farDay.date.addDays(5);
    const TimeBlock first = block(1, 0, 30);
    const TimeBlock second = block(2, 30, 20);
    const auto atNextDays = [&](TimeBlock b) {
        b.startAt = dayStart.addSecs(nextDayMinute * 60);
        b.endAt = b.startAt.addSecs(600);
        return b;
    };
    const std::vector<std::pair<const char*, TodayZedeRiviViewState>> saves {
        { "the next day", nextDayOf({ block(20, nextDayMinute, 10) }) },
        { "the day, written after it", dayOf({ first, second }) },
        { "a row the day's save wrote updated to the next day's start", dayOf({ first, atNextDays(second) }) },
        // The next save of the day reads the day's rows (and their rowids) first.
        { "another day", farDay },
        { "a row the day's save read updated to that start", dayOf({ atNextDays(first), second }) },
        { "a row inserted at that start", dayOf({ first, second, atNextDays(block(3, 0, 5)) }) },
    };
    for (const auto& [name, state] : saves) {
        repository->saveGeneratedDraft(state);
        for (const int days : { 1, 2 }) {
            EXPECT_EQ(repository->loadTimeBlocks(rangeFrom, rangeTo.addDays(days)),
                reference.loadTimeBlocks(rangeFrom, rangeTo.addDays(days)))
                << name << ", " << days << " days";
        }
    }
}

// The loads of other ranges (a page's week, a calendar day) between two loads of the day
// keep the day's load, and each kept range still sees every write since it was read.
TEST_F(ReusedWorkTest, LoadsOfSeveralRangesEachSeeEveryWriteSinceTheirLastLoad)
{
    auto repository = open();
    auto other = raw();
    SQLiteZedeRiviRepository reference(SQLiteZedeRiviRepository::ReadOnly { path() }, whole());
    const std::vector<std::pair<QDateTime, QDateTime>> ranges {
        { rangeFrom, rangeTo }, // the day
        { rangeFrom.addDays(-3), rangeFrom.addDays(4) }, // its week
        { dayStart.addSecs(-3600), dayStart.addSecs(23 * 3600) }, // the calendar day
        { dayStart.addSecs(60 * 60), dayStart.addSecs(3 * 3600) }, // a stretch inside it
    };
    const auto generated = [](std::vector<TimeBlock> blocks) {
        return [blocks](SQLiteZedeRiviRepository& r, LocalSQLiteDatabase&) { r.saveGeneratedDraft(dayOf(blocks)); };
    };
    TimeBlock recording = block(5, 300, 0);
    recording.endAt.reset();
    recording.state = TimeBlockState::recording;
    TimeBlock extended = recording;
    extended.evidence.front().duration = 120;
    TimeBlock retitled = block(2, 30, 20);
    retitled.title = QStringLiteral("renamed");
    struct Step {
        const char* name;
        std::function<void(SQLiteZedeRiviRepository&, LocalSQLiteDatabase&)> write;
    };
    const std::vector<Step> steps {
        { "the first draft", generated({ block(1, 0, 30), block(2, 30, 20), block(3, 90, 60), recording }) },
        { "the recording block extended",
            generated({ block(1, 0, 30), block(2, 30, 20), block(3, 90, 60), extended }) },
        { "one retitled, one moved out of the stretch",
            generated({ block(1, 0, 30), retitled, block(3, 200, 60), extended }) },
        { "a review save of the day",
            [&](auto& r, auto&) { r.save(dayOf({ block(1, 0, 30), retitled, recording })); } },
        { "a generated save after it", generated({ block(1, 0, 30), retitled, block(4, 120, 10), extended }) },
        { "a row retitled by another connection",
            [](auto&, auto& db) {
                db.execute("UPDATE time_blocks SET title = 'elsewhere' WHERE id = ?",
                    { Json::uuidText(block(4, 0, 0).id) });
            } },
        { "a block gone", generated({ block(1, 0, 30), block(4, 120, 10), extended }) },
    };
    for (const Step& step : steps) {
        step.write(*repository, *other);
        // Every range in turn, twice: each load of one sits between loads of the others.
        for (int round = 0; round < 2; ++round) {
            for (const auto& [from, to] : ranges)
                EXPECT_EQ(repository->loadTimeBlocks(from, to), reference.loadTimeBlocks(from, to))
                    << step.name << " " << from.toString(Qt::ISODate).toStdString();
        }
    }
}

// A kept range is served without reading its rows again: a change the repository cannot
// see (a trigger's, fired by a statement naming another table) stays unseen while the
// day's load is kept across the loads of other ranges, and shows once another
// connection writes or the kept ranges outnumber what is kept.
TEST_F(ReusedWorkTest, ADayLoadKeptAcrossLoadsOfOtherRangesIsNotReadAgain)
{
    auto repository = open();
    auto other = raw();
    other->executeBatch(QStringLiteral("CREATE TRIGGER unseen AFTER INSERT ON activity_events BEGIN"
                                       " UPDATE time_blocks SET title = 'unseen'; END;"));
    repository->saveGeneratedDraft(dayOf({ block(1, 0, 30), block(2, 30, 20) }));
    const auto day = repository->loadTimeBlocks(rangeFrom, rangeTo);
    ASSERT_EQ(day.size(), 2u);
    const auto week = [&] { return repository->loadTimeBlocks(rangeFrom.addDays(-3), rangeFrom.addDays(4)); };
    const auto calendarDay
        = [&] { return repository->loadTimeBlocks(dayStart.addSecs(-3600), dayStart.addSecs(23 * 3600)); };
    EXPECT_EQ(week(), day);
    EXPECT_EQ(calendarDay(), day);
    repository->appendActivityEvent(event(1, 0, 5));
    // The file's rows now read "unseen"; the kept loads still give what they read.
    EXPECT_EQ(repository->loadTimeBlocks(rangeFrom, rangeTo), day);
    EXPECT_EQ(week(), day);
    EXPECT_EQ(calendarDay(), day);

    const auto titles = [](const std::vector<TimeBlock>& blocks) {
        QStringList result;
        for (const TimeBlock& b : blocks)
            result << b.title;
        return result;
    };
    other->execute(QStringLiteral("UPDATE time_blocks SET title = 'elsewhere' WHERE id = ?"),
        { Json::uuidText(block(2, 0, 0).id) });
    EXPECT_EQ(titles(repository->loadTimeBlocks(rangeFrom, rangeTo)),
        (QStringList { QStringLiteral("unseen"), QStringLiteral("elsewhere") }));
    EXPECT_EQ(titles(week()), (QStringList { QStringLiteral("unseen"), QStringLiteral("elsewhere") }));

    // Seen by what reads the rows again, and by nothing kept.
    repository->appendActivityEvent(event(2, 5, 10));
    EXPECT_EQ(titles(calendarDay()), (QStringList { QStringLiteral("unseen"), QStringLiteral("unseen") }));
    EXPECT_EQ(titles(repository->loadTimeBlocks(rangeFrom, rangeTo)),
        (QStringList { QStringLiteral("unseen"), QStringLiteral("elsewhere") }));
    // Beyond the ranges it keeps, the least recently loaded one is read again.
    for (int hour = 0; hour < static_cast<int>(TimeBlockLoadCache::entryCapacity); ++hour)
        repository->loadTimeBlocks(dayStart.addSecs(hour * 3600), dayStart.addSecs((hour + 1) * 3600));
    EXPECT_EQ(titles(repository->loadTimeBlocks(rangeFrom, rangeTo)),
        (QStringList { QStringLiteral("unseen"), QStringLiteral("unseen") }));
}

} // namespace

// The kept correction signals serve the minute's reads while only generated saves of
// unedited rows were written; every other write, a later start of the window and another
// connection's commit give what a fresh whole read gives.
TEST_F(ReusedWorkTest, CorrectionSignalReadsSeeEveryWriteSinceTheLastRead)
{
    auto repository = open();
    auto other = raw();
    const Theme project = dayOf({}).themes.front();
    SQLiteZedeRiviRepository reference(SQLiteZedeRiviRepository::ReadOnly { path() }, whole());
    QDateTime since = dayStart.addDays(-14);
    const auto expectReadsAgree = [&](const char* step) {
        // The minute's refresh loads the day's blocks before the signals.
        EXPECT_EQ(repository->loadTimeBlocks(rangeFrom, rangeTo), reference.loadTimeBlocks(rangeFrom, rangeTo))
            << step;
        EXPECT_EQ(repository->loadCorrectionSignals(since, 100), reference.loadCorrectionSignals(since, 100)) << step;
        EXPECT_EQ(repository->loadCorrectionSignals(since, 1), reference.loadCorrectionSignals(since, 1)) << step;
    };
    const auto corrected = [&](int n, int startMinute, const QString& detail) {
        TimeBlock b = block(n, startMinute, 30, project);
        b.isUserEdited = true;
        b.evidence.push_back({ QUuid(QStringLiteral("EC000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))),
            EvidenceKind::userCorrection, QString::fromUtf8("改名"), detail, 0.0 });
        return b;
    };
    const auto generated = [](std::vector<TimeBlock> blocks) {
        return [blocks](SQLiteZedeRiviRepository& r, LocalSQLiteDatabase&) { r.saveGeneratedDraft(dayOf(blocks)); };
    };
    const auto later = [&](int minutes) { clock = clock.addSecs(minutes * 60); };
    TimeBlock recording = block(5, 300, 0);
    recording.endAt.reset();
    recording.state = TimeBlockState::recording;
    TimeBlock extended = recording;
    extended.evidence.front().duration = 120;
    const TimeBlock first = corrected(1, 0, QStringLiteral("a -> b"));
    const TimeBlock second = corrected(2, 60, QStringLiteral("c -> d"));
    TimeBlock moved = second;
    moved.endAt = moved.endAt->addSecs(600);
    struct Step {
        const char* name;
        std::function<void(SQLiteZedeRiviRepository&, LocalSQLiteDatabase&)> write;
    };
    const std::vector<Step> steps {
        { "a review save with two corrected blocks",
            [&](auto& r, auto&) { r.save(dayOf({ first, second, block(3, 120, 10), recording })); } },
        { "the minute's generated save", generated({ first, second, block(3, 120, 10), extended }) },
        { "the same generated save again", generated({ first, second, block(3, 120, 10), extended }) },
        { "an unedited block retitled and a new one",
            [&](auto& r, auto& db) {
                TimeBlock retitled = block(3, 120, 10);
                retitled.title = QStringLiteral("renamed");
                generated({ first, second, retitled, block(4, 200, 10), extended })(r, db);
            } },
        { "a generated save moving a corrected block's end",
            [&](auto& r, auto& db) { generated({ first, moved, block(4, 200, 10), extended })(r, db); } },
        { "the window's start past the first block's update", [&](auto&, auto&) { since = clock.addSecs(-1); } },
        { "a generated save after the start moved", generated({ first, moved, block(4, 200, 10), recording }) },
        { "a generated save moving the end of a corrected block outside the window",
            [&](auto& r, auto& db) {
                TimeBlock firstMoved = first;
                firstMoved.endAt = firstMoved.endAt->addSecs(300);
                generated({ firstMoved, moved, block(4, 200, 10), recording })(r, db);
            } },
        { "the project renamed through this repository",
            [&](auto& r, auto&) { r.setProjectName(QStringLiteral("Named here"), project.id); } },
        { "one block updated",
            [&](auto& r, auto&) {
                TimeBlock b = first;
                b.title = QStringLiteral("updated");
                r.updateTimeBlock(b);
            } },
        { "a corrected row retitled by another connection",
            [&](auto&, auto& db) {
                db.execute("UPDATE time_blocks SET title = 'elsewhere', updated_at = ? WHERE id = ?",
                    { StoredTimestamp::format(clock), Json::uuidText(second.id) });
            } },
        { "a generated save after it", generated({ first, moved, block(4, 200, 10), extended }) },
        { "a corrected row deleted by another connection",
            [&](auto&, auto& db) { db.execute("DELETE FROM time_blocks WHERE id = ?", { Json::uuidText(second.id) }); } },
        { "the last draft once more", generated({ first, block(4, 200, 10), extended }) },
    };
    for (const Step& step : steps) {
        later(5);
        step.write(*repository, *other);
        expectReadsAgree(step.name);
        // A second read with nothing written in between gives the same again.
        expectReadsAgree(step.name);
    }
}
