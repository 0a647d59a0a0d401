// The day overview is recomputed on the main thread after every review operation and every
// light capture update: it has to stay a few linear passes over a full day.
#include "core/summary/DaySummaryProjection.h"

#include <benchmark/benchmark.h>

namespace {

struct Day {
    std::vector<TimeBlock> blocks;
    std::vector<ActivityEvent> rows;
    std::vector<Theme> themes;
    QDateTime now;
};

Day makeDay(int blockCount)
{
    Day day;
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-05T01:00:00.000Z"), Qt::ISODateWithMs);
    for (int i = 0; i < 12; ++i)
        day.themes.push_back({ QUuid::createUuidV5(QUuid(), QString::number(i)), QStringLiteral("Project %1").arg(i),
            static_cast<ThemeColorToken>(i % 8), false });
    for (int i = 0; i < blockCount; ++i) {
        TimeBlock block;
        block.id = QUuid::createUuidV5(QUuid(), QStringLiteral("b%1").arg(i));
        block.startAt = start.addSecs(i * 300);
        block.endAt = block.startAt.addSecs(280);
        block.state = i % 3 == 0 ? TimeBlockState::needsConfirmation : TimeBlockState::confirmed;
        if (i % 5 != 0)
            block.theme = day.themes[i % day.themes.size()];
        if (i % 4 == 0)
            block.secondaryProjectAllocation = TimeBlockProjectAllocation { day.themes[(i + 1) % day.themes.size()], 0.3 };
        for (int e = 0; e < 6; ++e) {
            Evidence line;
            line.kind = e % 2 ? EvidenceKind::app : EvidenceKind::url;
            line.title = QStringLiteral("Source %1").arg((i + e) % 40);
            line.duration = 40;
            block.evidence.push_back(line);
        }
        day.blocks.push_back(block);

        ActivityEvent row;
        for (int a = 0; a < 12; ++a) {
            ActivityEventApp app;
            app.name = QStringLiteral("App %1").arg((i + a) % 60);
            app.duration = 20;
            row.apps.push_back(app);
        }
        day.rows.push_back(row);
    }
    day.now = start.addSecs(blockCount * 300);
    return day;
}

void BM_DaySummaryProjection(benchmark::State& state)
{
    const Day day = makeDay(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DaySummaryProjection::make(day.blocks, day.rows, day.themes, day.now));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DaySummaryProjection)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
