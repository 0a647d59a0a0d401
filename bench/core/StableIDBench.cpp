#include "core/StableID.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

// Every derived record (drafts, slices, evidence lines, lanes) is identified on each refresh.
static void BM_StableIDDraftIdentifier(benchmark::State& state)
{
    const QString eventId = QStringLiteral("517C3068-3FF6-5C13-ACEB-3EECF7DFB1FD");
    const QString start = StableID::secondsText(QDateTime::fromMSecsSinceEpoch(1740816930123));
    for (auto _ : state)
        benchmark::DoNotOptimize(StableID::uuid(QStringLiteral("time-block-draft"), { eventId, start }));
}
BENCHMARK(BM_StableIDDraftIdentifier);

static void BM_StableIDLongChineseParts(benchmark::State& state)
{
    const QStringList parts { QStringLiteral("写周报 - 飞书文档 - 项目复盘与下周计划"), QStringLiteral("docs.example.com") };
    for (auto _ : state)
        benchmark::DoNotOptimize(StableID::uuid(QStringLiteral("title-evidence"), parts));
}
BENCHMARK(BM_StableIDLongChineseParts);
