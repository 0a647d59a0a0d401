#include "core/Calendar.h"
#include "core/DefaultThemes.h"
#include "core/StableID.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockDraftGenerator.h"
#include "timeline/ActivityLane.h"
#include "timeline/TimeBlockComposition.h"
#include "timeline/TimeBlockDraftRecognition.h"
#include "timeline/TimeBlockDraftSegmentation.h"
#include "timeline/TimeBlockDraftSummary.h"
#include "timeline/LabelDistribution.h"
#include "timeline/WorkContextAnchor.h"
#include "core/recognition/EventLabelAppCatalog.h"

#include "RealisticDay.h"
#include "SyntheticDay.h"
#include "../support/CapturedBenchDay.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSet>

#include <random>

namespace {

using BenchDay::syntheticDay;

struct Day {
    std::vector<CapturedActivityEvent> events;
    QDateTime now;
};

// kind 0: the benches' own day of a dozen activities; 1: the realistic day.
Day day(int count, int kind = 0)
{
    Day d { kind == 0 ? syntheticDay(count) : BenchDay::realisticDay(count), {} };
    QDateTime last = d.events.back().startedAt;
    d.now = last.addSecs(30);
    return d;
}

// Evidence line identifiers without the cost of a random source.
struct Fixed {
    QUuid operator()() const { return QUuid(0x12345678, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }
};

const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

const LocalRuleEventLabelRecognizer& recognizer()
{
    static const LocalRuleEventLabelRecognizer r(EventLabelRecognitionRuleCatalog::rules());
    return r;
}

// A fingerprint of everything a draft holds (with fixed evidence identifiers), so runs of
// two builds can be compared for identical results.
double draftDigest(const std::optional<GeneratedTodayFlowDraft>& draft)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (draft) {
        for (const TimeBlock& b : draft->blocks)
            hash.addData(QJsonDocument(b.toJson()).toJson(QJsonDocument::Compact));
        for (const ActivityEvent& row : draft->activityEvents) {
            hash.addData(row.id.toByteArray());
            hash.addData((row.appName + row.durationText + StableID::secondsText(row.startAt)
                + StableID::secondsText(row.endAt)).toUtf8());
            for (const ActivityEventApp& app : row.apps)
                hash.addData((app.name + app.durationText.value_or(QString()) + app.bundleId.value_or(QString())).toUtf8());
        }
        hash.addData((draft->summary.dateTitle + draft->summary.currentFocus).toUtf8());
        hash.addData(QByteArray::number(static_cast<qlonglong>(draft->summary.pendingCount)));
    }
    const QByteArray bytes = hash.result();
    quint64 value = 0;
    for (int i = 0; i < 6; ++i)
        value = (value << 8) | static_cast<quint8>(bytes[i]);
    return static_cast<double>(value);
}

void BM_DraftDay(benchmark::State& state)
{
    const auto profile = static_cast<TimeBlockGranularityProfile>(state.range(1));
    const Day d = day(static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
    const auto themes = DefaultTodayData::themes();
    const ClosedDateRange range { ZedeRiviDayBoundary::rangeContaining(d.now, shanghai()).start,
        ZedeRiviDayBoundary::rangeContaining(d.now, shanghai()).end };
    size_t blocks = 0;
    size_t kept = 0;
    for (auto _ : state) {
        auto draft = TimeBlockDraftGenerator::make(
            d.events, themes, {}, {}, profile, 300, recognizer(), range, d.now, shanghai());
        blocks = draft ? draft->blocks.size() : 0;
        kept = draft ? draft->activityEvents.size() : 0;
        benchmark::DoNotOptimize(draft);
    }
    state.counters["digest"] = draftDigest(TimeBlockDraftGenerator::make(
        d.events, themes, {}, {}, profile, 300, recognizer(), range, d.now, shanghai(), Fixed {}));
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["laneRows"] = static_cast<double>(kept);
    state.counters["hours"] = static_cast<double>(d.events.front().startedAt.secsTo(d.now)) / 3600.0;
    QSet<QString> titles, apps, domains;
    for (const auto& e : d.events) {
        titles.insert(e.windowTitle.value_or(QString()));
        apps.insert(e.bundleId.value_or(QString()));
        if (e.url)
            domains.insert(e.url->host());
    }
    state.counters["titles"] = titles.size();
    state.counters["apps"] = apps.size();
    state.counters["domains"] = domains.size();
}

// The first draft of a day: nothing kept from an earlier one, a new recognizer (as after a
// change of rules), no classification facts and no run boundaries kept.
void BM_FirstDraftOfDay(benchmark::State& state)
{
    const Day d = day(static_cast<int>(state.range(0)), 1);
    const auto themes = DefaultTodayData::themes();
    const auto dayRange = ZedeRiviDayBoundary::rangeContaining(d.now, shanghai());
    const ClosedDateRange range { dayRange.start, dayRange.end };
    std::optional<LocalRuleEventLabelRecognizer> fresh;
    for (auto _ : state) {
        state.PauseTiming();
        fresh.emplace(EventLabelRecognitionRuleCatalog::rules());
        TimeBlockDraftGenerator::forgetKeptClassificationFacts();
        TimeBlockDraftGenerator::forgetKeptRunBoundaries();
        state.ResumeTiming();
        benchmark::DoNotOptimize(TimeBlockDraftGenerator::make(d.events, themes, {}, {},
            TimeBlockGranularityProfile::finer, 300, *fresh, range, d.now, shanghai()));
    }
}

// The first draft of a day captured on a desktop (PALLAMO_BENCH_DAY, see CapturedBenchDay.h),
// at the moment its last event ends; registered only when that day is named.
void BM_FirstDraftOfCapturedDay(benchmark::State& state, CapturedBenchDay::Named named)
{
    const SQLiteZedeRiviRepository::Environment environment { [] { return QDateTime::currentDateTimeUtc(); },
        [] { return CapturedBenchDay::calendar(); }, nullptr };
    const auto events = CapturedBenchDay::events(named.file, named, environment);
    const auto dayRange = CapturedBenchDay::range(named);
    const ClosedDateRange range { dayRange.start, dayRange.end };
    const QDateTime now = std::min(events.back().endedAt.value_or(events.back().startedAt).addSecs(30), dayRange.end);
    const auto themes = DefaultTodayData::themes();
    std::optional<LocalRuleEventLabelRecognizer> fresh;
    for (auto _ : state) {
        state.PauseTiming();
        fresh.emplace(EventLabelRecognitionRuleCatalog::rules());
        TimeBlockDraftGenerator::forgetKeptClassificationFacts();
        TimeBlockDraftGenerator::forgetKeptRunBoundaries();
        state.ResumeTiming();
        benchmark::DoNotOptimize(TimeBlockDraftGenerator::make(events, themes, {}, {},
            TimeBlockGranularityProfile::finer, 300, *fresh, range, now, CapturedBenchDay::calendar()));
    }
    state.counters["events"] = static_cast<double>(events.size());
}

const bool capturedDayRegistered = [] {
    if (const auto named = CapturedBenchDay::named())
        benchmark::RegisterBenchmark("BM_FirstDraftOfCapturedDay", BM_FirstDraftOfCapturedDay, *named)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

void BM_RecognizeAndClassify(benchmark::State& state)
{
    const Day d = day(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const auto themes = DefaultTodayData::themes();
    const auto day = ZedeRiviDayBoundary::rangeContaining(d.now, shanghai());
    const ClosedDateRange range { day.start, day.end };
    for (auto _ : state) {
        auto recognized
            = TimeBlockDraftGenerator::recognizeEvents(d.events, themes, recognizer(), range, d.now, shanghai());
        auto classified = TimeBlockDraftGenerator::classifiedEvents(recognized, {}, themes);
        benchmark::DoNotOptimize(classified);
    }
    state.SetComplexityN(state.range(0));
}

// The stages one at a time, on the same day.
void BM_Stage(benchmark::State& state)
{
    const Day d = day(static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
    const auto themes = DefaultTodayData::themes();
    const auto dayRange = ZedeRiviDayBoundary::rangeContaining(d.now, shanghai());
    const ClosedDateRange range { dayRange.start, dayRange.end };
    const auto policy = TimeBlockSegmentationPolicy::of(TimeBlockGranularityProfile::moreContinuous);
    Fixed ids;
    const IdentifierSource newIdentifier = std::ref(ids);
    const auto recognized = TimeBlockDraftGenerator::recognizeEvents(d.events, themes, recognizer(), range, d.now, shanghai());
    const auto classified = TimeBlockDraftGenerator::classifiedEvents(recognized, {}, themes);
    const TimeBlockDraftGenerator::GroupClassifier classify = [&](std::span<const ClassifiedEvent> events) {
        return TimeBlockDraftGenerator::compatibilityClassification(events, themes, newIdentifier);
    };
    const auto groups = TimeBlockDraftGenerator::segment(classified, classify, policy, 300);
    const auto primary = TimeBlockDraftGenerator::primaryGroups(groups, d.now, policy.minimumVisibleDuration());
    for (auto _ : state) {
        switch (state.range(1)) {
        case 0:
            benchmark::DoNotOptimize(
                TimeBlockDraftGenerator::recognizeEvents(d.events, themes, recognizer(), range, d.now, shanghai()));
            break;
        case 1:
            benchmark::DoNotOptimize(TimeBlockDraftGenerator::classifiedEvents(recognized, {}, themes));
            break;
        case 2:
            state.PauseTiming();
            TimeBlockDraftGenerator::forgetKeptRunBoundaries();
            state.ResumeTiming();
            benchmark::DoNotOptimize(TimeBlockDraftGenerator::segment(classified, classify, policy, 300));
            break;
        default: {
            std::vector<TimeBlock> blocks;
            for (const auto& g : primary)
                blocks.push_back(TimeBlockDraftGenerator::block(g, d.now, newIdentifier));
            benchmark::DoNotOptimize(TimeBlockDraftGenerator::activityLaneEvents(primary, 300));
            benchmark::DoNotOptimize(TimeBlockDraftGenerator::summary(blocks, d.now, shanghai()));
            benchmark::DoNotOptimize(blocks);
        }
        }
    }
}

// A day whose window titles all differ (a new file, tab or message in every sample), so no
// work is shared between events.
Day distinctTitlesDay(int count)
{
    Day d = day(count);
    for (size_t i = 0; i < d.events.size(); ++i) {
        auto& e = d.events[i];
        if (e.windowTitle)
            e.windowTitle = *e.windowTitle + QStringLiteral(" · ") + QString::number(i);
        if (e.browserTitle)
            e.browserTitle = e.windowTitle;
    }
    return d;
}

// Recognition alone on that day: the cost of matching the rules.
void BM_RecognizeDistinctTitles(benchmark::State& state)
{
    const Day d = distinctTitlesDay(static_cast<int>(state.range(0)));
    std::vector<const CapturedActivityEvent*> events;
    for (const auto& e : d.events)
        events.push_back(&e);
    const auto themes = DefaultTodayData::themes();
    for (auto _ : state)
        benchmark::DoNotOptimize(recognizer().recognizeAll(events, themes));
    state.SetComplexityN(state.range(0));
}

// Classification alone on that day: anchors and meeting evidence for every event.
void BM_ClassifyDistinctTitles(benchmark::State& state)
{
    const Day d = distinctTitlesDay(static_cast<int>(state.range(0)));
    const auto themes = DefaultTodayData::themes();
    const auto dayRange = ZedeRiviDayBoundary::rangeContaining(d.now, shanghai());
    const auto recognized = TimeBlockDraftGenerator::recognizeEvents(
        d.events, themes, recognizer(), ClosedDateRange { dayRange.start, dayRange.end }, d.now, shanghai());
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeBlockDraftGenerator::classifiedEvents(recognized, {}, themes));
    state.SetComplexityN(state.range(0));
}

// The two per-text facts of classification on that day, each alone, the fast form (range 1
// = 1, application facts looked up once per application) against the direct one (0).
void BM_AnchorDistinctTitles(benchmark::State& state)
{
    const Day d = distinctTitlesDay(static_cast<int>(state.range(0)));
    const auto themes = DefaultTodayData::themes();
    const bool fast = state.range(1) != 0;
    for (auto _ : state) {
        const TimeBlockDraftGenerator::WorkContextAnchoring anchoring(themes);
        std::optional<TimeBlockDraftGenerator::WorkContextApplication> application;
        const CapturedActivityEvent* applicationOf = nullptr;
        for (const auto& e : d.events) {
            if (!fast) {
                benchmark::DoNotOptimize(TimeBlockDraftGenerator::workContextAnchor(e, themes));
                continue;
            }
            if (!applicationOf || applicationOf->appName != e.appName || applicationOf->bundleId != e.bundleId) {
                application = TimeBlockDraftGenerator::WorkContextApplication::of(e.appName, e.bundleId);
                applicationOf = &e;
            }
            benchmark::DoNotOptimize(anchoring.anchor(e, *application));
        }
    }
    state.SetComplexityN(state.range(0));
}

void BM_MeetingEvidenceDistinctTitles(benchmark::State& state)
{
    const Day d = distinctTitlesDay(static_cast<int>(state.range(0)));
    const bool fast = state.range(1) != 0;
    std::vector<bool> meetingApplication;
    for (const auto& e : d.events)
        meetingApplication.push_back(
            EventLabelAppCatalog::toolType(e.appName, e.bundleId) == AppToolType::meeting);
    for (auto _ : state) {
        for (size_t i = 0; i < d.events.size(); ++i)
            benchmark::DoNotOptimize(fast ? TimeBlockDraftGenerator::isMeetingEvidence(d.events[i], meetingApplication[i])
                                          : TimeBlockDraftGenerator::isMeetingEvidence(d.events[i]));
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_AnchorDistinctTitles)
    ->ArgsProduct({ { 8000 }, { 0, 1 } })
    ->ArgNames({ "events", "fast" })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeetingEvidenceDistinctTitles)
    ->ArgsProduct({ { 8000 }, { 0, 1 } })
    ->ArgNames({ "events", "fast" })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeDistinctTitles)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyDistinctTitles)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stage)
    ->ArgsProduct({ { 500, 8000 }, { 0, 1, 2, 3 }, { 0, 1 } })
    ->ArgNames({ "events", "stage", "realistic" })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DraftDay)
    ->ArgsProduct({ { 500, 2000, 8000 }, { 0, 1, 2 }, { 0, 1 } })
    ->ArgNames({ "events", "profile", "realistic" })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDraftOfDay)->Arg(500)->Arg(2000)->Arg(8000)->ArgName("events")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeAndClassify)
    ->ArgsProduct({ { 500, 2000, 8000 }, { 0, 1 } })
    ->ArgNames({ "events", "realistic" })
    ->Unit(benchmark::kMillisecond);
