#include "FullRefreshFixture.h"
#include "app/online/suggestions/SuggestionsStore.h"

#include "core/suggestion/TimeBlockSuggestionPayloadHash.h"
#include "timeline/TimeBlockOnlineSuggestionPolicy.h"

#include <QNetworkAccessManager>

#include <benchmark/benchmark.h>

namespace {

using namespace FullRefreshFixture;

// A description client that is never reached: every block the scan sees is already served.
void withIdleClient(AppStore::Environment& environment)
{
    environment.onlineSuggestionClient = [] {
        static QNetworkAccessManager network;
        return std::make_shared<OnlineTimeBlockDescriptionClient>(
            OnlineClientConfiguration { QUrl(QStringLiteral("http://127.0.0.1:9/v1/time-block-suggestions")), std::nullopt,
                150, false },
            &network, OnlineTimeBlockSuggestionRetryPolicy { {} }, nullptr);
    };
}

const TimeBlock& longestBlock(const AppStore& store)
{
    const TimeBlock* longest = &store.timeline().todayFlow().blocks.front();
    for (const TimeBlock& b : store.timeline().todayFlow().blocks) {
        const auto span = [&](const TimeBlock& x) { return x.startAt.msecsTo(x.endAt.value_or(store.timeline().todayFlow().now)); };
        if (span(b) > span(*longest))
            longest = &b;
    }
    return *longest;
}

// The outbound payload of the 8,000-event day's longest block and its hash, built from scratch.
void SuggestionPayloadAndHashOfTheLongestBlock(benchmark::State& state)
{
    HeavyDay day(8000);
    const AppStore& store = *day.store;
    const TimeBlock& block = longestBlock(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TimeBlockSuggestionPayloadHash::make(store.suggestions().suggestionPayload(block, store.timeline().todayFlow().now)));
    state.counters["evidence"]
        = static_cast<double>(store.suggestions().suggestionPayload(block, store.timeline().todayFlow().now).evidence.size());
}

// Sixty finished blocks laid end to end over the day's events, each of a project of the day.
std::vector<TimeBlock> sixtyBlocks(const AppStore& store)
{
    const auto& events = store.timeline().capturedActivityEvents();
    const QDateTime from = events.front().startedAt;
    const QDateTime to = events.back().endedAt.value_or(events.back().startedAt);
    const auto& themes = store.timeline().todayFlow().themes;
    const qint64 step = from.msecsTo(to) / 60;
    std::vector<TimeBlock> blocks;
    for (int i = 0; i < 60; ++i) {
        TimeBlock b;
        b.id = StableID::uuid(QStringLiteral("bench-block"), { QString::number(i) });
        b.startAt = from.addMSecs(step * i);
        b.endAt = from.addMSecs(step * (i + 1));
        b.title = QStringLiteral("Editor");
        b.label = TimeBlockLabel::coding;
        b.state = i % 2 ? TimeBlockState::confirmed : TimeBlockState::needsConfirmation;
        b.confidence = ConfidenceLevel::high;
        if (!themes.empty())
            b.theme = themes[static_cast<std::size_t>(i) % themes.size()];
        b.evidence = { Evidence { QUuid::createUuid(), EvidenceKind::app, QStringLiteral("Editor"), {},
            static_cast<double>(step) / 1000.0 } };
        blocks.push_back(std::move(b));
    }
    return blocks;
}

// The store's scan of a 60-block day whose blocks all carry a usable suggestion: stamped with
// the hash of the very payload the scan builds, so the scan only confirms and schedules nothing.
void SuggestionScanOfAServedDay(benchmark::State& state)
{
    HeavyDay day(8000, false, true, withIdleClient);
    AppStore& store = *day.store;
    store.suggestions().cancelOnlineSuggestionTasks(); // the loads of the fixture scheduled its own blocks
    auto flow = store.timeline().todayFlow();
    flow.blocks = sixtyBlocks(store);
    day.clock = flow.blocks.back().endAt->addSecs(120);
    for (TimeBlock& b : flow.blocks) {
        TimeBlockSuggestion s;
        s.id = QUuid::createUuid();
        s.createdAt = day.clock;
        s.expiresAt = day.clock.addDays(1);
        s.status = TimeBlockSuggestionStatus::pending;
        s.source = TimeBlockSuggestionSource::onlineAI;
        s.proposedDescription = QStringLiteral("整理周报");
        s.payloadHash = TimeBlockSuggestionPayloadHash::make(
            store.suggestions().suggestionPayload(b, store.timeline().capturedActivityEvents(), flow.themes, day.clock));
        b.suggestion = s;
    }
    store.timeline().setTodayFlow(std::move(flow));
    if (!store.timeline().isCurrentEvidenceDay(store.now(), store.calendar())) {
        state.SkipWithError("the served day is not the current one");
        return;
    }
    store.suggestions().scheduleOnlineSuggestionsForCurrentBlocks(); // the first scan fills the memo
    if (!store.suggestions().scheduledOnlineSuggestionDelays().empty()) {
        state.SkipWithError("the scan scheduled a served block");
        return;
    }
    for (auto _ : state)
        store.suggestions().scheduleOnlineSuggestionsForCurrentBlocks();
    state.counters["blocks"] = static_cast<double>(store.timeline().todayFlow().blocks.size());
    state.counters["scheduled"] = static_cast<double>(store.suggestions().scheduledOnlineSuggestionDelays().size());
}

} // namespace

BENCHMARK(SuggestionPayloadAndHashOfTheLongestBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(SuggestionScanOfAServedDay)->Unit(benchmark::kMillisecond);
