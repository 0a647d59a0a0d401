#include "FullRefreshFixture.h"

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
    const TimeBlock* longest = &store.todayFlow().blocks.front();
    for (const TimeBlock& b : store.todayFlow().blocks) {
        const auto span = [&](const TimeBlock& x) { return x.startAt.msecsTo(x.endAt.value_or(store.todayFlow().now)); };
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
            TimeBlockSuggestionPayloadHash::make(store.suggestionPayload(block, store.todayFlow().now)));
    state.counters["evidence"]
        = static_cast<double>(store.suggestionPayload(block, store.todayFlow().now).evidence.size());
}

// The store's scan of a 60-block day whose blocks all carry a usable suggestion.
void SuggestionScanOfAServedDay(benchmark::State& state)
{
    HeavyDay day(8000, false, true, withIdleClient);
    AppStore& store = *day.store;
    auto flow = store.todayFlow();
    flow.blocks.resize(std::min<std::size_t>(flow.blocks.size(), 60));
    for (TimeBlock& b : flow.blocks) {
        b.state = TimeBlockState::needsConfirmation;
        b.isUserEdited = false;
        if (!b.endAt)
            b.endAt = b.startAt.addSecs(60);
        if (b.evidence.empty())
            b.evidence.push_back({ QUuid::createUuid(), EvidenceKind::app, QStringLiteral("Editor"), {}, 60.0 });
    }
    // The day on screen is the current one: shortly after its last block.
    day.clock = flow.blocks.back().endAt->addSecs(120);
    store.setTodayFlow(std::move(flow));
    // Served as the store now holds them.
    auto served = store.todayFlow();
    for (TimeBlock& b : served.blocks) {
        TimeBlockSuggestion s;
        s.status = TimeBlockSuggestionStatus::accepted;
        s.payloadHash = TimeBlockSuggestionPayloadHash::make(store.suggestionPayload(b, store.now()));
        b.suggestion = s;
    }
    store.setTodayFlow(std::move(served));
    store.scheduleOnlineSuggestionsForCurrentBlocks(); // the first scan fills the memo
    state.counters["scheduled"] = static_cast<double>(store.scheduledOnlineSuggestionDelays().size());
    state.counters["current"] = store.isCurrentEvidenceDay(store.now(), store.calendar()) ? 1 : 0;
    for (auto _ : state)
        store.scheduleOnlineSuggestionsForCurrentBlocks();
    state.counters["blocks"] = static_cast<double>(store.todayFlow().blocks.size());
}

} // namespace

BENCHMARK(SuggestionPayloadAndHashOfTheLongestBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(SuggestionScanOfAServedDay)->Unit(benchmark::kMillisecond);
