#include "FullRefreshFixture.h"

#include "app/focus/FocusStore.h"
#include "app/soundscape/SoundscapeMixer.h"
#include "core/focus/AutomaticBreakDetection.h"
#include "core/focus/AutomaticFocusInference.h"
#include "core/focus/FocusSessionProjection.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace FullRefreshFixture;

std::set<QUuid> focusEligible(const AppStore& store)
{
    std::set<QUuid> ids;
    for (const auto& label : store.projects().direction().labels) {
        if (label.isSelectableSystemLabel() && label.isFocusEligible)
            ids.insert(label.id);
    }
    return ids;
}

// The focus steps of the heavy day's full refresh: 0 spans, 1 inference, 2 reconcile and
// merge, 3 break detection, 4 the whole focus timeline refresh with its storage.
void FocusRefreshStage(benchmark::State& state)
{
    HeavyDay day(8000);
    AppStore& store = *day.store;
    const auto spans = store.focus().focusActivitySpans().spans;
    const auto eligible = focusEligible(store);
    std::map<QUuid, QString> names;
    for (const auto& label : store.projects().direction().labels)
        names.emplace(label.id, label.name);
    const auto inferred = AutomaticFocusInference::infer(
        spans, {}, eligible, names, store.focus().focusInferenceConfiguration(), store.timeline().todayFlow().now);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(store.focus().focusActivitySpans());
            break;
        case 1:
            benchmark::DoNotOptimize(AutomaticFocusInference::infer(
                spans, {}, eligible, names, store.focus().focusInferenceConfiguration(), store.timeline().todayFlow().now));
            break;
        case 2:
            benchmark::DoNotOptimize(FocusSessionProjection::timelineSessions({},
                FocusSessionProjection::reconcileInferredSessions(inferred, inferred),
                store.timeline().todayFlow().breakSessions, store.timeline().todayFlow().now));
            break;
        case 3:
            benchmark::DoNotOptimize(AutomaticBreakDetection::detect(spans, eligible,
                store.focus().automaticBreakDetectionConfiguration(), std::nullopt, store.timeline().todayFlow().now));
            break;
        case 4:
            store.focus().refreshFocusTimeline(true);
            break;
        }
    }
    state.counters["spans"] = static_cast<double>(spans.size());
    state.counters["inferred"] = static_cast<double>(inferred.size());
}

// Ten seconds of the layered soundscape: five stems, gains ramping, low-pass and shelf.
void SoundscapeMixerTenSeconds(benchmark::State& state)
{
    SoundscapeMixer mixer;
    std::vector<StereoLoop> stems;
    for (int s = 0; s < 5; ++s) {
        StereoLoop loop;
        loop.samples.resize(16 * 44'100 * 2);
        for (std::size_t i = 0; i < loop.samples.size(); ++i)
            loop.samples[i] = static_cast<float>(std::sin(0.001 * static_cast<double>(i) * (s + 1)) * 0.2);
        stems.push_back(std::move(loop));
    }
    mixer.setStems(std::move(stems));
    SoundscapeMixerState playing;
    playing.renderer = SoundscapeMixerState::Renderer::layered;
    playing.layerStart = 1;
    std::vector<float> block(2 * 512);
    const int blocks = 10 * 44'100 / 512;
    float x = 0;
    for (auto _ : state) {
        for (int b = 0; b < blocks; ++b) {
            // A moving pad, as the smoothing timer hands it over.
            x = x >= 1 ? 0 : x + 0.01f;
            playing.mix = SoundscapeMix::fromControl(x, 1 - x);
            mixer.publish(playing);
            mixer.render(block.data(), 512);
        }
        benchmark::DoNotOptimize(block.data());
    }
}

} // namespace

BENCHMARK(FocusRefreshStage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(SoundscapeMixerTenSeconds)->Unit(benchmark::kMillisecond);
