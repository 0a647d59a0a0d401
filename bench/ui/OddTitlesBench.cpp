#include "BenchApplication.h"
#include "SettleAll.h"
#include "../../tests/support/OddTitles.h"
#include "../../tests/support/ShellOverFile.h"

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "app/timeline/TimelineStore.h"
#include "capture/ActivitySnapshot.h"
#include "core/BackgroundPool.h"
#include "core/Calendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"
#include "ui/today/NativeTimelineScrollView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>

// What a user waits for with a recording block whose window titles went wrong (102 KB, bytes
// that are not UTF-8, controls and bidirectional overrides) against the same day with
// ordinary titles: zooming the time flow, opening and closing the block's inspector, and the
// title changing while the inspector is open. The figure is the longest stall of the window:
// the longest time its event loop did not turn, from the action until everything it caused
// has been drawn, over the real store, its database file and the shell.

namespace {

const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

QString oddTitle(int i)
{
    static const QString huge = OddTitles::huge();
    switch (i % 3) {
    case 0:
        return huge + QString::number(i);
    case 1:
        return OddTitles::controls() + QString::number(i);
    default:
        return QStringLiteral("invalid-utf8-marker");
    }
}

QString ordinaryTitle(int i)
{
    return QStringLiteral("季度报告草稿 — Quarterly report draft %1 - Mozilla Firefox").arg(i);
}

// A day from 07:00 of ordinary work, then since 10:50 one browser window, the one in front
// now: its titles odd or ordinary. Capture runs over the store, its sampler giving the
// browser with `liveTitle`.
struct OddTitleDay {
    QTemporaryDir folder;
    QDateTime clock = *shanghai().date(2025, 3, 5, 11, 0);
    bool odd = false;
    QString liveTitle;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<MainWindow> window;

    explicit OddTitleDay(bool oddTitles)
        : odd(oddTitles)
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        {
            SQLiteZedeRiviRepository repository(path, { [this] { return clock; }, [] { return shanghai(); }, nullptr, true });
            const QString apps[] = { QStringLiteral("Code"), QStringLiteral("Slack"), QStringLiteral("Terminal") };
            QDateTime at = *shanghai().date(2025, 3, 5, 7, 0);
            for (int i = 0; at < *shanghai().date(2025, 3, 5, 10, 50); ++i) {
                CapturedActivityEvent e;
                e.id = QUuid::createUuidV5(QUuid(), QStringLiteral("ordinary %1").arg(i));
                e.startedAt = at;
                at = at.addSecs(90);
                e.endedAt = at;
                e.appName = apps[(i / 8) % 3];
                e.bundleId = e.appName->toLower();
                e.windowTitle = QStringLiteral("parser.cpp — pallamo %1").arg(i % 17);
                repository.appendActivityEvent(e);
            }
            for (int i = 0; at < clock; ++i) {
                CapturedActivityEvent e;
                e.id = QUuid::createUuidV5(QUuid(), QStringLiteral("browser %1").arg(i));
                e.startedAt = at;
                at = at.addSecs(60);
                e.endedAt = at;
                e.appName = QStringLiteral("Firefox");
                e.bundleId = QStringLiteral("firefox");
                e.windowTitle = odd ? oddTitle(i) : ordinaryTitle(i);
                e.url = QUrl(QStringLiteral("https://example.com"));
                repository.appendActivityEvent(e);
            }
        }
        if (odd)
            OddTitles::storeRawTitle(path, QStringLiteral("invalid-utf8-marker"), OddTitles::invalidUtf8());
        liveTitle = title(0);

        auto e = ShellOverFile::environment(path, folder.filePath(QStringLiteral("learning")), [this] { return clock; },
            [] { return shanghai(); }, [this](const QDateTime& at, double, bool) -> ActivitySample {
            ActivitySnapshot s;
            s.identity = ActivityIdentity { CapturedActivityEventType::appActive, QStringLiteral("Firefox"),
                QStringLiteral("firefox"), liveTitle, QStringLiteral("example.com"), std::nullopt };
            s.suggestedStartAt = at;
            s.appName = QStringLiteral("Firefox");
            s.bundleId = QStringLiteral("firefox");
            s.windowTitle = liveTitle;
            s.url = QUrl(QStringLiteral("https://example.com"));
            s.access = ActivityCaptureAccess::available;
            return s;
        });
        store = std::make_unique<AppStore>(std::move(e));
        window = ShellOverFile::window(*store);
        settle();
        // The recording block exists once its first event is five seconds long.
        sample();
    }

    ~OddTitleDay()
    {
        window.reset();
        store.reset();
    }

    QString title(int i) const
    {
        // The live title never holds the raw bytes: a sample hands over decoded text.
        return odd ? (i % 3 == 2 ? QString::fromUtf8(OddTitles::invalidUtf8()) + QString::number(i) : oddTitle(i))
                   : ordinaryTitle(i);
    }

    static void settle() { settleAll(); }

    void sample()
    {
        clock = clock.addSecs(5);
        store->timeline().activityCaptureService()->captureNow();
        settle();
    }

    NativeTimelineScrollView* timeline() const { return window->findChild<NativeTimelineScrollView*>(); }
    std::optional<QUuid> recordingBlock() const
    {
        const auto block = store->timeline().currentRecordingBlock();
        return block ? std::optional<QUuid>(block->id) : std::nullopt;
    }
};

// The longest time the event loop did not turn while `action` ran and until what it posted,
// queued and handed to the pools is done and drawn.
double longestStallMilliseconds(const std::function<void()>& action)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 worst = 0;
    QTimer beat;
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    beat.start();
    bool done = false;
    QTimer::singleShot(0, [&] {
        action();
        done = true;
    });
    // Until the action ran and 100 ms passed with nothing left to do.
    QElapsedTimer quiet;
    quiet.start();
    while (!done || quiet.elapsed() < 100) {
        const bool busy = QThreadPool::globalInstance()->activeThreadCount() > 0 || backgroundPool()->activeThreadCount() > 0;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (busy || !done)
            quiet.restart();
    }
    const qint64 now = clock.nsecsElapsed();
    worst = std::max(worst, now - last);
    return static_cast<double>(worst) / 1e6;
}

void report(benchmark::State& state, std::vector<double> stalls)
{
    std::sort(stalls.begin(), stalls.end());
    state.counters["max_stall_ms"] = stalls.empty() ? 0 : stalls.back();
    state.counters["median_stall_ms"] = stalls.empty() ? 0 : stalls[stalls.size() / 2];
}

// One notch of Ctrl+wheel over the time flow, in and out by turns, with the recording block's
// inspector open or not.
void OddTitlesZoom(benchmark::State& state)
{
    ensureBenchApplication();
    OddTitleDay day(state.range(0) != 0);
    if (state.range(1) != 0) {
        if (const auto id = day.recordingBlock())
            day.store->timeline().selectBlock(*id);
        day.settle();
    }
    NativeTimelineScrollView* timeline = day.timeline();
    if (!timeline) {
        state.SkipWithError("no time flow");
        return;
    }
    std::vector<double> stalls;
    int notch = 0;
    for (auto _ : state) {
        const int delta = (notch++ / 4) % 2 == 0 ? 120 : -120;
        const double stall = longestStallMilliseconds([&] {
            const QPointF at(timeline->viewport()->width() / 2.0, timeline->viewport()->height() / 2.0);
            QWheelEvent wheel(at, timeline->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(timeline->viewport(), &wheel);
        });
        stalls.push_back(stall);
        state.SetIterationTime(stall / 1000.0);
    }
    report(state, stalls);
}
BENCHMARK(OddTitlesZoom)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "odd", "inspector" })
    ->Iterations(16)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Opening the recording block's inspector, then closing it: `open` which one is measured.
void OddTitlesInspector(benchmark::State& state)
{
    ensureBenchApplication();
    OddTitleDay day(state.range(0) != 0);
    const bool opening = state.range(1) != 0;
    const auto id = day.recordingBlock();
    if (!id) {
        state.SkipWithError("no recording block");
        return;
    }
    std::vector<double> stalls;
    for (auto _ : state) {
        const std::function<void()> open = [&] { day.store->timeline().selectBlock(*id); };
        const std::function<void()> close = [&] { day.store->timeline().clearZedeRiviSelection(); };
        const double first = longestStallMilliseconds(opening ? close : open);
        benchmark::DoNotOptimize(first);
        const double stall = longestStallMilliseconds(opening ? open : close);
        stalls.push_back(stall);
        state.SetIterationTime(stall / 1000.0);
    }
    report(state, stalls);
}
BENCHMARK(OddTitlesInspector)
    ->ArgsProduct({ { 0, 1 }, { 1, 0 } })
    ->ArgNames({ "odd", "open" })
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The front window's title changes between two samples (a page that animates its title),
// with the recording block's inspector open: each sample closes the event and opens the next.
void OddTitlesChangingTitle(benchmark::State& state)
{
    ensureBenchApplication();
    OddTitleDay day(state.range(0) != 0);
    const auto id = day.recordingBlock();
    if (!id) {
        state.SkipWithError("no recording block");
        return;
    }
    day.store->timeline().selectBlock(*id);
    day.settle();
    std::vector<double> stalls;
    int change = 0;
    for (auto _ : state) {
        day.liveTitle = day.title(++change);
        const double stall = longestStallMilliseconds([&] {
            day.clock = day.clock.addMSecs(50);
            day.store->timeline().activityCaptureService()->captureNow();
        });
        stalls.push_back(stall);
        state.SetIterationTime(stall / 1000.0);
    }
    report(state, stalls);
}
BENCHMARK(OddTitlesChangingTitle)
    ->ArgsProduct({ { 0, 1 } })
    ->ArgNames({ "odd" })
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
