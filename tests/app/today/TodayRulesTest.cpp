#include "app/today/ManualTimeBlockCreationPolicy.h"
#include "app/today/PendingReviewQueue.h"
#include "app/today/ProjectColorPresentation.h"
#include "app/today/TimeBlockBoundaryResizePolicy.h"
#include "app/today/TimeBlockPresentation.h"
#include "core/Calendar.h"

#include <gtest/gtest.h>

namespace {

const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

QDateTime at(int hour, int minute, int second = 0, int day = 5)
{
    return *shanghai().date(2026, 3, day, hour, minute, second);
}

QUuid uuid(int n) { return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

ClosedDateRange dayRange() { return { at(3, 0), at(3, 0, 0, 6) }; }

} // namespace

TEST(ManualTimeBlockCreationPolicy, RoundsEndsToWholeMinutesAndRefusesOutsideTheDay)
{
    struct Case {
        const char* name;
        QDateTime from;
        QDateTime to;
        std::optional<ManualTimeBlockRange> expected;
    };
    const Case cases[] = {
        { "half a minute rounds up", at(10, 0, 29), at(10, 0, 31), ManualTimeBlockRange { at(10, 0), at(10, 1) } },
        { "both ends in one minute", at(10, 0, 10), at(10, 0, 20), std::nullopt },
        { "upwards drag", at(11, 20), at(10, 40), ManualTimeBlockRange { at(10, 40), at(11, 20) } },
        { "end rounds onto the day's end", at(2, 0, 0, 6), at(2, 59, 45, 6),
            ManualTimeBlockRange { at(2, 0, 0, 6), at(3, 0, 0, 6) } },
        { "end rounds past the day's end", at(2, 0, 0, 6), at(3, 0, 31, 6), std::nullopt },
        { "start before the day", at(2, 50), at(3, 30), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ManualTimeBlockCreationPolicy::selectedRange(c.from, c.to, dayRange()), c.expected) << c.name;
}

TEST(TimeBlockBoundaryResizePolicy, StopsAtNeighboursTheDayAndOneMinute)
{
    const std::vector<DateInterval> neighbours { { at(9, 0), at(10, 0) }, { at(11, 0), at(12, 0) } };
    struct Case {
        const char* name;
        QDateTime start;
        QDateTime end;
        TimeBlockResizeEdge edge;
        QDateTime proposed;
        DateInterval expected;
    };
    const Case cases[] = {
        { "start rounds to the minute", at(10, 15), at(10, 45), TimeBlockResizeEdge::start, at(10, 20, 40),
            { at(10, 21), at(10, 45) } },
        { "start stops at the previous block", at(10, 15), at(10, 45), TimeBlockResizeEdge::start, at(9, 30),
            { at(10, 0), at(10, 45) } },
        { "end stops at the next block", at(10, 15), at(10, 45), TimeBlockResizeEdge::end, at(11, 30),
            { at(10, 15), at(11, 0) } },
        { "one minute wins over the proposal", at(10, 15), at(10, 45), TimeBlockResizeEdge::start, at(10, 50),
            { at(10, 44), at(10, 45) } },
        { "thirty seconds still leaves a minute", at(10, 15), at(10, 45), TimeBlockResizeEdge::end, at(10, 15, 30),
            { at(10, 15), at(10, 16) } },
        { "end stops at the day", at(23, 0), at(23, 30), TimeBlockResizeEdge::end, at(4, 0, 0, 6),
            { at(23, 0), at(3, 0, 0, 6) } },
    };
    for (const Case& c : cases) {
        const auto range
            = TimeBlockBoundaryResizePolicy::adjustedRange(c.start, c.end, c.edge, c.proposed, neighbours, dayRange());
        ASSERT_TRUE(range) << c.name;
        EXPECT_EQ(*range, c.expected) << c.name;
    }
    EXPECT_FALSE(TimeBlockBoundaryResizePolicy::adjustedRange(at(10, 0), at(10, 0), TimeBlockResizeEdge::end, at(11, 0),
        {}, dayRange()));
}

TEST(PendingReviewQueue, KeepsWaitingBlocksOfTheDayInStartThenIdentifierOrder)
{
    auto block = [](int id, TimeBlockState state, QDateTime start, std::optional<QDateTime> end) {
        TimeBlock b;
        b.id = uuid(id);
        b.state = state;
        b.startAt = start;
        b.endAt = end;
        return b;
    };
    const ZedeRiviDayRange day { at(3, 0), at(3, 0, 0, 6) };
    const std::vector<TimeBlock> blocks {
        block(9, TimeBlockState::needsConfirmation, at(11, 0), at(12, 0)),
        block(2, TimeBlockState::idle, at(11, 0), at(11, 30)),
        block(3, TimeBlockState::mergeSuggested, at(9, 0), at(10, 0)),
        block(4, TimeBlockState::confirmed, at(8, 0), at(9, 0)),
        block(5, TimeBlockState::skipped, at(8, 0), at(9, 0)),
        block(6, TimeBlockState::deviated, at(8, 0), at(9, 0)),
        block(7, TimeBlockState::recording, at(8, 0), std::nullopt),
        block(8, TimeBlockState::needsConfirmation, at(2, 0), at(3, 0)), // ends where the day starts
        block(10, TimeBlockState::needsConfirmation, at(23, 0), std::nullopt), // still open
    };
    std::vector<QUuid> ids;
    for (const TimeBlock& b : PendingReviewQueue::orderedBlocks(blocks, day))
        ids.push_back(b.id);
    EXPECT_EQ(ids, (std::vector<QUuid> { uuid(3), uuid(2), uuid(9), uuid(10) }));
    EXPECT_TRUE(PendingReviewQueue::orderedBlocks({}, day).empty());
}

TEST(ProjectColorPresentation, TheDisplayedListWinsOverTheRecordsCopy)
{
    const Theme alpha { uuid(1), QStringLiteral("Alpha"), ThemeColorToken::research, false };
    const Theme alphaLater { uuid(1), QStringLiteral("Alpha"), ThemeColorToken::lime, false };
    const Theme archived { uuid(2), QStringLiteral("Old"), ThemeColorToken::plum, true };
    const auto resolved = ProjectColorPresentation::resolvedTokens(std::vector<Theme> { alpha, alphaLater, archived });
    EXPECT_EQ(resolved.size(), 2);
    EXPECT_EQ(ProjectColorPresentation::token(alphaLater, resolved), ThemeColorToken::research);
    EXPECT_EQ(ProjectColorPresentation::token(archived, resolved), ThemeColorToken::plum);
    const Theme missing { uuid(3), QStringLiteral("Elsewhere"), ThemeColorToken::orange, false };
    EXPECT_EQ(ProjectColorPresentation::token(missing, resolved), ThemeColorToken::orange);
    EXPECT_EQ(ProjectColorPresentation::token(std::optional<Theme> {}, {}), ThemeColorToken::unconfirmed);
    Direction direction;
    direction.id = uuid(1);
    direction.colorToken = ThemeColorToken::research;
    EXPECT_EQ(ProjectColorPresentation::resolvedTokens(std::vector<Direction> { direction }),
        ProjectColorPresentation::resolvedTokens(std::vector<Theme> { alpha }));
}

TEST(TimeBlockPresentation, TitlesFollowSuggestionStateAndTitle)
{
    auto suggestion = [](TimeBlockSuggestionStatus status, TimeBlockSuggestionSource source, QString description) {
        TimeBlockSuggestion s;
        s.status = status;
        s.source = source;
        s.proposedDescription = std::move(description);
        return std::optional<TimeBlockSuggestion>(s);
    };
    using S = TimeBlockState;
    using St = TimeBlockSuggestionStatus;
    using Src = TimeBlockSuggestionSource;
    struct Case {
        const char* name;
        QString title;
        S state;
        std::optional<TimeBlockSuggestion> suggestion;
        QString primary;
        std::optional<QString> timeline;
    };
    const Case cases[] = {
        { "accepted description, normalized", QStringLiteral("x"), S::recording,
            suggestion(St::accepted, Src::onlineAI, QStringLiteral("  写  周报\n ")), QStringLiteral("写 周报"),
            QStringLiteral("写 周报") },
        { "recording without suggestion", QStringLiteral("编码"), S::recording, std::nullopt, QStringLiteral("记录中"),
            QStringLiteral("记录中") },
        { "rejected falls back", QStringLiteral("编码"), S::confirmed,
            suggestion(St::rejected, Src::onlineAI, QStringLiteral("别的")), QStringLiteral("编码"), QStringLiteral("编码") },
        { "pending local rule ignored", QStringLiteral("编码"), S::confirmed,
            suggestion(St::pending, Src::localRule, QStringLiteral("规则")), QStringLiteral("编码"), QStringLiteral("编码") },
        { "pending online used", QStringLiteral("编码"), S::confirmed,
            suggestion(St::pending, Src::onlineAI, QStringLiteral("在线")), QStringLiteral("在线"), QStringLiteral("在线") },
        { "blank description falls through", QStringLiteral("编码"), S::confirmed,
            suggestion(St::accepted, Src::onlineAI, QStringLiteral(" \t")), QStringLiteral("编码"), QStringLiteral("编码") },
        { "blank title to confirm", QStringLiteral("  "), S::needsConfirmation, std::nullopt, QStringLiteral("待确认"),
            std::nullopt },
        { "blank title idle", QString(), S::idle, std::nullopt, QStringLiteral("未描述"), QStringLiteral("未描述") },
        { "title 记录中 not recording", QStringLiteral("记录中"), S::skipped, std::nullopt, QStringLiteral("未描述"),
            QStringLiteral("未描述") },
        { "many switches", QStringLiteral("切换较多"), S::confirmed, std::nullopt, QStringLiteral("待确认"),
            QStringLiteral("待确认") },
        { "many switches to confirm", QStringLiteral("切换较多"), S::needsConfirmation, std::nullopt,
            QStringLiteral("待确认"), std::nullopt },
        { "line breaks and doubled spaces", QStringLiteral("读\n论文  笔记"), S::confirmed, std::nullopt,
            QStringLiteral("读 论文 笔记"), QStringLiteral("读 论文 笔记") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeBlockPresentation::primaryText(c.title, c.state, c.suggestion), c.primary) << c.name;
        EXPECT_EQ(TimeBlockPresentation::timelinePrimaryText(c.title, c.state, c.suggestion), c.timeline) << c.name;
    }
}

TEST(TimeBlockLabelPresentation, CustomLabelIsTrimmedNotNormalized)
{
    TimeBlock block;
    block.label = TimeBlockLabel::breakTime;
    EXPECT_EQ(TimeBlockLabelPresentation::timelineText(block), QStringLiteral("Break"));
    block.customLabel = TimeBlockCustomLabel { uuid(1), QStringLiteral("  深度  工作 ") };
    EXPECT_EQ(TimeBlockLabelPresentation::timelineText(block), QStringLiteral("深度  工作"));
    block.customLabel->name = QStringLiteral("   ");
    block.label = TimeBlockLabel::unclear;
    EXPECT_EQ(TimeBlockLabelPresentation::timelineText(block), std::nullopt);
}
