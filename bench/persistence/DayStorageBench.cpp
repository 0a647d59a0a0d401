#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/Json.h"
#include "core/StoredTimestamp.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/diagnostics/RuntimeDiagnostics.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <memory>

#include "../timeline/RealisticDay.h"

// A heavy working day: 5,000 captured events (one every ~10 s over 14 hours) drafted into
// 300 blocks, and a year of such events for the range reads of insights.
namespace {

constexpr int heavyDayEvents = 5000;
constexpr int heavyDayBlocks = 300;
constexpr int yearEvents = 100000;

const QDateTime dayStart = QDateTime(QDate(2025, 3, 3), QTime(0, 30), Qt::UTC); // 08:30 in Shanghai

QUuid numbered(std::uint32_t prefix, int n)
{
    return QUuid(QStringLiteral("%1-0000-4000-8000-%2")
                     .arg(prefix, 8, 16, QLatin1Char('0'))
                     .arg(n, 12, 10, QLatin1Char('0')));
}

CapturedActivityEvent capturedEvent(int n, QDateTime start, int seconds)
{
    CapturedActivityEvent event;
    event.id = numbered(0xEE000000, n);
    event.eventType = n % 3 == 0 ? CapturedActivityEventType::urlActive : CapturedActivityEventType::appActive;
    event.startedAt = start;
    event.endedAt = start.addSecs(seconds);
    event.appName = n % 3 == 0 ? QStringLiteral("Firefox") : QStringLiteral("Code");
    event.bundleId = n % 3 == 0 ? QStringLiteral("firefox") : QStringLiteral("code");
    event.windowTitle = QString::fromUtf8("周报 %1 - 飞书文档 - 项目复盘与下周计划").arg(n % 40);
    if (n % 3 == 0) {
        event.url = QUrl(QStringLiteral("https://docs.example.com/wiki/%1").arg(n % 40));
        event.browserTitle = QString::fromUtf8("项目复盘 %1").arg(n % 40);
    }
    event.metadata = { { "titleSource", "accessibility" }, { "domainSource", n % 3 == 0 ? "tab" : "none" } };
    return event;
}

TimeBlock draftBlock(int n, QDateTime start, int seconds, const std::vector<Theme>& themes)
{
    TimeBlock block;
    block.id = numbered(0xB0000000, n);
    block.startAt = start;
    block.endAt = start.addSecs(seconds);
    block.title = QString::fromUtf8("写周报与项目复盘 %1").arg(n);
    block.label = TimeBlockLabel::writing;
    block.secondaryLabel = TimeBlockLabel::research;
    block.state = TimeBlockState::needsConfirmation;
    block.confidence = ConfidenceLevel::medium;
    block.statusText = QString::fromUtf8("待确认");
    block.confirmationOptions = { QString::fromUtf8("确认"), QString::fromUtf8("修改") };
    block.theme = themes[static_cast<size_t>(n) % themes.size()];
    for (int e = 0; e < 6; ++e) {
        block.evidence.push_back({ numbered(0xEF000000, n * 10 + e), e % 2 ? EvidenceKind::windowTitle : EvidenceKind::app,
            QString::fromUtf8("周报 - 飞书文档 %1").arg(e), QStringLiteral("docs.example.com"), 60.0 * (e + 1) });
    }
    return block;
}

std::vector<Theme> themes()
{
    return {
        { numbered(0xA1000000, 1), QStringLiteral("Pallamo"), ThemeColorToken::focus, false },
        { numbered(0xA1000000, 2), QString::fromUtf8("阅读"), ThemeColorToken::research, false },
        { numbered(0xA1000000, 3), QString::fromUtf8("沟通"), ThemeColorToken::communication, false },
    };
}

TodayZedeRiviViewState heavyDay()
{
    TodayZedeRiviViewState state;
    state.date = dayStart.addSecs(3600);
    state.now = state.date;
    state.themes = themes();
    const int seconds = 14 * 3600 / heavyDayBlocks;
    for (int n = 0; n < heavyDayBlocks; ++n)
        state.blocks.push_back(draftBlock(n, dayStart.addSecs(n * seconds), seconds, state.themes));
    return state;
}

// One file per benchmark, in a folder of its own, with a fixed clock and calendar.
struct Store {
    QTemporaryDir folder;
    std::shared_ptr<RuntimeDiagnostics> diagnostics = std::make_shared<RuntimeDiagnostics>(folder.filePath("log"));
    std::unique_ptr<SQLiteZedeRiviRepository> repository;

    Store()
    {
        SQLiteZedeRiviRepository::Environment environment {
            [] { return QDateTime(QDate(2025, 3, 3), QTime(12, 0), Qt::UTC); },
            [] { return Calendar(QStringLiteral("Asia/Shanghai")); }, diagnostics };
        repository = std::make_unique<SQLiteZedeRiviRepository>(folder.filePath("pallamo.sqlite"), environment);
    }

    void appendEvents(int count, QDateTime start, int spacingSeconds)
    {
        for (int n = 0; n < count; ++n)
            repository->appendActivityEvent(capturedEvent(n, start.addSecs(qint64(n) * spacingSeconds), spacingSeconds));
    }
};

void reportRows(benchmark::State& state, std::int64_t rowsPerIteration)
{
    state.counters["rows/s"]
        = benchmark::Counter(static_cast<double>(rowsPerIteration), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Capture writes every event in its own transaction as the activity ends.
static void BM_AppendHeavyDayOfEvents(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Store store;
        state.ResumeTiming();
        store.appendEvents(heavyDayEvents, dayStart, 10);
    }
    reportRows(state, heavyDayEvents);
}
BENCHMARK(BM_AppendHeavyDayOfEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A full refresh replaces the day's generated blocks in one transaction.
static void BM_SaveGeneratedHeavyDay(benchmark::State& state)
{
    Store store;
    const TodayZedeRiviViewState day = heavyDay();
    store.repository->saveGeneratedDraft(day);
    for (auto _ : state)
        store.repository->saveGeneratedDraft(day);
    reportRows(state, heavyDayBlocks);
}
BENCHMARK(BM_SaveGeneratedHeavyDay)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SaveReviewedHeavyDay(benchmark::State& state)
{
    Store store;
    const TodayZedeRiviViewState day = heavyDay();
    for (auto _ : state)
        store.repository->save(day);
    reportRows(state, heavyDayBlocks);
}
BENCHMARK(BM_SaveReviewedHeavyDay)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a full refresh reads: the day's events and the day's blocks.
static void BM_LoadHeavyDay(benchmark::State& state)
{
    Store store;
    store.appendEvents(heavyDayEvents, dayStart, 10);
    const TodayZedeRiviViewState day = heavyDay();
    store.repository->saveGeneratedDraft(day);
    const QDateTime from = dayStart.addSecs(-3600);
    const QDateTime to = from.addDays(1);
    std::int64_t rows = 0;
    for (auto _ : state) {
        const auto events = store.repository->loadActivityEventsOverlapping(from, to);
        const auto today = store.repository->loadTodayFlow(day);
        rows = static_cast<std::int64_t>(events.size() + today.blocks.size());
        benchmark::DoNotOptimize(events.data());
    }
    if (rows != heavyDayEvents + heavyDayBlocks)
        state.SkipWithError("the heavy day did not load whole");
    reportRows(state, rows);
}
BENCHMARK(BM_LoadHeavyDay)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_LoadHeavyDayBlocks(benchmark::State& state)
{
    Store store;
    const TodayZedeRiviViewState day = heavyDay();
    store.repository->saveGeneratedDraft(day);
    const QDateTime from = dayStart.addSecs(-3600);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.repository->loadTimeBlocks(from, from.addDays(1)).size());
    reportRows(state, heavyDayBlocks);
}
BENCHMARK(BM_LoadHeavyDayBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fills the file through one connection and one transaction with the rows capture writes;
// `distinct` gives every row its own window title and metadata (nothing repeats).
static void fillYear(Store& store, const QDateTime& yearStart, bool distinct)
{
    const int spacing = 365 * 86400 / yearEvents;
    LocalSQLiteDatabase db(store.folder.filePath("pallamo.sqlite"), SQLiteOpenMode::readWrite, store.diagnostics);
    db.transaction([&] {
        db.execute("INSERT OR IGNORE INTO profiles VALUES ('local-profile', 'Local Profile', 'Asia/Shanghai',"
                   " '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z')");
        for (int n = 0; n < yearEvents; ++n) {
            CapturedActivityEvent e = capturedEvent(n, yearStart.addSecs(qint64(n) * spacing), spacing);
            if (distinct) {
                e.windowTitle = QString::fromUtf8("周报 %1 - 飞书文档 - 项目复盘与下周计划").arg(n);
                e.metadata[QStringLiteral("visualSummary")] = QString::fromUtf8("第 %1 次分析：编辑器").arg(n);
            }
            db.execute("INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name,"
                       " bundle_id, window_title, url, browser_title, idle_seconds, metadata_json, created_at)"
                       " VALUES (?, 'local-profile', ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)",
                { Json::uuidText(e.id), Json::enumName(e.eventType), StoredTimestamp::format(e.startedAt),
                    StoredTimestamp::format(*e.endedAt), e.appName, e.bundleId, e.windowTitle,
                    e.url ? SQLiteBinding(e.url->toString(QUrl::FullyEncoded)) : SQLiteBinding(), e.browserTitle,
                    QString::fromUtf8(Json::write(Json::encode(e.metadata))), StoredTimestamp::format(e.startedAt) });
        }
    });
}

static void loadYear(benchmark::State& state, bool distinct)
{
    Store store;
    const QDateTime yearStart = QDateTime(QDate(2024, 3, 3), QTime(0, 0), Qt::UTC);
    fillYear(store, yearStart, distinct);
    std::int64_t rows = 0;
    for (auto _ : state) {
        const auto events = store.repository->loadActivityEventsOverlapping(yearStart, yearStart.addDays(366));
        rows = static_cast<std::int64_t>(events.size());
        benchmark::DoNotOptimize(events.data());
    }
    if (rows != yearEvents)
        state.SkipWithError("the year did not load whole");
    reportRows(state, rows);
}

// Insights read a year of events by range: about 100,000 rows.
static void BM_LoadYearOfEvents(benchmark::State& state)
{
    loadYear(state, false);
}
BENCHMARK(BM_LoadYearOfEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same year where no title or metadata repeats from row to row.
static void BM_LoadYearOfDistinctEvents(benchmark::State& state)
{
    loadYear(state, true);
}
BENCHMARK(BM_LoadYearOfDistinctEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

// The events half of a full refresh: the heavy day's events, overlapping and starting in.
static void BM_LoadHeavyDayOfEvents(benchmark::State& state)
{
    Store store;
    store.appendEvents(heavyDayEvents, dayStart, 10);
    const QDateTime from = dayStart.addSecs(-3600);
    std::int64_t rows = 0;
    for (auto _ : state) {
        const auto overlapping = store.repository->loadActivityEventsOverlapping(from, from.addDays(1));
        const auto startingIn = store.repository->loadActivityEvents(from, from.addDays(1));
        rows = static_cast<std::int64_t>(overlapping.size() + startingIn.size());
    }
    if (rows != 2 * heavyDayEvents)
        state.SkipWithError("the heavy day did not load whole");
    reportRows(state, rows);
}
BENCHMARK(BM_LoadHeavyDayOfEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

// The realistic day of 8,000 events (many distinct titles, little to share between rows).
static void BM_LoadRealisticDayOfEvents(benchmark::State& state)
{
    Store store;
    const auto events = BenchDay::realisticDay(8000);
    for (const auto& e : events)
        store.repository->appendActivityEvent(e);
    const QDateTime from = QDateTime(QDate(2025, 3, 5), QTime(19, 0), Qt::UTC); // 03:00 in Shanghai
    std::int64_t rows = 0;
    for (auto _ : state)
        rows = static_cast<std::int64_t>(store.repository->loadActivityEventsOverlapping(from, from.addDays(1)).size());
    reportRows(state, rows);
}
BENCHMARK(BM_LoadRealisticDayOfEvents)->Unit(benchmark::kMillisecond)->UseRealTime();
