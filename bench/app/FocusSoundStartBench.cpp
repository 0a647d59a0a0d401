#include "BenchCoreApplication.h"

#include "FullRefreshFixture.h"

#include "app/focus/FocusStore.h"
#include "app/soundscape/SoundscapeEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

// A focus start on the main thread with the Flow sound, the loops already decoded and the
// desktop's own output (queued to its thread, so the start never waits on the device).

namespace {

QCoreApplication& application() { return benchCoreApplication(); }

std::vector<StereoLoop> sixteenSecondLoops()
{
    StereoLoop loop;
    const int frames = 16 * 44'100;
    loop.samples.resize(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        loop.samples[std::size_t(2 * i)] = loop.samples[std::size_t(2 * i + 1)]
            = float(0.2 * std::sin(2 * std::numbers::pi * 220 * i / 44'100.0));
    return std::vector<StereoLoop>(5, loop);
}

// The loops decode at the first play; it is stopped again once they are in.
void decodeByAFirstPlay(SoundscapeEngine& engine)
{
    engine.play(SoundMode::flow);
    for (QDeadlineTimer deadline(30'000); engine.isDecoding() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    engine.stop();
    if (QTimer* stop = engine.delayedStopTimer())
        stop->start(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void FocusStartWithDecodedLoops(benchmark::State& state)
{
    application();
    SoundscapeEngine::Dependencies deps;
    deps.loadStems = [] { return std::optional(sixteenSecondLoops()); };
    auto engine = std::make_shared<SoundscapeEngine>(std::move(deps));
    decodeByAFirstPlay(*engine);
    if (!engine->hasLoops()) {
        state.SkipWithError("the loops did not decode");
        return;
    }
    FullRefreshFixture::HeavyDay day(800, false, true, [engine](AppStore::Environment& env) { env.focusSound = engine; });
    AppStore& store = *day.store;
    store.focus().selectFocusSound(SoundMode::flow);
    for (auto _ : state) {
        store.focus().startFocus(day.clock, FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
        state.PauseTiming();
        day.clock = day.clock.addSecs(60);
        store.focus().endFocus(day.clock);
        store.focus().dismissFocusCompletionPrompt();
        QCoreApplication::processEvents();
        day.clock = day.clock.addSecs(1);
        state.ResumeTiming();
    }
}
BENCHMARK(FocusStartWithDecodedLoops)->Unit(benchmark::kMillisecond);

// The sound's own share of a start: the engine's play of Flow on the main thread.
void FocusSoundPlayWithDecodedLoops(benchmark::State& state)
{
    application();
    SoundscapeEngine::Dependencies deps;
    deps.loadStems = [] { return std::optional(sixteenSecondLoops()); };
    SoundscapeEngine engine(std::move(deps));
    decodeByAFirstPlay(engine);
    for (auto _ : state) {
        engine.play(SoundMode::flow);
        state.PauseTiming();
        engine.stop();
        if (QTimer* stop = engine.delayedStopTimer())
            stop->start(0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(FocusSoundPlayWithDecodedLoops)->Unit(benchmark::kMicrosecond);

} // namespace
