#include "BenchApplication.h"
#include "../../tests/app/inspector/FakeInspectorStore.h"
#include "../timeline/SyntheticDay.h"

#include "app/timeline/DetachedTimeBlockEvidenceProjectionRequest.h"
#include "core/Calendar.h"
#include "core/DefaultTodayData.h"
#include "core/StableID.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockDraftGenerator.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <random>

namespace {



// The inspector's store over a real day: its evidence is projected from the day's events.
class DayStore : public FakeInspectorStore {
public:
    std::shared_ptr<const std::vector<CapturedActivityEvent>> events;
    std::shared_ptr<const EventLabelRecognizing> recognizer;

    std::function<void()> evidenceProjectionAsync(const TimeBlock& block,
        std::function<void(TimeBlockEvidenceProjection)> answer, std::function<void(const QString&)>) const override
    {
        // As the application's store: copies taken on the main thread, the projection on a worker.
        return DetachedTimeBlockEvidenceProjectionRequest::start(
            DetachedTimeBlockEvidenceProjectionRequest::of(block, *events, flow.themes, recognizer, flow.now),
            const_cast<DayStore*>(this),
            [answer = std::move(answer)](const TimeBlockEvidenceProjection& projection) { answer(projection); });
    }
};

QApplication& application() { return ensureBenchApplication(); }

// From selecting the longest block of an 8,000-event day to its painted evidence rows: the
// projection runs off the main thread, the rows are built and the view is painted.
void BM_InspectorEvidenceOfLongestBlock(benchmark::State& state)
{
    application();
    const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    auto events = BenchDay::syntheticDay(static_cast<int>(state.range(0)));
    const QDateTime now = events.back().startedAt.addSecs(30);
    const LocalRuleEventLabelRecognizer recognizer(EventLabelRecognitionRuleCatalog::rules());
    const auto range = ZedeRiviDayBoundary::rangeContaining(now, calendar);
    auto draft = TimeBlockDraftGenerator::make(events, DefaultTodayData::themes(), {}, {},
        static_cast<TimeBlockGranularityProfile>(state.range(1)), 300, recognizer, ClosedDateRange { range.start, range.end }, now, calendar);
    if (!draft || draft->blocks.empty()) {
        state.SkipWithError("no blocks drafted");
        return;
    }
    auto longest = std::max_element(draft->blocks.begin(), draft->blocks.end(), [&](const TimeBlock& a, const TimeBlock& b) {
        return a.startAt.msecsTo(a.endAt.value_or(now)) < b.startAt.msecsTo(b.endAt.value_or(now));
    });
    TimeBlock other = draft->blocks.front().id == longest->id ? draft->blocks.back() : draft->blocks.front();

    DayStore store;
    store.events = std::make_shared<const std::vector<CapturedActivityEvent>>(std::move(events));
    store.recognizer = std::make_shared<LocalRuleEventLabelRecognizer>(EventLabelRecognitionRuleCatalog::rules());
    store.flow.blocks = draft->blocks;
    store.flow.themes = DefaultTodayData::themes();
    store.flow.now = now;
    store.flow.selectedBlockId = other.id;
    TimeBlockDetailView view(store, other);
    view.resize(400, 1200);
    view.show();

    for (auto _ : state) {
        // Start elsewhere, then click the longest block.
        store.flow.selectedBlockId = other.id;
        store.publish();
        QElapsedTimer timer;
        timer.start();
        store.flow.selectedBlockId = longest->id;
        store.publish();
        const bool shown = waitUntil([&] {
            auto* surface = view.findChild<TimeBlockEvidenceSurface*>(QStringLiteral("evidenceSurface"));
            return surface && view.shownBlock().id == longest->id;
        }, 5000);
        const QPixmap painted = view.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        if (!shown) {
            state.SkipWithError("evidence never appeared");
            return;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["block_minutes"] = static_cast<double>(longest->startAt.secsTo(longest->endAt.value_or(now))) / 60.0;
}

} // namespace

// Second argument: the granularity profile (finer, balanced, more continuous).
BENCHMARK(BM_InspectorEvidenceOfLongestBlock)
    ->ArgsProduct({ { 8000 }, { 0, 1, 2 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
