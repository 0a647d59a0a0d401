#include "../../tests/ui/notch/NotchTestSupport.h"
#include "BenchApplication.h"
#include "../../tests/ui/shell/ShellStoreFixture.h"

#include "app/agent/CodexCompletionController.h"
#include "app/notch/NativeNotchView.h"
#include "ui/notch/NotchPanelController.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// The top panel's evaluation over a 300-block day (surface state, presentation and sizes)
// and one delivered pointer position through the controller's hit tests and hover timers.

namespace {

class Silent : public CodexEventSource {
public:
    bool start(Handler) override { return true; }
    void stop() override { }
};

struct NotchDay : ShellStoreFixture {
    std::unique_ptr<CodexCompletionController> reminders;
    ManualNotchTimers timers;

    NotchDay()
    {
        CodexCompletionController::Dependencies deps;
        deps.source = std::make_unique<Silent>();
        reminders = std::make_unique<CodexCompletionController>(std::move(deps));
        TodayZedeRiviViewState day = store->timeline().todayFlow();
        const QDateTime start = local(2025, 3, 5, 3, 0);
        for (int i = 0; i < 300; ++i) {
            TimeBlock block;
            block.id = QUuid::createUuid();
            block.startAt = start.addSecs(i * 240);
            block.endAt = block.startAt.addSecs(230);
            block.title = QStringLiteral("写周报");
            block.state = i % 7 == 0 ? TimeBlockState::idle : TimeBlockState::confirmed;
            day.blocks.push_back(block);
        }
        store->timeline().setTodayFlow(day);
    }
};

void NotchEvaluation(benchmark::State& state)
{
    ensureBenchApplication();
    NotchDay day;
    NotchDisplayProfile profile;
    NativeNotchView::Options options;
    options.timers = &day.timers;
    options.shortcuts = [] { return static_cast<GlobalShortcutRegistry*>(nullptr); };
    NativeNotchView view(*day.store, profile, *day.reminders, {}, options);
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.surfaceState());
        benchmark::DoNotOptimize(view.resolvedPresentation());
        benchmark::DoNotOptimize(view.surfaceWidth());
        benchmark::DoNotOptimize(view.compactSurfaceSize());
        benchmark::DoNotOptimize(view.headerInteractionHeight());
    }
}
BENCHMARK(NotchEvaluation)->Unit(benchmark::kMicrosecond);

void NotchPointerPosition(benchmark::State& state)
{
    ensureBenchApplication();
    NotchDay day;
    NotchPanelController::Environment e;
    e.desktop = std::make_unique<RecordingNotchDesktop>(std::make_shared<RecordingNotchDesktop::Log>());
    NotchScreenSource screens;
    screens.screens = [] {
        NotchScreenInfo info;
        info.frame = QRectF(0, 0, 1512, 982);
        info.availableFrame = QRectF(0, 24, 1512, 958);
        return std::vector<NotchScreenInfo> { info };
    };
    screens.mainWindowScreen = [] { return std::optional<int>(); };
    screens.primaryScreen = [] { return std::optional<int>(0); };
    e.screens = screens;
    e.timers = &day.timers;
    e.clockMs = [&day] { return day.timers.now; };
    e.reminders = day.reminders.get();
    e.pollsPointer = false;
    e.viewOptions.timers = &day.timers;
    e.viewOptions.shortcuts = [] { return static_cast<GlobalShortcutRegistry*>(nullptr); };
    NotchPanelController controller(*day.store, std::move(e));
    controller.show();
    int i = 0;
    for (auto _ : state) {
        // In and out of the hover area, so the timers are set and cleared.
        controller.handleMouseMoved(i++ % 2 ? QPointF(756, 5) : QPointF(756, 400));
    }
    controller.close();
}
BENCHMARK(NotchPointerPosition)->Unit(benchmark::kMicrosecond);

} // namespace
