#include "capture/ActivitySampler.h"
#include "platform/linux/LinuxBrowserTabReader.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"
#include "platform/linux/wayland/WaylandIdleNotifications.h"
#include "platform/linux/wayland/WaylandWindowSystem.h"
#include "platform/linux/wayland/WlrToplevelSource.h"
#include "platform/linux/wayland/WlrToplevelState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>

#include <optional>
#include <vector>

namespace {

// One sample of a wlroots session through the sampler, the Wayland window system, our
// foreign-toplevel source and idle notifications, with the compositor's state already taken
// in. Needs a running compositor with a window in front: PALLAMO_BENCH_WAYLAND_SOCKET is its
// socket's path, PALLAMO_BENCH_SWAYSOCK sway's IPC socket (optional).
void BM_WlrSampleTick(benchmark::State& state)
{
    const QString socket = qEnvironmentVariable("PALLAMO_BENCH_WAYLAND_SOCKET");
    if (socket.isEmpty()) {
        state.SkipWithError("needs PALLAMO_BENCH_WAYLAND_SOCKET of a running wlroots compositor");
        return;
    }
    // The connections' socket notifiers need the thread's event dispatcher.
    int argc = 0;
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application.emplace(argc, nullptr);
    WaylandWindowSystem::Services services;
    services.windows = std::make_unique<WlrToplevelSource>(
        socket, QString(), qEnvironmentVariable("PALLAMO_BENCH_SWAYSOCK"));
    services.idle = std::make_unique<WaylandIdleNotifications>(socket);
    services.namer = std::make_shared<ApplicationNamer>();
    services.session = std::make_shared<SessionBusReadings>(SessionBusReadings::Buses {});
    WaylandWindowSystem windowSystem(std::move(services));
    LinuxBrowserTabReader tabs(nullptr);
    ActivitySampler sampler(windowSystem, tabs);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const ActivitySample first = sampler.capture(now, 1e9, false);
    if (!std::holds_alternative<ActivitySnapshot>(first) || !std::get<ActivitySnapshot>(first).windowTitle) {
        state.SkipWithError("the compositor shows no window in front");
        return;
    }
    for (auto _ : state) {
        ActivitySample sample = sampler.capture(now, 1e9, false);
        benchmark::DoNotOptimize(sample);
    }
}
BENCHMARK(BM_WlrSampleTick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// The front window's lookup among `windows` handles, the part of a sample that grows with
// the number of windows.
void BM_WlrToplevelFront(benchmark::State& state)
{
    WlrToplevelState toplevels;
    const auto count = static_cast<WlrToplevelState::Handle>(state.range(0));
    const std::vector<std::uint32_t> active { WlrToplevelState::activated };
    for (WlrToplevelState::Handle handle = 1; handle <= count; ++handle) {
        toplevels.add(handle);
        toplevels.setTitle(handle, QStringLiteral("Window %1").arg(handle));
        toplevels.setAppId(handle, QStringLiteral("org.example.App%1").arg(handle));
        if (handle == count / 2)
            toplevels.setStates(handle, active);
        toplevels.commit(handle);
    }
    for (auto _ : state) {
        std::optional<WlrToplevel> front = toplevels.committed(*toplevels.frontHandle());
        benchmark::DoNotOptimize(front);
    }
}
BENCHMARK(BM_WlrToplevelFront)->Arg(4)->Arg(40)->Unit(benchmark::kNanosecond);

} // namespace
