#include "../../tests/capture/wayland/GnomeShellStandIn.h"

#include "capture/ActivitySampler.h"
#include "platform/linux/LinuxBrowserTabReader.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"
#include "platform/linux/wayland/WaylandWindowSystem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <unistd.h>

namespace {

using namespace GnomeShellStandIn;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "capture_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

class FixedIdle final : public WaylandIdleSource {
public:
    std::optional<double> secondsSinceLastInput(WaylandClock::time_point) override { return 1.5; }
};

// The sampler on GNOME with the extension's answer in hand: the Shell pushed it before the
// tick, as it does on every focus change. With `busIdle` the idle time is asked of Mutter's
// idle monitor over the bus at every tick, as WaylandDesktop does on GNOME.
void sampleTick(benchmark::State& state, bool busIdle)
{
    application();
    PrivateBus bus;
    if (!bus.isUp()) {
        state.SkipWithError("needs dbus-daemon");
        return;
    }
    // The stand-in answers from a thread of its own, as the Shell from its process: the
    // idle call blocks the sampler's thread until the answer.
    QThread shellThread;
    FakeShell shell;
    shellThread.start();
    struct Stop {
        QThread& thread;
        ~Stop()
        {
            thread.quit();
            thread.wait();
        }
    } stop { shellThread };
    shell.setRunning(true);
    shell.setFocus(focusAnswer(QStringLiteral("Notes — draft")));
    QDBusConnection shellBus = bus.startShell(QStringLiteral("shell"), shell);
    shell.moveToThread(&shellThread);
    shellBus.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor"));

    const QString applications = bus.folder() + QStringLiteral("/applications");
    QDir().mkpath(applications);
    QFile entry(applications + QStringLiteral("/org.example.Notes.desktop"));
    entry.open(QIODevice::WriteOnly);
    entry.write("[Desktop Entry]\nType=Application\nName=Notes\nExec=/bin/true\n");
    entry.close();

    auto windows = std::make_unique<GnomeShellExtensionSource>(bus.connection(QStringLiteral("program")),
        bus.folder() + QStringLiteral("/data"), QProcessEnvironment());
    GnomeShellExtensionSource* source = windows.get();
    WaylandWindowSystem::Services services;
    services.windows = std::move(windows);
    if (!busIdle)
        services.idle = std::make_unique<FixedIdle>();
    services.namer = std::make_shared<ApplicationNamer>(DesktopEntryIndex({ applications }));
    SessionBusReadings::Buses buses;
    buses.session = bus.connection(QStringLiteral("readings"));
    services.session = std::make_shared<SessionBusReadings>(buses);
    services.ownProcess = ::getpid();
    WaylandWindowSystem windowSystem(std::move(services));
    LinuxBrowserTabReader tabs;
    ActivitySampler sampler(windowSystem, tabs);
    if (!waitFor([&] { return source->frontWindow().has_value(); }, 5000)) {
        state.SkipWithError("the stand-in Shell did not answer");
        return;
    }
    // The first ticks find out which session services are missing.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 3; ++i)
        sampler.capture(now, 120, false);

    for (auto _ : state)
        benchmark::DoNotOptimize(sampler.capture(now, 120, false));
}

void BM_GnomeSampleTick(benchmark::State& state) { sampleTick(state, false); }
BENCHMARK(BM_GnomeSampleTick)->Unit(benchmark::kMicrosecond);

// Process CPU time: the bus thread's share of the idle call counts, and so does the
// stand-in's answer, so this is an upper bound.
void BM_GnomeSampleTickWithBusIdle(benchmark::State& state) { sampleTick(state, true); }
BENCHMARK(BM_GnomeSampleTickWithBusIdle)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
