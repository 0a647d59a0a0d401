#include "core/FocusSession.h"
#include "core/insights/InsightProjection.h"

#include <benchmark/benchmark.h>

// One projection of a past week of 500 blocks over 12 projects and 40 focus sessions, as
// the insights page builds it on every render. Goal: under 5 ms on one core.

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

QUuid numbered(int kind, int n)
{
    return QUuid(QStringLiteral("%1-0000-4000-8000-%2").arg(kind, 8, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0')));
}

InsightRangeSnapshot week()
{
    const QDateTime monday = *shanghai.date(2026, 2, 23);
    InsightRangeSnapshot snapshot;
    snapshot.selection = InsightRangeSelection::make(InsightRange::week, monday, *shanghai.date(2026, 3, 5, 10), shanghai);
    for (int n = 0; n < 500; ++n) {
        TimeBlock b;
        b.id = numbered(1, n);
        const int day = n / 72;
        b.startAt = monday.addSecs(qint64(day) * 86'400 + 7 * 3600 + (n % 72) * 720);
        b.endAt = b.startAt.addSecs(600 + (n % 5) * 60);
        b.title = QStringLiteral("块 %1").arg(n % 37);
        b.theme = Theme { numbered(2, n % 12), QStringLiteral("项目 %1").arg(n % 12), ThemeColorToken::research, false };
        b.label = static_cast<TimeBlockLabel>(n % 12);
        b.state = n % 9 == 0 ? TimeBlockState::needsConfirmation : TimeBlockState::confirmed;
        b.evidence = { Evidence { numbered(3, n), EvidenceKind::app, QStringLiteral("Code"), std::nullopt, 600.0 } };
        snapshot.blocks.push_back(std::move(b));
    }
    for (int n = 0; n < 40; ++n) {
        const QDateTime start = monday.addSecs(qint64(n / 6) * 86'400 + 8 * 3600 + (n % 6) * 5400);
        FocusSession session(numbered(4, n), start, start.addSecs(3000), FocusScene::develop, SoundMode::focus,
            FocusDuration::m45, std::nullopt, 120, false, std::nullopt, std::nullopt);
        snapshot.focusSessions.push_back({ FocusTimelineSession::manual(session), 0.8, 3,
            { { numbered(5, n), QStringLiteral("Coding"), 2400, 0.8 } }, { { QStringLiteral("Code"), QStringLiteral("Code"), 2400 } }, {} });
    }
    return snapshot;
}

DirectionViewState directions()
{
    DirectionViewState state;
    for (int n = 0; n < 6; ++n) {
        Direction d;
        d.id = numbered(2, n);
        d.name = QStringLiteral("项目 %1").arg(n);
        d.kind = DirectionKind::invest;
        d.expectation = DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::daily, 2, ExpectationUnit::hour };
        state.directions.push_back(d);
    }
    return state;
}

} // namespace

static void BM_InsightProjectionOfAWeek(benchmark::State& state)
{
    const InsightRangeSnapshot snapshot = week();
    const DirectionViewState direction = directions();
    for (auto _ : state) {
        InsightProjection projection = InsightProjection::make(snapshot, direction, shanghai);
        benchmark::DoNotOptimize(projection);
    }
}
BENCHMARK(BM_InsightProjectionOfAWeek)->Unit(benchmark::kMillisecond);
