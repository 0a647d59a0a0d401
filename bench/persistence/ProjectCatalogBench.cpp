#include "core/diagnostics/RuntimeDiagnostics.h"
#include "core/StableID.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

// A year of reviewed days on one file: 40 blocks a day with the evidence, suggestions,
// shared projects and corrections that real days carry. The catalog, the project detail
// and the correction signals read every block's metadata.
namespace {

constexpr int days = 365;
constexpr int blocksPerDay = 40;
const QDateTime now = QDateTime(QDate(2025, 12, 31), QTime(10, 0), Qt::UTC);
// The repository's clock: each day is saved at its own evening, as a user reviews it.
QDateTime clockNow = now;

QUuid id(const QString& ns, int a, int b = 0)
{
    return StableID::uuid(ns, { QString::number(a), QString::number(b) });
}

Theme project(int n)
{
    static const ThemeColorToken tokens[] = { ThemeColorToken::focus, ThemeColorToken::research,
        ThemeColorToken::communication, ThemeColorToken::plum, ThemeColorToken::lime, ThemeColorToken::orange };
    return { id("bench-project", n), QStringLiteral("项目 %1").arg(n), tokens[n % 6], false };
}

TimeBlock block(int day, int n, const QDateTime& start)
{
    TimeBlock b;
    b.id = id("bench-block", day, n);
    b.startAt = start;
    b.endAt = start.addSecs(18 * 60);
    b.title = QStringLiteral("编写 Pallamo 存储层 - 第 %1 段").arg(n);
    b.theme = project((day + n) % 8);
    b.label = TimeBlockLabel::coding;
    b.state = n % 20 == 7 ? TimeBlockState::skipped : TimeBlockState::confirmed;
    b.confidence = ConfidenceLevel::high;
    b.statusText = QStringLiteral("已确认");
    b.confirmationOptions = { QStringLiteral("确认"), QStringLiteral("改名") };
    for (int e = 0; e < 8; ++e) {
        b.evidence.push_back({ id("bench-evidence", day * 100 + n, e), e % 2 ? EvidenceKind::windowTitle : EvidenceKind::app,
            QStringLiteral("Qt Creator — SQLiteZedeRiviRepository%1.cpp").arg(e), QStringLiteral("%1 min").arg(e + 2),
            120.0 + e });
    }
    if (n % 5 == 0)
        b.secondaryProjectAllocation = TimeBlockProjectAllocation { project((day + n + 3) % 8), 0.3 };
    if (n % 7 == 0) {
        b.isUserEdited = true;
        b.evidence.push_back({ id("bench-correction", day * 100 + n, 0), EvidenceKind::userCorrection,
            correctionTitle(TimeBlockCorrectionKind::rename), QStringLiteral("旧标题 -> 新标题"), std::nullopt });
        b.evidence.push_back({ id("bench-correction", day * 100 + n, 1), EvidenceKind::userCorrection,
            correctionTitle(TimeBlockCorrectionKind::labelChange), QStringLiteral("Writing -> Coding"), std::nullopt });
    }
    if (n % 2 == 0) {
        TimeBlockSuggestion s;
        s.id = id("bench-suggestion", day, n);
        s.createdAt = start.addSecs(20 * 60);
        s.expiresAt = start.addSecs(24 * 3600);
        s.status = TimeBlockSuggestionStatus::accepted;
        s.proposedTitle = QStringLiteral("实现项目目录的存储");
        s.proposedDescription = QStringLiteral("在 SQLite 仓库中读取项目、计算六周投入并处理删除。");
        s.proposedLabel = TimeBlockLabel::coding;
        s.proposedThemeName = project(1).name;
        s.evidenceSummary = { QStringLiteral("Qt Creator"), QStringLiteral("Terminal") };
        s.payloadHash = QStringLiteral("sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
        s.requestId = QStringLiteral("req-%1-%2").arg(day).arg(n);
        s.modelVersion = QStringLiteral("bench-1");
        b.suggestion = s;
    }
    return b;
}

struct YearOfData {
    QTemporaryDir folder;
    SQLiteZedeRiviRepository::Environment environment;
    std::unique_ptr<SQLiteZedeRiviRepository> repository;

    YearOfData()
    {
        environment = { [] { return clockNow; }, [] { return Calendar(QStringLiteral("Asia/Shanghai")); },
            std::make_shared<RuntimeDiagnostics>(folder.filePath(QStringLiteral("diagnostics"))) };
        repository = open();
        std::vector<Direction> directions;
        for (int p = 0; p < 8; ++p) {
            Direction direction;
            direction.id = project(p).id;
            direction.name = project(p).name;
            direction.colorToken = project(p).colorToken;
            direction.kind = DirectionKind::invest;
            directions.push_back(direction);
        }
        DirectionViewState directionState;
        directionState.directions = directions;
        repository->saveDirectionState(directionState);
        for (int day = 0; day < days; ++day) {
            TodayZedeRiviViewState state;
            state.date = now.addDays(day - days + 1);
            state.now = state.date;
            for (int p = 0; p < 8; ++p)
                state.themes.push_back(project(p));
            const QDateTime first = QDateTime(state.date.date(), QTime(0, 30), Qt::UTC);
            for (int n = 0; n < blocksPerDay; ++n)
                state.blocks.push_back(block(day, n, first.addSecs(n * 20 * 60)));
            clockNow = first.addSecs(20 * 3600);
            repository->save(state);
        }
        clockNow = now;
    }

    std::unique_ptr<SQLiteZedeRiviRepository> open()
    {
        return std::make_unique<SQLiteZedeRiviRepository>(folder.filePath(QStringLiteral("pallamo.sqlite")), environment);
    }

    static YearOfData& shared()
    {
        static YearOfData data;
        return data;
    }
};

const Calendar& calendar()
{
    static const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    return shanghai;
}

// Warm: the repository has read the blocks before, as the store's has after its first
// load. Cold: a repository just opened, as at start.
template <typename Load>
void measure(benchmark::State& state, bool cold, Load load)
{
    auto& data = YearOfData::shared();
    if (!cold) {
        load(*data.repository);
        for (auto _ : state)
            load(*data.repository);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto repository = data.open();
        state.ResumeTiming();
        load(*repository);
    }
}

void catalog(SQLiteZedeRiviRepository& repository) { benchmark::DoNotOptimize(repository.loadProjectCatalog()); }
void detail(SQLiteZedeRiviRepository& repository)
{
    benchmark::DoNotOptimize(repository.loadProjectDetail(project(3).id, now, calendar()));
}
// The store's own call: the last 14 days, at most 100.
void fortnight(SQLiteZedeRiviRepository& repository)
{
    benchmark::DoNotOptimize(repository.loadCorrectionSignals(now.addDays(-14), 100));
}
// Every edited block of the year.
void year(SQLiteZedeRiviRepository& repository)
{
    benchmark::DoNotOptimize(repository.loadCorrectionSignals(now.addDays(-days), 100));
}

void BM_ProjectCatalog(benchmark::State& state) { measure(state, false, catalog); }
void BM_ProjectCatalogCold(benchmark::State& state) { measure(state, true, catalog); }
void BM_ProjectDetail(benchmark::State& state) { measure(state, false, detail); }
void BM_ProjectDetailCold(benchmark::State& state) { measure(state, true, detail); }
void BM_CorrectionSignalsFortnight(benchmark::State& state) { measure(state, false, fortnight); }
void BM_CorrectionSignalsFortnightCold(benchmark::State& state) { measure(state, true, fortnight); }
void BM_CorrectionSignalsYear(benchmark::State& state) { measure(state, false, year); }

BENCHMARK(BM_ProjectCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectCatalogCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjectDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectDetailCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CorrectionSignalsFortnight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrectionSignalsFortnightCold)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CorrectionSignalsYear)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The store's start and every category change: seeding the built-in catalog, then reading.
void BM_LoadRecognitionRules(benchmark::State& state)
{
    auto& repository = *YearOfData::shared().repository;
    for (auto _ : state)
        benchmark::DoNotOptimize(repository.loadRecognitionRules());
}
BENCHMARK(BM_LoadRecognitionRules)->Unit(benchmark::kMillisecond);

} // namespace
