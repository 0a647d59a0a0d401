#include "BenchApplication.h"

#include "platform/linux/ProcessMemory.h"
#include "ui/onboarding/OnboardingMovieView.h"
#include "ui/onboarding/OnboardingResources.h"
#include "ui/onboarding/OnboardingStoryView.h"

#include <QFile>
#include <QMediaPlayer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

// This process's resident memory, in megabytes.
double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void waitUntilOpened(OnboardingMovieView* movie)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        const auto status = movie->player()->mediaStatus();
        if (movie->showsFallback() || status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::LoadedMedia
            || status == QMediaPlayer::BufferingMedia)
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Thirty stage switches of the first-run story, each movie opened and playing: the time per
// switch; how far resident memory rises above the story's first showing and above the process
// before the story was made; and what stays of it once the story is gone.
void BM_StoryThirtyStageSwitches(benchmark::State& state)
{
    ensureBenchApplication();
    if (!OnboardingResources::file(QStringLiteral("onboarding-scene1"), QStringLiteral("mp4"))) {
        state.SkipWithError("no packaged movies beside the benchmark");
        return;
    }
    ProcessMemory::returnFreedMemory();
    const double atStart = residentMB();
    double grown = 0;
    double aboveStart = 0;
    double atStory = 0;
    double afterStory = 0;
    for (auto _ : state) {
        {
            OnboardingStoryStage stage = OnboardingStoryStage::timeHappens;
            OnboardingStoryView story(stage, [] {}, [] {});
            story.resize(1180, 760);
            story.show();
            waitUntilOpened(story.movie());
            atStory = residentMB();
            double highest = atStory;
            for (int i = 1; i <= 30; ++i) {
                story.select(OnboardingStoryStage(i % 3));
                waitUntilOpened(story.movie());
                highest = std::max(highest, residentMB());
            }
            grown = std::max(grown, highest - atStory);
            aboveStart = std::max(aboveStart, highest - atStart);
        }
        // As at the flow's end: the story's deferred deletions run, then freed memory goes back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ProcessMemory::returnFreedMemory();
        afterStory = residentMB();
    }
    state.counters["rss_at_start_mb"] = atStart;
    state.counters["rss_at_story_mb"] = atStory;
    state.counters["rss_growth_mb"] = grown;
    state.counters["rss_above_start_mb"] = aboveStart;
    state.counters["rss_kept_after_story_mb"] = afterStory - atStart;
}
BENCHMARK(BM_StoryThirtyStageSwitches)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
