#include "StoreTestSupport.h"

#include "app/timeline/ZedeRiviPresentationClock.h"
#include "capture/ActivitySampler.h"
#include "capture/CapturedEventMetadata.h"

#include <algorithm>
#include <cmath>

// Where captured time begins and ends when the user stops giving input, and when the program
// itself stops running for a while: through the store's capture, read back from the file.

namespace {

class StoreCaptureGapsTest : public StoreFixture {
public:
    // A store whose sampler sees `front` and the time since `lastInput`, as the desktop's would.
    std::unique_ptr<AppStore> startCapturing()
    {
        AppStore::Environment e = environment();
        e.sample = [this](const QDateTime& at, double threshold, bool) -> ActivitySample {
            const double idle = lastInput.msecsTo(at) / 1000.0;
            ActivitySnapshot s;
            s.access = ActivityCaptureAccess::available;
            s.idleSeconds = idle;
            if (idle >= threshold) {
                s.identity = ActivityIdentity { CapturedActivityEventType::idle, ActivitySampler::idleAppName };
                s.suggestedStartAt = at.addMSecs(-std::llround(idle * 1000));
                s.appName = ActivitySampler::idleAppName;
                s.metadata = CapturedEventMetadata::idleSample(threshold);
                return s;
            }
            s.identity = ActivityIdentity { CapturedActivityEventType::appActive, front, front.toLower(),
                QStringLiteral("notes.md"), std::nullopt, std::nullopt };
            s.suggestedStartAt = at;
            s.appName = front;
            s.bundleId = front.toLower();
            s.windowTitle = QStringLiteral("notes.md");
            return s;
        };
        e.browserSocketPath.reset();
        return std::make_unique<AppStore>(std::move(e));
    }

    // A case of its own: no file left by the case before, the clock at `start`, the user giving
    // input there in `front`, and a store capturing.
    std::unique_ptr<AppStore> startCapturingAfresh(const QDateTime& start)
    {
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(databasePath() + QLatin1String(suffix));
        clock = start;
        lastInput = clock;
        return startCapturing();
    }

    // Ticks every `step` seconds up to `until`; input keeps coming while `typing`.
    void runUntil(AppStore& store, const QDateTime& until, bool typing, int step = 5)
    {
        while (clock.addSecs(step) <= until) {
            clock = clock.addSecs(step);
            if (typing)
                lastInput = clock.addMSecs(-400);
            store.timeline().activityCaptureService()->captureNow();
        }
    }

    std::vector<CapturedActivityEvent> storedEvents()
    {
        SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
        auto events = repository.loadActivityEvents(clock.addDays(-1), clock.addDays(1));
        std::sort(events.begin(), events.end(), [](const CapturedActivityEvent& a, const CapturedActivityEvent& b) {
            return a.startedAt < b.startedAt;
        });
        return events;
    }

    static void expectNoOverlap(const std::vector<CapturedActivityEvent>& events)
    {
        for (size_t i = 1; i < events.size(); ++i)
            EXPECT_LE(events[i - 1].endedAt.value_or(events[i - 1].startedAt), events[i].startedAt);
    }

    QString front = QStringLiteral("Editor");
    QDateTime lastInput = clock;
};

// The window that came to the front after the last input gets none of the time away, and
// the one before it ends at that input, however close the switch came after it.
TEST_F(StoreCaptureGapsTest, AnAwayStartsAtTheLastInput)
{
    struct Case {
        const char* name;
        int inputBeforeSwitchMs; // the last input, before the tick that saw the switch
        bool inputInNewWindow; // the last input was given in the window switched to, later
    };
    for (const Case& c : { Case { "input 1.2 s before the switch", 1200, false },
             Case { "input 4.8 s before the switch", 4800, false },
             Case { "input in the new window after the switch", 0, true } }) {
        SCOPED_TRACE(c.name);
        front = QStringLiteral("Editor");
        auto store = startCapturingAfresh(QDateTime(QDate(2026, 3, 5), QTime(14, 40), Qt::UTC));
        runUntil(*store, clock.addSecs(6 * 60), true);
        lastInput = clock.addMSecs(5000 - c.inputBeforeSwitchMs);
        front = QStringLiteral("Terminal");
        const QDateTime switchTick = clock.addSecs(5);
        runUntil(*store, switchTick, false);
        if (c.inputInNewWindow) {
            runUntil(*store, switchTick.addSecs(10), false);
            lastInput = switchTick.addSecs(12);
        }
        runUntil(*store, clock.addSecs(11 * 60), false);

        const auto events = storedEvents();
        expectNoOverlap(events);
        const auto idle = std::find_if(events.begin(), events.end(),
            [](const CapturedActivityEvent& e) { return e.eventType == CapturedActivityEventType::idle; });
        ASSERT_NE(idle, events.end());
        EXPECT_EQ(idle->startedAt, lastInput);
        ASSERT_NE(idle, events.begin());
        const CapturedActivityEvent& before = *(idle - 1);
        EXPECT_EQ(before.endedAt, lastInput);
        // The window switched to keeps only the time up to the last input, if it had any.
        EXPECT_EQ(before.appName, c.inputInNewWindow ? QStringLiteral("Terminal") : QStringLiteral("Editor"));
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                      [](const CapturedActivityEvent& e) { return e.appName == QStringLiteral("Terminal"); }),
            c.inputInNewWindow ? 1 : 0);
        store.reset();
    }
}

// Samples far apart mean the program did not run in between (stopped, or a sleep not seen):
// the open activity ends at the last sample that saw it and nobody gets the stretch, whether
// the same window, another one or an away follows. Six periods apart is still running.
TEST_F(StoreCaptureGapsTest, AStretchWithoutSamplesBelongsToNobody)
{
    struct Case {
        const char* name;
        int silenceSeconds;
        QString frontAfter;
        bool awayAfter;
        bool isGap;
    };
    for (const Case& c : { Case { "same window after 2 minutes", 120, QStringLiteral("Editor"), false, true },
             Case { "another window after 2 minutes", 120, QStringLiteral("Terminal"), false, true },
             Case { "an away after 10 minutes", 600, QStringLiteral("Editor"), true, true },
             Case { "same window after six periods", 30, QStringLiteral("Editor"), false, false } }) {
        SCOPED_TRACE(c.name);
        front = QStringLiteral("Editor");
        auto store = startCapturingAfresh(QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC));
        runUntil(*store, clock.addSecs(3 * 60), true);
        const QDateTime lastSeen = clock;
        const QDateTime resumed = clock.addSecs(c.silenceSeconds);
        front = c.frontAfter;
        if (!c.awayAfter)
            lastInput = resumed.addMSecs(-400);
        runUntil(*store, resumed, false, c.silenceSeconds);
        runUntil(*store, resumed.addSecs(60), !c.awayAfter);

        const auto events = storedEvents();
        expectNoOverlap(events);
        if (!c.isGap) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].endedAt, clock);
            store.reset();
            continue;
        }
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].appName, QStringLiteral("Editor"));
        EXPECT_EQ(events[0].endedAt, lastSeen);
        EXPECT_EQ(events[1].startedAt, resumed);
        EXPECT_EQ(events[1].eventType,
            c.awayAfter ? CapturedActivityEventType::idle : CapturedActivityEventType::appActive);
        EXPECT_EQ(events[1].appName, c.awayAfter ? ActivitySampler::idleAppName : c.frontAfter);
        store.reset();
    }
}

// The top panel asks at once when the user comes back, before the next minute's redraft: the
// answer still covers the away up to the return, where the next activity begins.
TEST_F(StoreCaptureGapsTest, AnAwayAnsweredAtTheReturnCoversTheWholeAway)
{
    auto store = startCapturing();
    runUntil(*store, clock.addSecs(5 * 60), true);
    runUntil(*store, clock.addSecs(10 * 60), false);
    // The return comes on the tick after a redraft, so the next one is a minute away.
    const QtMessageHandler previous = qInstallMessageHandler(countFullRefreshes);
    for (const int before = fullRefreshesLogged; fullRefreshesLogged == before;)
        runUntil(*store, clock.addSecs(5), false);
    qInstallMessageHandler(previous);
    const auto open = [&]() -> std::optional<TimeBlock> {
        for (const TimeBlock& b : store->timeline().todayFlow().blocks) {
            if (b.state == TimeBlockState::idle && !b.endAt)
                return b;
        }
        return std::nullopt;
    }();
    ASSERT_TRUE(open);

    const QDateTime back = clock.addSecs(5);
    lastInput = back.addMSecs(-400);
    runUntil(*store, back, true);
    store->timeline().classifyIdleBlock(open->id, QStringLiteral("吃饭"));

    const auto events = storedEvents();
    const auto away = std::find_if(events.begin(), events.end(),
        [](const CapturedActivityEvent& e) { return e.eventType == CapturedActivityEventType::idle; });
    ASSERT_NE(away, events.end());
    ASSERT_EQ(away->endedAt, back);
    SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
    const auto blocks = repository.loadTimeBlocks(clock.addDays(-1), clock.addDays(1));
    const auto answered = std::find_if(
        blocks.begin(), blocks.end(), [&](const TimeBlock& b) { return b.id == open->id; });
    ASSERT_NE(answered, blocks.end());
    EXPECT_EQ(answered->title, QStringLiteral("吃饭"));
    EXPECT_EQ(answered->startAt, away->startedAt);
    EXPECT_EQ(answered->endAt, back);
}

// Quit while away with no one at the machine (a logout, say): the program saw no return, so
// until it sees one the away is not asked about. Back the same day, the away is asked about again as the block it was before the
// quit, and the day overview counts it as it did then.
TEST_F(StoreCaptureGapsTest, QuitWhileAwayAndBackTheSameDayTheAwayCountsAgain)
{
    const auto overview = [](AppStore& store) {
        return store.timeline().zedeRiviPresentationClock().daySummaryProjection().recordedSeconds;
    };
    const auto openAway = [](AppStore& store) -> std::optional<TimeBlock> {
        for (const TimeBlock& b : store.timeline().todayFlow().blocks) {
            if (b.state == TimeBlockState::idle)
                return b;
        }
        return std::nullopt;
    };
    const auto quit = [&](std::unique_ptr<AppStore>& store) {
        store->timeline().activityCaptureService()->stopCurrentEvent(clock);
        store->timeline().closeRecordingAtQuit(clock);
        store->closeStorage();
        store.reset();
    };
    for (const int minutesAway : { 2, 20 }) { // joined with an away after the start, or not
        SCOPED_TRACE(minutesAway);
        auto store = startCapturingAfresh(QDateTime(QDate(2026, 3, 5), QTime(1, 0), Qt::UTC));
        runUntil(*store, clock.addSecs(15 * 60), true);
        runUntil(*store, clock.addSecs(35 * 60), false);
        const auto live = openAway(*store);
        ASSERT_TRUE(live);
        ASSERT_FALSE(live->endAt);
        const double counted = overview(*store);
        EXPECT_GE(counted, 50 * 60 - 60);
        const QDateTime quitAt = clock;
        quit(store);

        clock = clock.addSecs(minutesAway * 60);
        lastInput = clock;
        store = startCapturing();
        runUntil(*store, clock.addSecs(15), true);
        const auto asked = openAway(*store);
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->id, live->id);
        EXPECT_EQ(asked->startAt, live->startAt);
        EXPECT_EQ(asked->endAt, quitAt);
        EXPECT_GE(overview(*store), counted + 15);
        const double back = overview(*store);
        quit(store);
        store = startCapturing();
        EXPECT_EQ(overview(*store), back) << "the next start shows the same";
        quit(store);
    }
}

// The user quits after an away: the quit itself is the return. The next start, before any input,
// asks about the away as the block it was and the day overview counts what it counted before
// the quit; the return writes no block of its own.
TEST_F(StoreCaptureGapsTest, QuitByTheUserAfterAnAwayIsTheReturn)
{
    auto store = startCapturingAfresh(QDateTime(QDate(2026, 3, 5), QTime(1, 0), Qt::UTC));
    runUntil(*store, clock.addSecs(15 * 60), true);
    runUntil(*store, clock.addSecs(35 * 60), false);
    const auto awayBlock = [](AppStore& s) -> std::optional<TimeBlock> {
        for (const TimeBlock& b : s.timeline().todayFlow().blocks) {
            if (b.state == TimeBlockState::idle)
                return b;
        }
        return std::nullopt;
    };
    const auto overview = [](AppStore& s) {
        return s.timeline().zedeRiviPresentationClock().daySummaryProjection().recordedSeconds;
    };
    const auto live = awayBlock(*store);
    ASSERT_TRUE(live);
    const double counted = overview(*store);

    // Ctrl+Q two seconds after the last tick.
    clock = clock.addSecs(2);
    lastInput = clock.addMSecs(-150);
    const QDateTime quitAt = clock;
    store->timeline().sampleAtUserQuit();
    store->timeline().activityCaptureService()->stopCurrentEvent(clock);
    store->timeline().closeRecordingAtQuit(clock);
    store->closeStorage();
    store.reset();

    const auto events = storedEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back().eventType, CapturedActivityEventType::appActive);
    EXPECT_EQ(events.back().startedAt, quitAt);
    EXPECT_EQ(events[events.size() - 2].eventType, CapturedActivityEventType::idle);
    EXPECT_EQ(events[events.size() - 2].endedAt, quitAt);

    // Started again three minutes later with no input since: its first sample is away too.
    clock = clock.addSecs(3 * 60);
    store = startCapturing();
    const auto asked = awayBlock(*store);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->id, live->id);
    EXPECT_EQ(asked->startAt, live->startAt);
    EXPECT_EQ(asked->endAt, quitAt);
    EXPECT_GE(overview(*store), counted);
    for (const TimeBlock& b : store->timeline().todayFlow().blocks)
        EXPECT_TRUE(!b.endAt || *b.endAt > b.startAt) << "no block where no time passed: " << b.title.toStdString();
    store->closeStorage();
}

// Four minutes of work between two aways stay in the time flow and the file while the second
// away forms: from the moment the idle event starts until it is long enough to be asked about.
TEST_F(StoreCaptureGapsTest, WorkBetweenTwoAwaysStaysWhileTheSecondForms)
{
    auto store = startCapturing();
    runUntil(*store, clock.addSecs(20 * 60), true);
    runUntil(*store, clock.addSecs(10 * 60), false);
    front = QStringLiteral("Terminal");
    const QDateTime back = clock.addSecs(5);
    lastInput = back.addMSecs(-400);
    runUntil(*store, clock.addSecs(4 * 60), true);
    const QDateTime stopped = lastInput;

    const auto holdsTheWork = [&](const std::vector<TimeBlock>& blocks) {
        return std::any_of(blocks.begin(), blocks.end(), [&](const TimeBlock& b) {
            return b.state != TimeBlockState::idle && b.startAt <= back && b.endAt.value_or(clock) >= stopped;
        });
    };
    bool awayAsked = false;
    while (!awayAsked) {
        ASSERT_LT(clock, stopped.addSecs(15 * 60)) << "the second away is never drafted";
        runUntil(*store, clock.addSecs(5), false);
        const auto& shown = store->timeline().todayFlow().blocks;
        ASSERT_TRUE(holdsTheWork(shown)) << "shown, " << stopped.secsTo(clock) << " s after the last input";
        SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
        ASSERT_TRUE(holdsTheWork(repository.loadTimeBlocks(clock.addDays(-1), clock.addDays(1))))
            << "stored, " << stopped.secsTo(clock) << " s after the last input";
        awayAsked = std::any_of(shown.begin(), shown.end(),
            [&](const TimeBlock& b) { return b.state == TimeBlockState::idle && b.startAt >= stopped; });
    }
}

// The status bar says 记录中 while today's recording block exists. After a start, after a
// return from an away and after storage comes back from a failure, the block is there from the
// second sample of the activity on (the first is an instant, too short to draft), not only
// from the next minute's redraft.
TEST_F(StoreCaptureGapsTest, TheRecordingBlockExistsWhileCaptureRecords)
{
    const auto failWrites = [&](bool failing) {
        LocalSQLiteDatabase db(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(failing
                ? QStringLiteral("CREATE TRIGGER full_insert BEFORE INSERT ON activity_events BEGIN "
                                 "SELECT RAISE(ABORT, 'database or disk is full'); END;"
                                 "CREATE TRIGGER full_update BEFORE UPDATE ON activity_events BEGIN "
                                 "SELECT RAISE(ABORT, 'database or disk is full'); END;")
                : QStringLiteral("DROP TRIGGER full_insert; DROP TRIGGER full_update;"));
    };
    // Ticks for a minute of work and names the ticks, counted from the first, without a block.
    const auto blankTicks = [&](AppStore& store) {
        std::vector<int> blank;
        for (int n = 0; n < 12; ++n) {
            if (n > 0)
                runUntil(store, clock.addSecs(5), true);
            if (!store.timeline().currentRecordingBlock())
                blank.push_back(n);
        }
        return blank;
    };
    const std::vector<int> firstOnly { 0 };

    auto store = startCapturing();
    EXPECT_EQ(blankTicks(*store), firstOnly) << "after the start";
    runUntil(*store, clock.addSecs(5 * 60), true);

    runUntil(*store, clock.addSecs(10 * 60), false);
    // Back on the tick after a redraft, so the next one is a minute away.
    const QtMessageHandler previous = qInstallMessageHandler(countFullRefreshes);
    for (const int before = fullRefreshesLogged; fullRefreshesLogged == before;)
        runUntil(*store, clock.addSecs(5), false);
    qInstallMessageHandler(previous);
    lastInput = clock.addSecs(4);
    runUntil(*store, clock.addSecs(5), true);
    EXPECT_EQ(blankTicks(*store), firstOnly) << "back from an away";

    failWrites(true);
    front = QStringLiteral("Terminal");
    runUntil(*store, clock.addSecs(2 * 60), true);
    ASSERT_TRUE(store->timeline().activityCaptureStatus().lastError);
    failWrites(false);
    runUntil(*store, clock.addSecs(5), true);
    ASSERT_FALSE(store->timeline().activityCaptureStatus().lastError);
    EXPECT_EQ(blankTicks(*store), std::vector<int> {}) << "storage back after a failure";
}

// The night is never asked about: once the day it began on is over, its open away block is
// stored closed where the day's last activity ended (nothing more runs on to the present),
// however that day ended: capture running past it, a run quit while away (closed at the first
// update of the next start; loading the day alone writes nothing), or a close whose save failed
// (tried again at the next update). Insights read a file that still holds one as the day shows it.
TEST_F(StoreCaptureGapsTest, ADayLeftAwayIsClosedWhenItIsOver)
{
    const QDateTime dayEnd = QDateTime(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC);
    const auto openAwayBlocks = [&](const std::vector<TimeBlock>& blocks) {
        return std::count_if(blocks.begin(), blocks.end(),
            [&](const TimeBlock& b) { return b.state == TimeBlockState::idle && !b.endAt && b.startAt < dayEnd; });
    };
    const auto storedBlocks = [&] {
        SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
        return repository.loadTimeBlocks(clock.addDays(-2), clock.addDays(1));
    };
    const auto insightBlocks = [&](AppStore& store) {
        store.insights().loadInsightsRange(InsightRange::week, clock, clock, Calendar(QStringLiteral("UTC")));
        return store.insights().insightRangeSnapshot().blocks;
    };
    const QString blockWrites[] = { QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE") };
    enum class Road { runsPastTheDay, quitWhileAway, closeFailed };
    for (const Road road : { Road::runsPastTheDay, Road::quitWhileAway, Road::closeFailed }) {
        SCOPED_TRACE(static_cast<int>(road));
        auto store = startCapturingAfresh(QDateTime(QDate(2026, 3, 5), QTime(2, 0), Qt::UTC)); // the day of 4 March until 03:00
        runUntil(*store, clock.addSecs(10 * 60), true, 30);
        const QDateTime lastActivity = lastInput;
        runUntil(*store, QDateTime(QDate(2026, 3, 5), QTime(2, 59, 30), Qt::UTC), false, 30);
        ASSERT_EQ(openAwayBlocks(storedBlocks()), 1);
        switch (road) {
        case Road::runsPastTheDay:
            runUntil(*store, QDateTime(QDate(2026, 3, 5), QTime(3, 10), Qt::UTC), false, 30);
            break;
        case Road::quitWhileAway: {
            store->timeline().activityCaptureService()->stopCurrentEvent(clock);
            store.reset();
            clock = QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);
            lastInput = clock;
            {
                AppStore::Environment loadingOnly = environment();
                loadingOnly.startsCapture = false;
                AppStore reading(loadingOnly);
                EXPECT_EQ(openAwayBlocks(insightBlocks(reading)), 0) << "the night counts nowhere";
            }
            EXPECT_EQ(openAwayBlocks(storedBlocks()), 1) << "loading a day writes nothing";
            store = startCapturing();
            break;
        }
        case Road::closeFailed:
            for (const QString& write : blockWrites)
                rawSQL(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON time_blocks BEGIN "
                                      "SELECT RAISE(ABORT, 'disk I/O error'); END;")
                           .arg(write));
            runUntil(*store, QDateTime(QDate(2026, 3, 5), QTime(3, 0, 30), Qt::UTC), false, 30);
            EXPECT_EQ(openAwayBlocks(storedBlocks()), 1) << "the close could not be saved";
            for (const QString& write : blockWrites)
                rawSQL(QStringLiteral("DROP TRIGGER refuse_%1;").arg(write));
            runUntil(*store, clock.addSecs(30), false, 30);
            break;
        }

        const auto blocks = storedBlocks();
        EXPECT_EQ(openAwayBlocks(blocks), 0);
        const auto night = std::find_if(blocks.begin(), blocks.end(),
            [&](const TimeBlock& b) { return b.startAt < dayEnd && b.title == QStringLiteral("离开电脑"); });
        ASSERT_NE(night, blocks.end());
        EXPECT_EQ(night->endAt, lastActivity);
        EXPECT_FALSE(night->isVisibleInZedeRivi());
        EXPECT_EQ(openAwayBlocks(insightBlocks(*store)), 0);
        store.reset();
    }
}

} // namespace
