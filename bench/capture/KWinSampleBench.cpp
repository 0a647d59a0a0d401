#include "capture/ActivitySampler.h"
#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"
#include "platform/linux/wayland/KWinActiveWindowReport.h"
#include "platform/linux/wayland/KWinScriptSource.h"
#include "platform/linux/wayland/WaylandIdleNotifications.h"
#include "platform/linux/wayland/WaylandWindowSystem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kwin = QStringLiteral(":1.7");

QVariantList report()
{
    return { QStringLiteral("Quarterly report.odt - LibreOffice Writer <2>"), QStringLiteral("libreoffice-writer"),
        QStringLiteral("libreoffice"), QStringLiteral("libreoffice-writer"), 4242, 0, true };
}

// What the script's window source holds between samples: the last report, as the receiver took it.
class CachedReportSource final : public WaylandWindowSource {
public:
    CachedReportSource()
    {
        m_receiver.setTrustedSender(kwin);
        m_receiver.take(kwin, QStringLiteral("Report"), report());
    }
    void refresh(WaylandClock::time_point) override { }
    std::optional<CaptureSessionProblem> problem() const override { return std::nullopt; }
    std::optional<WaylandFrontWindow> frontWindow() const override { return m_receiver.frontWindow(); }

private:
    KWinActiveWindowReceiver m_receiver;
};

class FixedIdle final : public WaylandIdleSource {
public:
    std::optional<double> secondsSinceLastInput(WaylandClock::time_point) override { return 3.0; }
};

// One report pushed by KWin: checked, taken apart and kept.
void BM_KWinReceiverTakesAReport(benchmark::State& state)
{
    KWinActiveWindowReceiver receiver;
    receiver.setTrustedSender(kwin);
    const QVariantList arguments = report();
    for (auto _ : state) {
        auto outcome = receiver.take(kwin, QStringLiteral("Report"), arguments);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_KWinReceiverTakesAReport)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// One sample on KWin with the report cached: the window system names the application
// through a desktop entry folder; no session bus answers.
void BM_KWinSampleTick(benchmark::State& state)
{
    QTemporaryDir applications;
    QFile entry(QDir(applications.path()).filePath(QStringLiteral("libreoffice-writer.desktop")));
    if (!entry.open(QIODevice::WriteOnly)
        || entry.write("[Desktop Entry]\nType=Application\nName=LibreOffice Writer\nExec=lowriter\n") < 0) {
        state.SkipWithError("cannot write the desktop entry");
        return;
    }
    entry.close();
    WaylandWindowSystem::Services services;
    services.windows = std::make_unique<CachedReportSource>();
    services.idle = std::make_unique<FixedIdle>();
    services.namer = std::make_shared<ApplicationNamer>(DesktopEntryIndex(QStringList { applications.path() }));
    services.session = std::make_shared<SessionBusReadings>(SessionBusReadings::Buses {});
    LinuxActivitySampler sampler(std::make_unique<WaylandWindowSystem>(std::move(services)), {});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        ActivitySample sample = sampler.capture(now, 1e9, false);
        benchmark::DoNotOptimize(sample);
    }
}
BENCHMARK(BM_KWinSampleTick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// The same against a running KWin: PALLAMO_BENCH_KWIN_BUS names its session bus and
// PALLAMO_BENCH_KWIN_SOCKET its Wayland socket (a path). The session bus readings go to KWin too.
void BM_KWinLiveSampleTick(benchmark::State& state)
{
    const QString address = qEnvironmentVariable("PALLAMO_BENCH_KWIN_BUS");
    const QString socket = qEnvironmentVariable("PALLAMO_BENCH_KWIN_SOCKET");
    if (address.isEmpty() || socket.isEmpty()) {
        state.SkipWithError("set PALLAMO_BENCH_KWIN_BUS and PALLAMO_BENCH_KWIN_SOCKET to a running KWin's");
        return;
    }
    int argc = 1;
    char name[] = "capture_bench";
    char* argv[] = { name, nullptr };
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("bench"));
    WaylandWindowSystem::Services services;
    QTemporaryDir runtime;
    services.windows = std::make_unique<KWinScriptSource>(bus, runtime.path());
    services.idle = std::make_unique<WaylandIdleNotifications>(socket);
    services.session = std::make_shared<SessionBusReadings>(SessionBusReadings::Buses { bus, std::nullopt });
    auto system = std::make_unique<WaylandWindowSystem>(std::move(services));
    WaylandWindowSystem* windows = system.get();
    LinuxActivitySampler sampler(std::move(system), {});
    for (int i = 0; i < 250 && !windows->windowSource()->frontWindow(); ++i) {
        windows->sessionProblem();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    if (!windows->windowSource()->frontWindow()) {
        state.SkipWithError("KWin reported no active window");
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        ActivitySample sample = sampler.capture(now, 1e9, false);
        benchmark::DoNotOptimize(sample);
    }
}
BENCHMARK(BM_KWinLiveSampleTick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
