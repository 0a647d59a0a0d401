#include "core/StableID.h"
#include "timeline/FinalTimelineActivityProjection.h"
#include "timeline/LiveDraftBlockMerger.h"
#include "timeline/LiveDraftBlockReconciler.h"

#include <benchmark/benchmark.h>

namespace {

const QDateTime dayStart = QDateTime(QDate(2025, 3, 5), QTime(3, 0), Qt::UTC);

QUuid id(const QString& kind, int i) { return StableID::uuid(QStringLiteral("bench"), { kind, QString::number(i) }); }

// `count` events of 11 seconds on average over five applications, back to back.
std::vector<CapturedActivityEvent> events(int count)
{
    static const char* apps[] = { "Code", "Slack", "Google Chrome", "Figma", "Terminal" };
    std::vector<CapturedActivityEvent> result;
    QDateTime t = dayStart.addSecs(6 * 3600);
    for (int i = 0; i < count; ++i) {
        CapturedActivityEvent e;
        e.id = id(QStringLiteral("event"), i);
        e.startedAt = t;
        t = t.addSecs(2 + (i * 7) % 19);
        e.endedAt = t;
        e.appName = QString::fromUtf8(apps[(i / 40) % 5]);
        e.bundleId = e.appName->toLower();
        result.push_back(std::move(e));
    }
    return result;
}

// Blocks of ten minutes from the first event on; every fifth one edited by the user.
std::vector<TimeBlock> blocks(int count, bool edited)
{
    std::vector<TimeBlock> result;
    for (int i = 0; i < count; ++i) {
        TimeBlock b;
        b.id = id(QStringLiteral("block"), i);
        b.startAt = dayStart.addSecs(6 * 3600 + 600 * i);
        b.endAt = b.startAt.addSecs(600);
        b.state = edited && i % 5 == 0 ? TimeBlockState::confirmed : TimeBlockState::needsConfirmation;
        b.isUserEdited = edited && i % 5 == 0;
        result.push_back(std::move(b));
    }
    return result;
}

// What follows the generator on every full refresh of a day: reconcile, merge, lane.
void refreshAfterDraft(benchmark::State& state)
{
    const auto dayEvents = events(static_cast<int>(state.range(0)));
    const int blockCount = static_cast<int>(state.range(0) / 55);
    const auto drafts = blocks(blockCount, false);
    const auto previous = blocks(blockCount, true);
    const ClosedDateRange day { dayStart, dayStart.addDays(1) };
    const QDateTime now = dayStart.addSecs(20 * 3600);
    for (auto _ : state) {
        const auto reconciled = LiveDraftBlockReconciler::make(drafts, previous, dayEvents, 300, now);
        const auto merged
            = LiveDraftBlockMerger::merge(reconciled.draftBlocks, reconciled.protectedBlocks, day, now);
        auto lane = FinalTimelineActivityProjection::make(merged, dayEvents, now);
        benchmark::DoNotOptimize(lane);
    }
}

} // namespace

BENCHMARK(refreshAfterDraft)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
