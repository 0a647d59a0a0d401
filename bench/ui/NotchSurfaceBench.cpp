#include "../../tests/ui/notch/NotchSurfaceFixture.h"
#include "BenchApplication.h"

#include "app/notch/NotchShellMotion.h"
#include "ui/notch/NotchPainting.h"

#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

// One frame of the attention reminder's light on its 680 × 330 surface, blur included; and
// the program's processor time over 60 s of the closed recording row with its glint.

namespace {

void NotchReminderLightFrame(benchmark::State& state)
{
    ensureBenchApplication();
    double t = 0.4;
    for (auto _ : state) {
        const QImage frame
            = NotchPainting::reminderLight(QSize(680, 330), QPointF(610, 42), NotchReminderLightPhase::at(t));
        benchmark::DoNotOptimize(frame.constBits());
        t += 1.0 / 30;
    }
}
BENCHMARK(NotchReminderLightFrame)->Unit(benchmark::kMillisecond);

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void NotchCompactRowMinute(benchmark::State& state)
{
    ensureBenchApplication();
    const int seconds = qEnvironmentVariableIntValue("PALLAMO_NOTCH_BENCH_SECONDS") > 0
        ? qEnvironmentVariableIntValue("PALLAMO_NOTCH_BENCH_SECONDS")
        : 60;
    for (auto _ : state) {
        NotchSurfaceFixture f(true);
        // The store's clock follows real time so the glint moves.
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&f] { f.now = f.now.addMSecs(42); });
        clock.start(42);
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        const double before = processorSeconds();
        loop.exec();
        const double used = processorSeconds() - before;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent_of_one_core"] = 100.0 * used / seconds;
        state.counters["glint_running"] = f.widget->isMotionRunning() ? 1 : 0;
    }
}
BENCHMARK(NotchCompactRowMinute)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// One frame of the opening, a third of the way in (the outline, its shadow, the fading
// layers and the panel's widgets), drawn across a 1920-pixel-wide panel.
void NotchOpeningFrameWithShadow(benchmark::State& state)
{
    ensureBenchApplication();
    NotchSurfaceFixture f(false);
    f.widget->resize(1920, 520);
    f.addTodo(QStringLiteral("写完季度复盘"), DayPlanDestination::core);
    f.addTodo(QStringLiteral("回复评审"), DayPlanDestination::task);
    f.profile.updateHoveringSurface(true);
    for (int ms = 0; ms < 1000 && !f.view->motion().isRunning(); ++ms)
        f.settle(1);
    f.settle(80);
    state.counters["shell_progress"] = f.view->shellProgress();
    QImage frame(f.widget->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        f.widget->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(NotchOpeningFrameWithShadow)->Unit(benchmark::kMillisecond);

} // namespace
