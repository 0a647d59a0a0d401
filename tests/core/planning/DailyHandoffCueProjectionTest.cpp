#include "core/planning/DailyHandoffCueProjection.h"

#include "PlanningTestSupport.h"

using namespace planning_test;

namespace {

namespace P = DailyHandoffCueProjection;

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

QDateTime at(int hour, int minute = 0, int day = 5)
{
    return local(shanghai, 2025, 3, day, 0).addSecs(hour * 3600 + minute * 60);
}

Theme project(int n, const QString& name)
{
    return { id(500 + n), name, ThemeColorToken::focus, false };
}

TimeBlock block(int n, QDateTime start, std::optional<QDateTime> end, TimeBlockState state = TimeBlockState::confirmed,
    std::optional<Theme> theme = std::nullopt, TimeBlockLabel label = TimeBlockLabel::coding)
{
    TimeBlock b;
    b.id = id(n);
    b.startAt = std::move(start);
    b.endAt = std::move(end);
    b.state = state;
    b.theme = std::move(theme);
    b.label = label;
    return b;
}

std::optional<DailyHandoffCue> cueOf(const std::vector<DailyHandoffCue>& cues, DailyHandoffCueKind kind)
{
    for (const auto& cue : cues) {
        if (cue.kind == kind)
            return cue;
    }
    return std::nullopt;
}

std::vector<DailyHandoffCueKind> kinds(const std::vector<DailyHandoffCue>& cues)
{
    std::vector<DailyHandoffCueKind> result;
    for (const auto& cue : cues)
        result.push_back(cue.kind);
    return result;
}

TEST(DailyHandoffCueDuration, CompactWholeMinutes)
{
    const std::pair<double, const char*> cases[] = { { 0, "0m" }, { 59.9, "0m" }, { 2700, "45m" }, { 3600, "1h" },
        { 3660, "1h 1m" }, { 7259, "2h" }, { 45000, "12h 30m" }, { -30, "0m" }, { -7200, "0m" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(P::durationText(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(DailyHandoffCueUnion, TouchingJoinsOverlapCountsOnce)
{
    EXPECT_EQ(P::unionDuration({}), 0);
    EXPECT_EQ(P::unionDuration({ { at(9), at(11) }, { at(10), at(12) } }), 3 * 3600);
    EXPECT_EQ(P::unionDuration({ { at(10), at(11) }, { at(9), at(10) } }), 2 * 3600);
    EXPECT_EQ(P::unionDuration({ { at(9), at(12) }, { at(10), at(11) }, { at(13), at(13) } }), 3 * 3600);
}

TEST(DailyHandoffCueProjection, NothingVisibleGivesNoCues)
{
    EXPECT_TRUE(P::make({}, {}, at(23), shanghai).empty());
    EXPECT_TRUE(P::make({ block(1, at(9), at(12), TimeBlockState::skipped) }, {}, at(23), shanghai).empty());
    // Wholly on the day before, or ending exactly at midnight.
    EXPECT_TRUE(P::make({ block(1, at(20, 0, 4), at(0)) }, {}, at(23), shanghai).empty());
    // An open block that starts after now.
    EXPECT_TRUE(P::make({ block(1, at(9), std::nullopt, TimeBlockState::recording) }, {}, at(8), shanghai).empty());
}

TEST(DailyHandoffCueProjection, OpenBlockFromYesterdayCountsFromMidnightToNow)
{
    const auto cues = P::make({ block(1, at(23, 0, 4), std::nullopt, TimeBlockState::recording) }, {}, at(8), shanghai);
    // The time-of-day cue rests on the same single block as the stretch, so only the stretch stays.
    ASSERT_EQ(kinds(cues), (std::vector { DailyHandoffCueKind::continuousStretch }));
    EXPECT_EQ(cues[0].text, "00:00-08:00 是一段持续 8h 的开发时间块");
    EXPECT_EQ(cues[0].sourceRange, (DateInterval { at(0), at(8) }));
    EXPECT_EQ(cues[0].id(), "continuousStretch");
    EXPECT_FALSE(cues[0].isUncertainty);
}

TEST(DailyHandoffCueProjection, ClosedBlockEndingAfterNowKeepsItsEnd)
{
    const auto cues = P::make({ block(1, at(9), at(11)) }, {}, at(10), shanghai);
    const auto stretch = cueOf(cues, DailyHandoffCueKind::continuousStretch);
    ASSERT_TRUE(stretch);
    EXPECT_EQ(stretch->text, "09:00-11:00 是一段持续 2h 的开发时间块");
}

TEST(DailyHandoffCueUncertainty, CountsWaitingStatesAndOverlapsTwice)
{
    const auto cues = P::make({ block(1, at(9), at(10), TimeBlockState::idle),
                                  block(2, at(9, 30), at(10, 30), TimeBlockState::needsConfirmation),
                                  block(3, at(11), at(11, 20), TimeBlockState::confirmed),
                                  block(4, at(12), at(12, 20), TimeBlockState::mergeSuggested),
                                  block(5, at(13), at(13, 20), TimeBlockState::deviated) },
        {}, at(23), shanghai);
    const auto cue = cueOf(cues, DailyHandoffCueKind::uncertainty);
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->text, "3 段时间仍待确认 · 共 2h 20m");
    EXPECT_EQ(cue->sourceBlockIDs, (std::vector { id(1), id(2), id(4) }));
    EXPECT_EQ(cue->sourceRange, (DateInterval { at(9), at(12, 20) }));
    EXPECT_TRUE(cue->isUncertainty);
}

struct IntentCase {
    const char* name;
    ActionTodo todo;
    int minutes;
    int extraSeconds;
    bool cue;
};

TEST(DailyHandoffCueIntentContact, OnlyOpenTodosOfTodayWithAProject)
{
    const Theme writing = project(1, QStringLiteral("写作"));
    auto withProject = [&](ActionTodo t) {
        t.title = QStringLiteral("写周报");
        t.projectID = writing.id;
        return t;
    };
    const auto today = ActionTodoAddress::day(QStringLiteral("2025-03-05"));
    const IntentCase cases[] = {
        { "qualifies at 30 minutes", withProject(todo(id(1), today)), 30, 0, true },
        { "one second short", withProject(todo(id(1), today)), 29, 59, false },
        { "week todo", withProject(todo(id(1), ActionTodoAddress::week(QStringLiteral("2025-03-03")))), 70, 0, false },
        { "completed", withProject(todo(id(1), today, ActionTodoState::completed)), 70, 0, false },
        { "dropped", withProject(todo(id(1), today, ActionTodoState::dropped)), 70, 0, false },
        { "no project", todo(id(1), today), 70, 0, false },
        { "yesterday", withProject(todo(id(1), ActionTodoAddress::day(QStringLiteral("2025-03-04")))), 70, 0, false },
    };
    for (const IntentCase& c : cases) {
        const QDateTime start = at(9);
        const auto cues = P::make({ block(10, start, start.addSecs(c.minutes * 60 + c.extraSeconds),
                                      TimeBlockState::confirmed, writing) },
            { c.todo }, at(23), shanghai);
        const auto cue = cueOf(cues, DailyHandoffCueKind::intentContact);
        EXPECT_EQ(cue.has_value(), c.cue) << c.name;
        if (cue && c.minutes == 30) {
            EXPECT_EQ(cue->text, "Todo「写周报」的 Project「写作」今天实际有 30m");
        }
    }
}

TEST(DailyHandoffCueIntentContact, FirstTodoWinsATie)
{
    const Theme writing = project(1, QStringLiteral("写作"));
    const auto today = ActionTodoAddress::day(QStringLiteral("2025-03-05"));
    ActionTodo first = todo(id(1), today);
    first.title = QStringLiteral("第一");
    first.projectID = writing.id;
    ActionTodo second = first;
    second.id = id(2);
    second.title = QStringLiteral("第二");
    const auto cues = P::make({ block(10, at(9), at(10, 10), TimeBlockState::confirmed, writing) }, { first, second },
        at(23), shanghai);
    const auto cue = cueOf(cues, DailyHandoffCueKind::intentContact);
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->text, "Todo「第一」的 Project「写作」今天实际有 1h 10m");
}

TEST(DailyHandoffCueConcentration, OverlappingBlocksOfOneProjectEachCountWhole)
{
    // 09:00-11:00 and 10:00-12:00: 3 visible hours, 4 of the project.
    const Theme writing = project(1, QStringLiteral("写作"));
    const auto cues = P::make({ block(2, at(10), at(12), TimeBlockState::confirmed, writing),
                                  block(1, at(9), at(11), TimeBlockState::confirmed, writing) },
        {}, at(23), shanghai);
    const auto cue = cueOf(cues, DailyHandoffCueKind::projectConcentration);
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->text, "「写作」占今天可见时间的 4h（133%）");
    EXPECT_EQ(cue->sourceBlockIDs, (std::vector { id(1), id(2) }));
}

TEST(DailyHandoffCueConcentration, CatchAllProjectsAndTheShareThreshold)
{
    struct Case {
        QString name;
        int minutes; // of 100 visible minutes
        bool cue;
    };
    const Case cases[] = {
        { QStringLiteral("杂项"), 100, false },
        { QStringLiteral("「杂项」"), 100, false },
        { QStringLiteral("未归类"), 100, false },
        { QStringLiteral("分心!"), 100, false },
        { QStringLiteral("杂 项"), 100, true },
        { QStringLiteral("写作"), 35, true }, // exactly 0.35 of the visible time
        { QStringLiteral("写作"), 34, false },
    };
    for (const Case& c : cases) {
        // 100 visible minutes: the project's share, then unassigned time.
        const QDateTime start = at(9);
        const QDateTime split = start.addSecs(c.minutes * 60);
        std::vector<TimeBlock> blocks { block(1, start, split, TimeBlockState::confirmed, project(1, c.name)) };
        if (c.minutes < 100)
            blocks.push_back(block(2, split, start.addSecs(100 * 60)));
        const auto cues = P::make(blocks, {}, at(23), shanghai);
        EXPECT_EQ(cueOf(cues, DailyHandoffCueKind::projectConcentration).has_value(), c.cue)
            << c.name.toStdString() << " " << c.minutes;
    }
}

TEST(DailyHandoffCueConcentration, PercentHalvesRoundAway)
{
    // 5 of 8 hours: 62.5% is written 63.
    const Theme writing = project(1, QStringLiteral("写作"));
    const auto cues = P::make(
        { block(1, at(9), at(14), TimeBlockState::confirmed, writing), block(2, at(14), at(17)) }, {}, at(23), shanghai);
    const auto cue = cueOf(cues, DailyHandoffCueKind::projectConcentration);
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->text, "「写作」占今天可见时间的 5h（63%）");
}

TEST(DailyHandoffCueStretch, ThresholdTiesAndLabelPhrase)
{
    auto stretch = [](std::vector<TimeBlock> blocks) {
        return cueOf(P::make(blocks, {}, at(23), shanghai), DailyHandoffCueKind::continuousStretch);
    };
    EXPECT_FALSE(stretch({ block(1, at(9), at(9, 59)) }));
    const auto exact = stretch({ block(1, at(21), at(22), TimeBlockState::confirmed, std::nullopt,
        TimeBlockLabel::breakTime) });
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->text, "21:00-22:00 是一段持续 1h 的时间块");
    const auto tie = stretch({ block(1, at(14), at(15, 30), TimeBlockState::confirmed, std::nullopt,
                                   TimeBlockLabel::writing),
        block(2, at(16), at(17, 30)) });
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->sourceBlockIDs, (std::vector { id(1) }));
    EXPECT_EQ(tie->text, "14:00-15:30 是一段持续 1h 30m 的写作时间块");
}

TEST(DailyHandoffCueShape, SegmentsThresholdAndTies)
{
    auto shape = [](std::vector<TimeBlock> blocks) {
        return cueOf(P::make(blocks, {}, at(23, 59), shanghai), DailyHandoffCueKind::timeOfDayShape);
    };
    // Exactly 90 minutes and exactly half of the visible time, in blocks too short for a
    // stretch cue, which would rest on the same blocks.
    const auto exact = shape({ block(1, at(10), at(10, 45)), block(2, at(10, 45), at(11, 30)),
        block(3, at(19), at(19, 45)), block(4, at(19, 45), at(20, 30)) });
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->text, "上午集中了今天可见时间的 50%（1h 30m）"); // the earlier of two halves
    EXPECT_FALSE(shape({ block(1, at(10), at(10, 45)), block(2, at(10, 45), at(11, 29)),
        block(3, at(19), at(19, 45)), block(4, at(19, 45), at(20, 29)) }));

    // A block across noon belongs to both segments; the range spans whole clipped blocks.
    const auto afternoon = shape({ block(1, at(11), at(15)), block(2, at(16), at(17)), block(3, at(8), at(8, 30)) });
    ASSERT_TRUE(afternoon);
    EXPECT_EQ(afternoon->text, "下午集中了今天可见时间的 73%（4h）");
    EXPECT_EQ(afternoon->sourceBlockIDs, (std::vector { id(1), id(2) }));
    EXPECT_EQ(afternoon->sourceRange, (DateInterval { at(11), at(17) }));
}

TEST(DailyHandoffCueSelection, FirstThreeDistinctRules)
{
    const Theme a = project(1, QStringLiteral("阅读"));
    const Theme b = project(2, QStringLiteral("写作"));
    ActionTodo read = todo(id(90), ActionTodoAddress::day(QStringLiteral("2025-03-05")));
    read.title = QStringLiteral("读论文");
    read.projectID = a.id;
    const std::vector<TimeBlock> blocks {
        block(1, at(20), at(20, 30), TimeBlockState::needsConfirmation),
        block(2, at(6), at(6, 40), TimeBlockState::confirmed, a),
        block(3, at(13), at(14), TimeBlockState::confirmed, b),
        block(4, at(14), at(15), TimeBlockState::confirmed, b),
        block(5, at(16), at(17, 10)),
    };
    const auto cues = P::make(blocks, { read }, at(23), shanghai);
    EXPECT_EQ(kinds(cues),
        (std::vector { DailyHandoffCueKind::uncertainty, DailyHandoffCueKind::intentContact,
            DailyHandoffCueKind::projectConcentration }));
}

TEST(DailyHandoffCueSelection, SameSourcesAreNotRepeated)
{
    // One uncertain two-hour block: the uncertainty cue stands, the stretch on it does not.
    const auto cues = P::make({ block(1, at(9), at(11), TimeBlockState::needsConfirmation) }, {}, at(23), shanghai);
    EXPECT_EQ(kinds(cues), (std::vector { DailyHandoffCueKind::uncertainty }));
}

} // namespace
