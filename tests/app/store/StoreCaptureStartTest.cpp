#include "StoreTestSupport.h"

#include "capture/ActivitySampler.h"
#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"
#include "platform/linux/wayland/WaylandWindowSystem.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalSpy>

#include <algorithm>

namespace {

class StoreCaptureStartTest : public StoreFixture {
public:
    // A store that captures, sampling through `sample`; every tick is taken by hand.
    std::unique_ptr<AppStore> startCapturing(ActivityCaptureService::SampleFunction sample)
    {
        AppStore::Environment e = environment();
        e.sample = std::move(sample);
        e.browserSocketPath.reset();
        return std::make_unique<AppStore>(std::move(e));
    }

    static ActivitySnapshot app(const QString& name, const QDateTime& at)
    {
        ActivitySnapshot s;
        s.identity = ActivityIdentity { CapturedActivityEventType::appActive, name, name.toLower(),
            QStringLiteral("notes.md"), std::nullopt, std::nullopt };
        s.suggestedStartAt = at;
        s.appName = name;
        s.bundleId = name.toLower();
        s.windowTitle = QStringLiteral("notes.md");
        s.access = ActivityCaptureAccess::available;
        return s;
    }

    std::vector<CapturedActivityEvent> storedEvents()
    {
        SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
        auto events = repository.loadActivityEvents(clock.addDays(-1), clock.addDays(1));
        std::sort(
            events.begin(), events.end(), [](const CapturedActivityEvent& a, const CapturedActivityEvent& b) {
                return a.startedAt < b.startedAt;
            });
        return events;
    }
};

// The first event of a start may be idle since before the program ran; what came before the
// launch is not known to be time away, so it starts at the launch, on a fresh database as after
// an earlier run (whose stored event it never reaches into either).
TEST_F(StoreCaptureStartTest, AnIdleStartNeverPrecedesTheLaunch)
{
    for (const bool earlierRun : { false, true }) {
        SCOPED_TRACE(earlierRun ? "after an earlier run" : "fresh database");
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(databasePath() + QLatin1String(suffix));
        if (earlierRun) {
            SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
            CapturedActivityEvent earlier;
            earlier.id = QUuid::createUuid();
            earlier.startedAt = clock.addSecs(-40 * 60);
            earlier.endedAt = clock.addSecs(-2 * 60);
            earlier.appName = QStringLiteral("Editor");
            earlier.bundleId = QStringLiteral("editor");
            repository.appendActivityEvent(earlier);
        }
        // Idle for 18 minutes when the program starts.
        auto store = startCapturing([](const QDateTime& at, double, bool) -> ActivitySample {
            ActivitySnapshot s;
            s.identity = ActivityIdentity { CapturedActivityEventType::idle, ActivitySampler::idleAppName };
            s.suggestedStartAt = at.addSecs(-18 * 60);
            s.appName = ActivitySampler::idleAppName;
            s.idleSeconds = 18 * 60;
            s.access = ActivityCaptureAccess::available;
            return s;
        });
        const auto events = storedEvents();
        ASSERT_EQ(events.size(), earlierRun ? 2U : 1U);
        EXPECT_EQ(events.back().eventType, CapturedActivityEventType::idle);
        EXPECT_EQ(events.back().startedAt, clock);
        for (size_t i = 1; i < events.size(); ++i)
            EXPECT_LE(events[i - 1].endedAt.value_or(events[i - 1].startedAt), events[i].startedAt);
        store.reset();
    }
}

// The start-up load runs before capture's first sample; that sample's write redrafts today at
// once, even with the program's own window in front (as it is at every start), so what the
// user sees at start is current rather than a minute old.
TEST_F(StoreCaptureStartTest, TheFirstWriteOfAStartRedraftsToday)
{
    {
        auto lastRun = startCapturing([](const QDateTime& at, double, bool) {
            return ActivitySample(app(QStringLiteral("Editor"), at));
        });
        for (int n = 1; n <= 30 * 2; ++n) {
            clock = clock.addSecs(30);
            lastRun->timeline().activityCaptureService()->captureNow();
        }
    }
    clock = clock.addSecs(20 * 60);
    fullRefreshesLogged = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countFullRefreshes);
    const QString own = QCoreApplication::applicationName();
    auto store
        = startCapturing([own](const QDateTime& at, double, bool) { return ActivitySample(app(own, at)); });
    const int atStart = fullRefreshesLogged;
    // The first write's event is too short to be drafted: the next write redrafts too, so the
    // recording block exists from the first seconds; the writes after it, in the program's
    // own window, stay light.
    for (int tick = 1; tick <= 6; ++tick) {
        clock = clock.addSecs(5);
        store->timeline().activityCaptureService()->captureNow();
        if (tick == 1)
            EXPECT_TRUE(store->timeline().currentRecordingBlock());
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(atStart, 1);
    EXPECT_EQ(fullRefreshesLogged, 2);
    // The redraft read both runs' events.
    EXPECT_EQ(store->timeline().capturedActivityEvents().size(), storedEvents().size());
}

// A compositor's app id for this program's window, the desktop id, is recognised: reviewing the
// day in the program's own window does not redraft it at every minute.
TEST_F(StoreCaptureStartTest, OnWaylandTheProgramsOwnWindowDefersTheRedraft)
{
    struct Windows final : WaylandWindowSource {
        std::optional<WaylandFrontWindow>* front;
        void refresh(WaylandClock::time_point) override { }
        std::optional<CaptureSessionProblem> problem() const override { return std::nullopt; }
        std::optional<WaylandFrontWindow> frontWindow() const override { return *front; }
    };
    struct Active final : WaylandIdleSource {
        std::optional<double> secondsSinceLastInput(WaylandClock::time_point) override { return 1.0; }
    };
    QTemporaryDir applications;
    std::optional<WaylandFrontWindow> front
        = WaylandFrontWindow { QStringLiteral("Pallamo"), QStringLiteral("app.pallamo.Pallamo") };
    WaylandWindowSystem::Services services;
    auto windows = std::make_unique<Windows>();
    windows->front = &front;
    services.windows = std::move(windows);
    services.idle = std::make_unique<Active>();
    services.namer = std::make_shared<ApplicationNamer>(DesktopEntryIndex({ applications.path() }));
    services.session = std::make_shared<SessionBusReadings>(SessionBusReadings::Buses {});
    auto sampler = std::make_shared<LinuxActivitySampler>(
        std::make_unique<WaylandWindowSystem>(std::move(services)), nullptr);
    auto store = startCapturing([sampler](const QDateTime& at, double threshold, bool visual) {
        return sampler->capture(at, threshold, visual);
    });
    ASSERT_EQ(store->timeline().capturedActivityEvents().size(), 1U);
    ASSERT_EQ(store->timeline().capturedActivityEvents().front().bundleId, QStringLiteral("app.pallamo.Pallamo"));

    // The next write drafts the recording block the first one was too short for; after it the
    // program's own window redrafts nothing.
    for (int n = 1; n <= 13; ++n) {
        clock = clock.addSecs(5);
        store->timeline().activityCaptureService()->captureNow();
    }
    EXPECT_TRUE(store->timeline().currentRecordingBlock());
    QSignalSpy redrafts(&store->timeline(), &TimelineStore::todayFlowChanged);
    for (int n = 1; n <= 4 * 12; ++n) {
        clock = clock.addSecs(5);
        store->timeline().activityCaptureService()->captureNow();
    }
    EXPECT_EQ(redrafts.size(), 0);
    // Leaving the program's window redrafts at once.
    front = WaylandFrontWindow { QStringLiteral("notes.md"), QStringLiteral("org.example.Notes") };
    clock = clock.addSecs(5);
    store->timeline().activityCaptureService()->captureNow();
    EXPECT_GT(redrafts.size(), 0);
}

} // namespace

namespace {

// Reviewing in the program's own window: the redraft waits (the program's own events
// reconcile nothing), and today's recording block and the time flow's present moment move on
// with each sample. Coming back from time away straight into the program's own window, the
// redraft does not wait while the away block is still open, so it ends and the recording
// block follows within the minute.
TEST_F(StoreCaptureStartTest, ReviewingInTheOwnWindowKeepsTheRecordingGoing)
{
    QString front = QStringLiteral("Editor");
    std::optional<QDateTime> awaySince;
    auto store = startCapturing([&](const QDateTime& at, double, bool) -> ActivitySample {
        if (!awaySince)
            return ActivitySample(app(front, at));
        ActivitySnapshot s;
        s.identity = ActivityIdentity { CapturedActivityEventType::idle, ActivitySampler::idleAppName };
        s.suggestedStartAt = *awaySince;
        s.appName = ActivitySampler::idleAppName;
        s.idleSeconds = awaySince->secsTo(at);
        s.access = ActivityCaptureAccess::available;
        return s;
    });
    const auto tick = [&](int seconds) {
        clock = clock.addSecs(seconds);
        store->timeline().activityCaptureService()->captureNow();
    };
    for (int n = 1; n <= 20 * 2; ++n)
        tick(30);
    ASSERT_TRUE(store->timeline().currentRecordingBlock());

    front = QCoreApplication::applicationName();
    QSignalSpy redrafts(&store->timeline(), &TimelineStore::todayFlowChanged);
    for (int n = 1; n <= 7 * 12; ++n) {
        tick(5);
        const auto recording = store->timeline().currentRecordingBlock();
        ASSERT_TRUE(recording) << "after " << n * 5 << " s in the own window";
        EXPECT_FALSE(recording->endAt);
        EXPECT_EQ(store->timeline().zedeRiviPresentationNow(), clock);
    }
    EXPECT_EQ(redrafts.size(), 0) << "the own window redrafts nothing while the recording goes on";

    // Away for ten minutes, then back in the program's own window.
    front = QStringLiteral("Editor");
    tick(30);
    tick(30);
    awaySince = clock;
    for (int n = 1; n <= 10 * 2; ++n)
        tick(30);
    awaySince.reset();
    front = QCoreApplication::applicationName();
    const QDateTime back = clock.addSecs(5);
    for (int n = 1; n <= 24; ++n)
        tick(5);
    const auto& blocks = store->timeline().todayFlow().blocks;
    EXPECT_FALSE(std::any_of(blocks.begin(), blocks.end(),
        [](const TimeBlock& b) { return b.state == TimeBlockState::idle && !b.endAt; }))
        << "the away block ends once the user is back";
    const auto recording = store->timeline().currentRecordingBlock();
    ASSERT_TRUE(recording);
    EXPECT_GE(recording->startAt, back.addSecs(-5));
}

} // namespace

namespace {

// A heavy day in the file before the start: 8,000 switches between five applications since
// 03:00, the last of them ending a minute before the launch.
void storeHeavyDay(SQLiteZedeRiviRepository& repository, const QDateTime& launch)
{
    const QStringList apps { QStringLiteral("Terminal"), QStringLiteral("Browser"), QStringLiteral("Mail"),
        QStringLiteral("Chat"), QStringLiteral("Notes") };
    const int count = 8000;
    const QDateTime dayStart(launch.date(), QTime(3, 0), Qt::UTC);
    const qint64 span = dayStart.msecsTo(launch.addSecs(-60));
    for (int i = 0; i < count; ++i) {
        CapturedActivityEvent e;
        e.id = QUuid(0x8E000000u + uint(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        e.startedAt = dayStart.addMSecs(span * i / count);
        e.endedAt = dayStart.addMSecs(span * (i + 1) / count);
        e.appName = apps[(i * 7 + i / 13) % apps.size()];
        e.bundleId = e.appName->toLower();
        e.windowTitle = QStringLiteral("%1 — page %2").arg(*e.appName).arg(i % 97);
        repository.appendActivityEvent(e);
    }
}

} // namespace

// On a day of 8,000 events, an activity that goes on unchanged costs a full refresh of the day at
// most once a minute, not one at every sample: the start's writes redraft until today has its
// recording block, and from then on the minute's spacing holds, with another program in front as
// with the program's own window (which redrafts nothing), also once the user has reviewed the
// block being recorded (today then has no recording block while the activity goes on).
TEST_F(StoreCaptureStartTest, AnUnchangedActivityOnAHeavyDayRefreshesAtMostOnceAMinute)
{
    struct Case {
        const char* name;
        bool own;
        bool reviewed;
        size_t mostRefreshes; // in the 24 samples
    };
    for (const Case& c : { Case { "another program in front", false, false, 2 },
             Case { "the program's own window in front", true, false, 0 },
             Case { "another program, its block confirmed", false, true, 2 },
             Case { "the program's own window, its block confirmed", true, true, 0 } }) {
        SCOPED_TRACE(c.name);
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(databasePath() + QLatin1String(suffix));
        clock = QDateTime(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC);
        // The day is written once; each case starts from a copy of its file.
        const QString heavyDay = home.filePath(QStringLiteral("heavy-day.sqlite"));
        if (!QFile::exists(heavyDay)) {
            {
                SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
                storeHeavyDay(repository, clock);
            }
            ASSERT_TRUE(QFile::copy(databasePath(), heavyDay));
        } else {
            ASSERT_TRUE(QFile::copy(heavyDay, databasePath()));
        }
        const QString front = c.own ? QCoreApplication::applicationName() : QStringLiteral("Editor");
        auto store = startCapturing([front](const QDateTime& at, double, bool) { return ActivitySample(app(front, at)); });
        ASSERT_GE(store->timeline().capturedActivityEvents().size(), 8000u);
        const QtMessageHandler previous = qInstallMessageHandler(countFullRefreshes);
        const auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });
        for (int n = 0; n < 6 && !store->timeline().currentRecordingBlock(); ++n) {
            clock = clock.addSecs(5);
            store->timeline().activityCaptureService()->captureNow();
        }
        const auto recording = store->timeline().currentRecordingBlock();
        ASSERT_TRUE(recording) << "today has no recording block after the start";
        if (c.reviewed)
            store->timeline().confirmBlock(recording->id);
        // Two minutes of the same activity: 24 samples.
        std::vector<int> refreshedAt;
        for (int n = 1; n <= 24; ++n) {
            const int seen = fullRefreshesLogged;
            clock = clock.addSecs(5);
            store->timeline().activityCaptureService()->captureNow();
            if (fullRefreshesLogged != seen)
                refreshedAt.push_back(n);
            if (!c.reviewed)
                EXPECT_TRUE(store->timeline().currentRecordingBlock()) << "sample " << n;
        }
        EXPECT_LE(refreshedAt.size(), c.mostRefreshes)
            << "full refreshes at samples " << ::testing::PrintToString(refreshedAt);
        store.reset();
    }
}
