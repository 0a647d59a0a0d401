#include "StoreFixture.h"

#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "app/timeline/TodayRedraftPipeline.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/DefaultThemes.h"
#include "core/DefaultTodayData.h"
#include "core/TodayDogfoodMetrics.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>

namespace {

using namespace Review;
using S = TimeBlockState;

// What a redraft decides about a block; evidence identifiers are fresh on every draft.
struct Shape {
    QUuid id;
    QDateTime start;
    std::optional<QDateTime> end;
    QString title;
    S state;
    bool edited;
    std::vector<QString> correctionTitles;

    friend bool operator==(const Shape&, const Shape&) = default;
};

std::vector<Shape> shapes(const std::vector<TimeBlock>& blocks)
{
    std::vector<Shape> result;
    for (const TimeBlock& b : blocks) {
        Shape s { b.id, b.startAt, b.endAt, b.title, b.state, b.isUserEdited, {} };
        for (const Evidence& e : b.evidence) {
            if (e.kind == EvidenceKind::userCorrection)
                s.correctionTitles.push_back(e.title);
        }
        result.push_back(std::move(s));
    }
    return result;
}

void PrintTo(const Shape& s, std::ostream* os)
{
    *os << s.title.toStdString() << " " << s.start.toString(Qt::ISODate).toStdString() << " state "
        << static_cast<int>(s.state) << (s.edited ? " edited" : "");
}

class StoreTimeline : public StoreOnDisk {
protected:
    // Five stretches of work on 5 March, shown at 13:31: known applications give confirmed
    // blocks, unknown ones blocks waiting for review (the second and the fourth).
    void fixtureDay()
    {
        appendEvent(
            QStringLiteral("e1"), at(9, 0), at(9, 40), QStringLiteral("Code"), QStringLiteral("merge.cpp"));
        appendEvent(QStringLiteral("e2"), at(10, 0), at(10, 40), QStringLiteral("Qorvex"),
            QStringLiteral("untitled"));
        appendEvent(
            QStringLiteral("e3"), at(11, 0), at(11, 40), QStringLiteral("Slack"), QStringLiteral("#general"));
        appendEvent(QStringLiteral("e4"), at(12, 0), at(12, 40), QStringLiteral("Zentrix"),
            QStringLiteral("untitled"));
        appendEvent(
            QStringLiteral("e5"), at(13, 0), at(13, 20), QStringLiteral("Figma"), QStringLiteral("Timeline"));
        clock = at(13, 31);
        start();
        auto flow = store->timeline().todayFlow();
        flow.themes = DefaultTodayData::themes();
        store->timeline().setTodayFlow(flow);
        store->timeline().setTimeBlockGranularity(TimeBlockGranularityProfile::finer);
        loadToday();
    }

    QUuid blockAt(size_t i) const { return store->timeline().todayFlow().blocks.at(i).id; }

    const TimeBlock* stored(const QUuid& id)
    {
        static std::vector<TimeBlock> rows;
        rows = storedBlocks();
        for (const TimeBlock& b : rows) {
            if (b.id == id)
                return &b;
        }
        return nullptr;
    }
};

TEST_F(StoreTimeline, ScriptedCaptureDayDrivesLightAndFullRefreshes)
{
    start(true); // the first sample is taken at 09:00 and written
    loadToday();
    ActivityCaptureService* capture = store->timeline().activityCaptureService();
    ASSERT_TRUE(capture);
    const auto tick = [&](int seconds) {
        clock = clock.addSecs(seconds);
        capture->captureNow();
    };
    // The first sample's event was too short to be drafted: the next sample redrafts, so
    // today's recording block exists from the first seconds.
    tick(20);
    EXPECT_EQ(store->timeline().todayFlow().now, clock);
    EXPECT_TRUE(store->timeline().currentRecordingBlock());
    const quint64 revision = store->timeline().evidenceProjectionClock().revision();

    // Within the minute after it every sample is a light update: events and the presentation
    // time move, the blocks and the day's time do not.
    const QDateTime dayNow = store->timeline().todayFlow().now;
    tick(20);
    tick(20);
    EXPECT_EQ(store->timeline().todayFlow().now, dayNow);
    EXPECT_EQ(store->timeline().zedeRiviPresentationClock().now(), clock);
    EXPECT_FALSE(store->timeline().capturedActivityEvents().empty());
    EXPECT_GT(store->timeline().evidenceProjectionClock().revision(), revision);

    // A minute after the last full refresh the day is redrafted from the database.
    tick(25);
    EXPECT_EQ(store->timeline().todayFlow().now, clock);
    ASSERT_FALSE(store->timeline().todayFlow().blocks.empty());

    for (int i = 0; i < 90; ++i)
        tick(20); // Code until 09:31
    activity = app(QStringLiteral("Slack"), QStringLiteral("#general"));
    for (int i = 0; i < 60; ++i)
        tick(20); // Slack until 09:51

    // The user confirms and relabels the first block; it must come through every redraft.
    const QUuid first = store->timeline().todayFlow().blocks.front().id;
    store->timeline().confirmBlock(first);
    store->timeline().updateBlockLabel(first, TimeBlockLabel::research);
    const Shape edited = shapes({ *shown(first) }).front();
    ASSERT_EQ(edited.correctionTitles,
        (std::vector<QString> { QStringLiteral("确认"), QStringLiteral("更换 Label") }));

    activity = app(QStringLiteral("Code"), QStringLiteral("store.cpp"));
    for (int i = 0; i < 60; ++i)
        tick(20);

    // The next full refresh publishes the generator's draft merged around the user's edit.
    clock = clock.addSecs(61);
    auto repository = openRepository();
    const auto day = ZedeRiviDayBoundary::rangeContaining(clock, shanghai());
    TodayRedraftPipeline::Inputs inputs;
    const auto events = repository->loadActivityEventsOverlapping(day.start, day.end);
    inputs.previousBlocks = repository->loadTimeBlocks(day.start, day.end);
    inputs.correctionSignals
        = repository->loadCorrectionSignals(TodayRedraftPipeline::correctionWindowStart(clock, shanghai()),
            TodayRedraftPipeline::correctionLimit);
    inputs.themes = store->timeline().todayFlow().themes;
    inputs.granularity = store->timeline().timeBlockGranularity();
    inputs.evidenceRange = day.closed();
    inputs.now = clock;
    const auto expected
        = TodayRedraftPipeline::run(inputs, events, store->timeline().eventLabelRecognizer(), shanghai());
    ASSERT_TRUE(expected);
    store->timeline().reloadCapturedActivityEvents(clock);
    EXPECT_EQ(shapes(store->timeline().todayFlow().blocks), shapes(expected->blocks));
    ASSERT_TRUE(shown(first));
    EXPECT_EQ(shapes({ *shown(first) }).front(), edited);
    EXPECT_GE(store->timeline().todayFlow().blocks.size(), 3u);
    EXPECT_TRUE(store->persistenceState().isActive());
}

// A switch between two full refreshes: the events it closed end in the store where they end in
// the file (a 5-second event lasts 5 seconds, not until its last live write), before any reload.
TEST_F(StoreTimeline, EventsASwitchClosesEndInTheStoreWhereTheyEndInTheFile)
{
    start(true);
    loadToday();
    ActivityCaptureService* capture = store->timeline().activityCaptureService();
    ASSERT_TRUE(capture);
    const auto tick = [&](int seconds) {
        clock = clock.addSecs(seconds);
        capture->captureNow();
    };
    while (clock < at(9, 1).addSecs(5))
        tick(5); // Code from 09:00; the full refresh of 09:01 has run
    activity = app(QStringLiteral("Slack"), QStringLiteral("#general"));
    tick(5); // 09:01:10
    activity = app(QStringLiteral("Terminal"), QStringLiteral("make"));
    tick(5); // 09:01:15: Slack lasted 5 seconds
    tick(5);

    const auto day = ZedeRiviDayBoundary::rangeContaining(clock, shanghai());
    const auto inFile = openRepository()->loadActivityEventsOverlapping(day.start, day.end);
    ASSERT_EQ(inFile.size(), 3u);
    const auto& inStore = store->timeline().capturedActivityEvents();
    ASSERT_EQ(inStore.size(), 3u);
    for (size_t i = 0; i < inFile.size(); ++i) {
        SCOPED_TRACE(inFile[i].appName.value_or(QString()).toStdString());
        EXPECT_EQ(inStore[i].id, inFile[i].id);
        EXPECT_EQ(inStore[i].startedAt, inFile[i].startedAt);
        EXPECT_EQ(inStore[i].endedAt, inFile[i].endedAt);
    }
    EXPECT_EQ(inStore[1].startedAt.secsTo(*inStore[1].endedAt), 5);
}

TEST_F(StoreTimeline, AppOwnEventsStayLightUnlessTheActivityEnded)
{
    fixtureDay();
    const auto blocks = store->timeline().todayFlow().blocks;
    CapturedActivityEvent own;
    own.id = id(QStringLiteral("own"));
    own.startedAt = at(13, 31);
    own.endedAt = at(13, 32);
    own.bundleId = QCoreApplication::applicationName().toUpper();
    clock = at(13, 40);
    store->timeline().handleActivityCaptureUpdate({ own, ActivityCaptureRefreshReason::persistenceRecovered, clock });
    EXPECT_EQ(store->timeline().todayFlow().now, at(13, 31)); // light: the day is not redrafted
    EXPECT_EQ(store->timeline().capturedActivityEvents().back().id, own.id);
    store->timeline().handleActivityCaptureUpdate({ own, ActivityCaptureRefreshReason::activityEnded, clock });
    EXPECT_EQ(store->timeline().todayFlow().now, clock);
}

struct ReviewCase {
    const char* name;
    std::function<QUuid(AppStore&, const std::vector<QUuid>&)> run; // the block to check
    QString correctionTitle;
    std::function<void(const TimeBlock&)> check;
};

TEST_F(StoreTimeline, EveryReviewOperationPersistsAndSurvivesTheNextFullRefresh)
{
    const Theme& corvane = DefaultTodayData::corvaneTheme();
    const Theme& research = DefaultTodayData::researchTheme();
    const std::vector<ReviewCase> cases {
        { "confirm",
            [](AppStore& s, const auto& b) {
                s.timeline().confirmBlock(b[0]);
                return b[0];
            },
            QStringLiteral("确认"), [](const TimeBlock& b) { EXPECT_EQ(b.state, S::confirmed); } },
        { "describe",
            [](AppStore& s, const auto& b) {
                s.timeline().updateBlockDescription(b[0], QStringLiteral("写合并代码"), s.now());
                return b[0];
            },
            QStringLiteral("编辑描述"),
            [](const TimeBlock& b) { EXPECT_EQ(b.title, QStringLiteral("写合并代码")); } },
        { "label",
            [](AppStore& s, const auto& b) {
                s.timeline().updateBlockLabel(b[0], TimeBlockLabel::research);
                return b[0];
            },
            QStringLiteral("更换 Label"),
            [](const TimeBlock& b) { EXPECT_EQ(b.label, TimeBlockLabel::research); } },
        { "projects",
            [&](AppStore& s, const auto& b) {
                s.timeline().updateBlockProjectAllocation(b[0], corvane.id, research.id, 0.5);
                return b[0];
            },
            QStringLiteral("调整 Project 分配"),
            [&](const TimeBlock& b) {
                EXPECT_EQ(b.theme->id, corvane.id);
                ASSERT_TRUE(b.secondaryProjectAllocation);
                EXPECT_EQ(b.secondaryProjectAllocation->theme.id, research.id);
            } },
        { "reject",
            [](AppStore& s, const auto& b) {
                s.timeline().rejectBlock(b[1]);
                return b[1];
            },
            QStringLiteral("拒绝"), [](const TimeBlock& b) { EXPECT_EQ(b.state, S::skipped); } },
        { "classify away time",
            [](AppStore& s, const auto& b) {
                s.timeline().classifyIdleBlock(b[1], QStringLiteral("吃饭"));
                return b[1];
            },
            QStringLiteral("补录 idle"),
            [](const TimeBlock& b) { EXPECT_EQ(b.label, TimeBlockLabel::personal); } },
        { "keep separate",
            [](AppStore& s, const auto& b) {
                s.timeline().keepMergeSeparate(b[1]);
                return b[1];
            },
            QStringLiteral("保持分开"),
            [](const TimeBlock& b) { EXPECT_EQ(b.statusText, QStringLiteral("保持分开")); } },
        { "merge with previous",
            [](AppStore& s, const auto& b) {
                s.timeline().mergeBlockWithPrevious(b[1]);
                return b[0];
            },
            QStringLiteral("合并"),
            [](const TimeBlock& b) { EXPECT_EQ(b.recoverableMergeBlocks->size(), 2u); } },
        { "merge then split",
            [](AppStore& s, const auto& b) {
                s.timeline().mergeBlockWithNext(b[0]);
                s.timeline().automaticallySplitBlock(b[1]);
                return b[0];
            },
            QStringLiteral("拆分"), [](const TimeBlock& b) { EXPECT_FALSE(b.recoverableMergeBlocks); } },
        { "manual block",
            [](AppStore& s, const auto&) { return *s.timeline().createManualTimeBlock(at(8, 0, 10), at(8, 29, 50)); },
            QString(),
            [](const TimeBlock& b) { EXPECT_EQ(b.note, QStringLiteral("手动添加，请补充这段时间。")); } },
        { "edge",
            [](AppStore& s, const auto& b) {
                const TimeBlock& block = s.timeline().todayFlow().blocks.front();
                EXPECT_TRUE(s.timeline().updateTimeBlockBoundary(b[0], block.startAt.addSecs(-600), *block.endAt));
                return b[0];
            },
            QStringLiteral("调整时间"), [](const TimeBlock& b) { EXPECT_EQ(b.startAt, at(8, 50)); } },
        { "project of the selection",
            [&](AppStore& s, const auto& b) {
                s.timeline().toggleTimeBlockSelection(b[0]);
                s.timeline().toggleTimeBlockSelection(b[2]);
                s.timeline().updateSelectedTimeBlockTheme(research.id);
                return b[2];
            },
            QStringLiteral("更换 Project"),
            [&](const TimeBlock& b) { EXPECT_EQ(b.theme->id, research.id); } },
        { "accept the selection",
            [](AppStore& s, const auto& b) {
                s.timeline().toggleTimeBlockSelection(b[1]);
                s.timeline().toggleTimeBlockSelection(b[2]);
                s.timeline().acceptSelectedTimeBlocks();
                EXPECT_FALSE(s.timeline().todayFlow().blocks[2].isUserEdited) << "a confirmed block is not reviewable";
                return b[1];
            },
            QStringLiteral("确认"), [](const TimeBlock& b) { EXPECT_EQ(b.state, S::confirmed); } },
        { "reject the selection",
            [](AppStore& s, const auto& b) {
                s.timeline().toggleTimeBlockSelection(b[3]);
                s.timeline().rejectSelectedTimeBlocks();
                return b[3];
            },
            QStringLiteral("拒绝"), [](const TimeBlock& b) { EXPECT_EQ(b.state, S::skipped); } },
        { "merge the selection",
            [](AppStore& s, const auto& b) {
                s.timeline().toggleTimeBlockSelection(b[1]);
                s.timeline().toggleTimeBlockSelection(b[2]);
                s.timeline().mergeSelectedTimeBlocks();
                return b[1];
            },
            QStringLiteral("合并"),
            [](const TimeBlock& b) { EXPECT_EQ(b.recoverableMergeBlocks->size(), 2u); } },
    };
    for (const ReviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        folder.remove();
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        store.reset();
        fixtureDay();
        ASSERT_GE(store->timeline().todayFlow().blocks.size(), 3u);
        std::vector<QUuid> ids;
        for (const TimeBlock& b : store->timeline().todayFlow().blocks)
            ids.push_back(b.id);
        for (const TimeBlock& b : store->timeline().todayFlow().blocks)
            ASSERT_TRUE(b.endAt) << "fixture blocks are finished";

        const QUuid subject = c.run(*store, ids);
        const auto verify = [&](const char* when) {
            SCOPED_TRACE(when);
            const TimeBlock* block = shown(subject);
            ASSERT_TRUE(block);
            EXPECT_TRUE(block->isUserEdited);
            if (!c.correctionTitle.isEmpty()) {
                ASSERT_FALSE(block->evidence.empty());
                EXPECT_EQ(block->evidence.back().title, c.correctionTitle);
                EXPECT_EQ(block->evidence.back().kind, EvidenceKind::userCorrection);
            }
            c.check(*block);
            const TimeBlock* row = stored(subject);
            ASSERT_TRUE(row);
            EXPECT_EQ(shapes({ *row }), shapes({ *block }));
            EXPECT_TRUE(store->persistenceState().isActive());
        };
        verify("after the operation");
        fullRefresh();
        verify("after the next full refresh");
    }
}

TEST_F(StoreTimeline, ConfirmingAWaitingBlockSelectsTheNextAndTheLastRecordsTheCompletion)
{
    fixtureDay();
    auto queue = store->timeline().pendingReviewBlocks();
    ASSERT_GE(queue.size(), 2u);
    store->timeline().confirmBlock(queue[0].id);
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, queue[1].id);
    EXPECT_EQ(store->timeline().timelineSelectionFocusRevision(), 1u);
    while (!store->timeline().pendingReviewBlocks().empty())
        store->timeline().confirmBlock(store->timeline().pendingReviewBlocks().front().id);
    ASSERT_TRUE(store->timeline().pendingReviewCompletion());
    EXPECT_EQ(store->timeline().pendingReviewCompletion()->dayKey, QStringLiteral("2025-03-05"));
    EXPECT_EQ(store->timeline().visiblePendingReviewCompletion(), store->timeline().pendingReviewCompletion());
    EXPECT_FALSE(store->timeline().todayFlow().selectedBlockId);
    EXPECT_TRUE(store->timeline().selectedTimeBlockIDs().empty());
}

// The current day's blocks (what the top panel and the status bar read) are the shown
// day's after every operation and refresh, and are announced only when they changed.
TEST_F(StoreTimeline, TheCurrentDaysBlocksFollowTheShownDayAndAnnounceOnlyChanges)
{
    fixtureDay();
    fullRefresh();
    QSignalSpy announced(&store->timeline(), &TimelineStore::currentDayBlocksChanged);
    struct Step {
        const char* name;
        std::function<void()> act;
        bool changes;
    };
    const std::vector<Step> steps {
        { "a block confirmed", [&] { store->timeline().confirmBlock(blockAt(1)); }, true },
        { "a block merged with the next", [&] { store->timeline().mergeBlockWithNext(blockAt(2)); }, true },
        { "a new stretch of work and a refresh",
            [&] {
                appendEvent(QStringLiteral("e6"), at(13, 25), at(13, 33), QStringLiteral("Slack"),
                    QStringLiteral("#team"));
                fullRefresh();
            },
            true },
        { "a block rejected", [&] { store->timeline().rejectBlock(blockAt(0)); }, true },
        { "the same day published again",
            [&] { store->timeline().setTodayFlow(store->timeline().todayFlow()); }, false },
    };
    for (const Step& step : steps) {
        announced.clear();
        const auto blocksBefore = store->timeline().currentDayBlocks();
        step.act();
        const auto& shownBlocks = store->timeline().todayFlow().blocks;
        EXPECT_EQ(store->timeline().currentDayBlocks(), shownBlocks) << step.name;
        EXPECT_EQ(announced.isEmpty(), !step.changes) << step.name;
        EXPECT_EQ(blocksBefore != shownBlocks, step.changes) << step.name;
    }
}

// The redraft reads the shown blocks; a refresh whose events make no draft (all too short to
// show) and one whose events do still show the stored blocks, in the store and in the file.
TEST_F(StoreTimeline, ARefreshShowsTheStoredBlocksWhetherOrNotItsEventsMakeADraft)
{
    startAtNineWithTheDefaultProjects();
    openRepository()->save(day({ Block("mine", at(9, 0), at(9, 20), S::confirmed).edited() }, at(9, 30)));
    appendEvent(QStringLiteral("blink"), at(9, 25), at(9, 25, 3), QStringLiteral("Code"), QStringLiteral("a.cpp"));
    clock = at(9, 30);
    store->timeline().reloadCapturedActivityEvents(clock);
    ASSERT_FALSE(store->timeline().capturedActivityEvents().empty());
    ASSERT_EQ(store->timeline().todayFlow().blocks.size(), 1u);
    EXPECT_EQ(store->timeline().todayFlow().blocks, storedBlocks());
    EXPECT_EQ(store->timeline().currentDayBlocks(), storedBlocks());
    EXPECT_EQ(store->timeline().todayFlow().summary, DefaultTodayData::emptyToday(clock, shanghai(), {}).summary);

    appendEvent(QStringLiteral("work"), at(9, 21), at(9, 29), QStringLiteral("Code"), QStringLiteral("b.cpp"));
    fullRefresh();
    const auto& shown = store->timeline().todayFlow().blocks;
    ASSERT_GT(shown.size(), 1u);
    EXPECT_EQ(find(store->timeline().todayFlow(), QStringLiteral("mine")).endAt, at(9, 20));
    EXPECT_EQ(shown, storedBlocks());
    EXPECT_EQ(store->timeline().currentDayBlocks(), shown);
}

// A stored block whose online proposal waited past its expiry is taken over by the next
// minute's refresh, shown and written; a refresh with no proposal anywhere changes nothing.
TEST_F(StoreTimeline, TheMinutesRefreshAdoptsAnExpiredProposalAndOnlyThat)
{
    fixtureDay();
    fullRefresh();
    const auto before = shapes(store->timeline().todayFlow().blocks);
    fullRefresh();
    EXPECT_EQ(shapes(store->timeline().todayFlow().blocks), before) << "no proposal anywhere";

    auto flow = store->timeline().todayFlow();
    TimeBlock& waiting = flow.blocks.at(0);
    ASSERT_FALSE(waiting.isUserEdited);
    ASSERT_NE(waiting.label, TimeBlockLabel::research);
    TimeBlockSuggestion proposal;
    proposal.id = id(QStringLiteral("proposal"));
    proposal.createdAt = clock.addSecs(-25 * 3600);
    proposal.expiresAt = clock.addSecs(-3600);
    proposal.proposedTitle = QStringLiteral("读论文");
    proposal.proposedLabel = TimeBlockLabel::research;
    waiting.suggestion = proposal;
    const QUuid adopted = waiting.id;
    openRepository()->save(flow);

    fullRefresh();
    for (const TimeBlock* b : { shown(adopted), stored(adopted) }) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->label, TimeBlockLabel::research);
        EXPECT_TRUE(b->isUserEdited);
        ASSERT_TRUE(b->suggestion);
        EXPECT_EQ(b->suggestion->status, TimeBlockSuggestionStatus::autoAccepted);
    }
    const auto after = shapes(store->timeline().todayFlow().blocks);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i].state, before[i].state) << after[i].title.toStdString();
}

TEST_F(StoreTimeline, AFailingRepositoryLosesNoEditAndRecovers)
{
    fixtureDay();
    const QUuid first = blockAt(1);
    ASSERT_EQ(shown(first)->state, S::needsConfirmation);
    breakBlockWrites(QStringLiteral("disk is full"));
    store->timeline().confirmBlock(first);
    ASSERT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_TRUE(store->persistenceState().message.contains(QStringLiteral("disk is full")));
    EXPECT_EQ(shown(first)->state, S::confirmed);

    // Refreshes while the save fails, and a trip to yesterday, keep the edit on screen;
    // a successful load does not hide the failure.
    fullRefresh();
    ASSERT_TRUE(shown(first));
    EXPECT_EQ(shown(first)->state, S::confirmed);
    store->timeline().setFollowsCurrentEvidenceDay(false);
    store->timeline().loadZedeRiviDay(shanghai().startOfDay(at(-12, 0)), clock, shanghai());
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    store->timeline().setFollowsCurrentEvidenceDay(true);
    fullRefresh();
    ASSERT_TRUE(shown(first));
    EXPECT_EQ(shown(first)->state, S::confirmed);
    EXPECT_EQ(stored(first)->state, S::needsConfirmation);

    healBlockWrites();
    fullRefresh();
    EXPECT_TRUE(store->persistenceState().isActive());
    ASSERT_TRUE(stored(first));
    EXPECT_EQ(stored(first)->state, S::confirmed);
    EXPECT_EQ(stored(first)->evidence.back().title, QStringLiteral("确认"));
}

TEST_F(StoreTimeline, RestartingOnTheSameDatabaseShowsTheSameReviewedDay)
{
    fixtureDay();
    store->timeline().confirmBlock(blockAt(0));
    store->timeline().updateBlockLabel(blockAt(1), TimeBlockLabel::meeting);
    store->timeline().mergeBlockWithNext(blockAt(1));
    const auto before = shapes(store->timeline().todayFlow().blocks);
    store.reset();
    clock = clock.addSecs(120);
    start();
    loadToday();
    EXPECT_EQ(shapes(store->timeline().todayFlow().blocks), before);
}

TEST_F(StoreTimeline, APastDayShowsStoredBlocksClosedAndTheCurrentDayRefreshesBehindIt)
{
    fixtureDay();
    store->timeline().confirmBlock(blockAt(0));
    const QUuid selected = blockAt(1);
    store->timeline().selectBlock(selected);
    loadToday();
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, selected) << "reloading the day keeps the selection";

    // The next morning, yesterday is on screen and does not follow the present.
    clock = at(24 + 9, 0);
    store->timeline().setFollowsCurrentEvidenceDay(false);
    store->timeline().loadZedeRiviDay(shanghai().startOfDay(at(12, 0)), clock, shanghai());
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, selected) << "the day on screen stays the same day";
    EXPECT_EQ(store->timeline().todayFlow().now, at(27, 0).addSecs(-1));
    EXPECT_EQ(store->timeline().todayFlow().summary.insight, QStringLiteral("已载入当天记录"));
    const auto shownYesterday = store->timeline().todayFlow();
    const auto eventsYesterday = store->timeline().capturedActivityEvents();

    appendEvent(
        QStringLiteral("t1"), at(33, 0), at(33, 30), QStringLiteral("Code"), QStringLiteral("today.cpp"));
    CapturedActivityEvent e;
    e.id = id(QStringLiteral("t1"));
    e.startedAt = at(33, 0);
    e.endedAt = at(33, 30);
    clock = at(33, 31);
    store->timeline().handleActivityCaptureUpdate({ e, ActivityCaptureRefreshReason::sampleUpdated, clock });
    store->timeline().handleActivityCaptureUpdate({ e, ActivityCaptureRefreshReason::activityEnded, clock });
    EXPECT_EQ(store->timeline().todayFlow().blocks, shownYesterday.blocks);
    EXPECT_EQ(store->timeline().todayFlow().date, shownYesterday.date);
    EXPECT_EQ(store->timeline().todayFlow().now, shownYesterday.now);
    EXPECT_EQ(store->timeline().capturedActivityEvents(), eventsYesterday);
    const auto today = ZedeRiviDayBoundary::rangeContaining(clock, shanghai());
    EXPECT_FALSE(openRepository()->loadTimeBlocks(today.start, today.end).empty())
        << "the current day was saved";

    store->timeline().loadZedeRiviDay(shanghai().startOfDay(at(-12, 0)), clock, shanghai());
    EXPECT_FALSE(store->timeline().todayFlow().selectedBlockId) << "another day clears the selection";
    EXPECT_TRUE(store->timeline().todayFlow().blocks.empty());
    EXPECT_EQ(store->timeline().todayFlow().summary.currentFocus, QStringLiteral("没有记录 · 0m"));
}

TEST_F(StoreTimeline, FollowingTheCurrentDayMovesToTheNextDayAt0300)
{
    fixtureDay();
    EXPECT_FALSE(store->timeline().reconcileFollowedZedeRiviDayIfNeeded(at(26, 59, 59), shanghai()));
    EXPECT_TRUE(store->timeline().reconcileFollowedZedeRiviDayIfNeeded(at(27, 0), shanghai()));
    EXPECT_TRUE(shanghai().isSameDay(store->timeline().todayFlow().date, at(27, 0)));
}

TEST_F(StoreTimeline, WithoutADatabaseEditsStayInMemory)
{
    repositoryOpens = false;
    start();
    ASSERT_TRUE(store->persistenceState().isUnavailable());
    loadToday();
    EXPECT_TRUE(store->timeline().todayFlow().blocks.empty());
    const auto manual = store->timeline().createManualTimeBlock(at(8, 0), at(8, 30));
    ASSERT_TRUE(manual);
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, manual);
    EXPECT_FALSE(store->timeline().persistTodayFlow());
    EXPECT_TRUE(store->persistenceState().isUnavailable());
}

TEST_F(StoreTimeline, ClearingTodaysEventsKeepsTheBlocks)
{
    fixtureDay();
    const quint64 revision = store->timeline().evidenceProjectionClock().revision();
    const auto blocks = store->timeline().todayFlow().blocks;
    store->timeline().clearTodayCapturedEvents();
    EXPECT_TRUE(store->timeline().capturedActivityEvents().empty());
    EXPECT_EQ(store->timeline().evidenceProjectionClock().revision(), revision + 1);
    EXPECT_EQ(store->timeline().todayFlow().blocks, blocks);
    EXPECT_EQ(store->timeline().dogfoodMetrics().activityEventCount, 0);
    const auto day = ZedeRiviDayBoundary::rangeContaining(clock, shanghai());
    EXPECT_TRUE(openRepository()->loadActivityEvents(day.start, day.end).empty());
}

// The day's metrics are those of the day as each minute's refresh leaves it shown: the
// blocks, events and correction signals it published and its moment.
TEST_F(StoreTimeline, DayMetricsAfterEveryRefreshAreThoseOfTheShownDay)
{
    fixtureDay();
    const auto expectShownDay = [&](const char* step) {
        const TimelineStore& timeline = store->timeline();
        EXPECT_EQ(timeline.dogfoodMetrics(),
            TodayDogfoodMetrics::make(timeline.todayFlow().blocks, timeline.capturedActivityEvents(),
                timeline.correctionSignals(), timeline.todayFlow().now))
            << step;
    };
    expectShownDay("loaded");
    struct Minute {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Minute> minutes {
        { "a new event",
            [&] { appendEvent(QStringLiteral("m1"), clock, clock.addSecs(60), QStringLiteral("Code"), QStringLiteral("merge.cpp")); } },
        { "another application",
            [&] { appendEvent(QStringLiteral("m2"), clock, clock.addSecs(60), QStringLiteral("Slack"), QStringLiteral("#general")); } },
        { "a block confirmed", [&] { store->timeline().confirmBlock(blockAt(1)); } },
        { "nothing new", [] {} },
        { "work again after a gap",
            [&] {
                clock = clock.addSecs(600);
                appendEvent(QStringLiteral("m3"), clock, clock.addSecs(60), QStringLiteral("Figma"), QStringLiteral("Timeline"));
            } },
        { "the day's events cleared", [&] { store->timeline().clearTodayCapturedEvents(); } },
    };
    for (const Minute& minute : minutes) {
        minute.apply();
        fullRefresh();
        expectShownDay(minute.name);
    }
}

TEST_F(StoreTimeline, SplitAvailabilityAnswersMergedBlocksAtOnceAndOthersInTheBackground)
{
    fixtureDay();
    store->timeline().mergeBlockWithNext(blockAt(0));
    std::optional<bool> merged;
    store->timeline().canAutomaticallySplitBlockAsync(blockAt(0), [&](bool answer) { merged = answer; });
    EXPECT_EQ(merged, true);

    std::optional<bool> background;
    store->timeline().canAutomaticallySplitBlockAsync(blockAt(1), [&](bool answer) { background = answer; });
    QElapsedTimer timer;
    timer.start();
    while (!background && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(background.has_value());

    std::optional<bool> cancelledAnswer;
    auto cancel
        = store->timeline().canAutomaticallySplitBlockAsync(blockAt(1), [&](bool answer) { cancelledAnswer = answer; });
    cancel();
    timer.restart();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(cancelledAnswer);
}

} // namespace

namespace {

using namespace Review;

class StoreEvidence : public StoreOnDisk { };

TEST_F(StoreEvidence, DetachedProjectionEqualsTheDirectOneAndStopsWhenCancelled)
{
    appendEvent(
        QStringLiteral("e1"), at(9, 0), at(9, 40), QStringLiteral("Code"), QStringLiteral("merge.cpp"));
    appendEvent(
        QStringLiteral("e2"), at(9, 40), at(10, 0), QStringLiteral("Slack"), QStringLiteral("#general"));
    clock = at(10, 1);
    start();
    const quint64 before = store->timeline().evidenceProjectionClock().revision();
    loadToday();
    EXPECT_EQ(store->timeline().evidenceProjectionClock().revision(), before + 1) << "one load, one revision";
    ASSERT_FALSE(store->timeline().todayFlow().blocks.empty());
    TimeBlock open = store->timeline().todayFlow().blocks.front();
    open.endAt.reset(); // an open block runs to the day's now

    for (const TimeBlock& block : { store->timeline().todayFlow().blocks.front(), open }) {
        std::optional<TimeBlockEvidenceProjection> detached;
        store->timeline().evidenceProjectionAsync(block, [&](const TimeBlockEvidenceProjection& p) { detached = p; });
        QElapsedTimer timer;
        timer.start();
        while (!detached && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(detached);
        EXPECT_EQ(*detached, store->timeline().evidenceProjection(block));
        EXPECT_FALSE(detached->apps.empty());
    }

    bool answered = false;
    auto cancel = store->timeline().evidenceProjectionAsync(
        store->timeline().todayFlow().blocks.front(), [&](const TimeBlockEvidenceProjection&) { answered = true; });
    cancel();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(answered);
}

} // namespace

namespace {

using namespace Review;

class StoreReviewObservers : public StoreOnDisk {
protected:
    std::vector<QString> calls;

    void watch()
    {
        TimelineStore::ReviewObservers o;
        o.projectSelected = [this](const QUuid& p, const TimeBlock&) {
            calls.push_back(QStringLiteral("select ") + name(p));
        };
        o.projectCleared = [this](const TimeBlock&) { calls.push_back(QStringLiteral("clear")); };
        o.projectRejected = [this](const QUuid& p, const TimeBlock&) {
            calls.push_back(QStringLiteral("reject ") + name(p));
        };
        o.descriptionRejected = [this](const QUuid&, bool saved) {
            calls.push_back(saved ? QStringLiteral("trace rejected, saved")
                                  : QStringLiteral("trace rejected, not saved"));
        };
        store->timeline().setReviewObservers(o);
    }
    QString name(const QUuid& id) const
    {
        for (const Theme& t : store->timeline().todayFlow().themes) {
            if (t.id == id)
                return t.name;
        }
        return QStringLiteral("?");
    }
    void day()
    {
        appendEvent(
            QStringLiteral("e1"), at(9, 0), at(9, 40), QStringLiteral("Qorvex"), QStringLiteral("untitled"));
        clock = at(9, 41);
        start();
        auto flow = store->timeline().todayFlow();
        flow.themes = DefaultTodayData::themes();
        store->timeline().setTodayFlow(flow);
        loadToday();
        watch();
    }
};

TEST_F(StoreReviewObservers, ProjectLearningHearsOnlyOfSavedChangesAndTracesSayWhetherTheSaveCommitted)
{
    day();
    ASSERT_FALSE(store->timeline().todayFlow().blocks.empty());
    const QUuid block = store->timeline().todayFlow().blocks.front().id;
    const Theme& a = DefaultTodayData::corvaneTheme();
    const Theme& b = DefaultTodayData::researchTheme();
    store->timeline().updateBlockProjectAllocation(block, a.id, std::nullopt, 1.0);
    store->timeline().updateBlockProjectAllocation(block, b.id, std::nullopt, 1.0);
    store->timeline().updateBlockProjectAllocation(block, std::nullopt, std::nullopt, 1.0);
    EXPECT_EQ(calls,
        (std::vector<QString> { QStringLiteral("select ") + a.name, QStringLiteral("select ") + b.name,
            QStringLiteral("reject ") + a.name, QStringLiteral("clear"),
            QStringLiteral("reject ") + b.name }));

    calls.clear();
    breakBlockWrites();
    store->timeline().updateBlockProjectAllocation(block, a.id, std::nullopt, 1.0);
    EXPECT_TRUE(calls.empty()) << "no learning for a change whose save failed";
    EXPECT_EQ(store->timeline().todayFlow().blocks.front().theme, a);

    TimeBlock online = store->timeline().todayFlow().blocks.front();
    online.state = TimeBlockState::needsConfirmation;
    online.suggestion = TimeBlockSuggestion {};
    online.suggestion->routeVersion = QStringLiteral("time-block-descriptions-v2");
    online.suggestion->requestId = QStringLiteral("6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F");
    auto flow = store->timeline().todayFlow();
    flow.blocks.front() = online;
    store->timeline().setTodayFlow(flow);
    store->timeline().setPrimaryTimeBlockSelection(block); // ticks it alone
    store->timeline().rejectSelectedTimeBlocks();
    EXPECT_EQ(calls, std::vector<QString> { QStringLiteral("trace rejected, not saved") });
}

TEST_F(StoreReviewObservers, AProjectTypedInReviewIsReusedByNameOrCreated)
{
    day();
    const auto existing = store->timeline().createProject(
        QStringLiteral("  ") + DefaultTodayData::researchTheme().name.toUpper(), ThemeColorToken::lime);
    ASSERT_TRUE(existing);
    EXPECT_EQ(existing->id, DefaultTodayData::researchTheme().id);
    EXPECT_FALSE(store->timeline().createProject(QStringLiteral("   "), ThemeColorToken::lime));

    const auto made = store->timeline().createProject(QStringLiteral("Pallamo 发布"), ThemeColorToken::plum);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Pallamo 发布"));
    EXPECT_EQ(made->colorToken, ThemeColorToken::plum);
    EXPECT_EQ(store->projects().direction().segment, DirectionSegment::directions);
    EXPECT_EQ(store->projects().direction().selectedDirectionId, made->id);
    EXPECT_EQ(openRepository()->loadDirectionState({}).directions.back().id, made->id);
}

} // namespace

namespace {

std::vector<std::pair<QString, QString>>* capturedLog = nullptr;

void captureLog(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (capturedLog)
        capturedLog->emplace_back(QString::fromUtf8(context.category ? context.category : ""), message);
}

TEST_F(StoreTimeline, AFullRefreshOfTheShownDayLogsItsDuration)
{
    fixtureDay();
    std::vector<std::pair<QString, QString>> log;
    capturedLog = &log;
    const auto previous = qInstallMessageHandler(captureLog);
    CapturedActivityEvent e;
    e.id = id(QStringLiteral("late"));
    e.startedAt = at(13, 31);
    e.endedAt = at(13, 40);
    clock = at(13, 40);
    store->timeline().handleActivityCaptureUpdate({ e, ActivityCaptureRefreshReason::activityEnded, clock });
    qInstallMessageHandler(previous);
    capturedLog = nullptr;
    const QRegularExpression line(QStringLiteral("^full refresh duration_ms=\\d+$"));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const auto& entry) {
        return entry.first == QStringLiteral("Pallamo.CaptureReconciliation")
            && line.match(entry.second).hasMatch();
    }));
}

} // namespace
