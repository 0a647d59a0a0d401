#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "capture/ActivityIdentity.h"
#include "capture/ActivitySnapshot.h"
#include "core/Json.h"
#include "core/StoredTimestamp.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteBinding.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

// The store's whole start-up on a year-sized file: about 100,000 events (8,000 of them
// today) and 15,000 blocks, construction up to the first published today. "Cold" drops
// the file from the operating system's cache before each start; "warm" does not.
namespace {

constexpr int todayEvents = 8000;
constexpr int yearEvents = 100000;
constexpr int blocksPerDay = 41; // about 15,000 over the year

const QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(18, 0), Qt::UTC);
const QDateTime todayStart = QDateTime(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC);

QUuid numbered(std::uint32_t prefix, int n)
{
    return QUuid(QStringLiteral("%1-0000-4000-8000-%2").arg(prefix, 8, 16, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0')));
}

std::vector<Theme> themes()
{
    return {
        { numbered(0xA1000000, 1), QStringLiteral("Pallamo"), ThemeColorToken::focus, false },
        { numbered(0xA1000000, 2), QString::fromUtf8("阅读"), ThemeColorToken::research, false },
        { numbered(0xA1000000, 3), QString::fromUtf8("沟通"), ThemeColorToken::communication, false },
    };
}

void insertEvents(LocalSQLiteDatabase& db, int first, int count, const QDateTime& start, double spacing)
{
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        const QDateTime begin = start.addMSecs(static_cast<qint64>(i * spacing * 1000));
        const QDateTime end = begin.addMSecs(static_cast<qint64>(spacing * 1000));
        const bool web = n % 3 == 0;
        db.execute("INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name,"
                   " bundle_id, window_title, url, browser_title, idle_seconds, metadata_json, created_at)"
                   " VALUES (?, 'local-profile', ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)",
            { Json::uuidText(numbered(0xEE000000, n)), QString::fromLatin1(web ? "urlActive" : "appActive"),
                StoredTimestamp::format(begin), StoredTimestamp::format(end),
                web ? QStringLiteral("Firefox") : QStringLiteral("Code"),
                web ? QStringLiteral("firefox") : QStringLiteral("code"),
                QString::fromUtf8("周报 %1 - 飞书文档 - 项目复盘与下周计划").arg(n % 40),
                web ? SQLiteBinding(QStringLiteral("https://docs.example.com")) : SQLiteBinding(),
                web ? SQLiteBinding(QString::fromUtf8("项目复盘 %1").arg(n % 40)) : SQLiteBinding(),
                QStringLiteral("{\"titleSource\":\"accessibility\"}"), StoredTimestamp::format(begin) });
    }
}

// Built once per process.
struct YearFile {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));

    SQLiteZedeRiviRepository::Environment environment() const
    {
        SQLiteZedeRiviRepository::Environment environment;
        environment.clock = [] { return now; };
        environment.calendar = [] { return Calendar(QStringLiteral("UTC")); };
        return environment;
    }

    YearFile()
    {
        auto repository = std::make_shared<SQLiteZedeRiviRepository>(path, environment());
        const auto projects = themes();
        for (int day = 365; day >= 0; --day) {
            TodayZedeRiviViewState state;
            const QDateTime start = todayStart.addDays(-day);
            state.date = start.addSecs(3600);
            state.now = day == 0 ? now : start.addSecs(20 * 3600);
            state.themes = projects;
            const int seconds = (day == 0 ? 15 : 14) * 3600 / blocksPerDay;
            for (int n = 0; n < blocksPerDay; ++n) {
                TimeBlock block;
                block.id = numbered(0xB0000000, day * 100 + n);
                block.startAt = start.addSecs(3600 + n * seconds);
                block.endAt = block.startAt.addSecs(seconds);
                block.title = QString::fromUtf8("写周报与项目复盘 %1").arg(n);
                block.label = TimeBlockLabel::writing;
                block.state = n % 4 ? TimeBlockState::confirmed : TimeBlockState::needsConfirmation;
                block.confidence = ConfidenceLevel::medium;
                block.theme = projects[static_cast<size_t>(n) % projects.size()];
                for (int e = 0; e < 4; ++e)
                    block.evidence.push_back({ numbered(0xEF000000, (day * 100 + n) * 10 + e), EvidenceKind::app,
                        QString::fromUtf8("周报 - 飞书文档 %1").arg(e), QStringLiteral("docs.example.com"), 60.0 });
                state.blocks.push_back(std::move(block));
            }
            repository->save(state);
        }
        repository.reset();
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.transaction([&] {
            const int pastEvents = yearEvents - todayEvents;
            insertEvents(db, 0, pastEvents, todayStart.addDays(-365), 365.0 * 86400.0 / pastEvents);
            insertEvents(db, pastEvents, todayEvents, todayStart, 15.0 * 3600.0 / todayEvents);
        });
        db.executeBatch(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    }

    void dropFromPageCache() const
    {
        for (const QString& file : { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") }) {
            const int fd = ::open(file.toLocal8Bit().constData(), O_RDONLY);
            if (fd < 0)
                continue;
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }

    AppStore::Environment storeEnvironment() const
    {
        AppStore::Environment environment;
        const QString file = path;
        auto repositoryEnvironment = this->environment();
        environment.openRepository = [file, repositoryEnvironment] {
            return std::make_shared<SQLiteZedeRiviRepository>(file, repositoryEnvironment);
        };
        environment.preferences = PreferenceSuites::inMemory();
        environment.sample = [](const QDateTime& at, double, bool) -> ActivitySample {
            ActivitySnapshot snapshot;
            snapshot.identity = ActivityIdentity { CapturedActivityEventType::appActive, QStringLiteral("Code"),
                QStringLiteral("code"), QStringLiteral("main.cpp"), std::nullopt, std::nullopt };
            snapshot.suggestedStartAt = at;
            snapshot.appName = QStringLiteral("Code");
            snapshot.bundleId = QStringLiteral("code");
            snapshot.windowTitle = QStringLiteral("main.cpp");
            snapshot.access = ActivityCaptureAccess::available;
            return snapshot;
        };
        environment.clock = [] { return now; };
        environment.calendar = [] { return Calendar(QStringLiteral("UTC")); };
        environment.launchAtLogin = std::make_shared<XdgAutostartLaunchAtLoginService>(
            folder.filePath(QStringLiteral("autostart")), QStringLiteral("/usr/bin/pallamo"));
        environment.session = [] { return SettingsPermissions::Session::x11; };
        return environment;
    }
};

YearFile& yearFile()
{
    static int argc = 1;
    static char name[] = "app_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    static YearFile file;
    return file;
}

// `untilCatalog`: also until the project catalog, which lands after the start-up, is there.
void startUp(benchmark::State& state, bool cold, bool untilCatalog = false)
{
    YearFile& file = yearFile();
    std::size_t blocks = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            file.dropFromPageCache();
            state.ResumeTiming();
        }
        auto store = std::make_unique<AppStore>(file.storeEnvironment());
        blocks = store->timeline().todayFlow().blocks.size();
        if (untilCatalog)
            store->projects().finishProjectCatalogLoad();
        state.PauseTiming();
        if (!store->persistenceState().isActive())
            state.SkipWithError("storage did not open");
        store.reset();
        state.ResumeTiming();
    }
    state.counters["todayBlocks"] = static_cast<double>(blocks);
}

} // namespace

static void BM_StoreStartupCold(benchmark::State& state)
{
    startUp(state, true);
}
BENCHMARK(BM_StoreStartupCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

static void BM_StoreStartupColdUntilCatalog(benchmark::State& state)
{
    startUp(state, true, true);
}
BENCHMARK(BM_StoreStartupColdUntilCatalog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

static void BM_StoreStartupWarm(benchmark::State& state)
{
    startUp(state, false);
}
BENCHMARK(BM_StoreStartupWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps of the start-up one by one, on a warm file.
static void BM_StartupStepOpenRepository(benchmark::State& state)
{
    YearFile& file = yearFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::make_shared<SQLiteZedeRiviRepository>(file.path, file.environment()));
}
BENCHMARK(BM_StartupStepOpenRepository)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_StartupStepLoadTodayFlow(benchmark::State& state)
{
    YearFile& file = yearFile();
    SQLiteZedeRiviRepository repository(file.path, file.environment());
    TodayZedeRiviViewState defaults;
    defaults.date = now;
    defaults.now = now;
    for (auto _ : state)
        benchmark::DoNotOptimize(repository.loadTodayFlow(defaults).blocks.size());
}
BENCHMARK(BM_StartupStepLoadTodayFlow)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_StartupStepLoadTodayEvents(benchmark::State& state)
{
    YearFile& file = yearFile();
    SQLiteZedeRiviRepository repository(file.path, file.environment());
    std::size_t rows = 0;
    for (auto _ : state)
        rows = repository.loadActivityEventsOverlapping(todayStart, todayStart.addDays(1)).size();
    if (rows < todayEvents)
        state.SkipWithError("today did not load whole");
}
BENCHMARK(BM_StartupStepLoadTodayEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_StartupStepProjectCatalog(benchmark::State& state)
{
    YearFile& file = yearFile();
    for (auto _ : state) {
        // A fresh connection, as at start.
        SQLiteZedeRiviRepository repository(file.path, file.environment());
        benchmark::DoNotOptimize(repository.loadProjectCatalog().size());
    }
}
BENCHMARK(BM_StartupStepProjectCatalog)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_StartupStepRecognitionRules(benchmark::State& state)
{
    YearFile& file = yearFile();
    SQLiteZedeRiviRepository repository(file.path, file.environment());
    for (auto _ : state) {
        auto rules = repository.loadRecognitionRules();
        LocalRuleEventLabelRecognizer recognizer(rules.empty() ? EventLabelRecognitionRuleCatalog::rules() : rules);
        AppCategoryCatalog catalog(recognizer.rules());
        benchmark::DoNotOptimize(catalog.appAssignments.size());
    }
}
BENCHMARK(BM_StartupStepRecognitionRules)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_StartupStepWeekBlocks(benchmark::State& state)
{
    YearFile& file = yearFile();
    SQLiteZedeRiviRepository repository(file.path, file.environment());
    for (auto _ : state)
        benchmark::DoNotOptimize(repository.loadTimeBlocks(todayStart.addDays(-7), todayStart.addDays(1)).size());
}
BENCHMARK(BM_StartupStepWeekBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();
