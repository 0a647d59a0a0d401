#include "StoreFixture.h"
#include "../../../bench/timeline/RealisticDay.h"

#include "app/timeline/TimelineDaySummaries.h"
#include "app/timeline/TodayRedraftPipeline.h"
#include "core/StableID.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockDraftRecognition.h"
#include "timeline/TimeBlockDraftSegmentation.h"
#include "timeline/draft/ClassifiedEventReuse.h"

#include <functional>
#include <memory>

// Minute after minute a realistic day grows in a real database while the user reviews it and
// changes projects, rules, granularity and zone; each minute's draft made with the classified
// events of the last one kept must be the draft made from scratch of the same input, block
// for block and row for row, and what the store shows must be that draft too.
namespace {

using namespace Review;

// Identifiers counted from zero for each draft: two drafts of the same input draw the same.
struct Counter {
    std::shared_ptr<int> next = std::make_shared<int>(0);
    QUuid operator()() const { return StableID::uuid(QStringLiteral("reuse-counter"), { QString::number((*next)++) }); }
};

// Every column of every block row of a file, as SQLite stores it.
std::vector<std::vector<std::optional<QByteArray>>> blockRows(const QString& file)
{
    LocalSQLiteDatabase db(file, SQLiteOpenMode::readOnlyUntouched, nullptr);
    std::vector<std::vector<std::optional<QByteArray>>> rows;
    db.query(QStringLiteral("SELECT * FROM time_blocks ORDER BY id"), {}, [&](const SQLiteRow& row) {
        auto& columns = rows.emplace_back();
        for (int c = 0; c < row.columnCount(); ++c)
            columns.push_back(row.bytes(c));
    });
    return rows;
}

// The blocks without the identifiers the store draws at random: of their evidence lines, and
// of a project made up where the projects hold none for unclassified time.
std::vector<TimeBlock> withoutDrawnIdentifiers(std::vector<TimeBlock> blocks, const std::vector<Theme>& themes)
{
    for (TimeBlock& b : blocks) {
        for (Evidence& e : b.evidence)
            e.id = QUuid();
        if (b.theme && std::none_of(themes.begin(), themes.end(), [&](const Theme& t) { return t.id == b.theme->id; }))
            b.theme->id = QUuid();
    }
    return blocks;
}

class StoreDraftReuse : public StoreOnDisk {
protected:
    Calendar calendar = shanghai();
    std::vector<EventLabelRecognitionRule> rules = EventLabelRecognitionRuleCatalog::rules();
    Counter recognizerIds;
    std::unique_ptr<LocalRuleEventLabelRecognizer> recognizer
        = std::make_unique<LocalRuleEventLabelRecognizer>(rules, recognizerIds);
    ClassifiedEventReuse reuse;
    std::shared_ptr<SQLiteZedeRiviRepository> writer;
    std::vector<CapturedActivityEvent> day = BenchDay::realisticDay(700, 20250306, at(0, 0));
    size_t fed = 0;
    QString reusedFile = folder.filePath(QStringLiteral("reused.sqlite"));
    QString wholeFile = folder.filePath(QStringLiteral("whole.sqlite"));

    void SetUp() override
    {
        adjustEnvironment = [this](AppStore::Environment& env) { env.calendar = [this] { return calendar; }; };
    }

    // Writes the events begun by the clock as capture does: the one still going on left open.
    void feedUntilClock()
    {
        for (; fed < day.size() && day[fed].startedAt < clock; ++fed) {
            CapturedActivityEvent event = day[fed];
            if (event.endedAt && *event.endedAt > clock)
                event.endedAt.reset();
            writer->appendActivityEvent(event);
        }
        // The open one's end is written once it has passed.
        if (fed > 0 && day[fed - 1].endedAt && *day[fed - 1].endedAt <= clock)
            writer->appendActivityEvent(day[fed - 1]);
    }

    void append(const CapturedActivityEvent& event)
    {
        writer->appendActivityEvent(event);
    }

    // The draft of the store's inputs at the clock, with the kept events or from scratch.
    std::optional<TodayRedraftPipeline::Result> draft(const std::vector<TimeBlock>& previous, bool reusing)
    {
        const auto range = ZedeRiviDayBoundary::rangeContaining(clock, calendar);
        auto repository = openRepository();
        TodayRedraftPipeline::Inputs inputs;
        inputs.themes = store->timeline().todayFlow().themes;
        inputs.correctionSignals = repository->loadCorrectionSignals(
            TodayRedraftPipeline::correctionWindowStart(clock, calendar), TodayRedraftPipeline::correctionLimit);
        inputs.manualFocusSessions
            = TodayRedraftPipeline::manualFocusSessions(store->timeline().todayFlow().focusSessions, std::nullopt);
        inputs.previousBlocks = previous;
        inputs.granularity = store->timeline().timeBlockGranularity();
        inputs.evidenceRange = range.closed();
        inputs.now = clock;
        inputs.classifiedReuse = reusing ? &reuse : nullptr;
        const auto events = repository->loadActivityEventsOverlapping(range.start, range.end);
        // The recognizer's identifiers differ from minute to minute, as random ones would.
        *recognizerIds.next = 100000 * minutes;
        if (!reusing) {
            TimeBlockDraftGenerator::forgetKeptClassificationFacts();
            TimeBlockDraftGenerator::forgetKeptRunBoundaries();
        }
        return TodayRedraftPipeline::run(inputs, events, *recognizer, calendar, Counter {});
    }

    void save(const QString& file, const TodayRedraftPipeline::Result& result)
    {
        TodayZedeRiviViewState state = store->timeline().todayFlow();
        state.now = result.now;
        state.blocks = result.blocks;
        state.activityEvents = result.activityEvents;
        state.summary = TimelineDaySummaries::today(result.draftSummary, result.blocks, result.now);
        auto environment = repositoryEnvironment();
        environment.calendar = [this] { return calendar; };
        SQLiteZedeRiviRepository(file, environment).saveGeneratedDraft(state);
    }

    // A minute: the change, the events up to the clock, the store's refresh; then the drafts.
    void minute(const std::string& step, const std::function<void()>& change = {})
    {
        SCOPED_TRACE(step);
        if (change)
            change();
        clock = clock.addSecs(61);
        feedUntilClock();
        // The blocks the store's refresh starts from: those of the day in the file.
        const auto range = ZedeRiviDayBoundary::rangeContaining(clock, calendar);
        const std::vector<TimeBlock> previous = openRepository()->loadTimeBlocks(range.start, range.end);
        store->timeline().reloadCapturedActivityEvents(clock);
        const auto reused = draft(previous, true);
        const auto whole = draft(previous, false);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(reused);
        ASSERT_EQ(reused->blocks.size(), whole->blocks.size());
        for (size_t i = 0; i < whole->blocks.size(); ++i)
            EXPECT_EQ(reused->blocks[i], whole->blocks[i]) << "block " << i;
        EXPECT_EQ(reused->activityEvents, whole->activityEvents);
        EXPECT_EQ(reused->draftSummary, whole->draftSummary);
        EXPECT_EQ(reused->now, whole->now);
        save(reusedFile, *reused);
        save(wholeFile, *whole);
        EXPECT_EQ(blockRows(reusedFile), blockRows(wholeFile));
        // The store drew its own evidence identifiers; all else it shows is the draft's.
        const auto& themes = store->timeline().todayFlow().themes;
        EXPECT_EQ(withoutDrawnIdentifiers(store->timeline().todayFlow().blocks, themes),
            withoutDrawnIdentifiers(whole->blocks, themes));
        ++minutes;
    }

    int minutes = 0;
};

TEST_F(StoreDraftReuse, EveryMinuteDraftsWhatAWholeDraftOfTheSameInputGives)
{
    startAtNineWithTheDefaultProjects();
    writer = openRepository();
    clock = at(13, 0);
    feedUntilClock();
    loadToday();
    ASSERT_GT(store->timeline().todayFlow().blocks.size(), 10u);
    const auto blocks = store->timeline().todayFlow().blocks;
    for (size_t i = 0; i < blocks.size(); i += 7)
        store->timeline().confirmBlock(blocks[i].id);

    const auto plainMinutes = [&](const std::string& name, int count) {
        for (int i = 0; i < count; ++i)
            minute(name + " " + std::to_string(i));
    };
    plainMinutes("the day going on", 12);
    minute("a block relabelled", [&] {
        const auto& shownBlocks = store->timeline().todayFlow().blocks;
        store->timeline().updateBlockLabel(shownBlocks[shownBlocks.size() / 2].id, TimeBlockLabel::research);
    });
    minute("an idle stretch of ten minutes", [&] {
        CapturedActivityEvent idle;
        idle.id = id(QStringLiteral("idle"));
        idle.eventType = CapturedActivityEventType::idle;
        idle.appName = QStringLiteral("离开");
        idle.startedAt = clock;
        idle.endedAt = clock.addSecs(600);
        idle.idleSeconds = 600;
        append(idle);
        clock = clock.addSecs(600);
        while (fed < day.size() && day[fed].startedAt < clock)
            ++fed; // the user was away: capture wrote nothing else
    });
    plainMinutes("back from the break", 3);
    minute("a project added", [&] { store->timeline().addProject(QStringLiteral("论文"), ThemeColorToken::unconfirmed); });
    minute("a project named as documents of the day are",
        [&] { store->timeline().addProject(QStringLiteral("季度计划"), ThemeColorToken::unconfirmed); });
    const auto renameFallback = [&](const QString& from, const QString& to) {
        auto flow = store->timeline().todayFlow();
        for (Theme& theme : flow.themes) {
            if (theme.name == from)
                theme.name = to;
        }
        store->timeline().setTodayFlow(std::move(flow));
    };
    // Without a project for unclassified time, recognition draws a fresh one for each event.
    minute("no project for unclassified time", [&] { renameFallback(QStringLiteral("未归类"), QStringLiteral("杂项")); });
    plainMinutes("without it", 2);
    minute("the project for unclassified time back", [&] { renameFallback(QStringLiteral("杂项"), QStringLiteral("未归类")); });
    minute("an earlier event's texts rewritten", [&] {
        CapturedActivityEvent event = day[fed - 20];
        event.appName = QStringLiteral("Slack");
        event.bundleId = QStringLiteral("slack");
        event.windowTitle = QStringLiteral("季度计划 讨论");
        append(event);
    });
    minute("a rule added", [&] {
        rules.push_back(EventLabelRecognitionRule::make(QStringLiteral("code-writes"),
            EventLabelRecognitionRuleMatcher::make(EventLabelRecognitionRuleMatchKind::app, { QStringLiteral("Code") }),
            EventLabelRecognitionRuleDistribution::make({ { TimeBlockLabel::writing, 1 } }),
            EventLabelRecognitionRuleSource::personalMemory, 0.9, 3, 2, true));
        store->timeline().applyRecognitionRules(rules);
        recognizer = std::make_unique<LocalRuleEventLabelRecognizer>(rules, recognizerIds);
    });
    plainMinutes("after the rule", 2);
    minute("a block renamed by the user", [&] {
        auto flow = store->timeline().todayFlow();
        TimeBlock& renamed = flow.blocks[flow.blocks.size() / 3];
        renamed.isUserEdited = true;
        renamed.evidence.push_back({ id(QStringLiteral("rename")), EvidenceKind::userCorrection,
            QStringLiteral("改名"), QStringLiteral("调研 -> 查资料"), std::nullopt });
        store->repository()->save(flow);
        store->timeline().setTodayFlow(std::move(flow));
    });
    plainMinutes("after the rename", 2);
    minute("a finer granularity",
        [&] { store->timeline().setTimeBlockGranularity(TimeBlockGranularityProfile::finer); });
    plainMinutes("finer", 2);
    minute("another zone", [&] { calendar = Calendar(QStringLiteral("Asia/Tokyo")); });
    plainMinutes("in Tokyo", 2);
    minute("back in Shanghai", [&] { calendar = shanghai(); });
    minute("the previous granularity",
        [&] { store->timeline().setTimeBlockGranularity(TimeBlockGranularityProfile::moreContinuous); });

    // The rest of the day in hour-long strides, then past the day's end at 03:00.
    for (int hour = 0; hour < 8; ++hour)
        minute("later " + std::to_string(hour), [&] { clock = clock.addSecs(3600 - 61); });
    minute("the next day", [&] {
        clock = at(27, 2);
        for (int i = 0; i < 6; ++i) {
            CapturedActivityEvent event = day[day.size() / 2 + i];
            event.id = id(QStringLiteral("next-day-%1").arg(i));
            event.startedAt = at(27, 3, i * 90);
            event.endedAt = event.startedAt.addSecs(90);
            append(event);
        }
        clock = at(27, 12);
    });
    plainMinutes("into the next day", 3);
}

} // namespace
