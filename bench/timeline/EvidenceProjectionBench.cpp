#include "SyntheticDay.h"

#include "core/Calendar.h"
#include "core/DefaultThemes.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/FinalTimelineActivityProjection.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockDraftGenerator.h"
#include "timeline/evidence/TimeBlockEvidenceProjector.h"

#include <benchmark/benchmark.h>

namespace {

// The 8,000-event day, drafted once, with its longest block: the heaviest projection the
// inspector or the suggestion payload asks for.
struct DraftedDay {
    std::vector<CapturedActivityEvent> events = BenchDay::syntheticDay(8000);
    QDateTime now = events.back().startedAt.addSecs(30);
    LocalRuleEventLabelRecognizer recognizer { EventLabelRecognitionRuleCatalog::rules() };
    std::vector<Theme> themes = DefaultTodayData::themes();
    std::vector<TimeBlock> blocks;
    TimeBlock longest;

    DraftedDay()
    {
        const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
        blocks = TimeBlockDraftGenerator::make(events, themes, {}, {}, TimeBlockGranularityProfile::moreContinuous,
            300, recognizer, std::nullopt, now, shanghai)
                     ->blocks;
        const auto length = [&](const TimeBlock& block) { return block.startAt.msecsTo(block.endAt.value_or(now)); };
        longest = *std::max_element(blocks.begin(), blocks.end(),
            [&](const TimeBlock& a, const TimeBlock& b) { return length(a) < length(b); });
    }
};

const DraftedDay& day()
{
    static const DraftedDay value;
    return value;
}

void BM_EvidenceProjectionLongestBlock(benchmark::State& state)
{
    const DraftedDay& d = day();
    size_t events = 0;
    for (auto _ : state) {
        const auto projection = TimeBlockEvidenceProjector::project(
            d.longest.startAt, d.longest.endAt, d.events, d.themes, d.recognizer, d.now);
        events = projection.apps.empty() ? 0 : static_cast<size_t>(projection.apps.front().sampleCount);
        benchmark::DoNotOptimize(projection);
    }
    state.counters["block_minutes"]
        = static_cast<double>(d.longest.startAt.secsTo(d.longest.endAt.value_or(d.now))) / 60.0;
    state.counters["top_app_events"] = static_cast<double>(events);
}
BENCHMARK(BM_EvidenceProjectionLongestBlock)->Unit(benchmark::kMillisecond);

void BM_EvidenceProjectionLongestBlockCancellable(benchmark::State& state)
{
    const DraftedDay& d = day();
    std::stop_source stop;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimeBlockEvidenceProjector::projectCancellable(
            d.longest.startAt, d.longest.endAt, d.events, d.themes, d.recognizer, d.now, stop.get_token()));
    }
}
BENCHMARK(BM_EvidenceProjectionLongestBlockCancellable)->Unit(benchmark::kMillisecond);

// The activity lane asks the projector's ranking once per block of the day.
void BM_EvidenceRankedActivityLaneOfTheDay(benchmark::State& state)
{
    const DraftedDay& d = day();
    for (auto _ : state)
        benchmark::DoNotOptimize(FinalTimelineActivityProjection::make(d.blocks, d.events, d.now));
    state.counters["blocks"] = static_cast<double>(d.blocks.size());
}
BENCHMARK(BM_EvidenceRankedActivityLaneOfTheDay)->Unit(benchmark::kMillisecond);

} // namespace
