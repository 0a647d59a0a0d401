#include "ReviewFixtures.h"

#include "app/timeline/TimeBlockReviewOperations.h"

#include <gtest/gtest.h>

namespace {

using namespace Review;
using namespace TimeBlockReviewOperations;
using S = TimeBlockState;
using Move = SelectionMove;

class ReviewOperations : public ::testing::Test {
protected:
    Counter counter;
    Context context()
    {
        Context c { shanghai(), counter,
            ZedeRiviDayBoundary::range(shanghai().startOfDay(at(12, 0)), shanghai()), true };
        return c;
    }
    static const Evidence& lastLine(const TimeBlock& b) { return b.evidence.back(); }
};

TEST_F(ReviewOperations, DescriptionEditGoesToAnUnrejectedSuggestionAndSettlesTheBlock)
{
    TimeBlock withSuggestion = Block("s", at(9, 0), at(10, 0));
    withSuggestion.suggestion = TimeBlockSuggestion {};
    withSuggestion.suggestion->status = TimeBlockSuggestionStatus::pending;
    withSuggestion.suggestion->proposedDescription = QStringLiteral("旧描述");
    TimeBlock rejected = Block("r", at(10, 0), at(11, 0), S::confirmed);
    rejected.suggestion = TimeBlockSuggestion {};
    rejected.suggestion->status = TimeBlockSuggestionStatus::rejected;
    auto flow = day({ withSuggestion, rejected, Block("next", at(12, 0), at(13, 0)) });

    Outcome o = updateBlockDescription(flow, id("s"), QStringLiteral("  写代码 \n"), at(23, 0), context());
    const TimeBlock& s = find(flow, "s");
    EXPECT_EQ(s.suggestion->proposedDescription, QStringLiteral("写代码"));
    EXPECT_EQ(s.title, QStringLiteral("s"));
    EXPECT_EQ(s.suggestion->status, TimeBlockSuggestionStatus::accepted);
    EXPECT_EQ(s.state, S::confirmed);
    EXPECT_EQ(s.note, QStringLiteral("已更新描述。"));
    EXPECT_EQ(lastLine(s).title, QStringLiteral("编辑描述"));
    EXPECT_EQ(lastLine(s).detail, QStringLiteral("已更新"));
    EXPECT_EQ(o.selection, Move::nextPendingAfter);

    o = updateBlockDescription(flow, id("r"), QStringLiteral("开会"), at(23, 0), context());
    EXPECT_EQ(find(flow, "r").title, QStringLiteral("开会"));
    EXPECT_EQ(o.selection, Move::primary);

    const auto before = flow;
    o = updateBlockDescription(flow, id("r"), QStringLiteral(" 开会 "), at(23, 0), context());
    EXPECT_FALSE(o.changed);
    EXPECT_EQ(flow.blocks, before.blocks);
}

TEST_F(ReviewOperations, DescribingTodaysRecordingEndsItUnlessSomethingStartedAfter)
{
    auto flow = day({ Block("rec", at(9, 0), std::nullopt, S::recording) }, at(9, 30));
    updateBlockDescription(flow, id("rec"), QStringLiteral("写周报"), at(9, 40), context());
    const TimeBlock& rec = find(flow, "rec");
    EXPECT_EQ(rec.endAt, at(9, 40));
    EXPECT_EQ(rec.state, S::confirmed);
    EXPECT_EQ(rec.note, QStringLiteral("已结束这段时间。"));
    EXPECT_EQ(lastLine(rec).title, QStringLiteral("主动结块"));
    EXPECT_EQ(flow.now, at(9, 40));

    auto later = day(
        { Block("rec", at(9, 0), std::nullopt, S::recording), Block("b", at(9, 20), at(9, 25)) }, at(9, 30));
    updateBlockDescription(later, id("rec"), QStringLiteral("写周报"), at(9, 40), context());
    EXPECT_FALSE(find(later, "rec").endAt);

    Context past = context();
    past.isCurrentDay = false;
    auto yesterday = day({ Block("rec", at(9, 0), std::nullopt, S::recording) }, at(9, 30));
    updateBlockDescription(yesterday, id("rec"), QStringLiteral("写周报"), at(9, 40), past);
    EXPECT_FALSE(find(yesterday, "rec").endAt);

    auto empty = day({ Block("rec", at(9, 0), std::nullopt, S::recording) }, at(9, 30));
    empty.blocks[0].title = QStringLiteral("x");
    updateBlockDescription(empty, id("rec"), QStringLiteral("   "), at(9, 40), context());
    EXPECT_EQ(find(empty, "rec").title, QString());
    EXPECT_FALSE(find(empty, "rec").endAt);
}

TEST_F(ReviewOperations, ConfirmSettleAndClassify)
{
    auto flow = day(
        { Block("c", at(9, 0), at(10, 0), S::confirmed), Block("w", at(10, 0), std::nullopt),
            Block("away", at(11, 0), at(11, 30), S::idle), Block("meal", at(12, 0), at(12, 45), S::idle),
            Block("still", at(10, 20), std::nullopt, S::idle) },
        at(10, 30));
    flow.themes = { project(QStringLiteral("个人 / 生活"), ThemeColorToken::rest) };

    Outcome o = confirmBlock(flow, id("c"), context());
    EXPECT_EQ(find(flow, "c").evidence.size(), 1u);
    confirmBlock(flow, id("c"), context());
    EXPECT_EQ(find(flow, "c").evidence.size(), 2u);
    EXPECT_EQ(lastLine(find(flow, "c")).title, QStringLiteral("确认"));
    EXPECT_EQ(lastLine(find(flow, "c")).detail, QStringLiteral("c"));
    EXPECT_EQ(o.selection, Move::nextPendingAfter);

    o = settleHiddenBlock(flow, id("w"), SettlePreset::reject(), context());
    const TimeBlock& w = find(flow, "w");
    EXPECT_EQ(w.state, S::skipped);
    EXPECT_EQ(w.endAt, at(10, 30));
    EXPECT_EQ(w.note, QStringLiteral("已拒绝，这个时间块不再显示。"));
    EXPECT_EQ(lastLine(w).title, QStringLiteral("拒绝"));
    EXPECT_EQ(o.selection, Move::clear);

    o = classifyIdleBlock(flow, id("away"), QStringLiteral("跳过"), context());
    EXPECT_EQ(find(flow, "away").state, S::skipped);
    EXPECT_EQ(find(flow, "away").statusText, QStringLiteral("已跳过"));
    EXPECT_EQ(o.selection, Move::nextPendingAfter);

    o = classifyIdleBlock(flow, id("meal"), QStringLiteral("吃饭"), context());
    const TimeBlock& meal = find(flow, "meal");
    EXPECT_EQ(meal.title, QStringLiteral("吃饭"));
    EXPECT_EQ(meal.label, TimeBlockLabel::personal);
    EXPECT_EQ(meal.state, S::confirmed);
    EXPECT_EQ(meal.confirmationResult, QStringLiteral("已标记为「吃饭」"));
    EXPECT_EQ(meal.theme, flow.themes[0]);
    EXPECT_EQ(lastLine(meal).title, QStringLiteral("补录 idle"));
    EXPECT_EQ(o.selection, Move::primary);
    // Answered while still away: the stretch ends now, a confirmed block is never open.
    classifyIdleBlock(flow, id("still"), QStringLiteral("休息"), context());
    EXPECT_EQ(find(flow, "still").endAt, at(10, 30));
    EXPECT_EQ(find(flow, "still").state, S::confirmed);

    EXPECT_FALSE(confirmBlock(flow, id("gone"), context()).changed);
}

TEST_F(ReviewOperations, ProjectAllocationTexts)
{
    const Theme a = project(QStringLiteral("A")), b = project(QStringLiteral("B"));
    const Theme archived = project(QStringLiteral("Old"), ThemeColorToken::plum, true);
    struct Case {
        const char* name;
        std::optional<Theme> before;
        std::optional<TimeBlockProjectAllocation> beforeSecond;
        std::optional<QUuid> primary, secondary;
        double share;
        bool changes;
        QString note, detail;
        std::optional<double> storedSecondFraction;
    } cases[] = {
        { "two at half", std::nullopt, std::nullopt, a.id, b.id, 0.5, true,
            QStringLiteral("Project 分配已设为「A 50% + B 50%」。"),
            QStringLiteral("未归类 -> A 50% + B 50%"), 0.5 },
        { "share below the bound", std::nullopt, std::nullopt, a.id, b.id, 0.004, true,
            QStringLiteral("Project 分配已设为「A 1% + B 99%」。"), QStringLiteral("未归类 -> A 1% + B 99%"),
            0.99 },
        { "share above the bound", std::nullopt, std::nullopt, a.id, b.id, 1.2, true,
            QStringLiteral("Project 分配已设为「A 99% + B 1%」。"), QStringLiteral("未归类 -> A 99% + B 1%"),
            1 - 0.99 },
        { "replace A by B", a, std::nullopt, b.id, std::nullopt, 1.0, true,
            QStringLiteral("Project 分配已设为「B」。"), QStringLiteral("A 100% -> B"), std::nullopt },
        { "drop the second", a, TimeBlockProjectAllocation { b, 0.4 }, a.id, std::nullopt, 1.0, true,
            QStringLiteral("Project 分配已设为「A」。"), QStringLiteral("A 60% + B 40% -> A"), std::nullopt },
        { "clear", a, std::nullopt, std::nullopt, std::nullopt, 1.0, true,
            QStringLiteral("Project 分配已设为「未归类」。"), QStringLiteral("A 100% -> 未归类"),
            std::nullopt },
        { "clear without a project", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1.0, false, {},
            {}, {} },
        { "tiny share change", a, TimeBlockProjectAllocation { b, 0.4 }, a.id, b.id, 0.60005, false, {}, {},
            {} },
        { "share change", a, TimeBlockProjectAllocation { b, 0.4 }, a.id, b.id, 0.6002, true,
            QStringLiteral("Project 分配已设为「A 60% + B 40%」。"),
            QStringLiteral("A 60% + B 40% -> A 60% + B 40%"), 1 - 0.6002 },
        { "archived project", std::nullopt, std::nullopt, archived.id, std::nullopt, 1.0, false, {}, {}, {} },
        { "unknown project", std::nullopt, std::nullopt, id("nothing"), std::nullopt, 1.0, false, {}, {},
            {} },
        // Refused as a whole: the allocation dialog hands on only whole choices.
        { "same project twice", std::nullopt, std::nullopt, a.id, a.id, 0.5, false, {}, {}, {} },
        { "second without a first", std::nullopt, std::nullopt, std::nullopt, b.id, 0.5, false, {}, {}, {} },
    };
    for (const Case& c : cases) {
        TimeBlock block = Block("x", at(9, 0), at(10, 0), S::confirmed);
        block.theme = c.before;
        block.secondaryProjectAllocation = c.beforeSecond;
        auto flow = day({ block });
        flow.themes = { a, b, archived };
        const Outcome o
            = updateBlockProjectAllocation(flow, id("x"), c.primary, c.secondary, c.share, context());
        EXPECT_EQ(o.changed, c.changes) << c.name;
        if (!c.changes) {
            EXPECT_EQ(flow.blocks[0], block) << c.name;
            continue;
        }
        const TimeBlock& x = flow.blocks[0];
        EXPECT_EQ(x.note, c.note) << c.name;
        EXPECT_EQ(lastLine(x).title, QStringLiteral("调整 Project 分配")) << c.name;
        EXPECT_EQ(lastLine(x).detail, c.detail) << c.name;
        ASSERT_EQ(x.secondaryProjectAllocation.has_value(), c.storedSecondFraction.has_value()) << c.name;
        if (c.storedSecondFraction) {
            EXPECT_DOUBLE_EQ(x.secondaryProjectAllocation->fraction, *c.storedSecondFraction) << c.name;
        }
        EXPECT_TRUE(x.isUserEdited) << c.name;
    }
}

TEST_F(ReviewOperations, RoundedSharesReadBackAsTheirOwnRoundedParts)
{
    const Theme a = project(QStringLiteral("A")), b = project(QStringLiteral("B"));
    auto flow = day({ Block("x", at(9, 0), at(10, 0)), Block("y", at(11, 0), at(12, 0)) });
    flow.themes = { a, b };
    Outcome o = updateBlockProjectAllocation(flow, id("x"), a.id, b.id, 0.625, context());
    EXPECT_EQ(flow.blocks[0].note, QStringLiteral("Project 分配已设为「A 63% + B 37%」。"));
    EXPECT_EQ(flow.blocks[0].state, S::confirmed);
    EXPECT_EQ(o.selection, Move::nextPendingAfter);
    ASSERT_EQ(o.learning.size(), 1u);
    EXPECT_EQ(o.learning[0], (ProjectLearningEntry { a.id, id("x"), std::nullopt }));
    updateBlockProjectAllocation(flow, id("x"), a.id, std::nullopt, 1.0, context());
    EXPECT_EQ(lastLine(flow.blocks[0]).detail, QStringLiteral("A 63% + B 38% -> A"));
}

TEST_F(ReviewOperations, LabelChanges)
{
    TimeBlock custom = Block("custom", at(10, 0), at(11, 0), S::confirmed);
    custom.label = TimeBlockLabel::coding;
    custom.customLabel = TimeBlockCustomLabel { id("label"), QStringLiteral(" 深度工作 ") };
    auto flow = day({ Block("u", at(9, 0), at(10, 0)), custom });
    Outcome o = updateBlockLabel(flow, id("u"), TimeBlockLabel::coding, context());
    EXPECT_EQ(flow.blocks[0].note, QStringLiteral("Label 已设为 Coding。"));
    EXPECT_EQ(lastLine(flow.blocks[0]).detail, QStringLiteral("未设置 -> Coding"));
    EXPECT_EQ(lastLine(flow.blocks[0]).title, QStringLiteral("更换 Label"));
    EXPECT_EQ(o.selection, Move::nextPendingAfter);
    EXPECT_FALSE(updateBlockLabel(flow, id("u"), TimeBlockLabel::coding, context()).changed);
    EXPECT_FALSE(updateBlockLabel(flow, id("u"), TimeBlockLabel::breakTime, context()).changed);
    o = updateBlockLabel(flow, id("custom"), TimeBlockLabel::coding, context());
    EXPECT_TRUE(o.changed);
    EXPECT_FALSE(flow.blocks[1].customLabel);
    EXPECT_EQ(lastLine(flow.blocks[1]).detail, QStringLiteral("深度工作 -> Coding"));
}

TEST_F(ReviewOperations, BatchProjectComparesProjectsByIdentifier)
{
    const Theme a = project(QStringLiteral("A")), b = project(QStringLiteral("B"));
    const Theme otherA { id("other A"), QStringLiteral("A"), ThemeColorToken::lime, false };
    TimeBlock split = Block("split", at(12, 0), at(13, 0), S::confirmed);
    split.theme = a;
    split.secondaryProjectAllocation = TimeBlockProjectAllocation { b, 0.3 };
    auto flow = day(
        { Block("a1", at(9, 0), at(10, 0), S::confirmed).theme(a), Block("b1", at(10, 0), at(11, 0)).theme(b),
            Block("sameName", at(11, 0), at(12, 0), S::confirmed).theme(otherA), split,
            Block("rejected", at(13, 0), at(14, 0), S::skipped).theme(b) });
    flow.themes = { a, b, otherA };
    const std::set<QUuid> all { id("a1"), id("b1"), id("sameName"), id("split"), id("rejected") };
    Outcome o = updateSelectedTimeBlockTheme(flow, all, a.id, context());
    ASSERT_TRUE(o.changed);
    EXPECT_EQ(find(flow, "a1").evidence.size(), 0u);
    EXPECT_EQ(lastLine(find(flow, "b1")).detail, QStringLiteral("B -> A"));
    EXPECT_EQ(find(flow, "b1").note, QStringLiteral("Project 已设为「A」。"));
    EXPECT_EQ(find(flow, "b1").state, S::confirmed);
    // Another project that carries the same name is a different project.
    EXPECT_EQ(find(flow, "sameName").theme, a);
    EXPECT_EQ(lastLine(find(flow, "sameName")).detail, QStringLiteral("A -> A"));
    EXPECT_FALSE(find(flow, "split").secondaryProjectAllocation);
    EXPECT_EQ(find(flow, "rejected").theme, b);
    EXPECT_EQ(o.selection, Move::completeOrNormalize);
    ASSERT_EQ(o.learning.size(), 3u);
    EXPECT_EQ(o.learning[0], (ProjectLearningEntry { a.id, id("b1"), b.id }));

    EXPECT_FALSE(updateSelectedTimeBlockTheme(
        flow, all, project(QStringLiteral("X"), ThemeColorToken::focus, true).id, context())
                     .changed);
    o = updateSelectedTimeBlockTheme(flow, { id("a1") }, std::nullopt, context());
    EXPECT_EQ(find(flow, "a1").note, QStringLiteral("Project 已设为「未归类」。"));
    EXPECT_EQ(o.selection, Move::normalize);
}

TEST_F(ReviewOperations, AcceptAndRejectTheReviewableSelection)
{
    TimeBlock online = Block("online", at(12, 0), at(13, 0));
    online.suggestion = TimeBlockSuggestion {};
    online.suggestion->proposedTitle = QStringLiteral("写文档");
    online.suggestion->proposedDescription = QStringLiteral("整理接口说明");
    online.suggestion->proposedLabel = TimeBlockLabel::writing;
    online.suggestion->routeVersion = QStringLiteral("time-block-descriptions-v2");
    online.suggestion->requestId = QStringLiteral("6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F");
    auto flow = day({ Block("n", at(9, 0), at(10, 0)), Block("m", at(10, 0), at(11, 0), S::mergeSuggested),
        Block("c", at(11, 0), at(11, 30), S::confirmed), Block("i", at(11, 30), at(12, 0), S::idle),
        online });
    const std::set<QUuid> all { id("n"), id("m"), id("c"), id("i"), id("online") };
    Outcome o = acceptSelectedTimeBlocks(flow, all, context());
    EXPECT_EQ(find(flow, "n").state, S::confirmed);
    EXPECT_EQ(lastLine(find(flow, "m")).title, QStringLiteral("确认"));
    EXPECT_EQ(find(flow, "c").evidence.size(), 0u);
    EXPECT_EQ(find(flow, "i").state, S::idle);
    // A description lives on its suggestion: the title stays and the acceptance lines follow.
    EXPECT_EQ(find(flow, "online").title, online.title);
    EXPECT_EQ(lastLine(find(flow, "online")).detail, QStringLiteral("整理描述"));
    EXPECT_EQ(find(flow, "online").suggestion->status, TimeBlockSuggestionStatus::accepted);
    ASSERT_EQ(o.traces.size(), 1u);
    EXPECT_EQ(o.traces[0].finalDescription, QStringLiteral("整理接口说明"));
    EXPECT_EQ(o.settledRequests, std::vector<QUuid> { id("online") });
    EXPECT_EQ(o.selection, Move::completeOrNormalize);
    EXPECT_FALSE(acceptSelectedTimeBlocks(flow, all, context()).changed);

    auto open = day(
        { Block("w", at(9, 0), std::nullopt), Block("c", at(8, 0), at(9, 0), S::confirmed) }, at(9, 45));
    o = rejectSelectedTimeBlocks(open, { id("w"), id("c") }, context());
    EXPECT_EQ(find(open, "w").endAt, at(9, 45));
    EXPECT_EQ(find(open, "w").state, S::skipped);
    EXPECT_EQ(find(open, "w").confirmationResult, QStringLiteral("已拒绝"));
    EXPECT_EQ(find(open, "c").state, S::confirmed);
    EXPECT_TRUE(o.traces.empty());
}

TEST_F(ReviewOperations, MergesKeepTheNeighbourAndSplitGivesTheConstituentsBack)
{
    auto flow = day({ Block("A", at(9, 0), at(9, 30), S::mergeSuggested), Block("B", at(9, 30), at(10, 0)),
        Block("C", at(10, 0), at(10, 30), S::confirmed) });
    Outcome o = mergeBlockWithPrevious(flow, id("B"), context());
    ASSERT_TRUE(o.changed);
    EXPECT_EQ(o.subject, id("A"));
    ASSERT_EQ(flow.blocks.size(), 2u);
    EXPECT_EQ(flow.blocks[0].id, id("A"));
    EXPECT_EQ(flow.blocks[0].endAt, at(10, 0));
    EXPECT_EQ(flow.blocks[0].state, S::confirmed);
    EXPECT_EQ(flow.blocks[0].statusText, QStringLiteral("已合并"));

    o = automaticallySplitBlock(flow, id("A"), {}, context());
    ASSERT_TRUE(o.changed);
    EXPECT_EQ(o.subject, id("A"));
    ASSERT_EQ(flow.blocks.size(), 3u);
    EXPECT_EQ(find(flow, "A").state, S::mergeSuggested);
    EXPECT_EQ(lastLine(find(flow, "B")).title, QStringLiteral("拆分"));
    EXPECT_EQ(lastLine(find(flow, "B")).detail, QStringLiteral("09:30–10:00"));
    EXPECT_TRUE(find(flow, "B").isUserEdited);

    o = mergeSelectedTimeBlocks(flow, { id("A"), id("B"), id("C") }, context());
    ASSERT_EQ(flow.blocks.size(), 1u);
    EXPECT_EQ(flow.blocks[0].recoverableMergeBlocks->size(), 3u);
    EXPECT_EQ(o.subject, id("A"));

    o = keepMergeSeparate(flow, id("A"), context());
    EXPECT_EQ(flow.blocks[0].statusText, QStringLiteral("保持分开"));
    EXPECT_EQ(lastLine(flow.blocks[0]).title, QStringLiteral("保持分开"));
    EXPECT_FALSE(flow.blocks[0].suggestion);
}

TEST_F(ReviewOperations, AutomaticSplitFallsBackOnceAndPreparesPieces)
{
    std::vector<TimeBlockGranularityProfile> asked;
    const SplitPlanner planner = [&](const TimeBlock& block, TimeBlockGranularityProfile g) {
        asked.push_back(g);
        if (g != TimeBlockGranularityProfile::finer)
            return std::vector<TimeBlock> {};
        TimeBlock first = Block("p1", block.startAt, block.startAt.addSecs(1800));
        first.suggestion = TimeBlockSuggestion {};
        return std::vector<TimeBlock> { first, Block("p2", block.startAt.addSecs(1800), *block.endAt) };
    };
    struct Case {
        TimeBlockGranularityProfile granularity;
        std::vector<TimeBlockGranularityProfile> asked;
        bool splits;
    } cases[] = {
        { TimeBlockGranularityProfile::moreContinuous,
            { TimeBlockGranularityProfile::moreContinuous, TimeBlockGranularityProfile::balanced }, false },
        { TimeBlockGranularityProfile::balanced,
            { TimeBlockGranularityProfile::balanced, TimeBlockGranularityProfile::finer }, true },
        { TimeBlockGranularityProfile::finer, { TimeBlockGranularityProfile::finer }, true },
    };
    for (const Case& c : cases) {
        asked.clear();
        TimeBlock block
            = Block("X", at(24, 30), at(25, 30), S::confirmed).theme(project(QStringLiteral("A")));
        block.userNote = QStringLiteral("note");
        auto flow = day({ block });
        Context ctx = context();
        ctx.granularity = c.granularity;
        const Outcome o = automaticallySplitBlock(flow, id("X"), planner, ctx);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(o.changed, c.splits);
        if (!c.splits)
            continue;
        ASSERT_EQ(flow.blocks.size(), 2u);
        EXPECT_EQ(o.subject, id("p1"));
        for (const TimeBlock& piece : flow.blocks) {
            EXPECT_EQ(piece.state, S::needsConfirmation);
            EXPECT_EQ(piece.note, QStringLiteral("已按本机活动恢复时间边界，等待确认。"));
            EXPECT_FALSE(piece.suggestion);
            EXPECT_EQ(lastLine(piece).title, QStringLiteral("自动拆分"));
        }
        EXPECT_EQ(lastLine(flow.blocks[0]).detail, QStringLiteral("00:30–01:00"));
    }
    // A block of another day is never drafted again.
    auto flow = day({ Block("other", at(-12, 0), at(-11, 0), S::confirmed) });
    asked.clear();
    EXPECT_FALSE(automaticallySplitBlock(flow, id("other"), planner, context()).changed);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ReviewOperations, ManualBlocksOnlyOnFreeTime)
{
    auto flow = day({ Block("a", at(9, 0), at(10, 0)), Block("gone", at(11, 0), at(12, 0), S::skipped),
                        Block("rec", at(13, 0), std::nullopt, S::recording) },
        at(14, 0));
    EXPECT_FALSE(createManualTimeBlock(flow, at(9, 30), at(10, 30), context()));
    EXPECT_FALSE(createManualTimeBlock(flow, at(13, 50), at(14, 30), context()));
    const auto touching = createManualTimeBlock(flow, at(10, 0), at(10, 20), context());
    ASSERT_TRUE(touching);
    const auto overSkipped = createManualTimeBlock(flow, at(11, 10), at(11, 20), context());
    ASSERT_TRUE(overSkipped);
    const TimeBlock& m = flow.blocks[1];
    EXPECT_EQ(m.id, *touching);
    EXPECT_EQ(m.note, QStringLiteral("手动添加，请补充这段时间。"));
    EXPECT_EQ(m.state, S::needsConfirmation);
    EXPECT_TRUE(m.isUserEdited);
    EXPECT_EQ(m.confidence, ConfidenceLevel::high);
    EXPECT_EQ(flow.blocks[2].id, id("gone"));
}

TEST_F(ReviewOperations, BoundaryEditsApplyOnlyWhatTheRuleAllows)
{
    const auto fresh = [] {
        return day({ Block("a", at(9, 0), at(10, 0)), Block("b", at(10, 30), at(11, 0)),
            Block("rec", at(11, 0), std::nullopt, S::recording) });
    };
    struct Case {
        const char* name;
        QString block;
        QDateTime start, end;
        bool applies;
    } cases[] = {
        { "end into free time", QStringLiteral("a"), at(9, 0), at(10, 15), true },
        { "end past the next block", QStringLiteral("a"), at(9, 0), at(10, 40), false },
        { "end off the minute", QStringLiteral("a"), at(9, 0), at(10, 15, 20), false },
        { "start under a minute", QStringLiteral("a"), at(9, 59, 30), at(10, 0), false },
        { "both edges", QStringLiteral("a"), at(8, 0), at(10, 15), false },
        { "nothing", QStringLiteral("a"), at(9, 0), at(10, 0), false },
        { "end before start", QStringLiteral("a"), at(9, 0), at(8, 0), false },
        { "the recording", QStringLiteral("rec"), at(11, 0), at(11, 30), false },
    };
    for (const Case& c : cases) {
        auto flow = fresh();
        const auto before = flow.blocks;
        EXPECT_EQ(updateTimeBlockBoundary(flow, id(c.block), c.start, c.end, context()), c.applies) << c.name;
        if (!c.applies) {
            EXPECT_EQ(flow.blocks, before) << c.name;
        }
    }
    auto flow = fresh();
    ASSERT_TRUE(updateTimeBlockBoundary(flow, id("a"), at(9, 0), at(10, 15), context()));
    EXPECT_EQ(flow.blocks[0].note, QStringLiteral("已调整时间边界。"));
    EXPECT_EQ(lastLine(flow.blocks[0]).title, QStringLiteral("调整时间"));
    EXPECT_EQ(lastLine(flow.blocks[0]).detail, QStringLiteral("09:00-10:00 -> 09:00-10:15"));
    // b's start may move up to a's new end.
    ASSERT_TRUE(updateTimeBlockBoundary(flow, id("b"), at(10, 15), at(11, 0), context()));
    EXPECT_EQ(flow.blocks[1].startAt, at(10, 15));

    // A neighbour 30 seconds after a block's start leaves no minute: the edit is refused
    // instead of making two stored blocks overlap.
    auto tight = day({ Block("s", at(9, 0), at(9, 0, 20)), Block("t", at(9, 0, 30), at(9, 30)) });
    EXPECT_FALSE(updateTimeBlockBoundary(tight, id("s"), at(9, 0), at(9, 1), context()));
}

} // namespace
