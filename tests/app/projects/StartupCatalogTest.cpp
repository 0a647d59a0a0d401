#include "../timeline/StoreFixture.h"

#include "app/projects/ProjectsStore.h"
#include "app/timeline/ProjectCreationRules.h"
#include "app/timeline/TimelineStore.h"

#include "core/Json.h"
#include "core/StoredTimestamp.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

// The project catalog of a store that just started, over the real store and a database file:
// it is read on a thread of its own after the start-up, yet every reader gets what a load at
// its place in the start-up gives, and a failure is published as that load publishes it.

namespace {

constexpr int landingTimeout = 20000; // a loaded machine

class StartupCatalog : public StoreOnDisk {
protected:
    Theme alpha;
    Theme gamma;
    QString pastMetadata; // the month-old block's stored metadata

    // Two projects, one block of each today and, a month back, one that names gamma as its
    // secondary project, all in the file; then a new store starts on it.
    void SetUp() override
    {
        start();
        loadToday();
        alpha = *store->timeline().createProject(QStringLiteral("Alpha"), ThemeColorToken::focus);
        gamma = *store->timeline().createProject(QStringLiteral("Gamma"), ThemeColorToken::research);
        TimeBlock today = Review::Block(QStringLiteral("today"), Review::at(9, 0), Review::at(10, 0)).theme(alpha);
        auto day = store->timeline().todayFlow();
        day.blocks = { today };
        openRepository()->save(day);
        openRepository()->save(pastDay());
        store.reset();
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.query(QStringLiteral("SELECT metadata_json FROM time_blocks WHERE id = ?"), { pastID() },
            [&](const SQLiteRow& row) { pastMetadata = row.text(0).value_or(QString()); });
        ASSERT_FALSE(pastMetadata.isEmpty());
    }

    static QString pastID() { return Json::uuidText(Review::id(QStringLiteral("past"))); }

    TodayZedeRiviViewState pastDay() const
    {
        TodayZedeRiviViewState past = Review::day({});
        past.date = past.date.addDays(-30);
        past.now = past.date.addSecs(20 * 3600);
        past.timeRange = ZedeRiviDayBoundary::range(past.date, Review::shanghai()).closed();
        TimeBlock shared = Review::Block(QStringLiteral("past"), past.date.addSecs(10 * 3600),
            past.date.addSecs(11 * 3600), TimeBlockState::confirmed)
                               .theme(alpha);
        shared.secondaryProjectAllocation = TimeBlockProjectAllocation { gamma, 0.4 };
        past.themes = { alpha, gamma };
        past.blocks = { shared };
        return past;
    }
    void setPastMetadata(const QString& text)
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.execute(QStringLiteral("UPDATE time_blocks SET metadata_json = ? WHERE id = ?"), { text, pastID() });
    }
    void breakPastBlockMetadata() { setPastMetadata(QStringLiteral("{\"evidence\": [")); }

    qint64 logSize() const { return QFileInfo(path + QStringLiteral("-wal")).size(); }
};

} // namespace

TEST_F(StartupCatalog, EveryReaderGetsWhatALoadAtItsPlaceGives)
{
    const auto expected = openRepository()->loadProjectCatalog();
    ASSERT_EQ(expected.size(), 2u);
    // Gamma's activity comes from the month-old block alone.
    ASSERT_TRUE(expected[1].lastActivityAt.has_value());

    struct Case {
        const char* reader;
        std::function<void()> read;
    };
    const std::vector<Case> cases {
        { "the catalog at once", [] {} },
        { "after it landed",
            [this] {
                QSignalSpy landed(&store->projects(), &ProjectsStore::projectCatalogChanged);
                QTRY_COMPARE_WITH_TIMEOUT(landed.count(), 1, landingTimeout);
            } },
        { "the new-project colour", [this] {
             // The third project gets the colour the two stored ones leave.
             EXPECT_EQ(store->timeline().suggestedProjectColor(),
                 ProjectCreationRules::suggestedColor({ ThemeColorToken::focus, ThemeColorToken::research }));
         } },
        { "storage closed at once",
            [this] {
                store->closeStorage();
                // The catalog's own connection did not hold the log back.
                EXPECT_EQ(logSize(), 0);
            } },
    };
    for (const Case& c : cases) {
        start();
        // Written after the start-up's load took its place: not in what it gives.
        openRepository()->setProjectName(QStringLiteral("Alpha later"), alpha.id);
        c.read();
        EXPECT_EQ(store->projects().projectCatalog(), expected) << c.reader;
        EXPECT_TRUE(store->persistenceState().isActive()) << c.reader;
        store.reset();
        openRepository()->setProjectName(QStringLiteral("Alpha"), alpha.id);
    }

    // An operation at once finds its project; it and a later reload read the file as it is now.
    start();
    openRepository()->setProjectName(QStringLiteral("Alpha later"), alpha.id);
    ASSERT_TRUE(store->projects().setProjectColor(gamma.id, ThemeColorToken::lime));
    EXPECT_EQ(store->projects().projectCatalog(), openRepository()->loadProjectCatalog());
    EXPECT_EQ(store->projects().projectCatalog().front().name, QStringLiteral("Alpha later"));
    EXPECT_EQ(store->projects().projectCatalog().back().colorToken, ThemeColorToken::lime);
}

TEST_F(StartupCatalog, AFailingLoadPublishesItsErrorAsALoadInPlaceDoes)
{
    breakPastBlockMetadata();
    start();
    QTRY_VERIFY_WITH_TIMEOUT(store->persistenceState().isSaveFailed(), landingTimeout);
    const QString message = store->persistenceState().message;
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(store->projects().projectCatalog().empty());

    // The same load run in place fails with the same published error ...
    EXPECT_FALSE(store->projects().reloadProjectCatalog());
    EXPECT_EQ(store->persistenceState().message, message);
    // ... and once the file reads again, its success clears it.
    setPastMetadata(pastMetadata);
    EXPECT_TRUE(store->projects().reloadProjectCatalog());
    EXPECT_TRUE(store->persistenceState().isActive());
    EXPECT_EQ(store->projects().projectCatalog().size(), 2u);

    // Read before it lands, the failure is there as soon as the catalog is.
    store.reset();
    breakPastBlockMetadata();
    start();
    EXPECT_TRUE(store->projects().projectCatalog().empty());
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_EQ(store->persistenceState().message, message);
}

// A failure reported later in the start-up is published over the catalog's when the catalog
// loads in place, and the catalog's shows once that one clears: so it goes when the catalog
// lands after it.
TEST_F(StartupCatalog, ALaterStartupFailureStaysTheOnePublished)
{
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.execute(QStringLiteral("INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at,"
                                  " metadata_json, created_at) VALUES (?, 'local-profile', 'appActive', ?, ?, '{}', ?)"),
            { Json::uuidText(Review::id(QStringLiteral("unreadable event"))), StoredTimestamp::format(Review::at(8, 0)),
                QStringLiteral("2025-03-05 08:30:00"), StoredTimestamp::format(Review::at(8, 0)) });
    }
    start();
    store->projects().finishProjectCatalogLoad();
    ASSERT_TRUE(store->persistenceState().isSaveFailed());
    const QString eventsFailure = store->persistenceState().message;
    store.reset();

    breakPastBlockMetadata();
    start();
    store->projects().finishProjectCatalogLoad();
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_EQ(store->persistenceState().message, eventsFailure);
    EXPECT_TRUE(store->projects().projectCatalog().empty());

    // Once today's events read again, the catalog's failure is the one left waiting.
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.execute(QStringLiteral("UPDATE activity_events SET ended_at = ? WHERE id = ?"),
            { StoredTimestamp::format(Review::at(8, 30)), Json::uuidText(Review::id(QStringLiteral("unreadable event"))) });
    }
    store->timeline().reloadCapturedActivityEvents(clock);
    ASSERT_TRUE(store->persistenceState().isSaveFailed());
    const QString catalogFailure = store->persistenceState().message;
    EXPECT_NE(catalogFailure, eventsFailure);
    EXPECT_FALSE(store->projects().reloadProjectCatalog());
    EXPECT_EQ(store->persistenceState().message, catalogFailure);
}
