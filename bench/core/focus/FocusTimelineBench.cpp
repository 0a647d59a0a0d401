#include "core/DirectionLabel.h"
#include "core/TimeBlockLabel.h"
#include "core/focus/AutomaticBreakDetection.h"
#include "core/focus/AutomaticFocusInference.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

const QUuid coding = *stableDirectionLabelID(TimeBlockLabel::coding);
const QUuid browsing = *stableDirectionLabelID(TimeBlockLabel::entertainment);

// A working day of `count` activities from 08:00: mostly coding with detours, some
// idleness (a few long enough for a break) and a few uncaptured gaps.
struct Day {
    std::mt19937 random { 20250306 };
    std::vector<FocusActivitySpan> spans;
    QDateTime now;
    int next = 1;

    explicit Day(int count)
    {
        QDateTime cursor(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < count; ++i)
            cursor = append(cursor);
        now = cursor;
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    QDateTime append(QDateTime from)
    {
        if (between(1, 100) <= 3)
            from = from.addSecs(between(30, 600));
        const int kind = between(0, 99);
        const bool idle = kind >= 95;
        FocusActivitySpan s;
        s.sourceEventID = QUuid(0x5E000000u, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uchar>(next >> 8),
            static_cast<uchar>(next));
        ++next;
        s.startedAt = from;
        s.endedAt = from.addSecs(idle ? between(60, 900) : between(5, 240));
        s.isIdle = idle;
        s.isBreakEligibleIdle = idle;
        if (!idle) {
            s.labelID = kind < 70 ? coding : browsing;
            s.appName = kind < 70 ? QStringLiteral("Code") : QStringLiteral("Firefox");
        }
        spans.push_back(std::move(s));
        return spans.back().endedAt;
    }

    // The minute's change: the open activity grows by a minute, and every other minute
    // a new one begins.
    void minute(int step)
    {
        spans.back().endedAt = spans.back().endedAt.addSecs(61);
        if (step % 2 == 1)
            append(spans.back().endedAt);
        now = spans.back().endedAt;
    }
};

const std::set<QUuid> eligible { coding };
const std::map<QUuid, QString> names { { coding, QStringLiteral("编程") }, { browsing, QStringLiteral("娱乐") } };

// Inferred sessions and automatic breaks of the day after each minute: computed whole
// (range(1) 0) or by the kept computations (1).
void FocusTimelineAfterOneMinute(benchmark::State& state)
{
    Day day(static_cast<int>(state.range(0)));
    const bool incremental = state.range(1) != 0;
    AutomaticFocusInference::Incremental inference;
    AutomaticBreakDetection::Incremental breaks;
    inference.infer(day.spans, {}, eligible, names, {}, day.now);
    breaks.detect(day.spans, eligible, {}, std::nullopt, day.now);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        day.minute(step++);
        state.ResumeTiming();
        if (incremental) {
            benchmark::DoNotOptimize(inference.infer(day.spans, {}, eligible, names, {}, day.now));
            benchmark::DoNotOptimize(breaks.detect(day.spans, eligible, {}, std::nullopt, day.now));
        } else {
            benchmark::DoNotOptimize(AutomaticFocusInference::infer(day.spans, {}, eligible, names, {}, day.now));
            benchmark::DoNotOptimize(AutomaticBreakDetection::detect(day.spans, eligible, {}, std::nullopt, day.now));
        }
    }
    state.counters["spans"] = static_cast<double>(day.spans.size());
}

} // namespace

BENCHMARK(FocusTimelineAfterOneMinute)
    ->ArgsProduct({ { 500, 2000, 8000 }, { 0, 1 } })
    ->ArgNames({ "spans", "incremental" })
    ->Unit(benchmark::kMillisecond);
