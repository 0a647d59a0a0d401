#include "../../tests/capture/X11TestDesktop.h"

#include "capture/ActivitySampler.h"
#include "platform/linux/LinuxBrowserTabReader.h"
#include "platform/linux/X11WindowSystem.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

namespace {

// One capture tick's sample against a real X server with `windows` client windows, three
// of them this process's own.
void BM_X11SampleTick(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X server (run under xvfb-run)");
        return;
    }
    X11TestDesktop desktop;
    if (!desktop.isConnected()) {
        state.SkipWithError("X server not reachable");
        return;
    }
    const auto windows = static_cast<int>(state.range(0));
    xcb_window_t active = 0;
    for (int i = 0; i < windows; ++i) {
        const bool own = i >= windows - 3;
        active = desktop.openWindow(QStringLiteral("Window %1").arg(i), "bench", "Bench",
            static_cast<uint16_t>(200 + i), 300, own ? static_cast<uint32_t>(getpid()) : 1);
    }
    desktop.activate(active);

    X11WindowSystem windowSystem(X11WindowSystem::Environment { qEnvironmentVariable("DISPLAY"), false });
    LinuxBrowserTabReader reader;
    ActivitySampler sampler(windowSystem, reader);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        ActivitySample sample = sampler.capture(now, 1e9, false);
        benchmark::DoNotOptimize(sample);
    }
}
BENCHMARK(BM_X11SampleTick)->Arg(4)->Arg(40)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
