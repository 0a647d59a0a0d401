#include "../../tests/app/inspector/FakeInspectorStore.h"

#include "app/inspector/InspectorEvidenceJob.h"
#include "core/Calendar.h"
#include "core/DefaultTodayData.h"
#include "core/StableID.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockDraftGenerator.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A working day of `count` events from 07:00 in Shanghai, about 14 hours of activity and
// 2 hours away whatever the count: stretches of one task (a few applications taking
// turns), now and then a coffee break or a longer absence. It ends before 03:00, so every
// event lies in the time-flow day of the draft.
std::vector<CapturedActivityEvent> syntheticDay(int count)
{
    struct Activity {
        const char* app;
        const char* bundle;
        const char* title;
        const char* host;
    };
    const std::vector<std::vector<Activity>> tasks {
        { { "Xcode", "com.apple.dt.Xcode", "Pallamo — Parser.cpp", nullptr },
            { "Terminal", "com.apple.Terminal", "zsh — build", nullptr },
            { "Google Chrome", "com.google.Chrome", "Pull request #42 · pallamo", "github.com" } },
        { { "Slack", "com.tinyspeck.slackmacgap", "general — Slack", nullptr },
            { "Mail", "com.apple.mail", "Inbox", nullptr } },
        { { "zoom.us", "us.zoom.xos", "Weekly planning meeting", nullptr } },
        { { "Google Chrome", "com.google.Chrome", "Lecture 7 — YouTube", "www.youtube.com" },
            { "Google Chrome", "com.google.Chrome", "Bilibili", "www.bilibili.com" } },
        { { "Figma", "com.figma.Desktop", "Timeline redesign", nullptr },
            { "Google Chrome", "com.google.Chrome", "Dribbble", "dribbble.com" } },
        { { "Lark", "com.electron.lark", "写周报 - 飞书文档", "feishu.cn" },
            { "Notes", "com.apple.Notes", "周报草稿", nullptr } },
    };
    std::mt19937 random(20250305);
    const QDateTime dayStart(QDate(2025, 3, 5), QTime(23, 0), Qt::UTC); // 07:00 in Shanghai
    const double activeSpan = 14 * 3600.0;
    const double awaySpan = 2 * 3600.0;
    const double mean = activeSpan / count;
    // At least 5 seconds (shorter events are not shown), `mean` on average.
    std::uniform_real_distribution<double> length(5.0, std::max(5.0, 2 * mean - 5.0));
    const double awayChance = std::min(0.05, awaySpan / (570.0 * count));
    std::uniform_int_distribution<size_t> taskPick(0, tasks.size() - 1);
    std::uniform_int_distribution<int> stretchLength(8, 60);
    std::uniform_real_distribution<double> unit(0, 1);

    std::vector<CapturedActivityEvent> events;
    events.reserve(static_cast<size_t>(count));
    double at = 0;
    while (static_cast<int>(events.size()) < count) {
        const auto& task = tasks[taskPick(random)];
        const int stretch = stretchLength(random);
        for (int i = 0; i < stretch && static_cast<int>(events.size()) < count; ++i) {
            CapturedActivityEvent e;
            e.id = StableID::uuid(QStringLiteral("bench"), { QString::number(events.size()) });
            const bool away = unit(random) < awayChance;
            const double seconds = away ? 120 + unit(random) * 900 : length(random);
            e.startedAt = dayStart.addMSecs(static_cast<qint64>(at * 1000));
            e.endedAt = dayStart.addMSecs(static_cast<qint64>((at + seconds) * 1000));
            if (away) {
                e.eventType = CapturedActivityEventType::idle;
                e.appName = QStringLiteral("离开");
                e.idleSeconds = seconds;
            } else {
                const Activity& a = task[static_cast<size_t>(i) % task.size()];
                e.appName = QString::fromUtf8(a.app);
                e.bundleId = QString::fromUtf8(a.bundle);
                e.windowTitle = QString::fromUtf8(a.title);
                if (a.host) {
                    e.eventType = CapturedActivityEventType::urlActive;
                    e.url = QUrl(QStringLiteral("https://") + QString::fromUtf8(a.host));
                    e.browserTitle = e.windowTitle;
                }
            }
            events.push_back(e);
            at += seconds;
        }
    }
    // The last event is still going on.
    events.back().endedAt.reset();
    return events;
}


// The inspector's store over a real day: evidence jobs project the day's events.
class DayStore : public FakeInspectorStore {
public:
    std::shared_ptr<const std::vector<CapturedActivityEvent>> events;
    std::shared_ptr<const EventLabelRecognizing> recognizer;

    KeyedJob<TimeBlockEvidenceProjection> evidenceProjectionJob(const TimeBlock& block) const override
    {
        // As the application's store: the job copies what it needs on the main thread.
        return inspectorEvidenceJob(block, *events, flow.themes, flow.now, recognizer);
    }
};

QApplication& application()
{
    static int argc = 1;
    static char name[] = "ui_bench";
    static char* argv[] = { name, nullptr };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// From selecting the longest block of an 8,000-event day to its painted evidence rows: the
// projection runs off the main thread, the rows are built and the view is painted.
void BM_InspectorEvidenceOfLongestBlock(benchmark::State& state)
{
    application();
    const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    auto events = syntheticDay(static_cast<int>(state.range(0)));
    const QDateTime now = events.back().startedAt.addSecs(30);
    const LocalRuleEventLabelRecognizer recognizer(EventLabelRecognitionRuleCatalog::rules());
    const auto range = ZedeRiviDayBoundary::rangeContaining(now, calendar);
    auto draft = TimeBlockDraftGenerator::make(events, DefaultTodayData::themes(), {}, {},
        static_cast<TimeBlockGranularityProfile>(state.range(1)), 300, recognizer, ClosedDateRange { range.start, range.end }, now, calendar);
    if (!draft || draft->blocks.empty()) {
        state.SkipWithError("no blocks drafted");
        return;
    }
    auto longest = std::max_element(draft->blocks.begin(), draft->blocks.end(), [&](const TimeBlock& a, const TimeBlock& b) {
        return a.startAt.msecsTo(a.endAt.value_or(now)) < b.startAt.msecsTo(b.endAt.value_or(now));
    });
    TimeBlock other = draft->blocks.front().id == longest->id ? draft->blocks.back() : draft->blocks.front();

    DayStore store;
    store.events = std::make_shared<const std::vector<CapturedActivityEvent>>(std::move(events));
    store.recognizer = std::make_shared<LocalRuleEventLabelRecognizer>(EventLabelRecognitionRuleCatalog::rules());
    store.flow.blocks = draft->blocks;
    store.flow.themes = DefaultTodayData::themes();
    store.flow.now = now;
    store.flow.selectedBlockId = other.id;
    TimeBlockDetailView view(store, other);
    view.resize(400, 1200);
    view.show();

    for (auto _ : state) {
        // Start elsewhere, then click the longest block.
        store.flow.selectedBlockId = other.id;
        store.publish();
        QElapsedTimer timer;
        timer.start();
        store.flow.selectedBlockId = longest->id;
        store.publish();
        const bool shown = waitUntil([&] {
            auto* surface = view.findChild<TimeBlockEvidenceSurface*>(QStringLiteral("evidenceSurface"));
            return surface && view.shownBlock().id == longest->id;
        }, 5000);
        const QPixmap painted = view.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        if (!shown) {
            state.SkipWithError("evidence never appeared");
            return;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["block_minutes"] = static_cast<double>(longest->startAt.secsTo(longest->endAt.value_or(now))) / 60.0;
}

} // namespace

// Second argument: the granularity profile (finer, balanced, more continuous).
BENCHMARK(BM_InspectorEvidenceOfLongestBlock)
    ->ArgsProduct({ { 8000 }, { 0, 1, 2 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
