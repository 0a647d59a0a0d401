#include "../../tests/capture/X11TestDesktop.h"

#include "capture/ActivityCaptureService.h"
#include "capture/ActivitySampler.h"
#include "core/repositories/ActivityEventRepository.h"
#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/browser/BrowserTabCache.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

namespace {

// Storage that costs nothing, so the tick's own work is what is measured.
class DiscardingRepository final : public ActivityEventRepository {
public:
    void appendActivityEvent(const CapturedActivityEvent& event) override { benchmark::DoNotOptimize(event); }
    bool mergeActivityEventMetadata(const QUuid&, const std::map<QString, QString>&) override { return false; }
    std::vector<CapturedActivityEvent> loadActivityEvents(const QDateTime&, const QDateTime&) override { return {}; }
    std::vector<CapturedActivityEvent> loadActivityEventsOverlapping(const QDateTime&, const QDateTime&) override
    {
        return {};
    }
    void deleteActivityEvents(const QDateTime&, const QDateTime&) override { }
    void deleteActivityEvent(const QUuid&) override { }
};

// `count` client windows, the last three (the front one among them) claiming this
// process's own number; false, with the benchmark skipped, without an X server.
bool openWindows(benchmark::State& state, X11TestDesktop& desktop, int count, const QByteArray& className = "Bench")
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !desktop.isConnected()) {
        state.SkipWithError("needs an X server (run under xvfb-run)");
        return false;
    }
    xcb_window_t active = 0;
    for (int i = 0; i < count; ++i) {
        const bool own = i >= count - 3;
        active = desktop.openWindow(QStringLiteral("Window %1").arg(i), className.toLower(), className,
            static_cast<uint16_t>(200 + i), 300, own ? static_cast<uint32_t>(getpid()) : 1);
    }
    desktop.activate(active);
    return true;
}

// One capture tick's sample against a real X server with `windows` client windows, three
// of them this process's own.
void BM_X11SampleTick(benchmark::State& state)
{
    X11TestDesktop desktop;
    if (!openWindows(state, desktop, static_cast<int>(state.range(0))))
        return;

    LinuxActivitySampler sampler(X11WindowSystem::Environment { qEnvironmentVariable("DISPLAY"), false, 0 });
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        ActivitySample sample = sampler.capture(now, 1e9, false);
        benchmark::DoNotOptimize(sample);
    }
}
BENCHMARK(BM_X11SampleTick)->Arg(4)->Arg(40)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// A whole capture tick of the service over the X11 sampler: sample, compare, build and
// hand over the event, report the status.
void BM_X11CaptureServiceTick(benchmark::State& state)
{
    X11TestDesktop desktop;
    if (!openWindows(state, desktop, 40))
        return;
    LinuxActivitySampler sampler(X11WindowSystem::Environment { qEnvironmentVariable("DISPLAY"), false, 0 });
    ActivityCaptureService::Options options;
    options.idleThreshold = 1e9;
    options.recordDiagnostic = [](RuntimeDiagnosticEvent) { };
    ActivityCaptureService service(std::make_shared<DiscardingRepository>(),
        [&sampler](const QDateTime& now, double threshold, bool visual) {
            return sampler.capture(now, threshold, visual);
        },
        options);
    for (auto _ : state)
        service.captureNow();
}
BENCHMARK(BM_X11CaptureServiceTick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// A sample with a browser in front: 40 windows with the resource query, the cached desktop
// entry lookup over this machine's applications folders, and the tab read from a cache
// that 40 reported tabs fill.
void BM_X11BrowserSampleTick(benchmark::State& state)
{
    X11TestDesktop desktop;
    if (!openWindows(state, desktop, 40, "Chromium"))
        return;
    auto tabs = std::make_shared<BrowserTabCache>();
    tabs->connect(1, std::nullopt);
    std::vector<BrowserTabCache::Tab> reported;
    for (int i = 0; i < 40; ++i)
        reported.push_back({ QStringLiteral("https"), QStringLiteral("site%1.example").arg(i),
            QStringLiteral("Window %1").arg(i), i == 39 });
    tabs->update(1, reported);
    X11WindowSystem::Services services { std::make_shared<ApplicationNamer>(),
        std::make_shared<SessionBusReadings>(SessionBusReadings::Buses {}) };
    LinuxActivitySampler sampler(
        X11WindowSystem::Environment { qEnvironmentVariable("DISPLAY"), false, 0 }, tabs, services);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        ActivitySample sample = sampler.capture(now, 1e9, false);
        benchmark::DoNotOptimize(sample);
    }
    const ActivitySample last = sampler.capture(now, 1e9, false);
    if (!std::holds_alternative<ActivitySnapshot>(last) || !std::get<ActivitySnapshot>(last).url)
        state.SkipWithError("the front tab's domain was not found");
}
BENCHMARK(BM_X11BrowserSampleTick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// The cached desktop entry lookup alone, over this machine's applications folders.
void BM_CachedDesktopLookup(benchmark::State& state)
{
    ApplicationNamer namer;
    const ApplicationNamer::Window window { static_cast<qint64>(getpid()), QStringLiteral("code"), QStringLiteral("Code") };
    namer.name(window);
    for (auto _ : state) {
        ApplicationNamer::Name name = namer.name(window);
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(BM_CachedDesktopLookup)->Unit(benchmark::kMicrosecond);

} // namespace
