#include "app/store/StoreRules.h"

#include "core/FocusSession.h"

#include <gtest/gtest.h>

namespace {

const Calendar utc(QStringLiteral("UTC"));

QDateTime at(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), Qt::UTC);
}

TimeBlock block(QDateTime start, std::optional<QDateTime> end, TimeBlockState state = TimeBlockState::confirmed,
    QString title = QStringLiteral("Work"))
{
    TimeBlock b;
    b.id = QUuid::createUuid();
    b.startAt = std::move(start);
    b.endAt = std::move(end);
    b.state = state;
    b.title = std::move(title);
    return b;
}

TEST(QuickNoteTargetTest, ResolvesByIdentifierThenByAnchorThenRecentEnd)
{
    const auto closed = block(at(5, 9), at(5, 10));
    const auto open = block(at(5, 10), std::nullopt, TimeBlockState::recording);
    // Both contain 10:00: the later start wins.
    EXPECT_EQ(StoreRules::resolveQuickNoteTarget(std::nullopt, at(5, 10), { closed, open })->id, open.id);
    // An end within 300 seconds before the anchor, both ends included.
    EXPECT_EQ(StoreRules::resolveQuickNoteTarget(std::nullopt, at(5, 10, 5, 0), { closed })->id, closed.id);
    EXPECT_FALSE(StoreRules::resolveQuickNoteTarget(std::nullopt, at(5, 10, 5, 1), { closed }));
    // A skipped block is never chosen by the anchor but is by its identifier.
    const auto skipped = block(at(5, 9), at(5, 11), TimeBlockState::skipped);
    EXPECT_FALSE(StoreRules::resolveQuickNoteTarget(std::nullopt, at(5, 10), { skipped }));
    EXPECT_EQ(StoreRules::resolveQuickNoteTarget(skipped.id, std::nullopt, { skipped })->id, skipped.id);
    // An unknown identifier falls back to the anchor; without one nothing.
    EXPECT_EQ(StoreRules::resolveQuickNoteTarget(QUuid::createUuid(), at(5, 9, 30), { closed })->id, closed.id);
    EXPECT_FALSE(StoreRules::resolveQuickNoteTarget(QUuid::createUuid(), std::nullopt, { closed }));
    // Two ended at the same moment: the first in list order.
    const auto a = block(at(5, 8), at(5, 9));
    const auto b = block(at(5, 8, 30), at(5, 9));
    EXPECT_EQ(StoreRules::resolveQuickNoteTarget(std::nullopt, at(5, 9, 2), { a, b })->id, a.id);
}

TEST(SummaryTextTest, CurrentFocusTextsOfTheWorkedExamples)
{
    TodayZedeRiviViewState flow;
    flow.now = at(5, 12);
    FocusViewState noFocus;
    EXPECT_EQ(StoreRules::currentFocusText(flow, noFocus), QStringLiteral("等待记录 · 0m"));

    flow.blocks = { block(at(5, 10, 25), std::nullopt, TimeBlockState::recording, QStringLiteral("Coding")) };
    EXPECT_EQ(StoreRules::currentFocusText(flow, noFocus), QStringLiteral("Coding · 1h 35m"));

    // Only skipped blocks: the placeholder and nothing waiting.
    flow.blocks = { block(at(5, 9), at(5, 10), TimeBlockState::skipped) };
    EXPECT_EQ(StoreRules::currentFocusText(flow, noFocus), QStringLiteral("等待记录 · 0m"));
    EXPECT_EQ(StoreRules::pendingReviewCount(flow.blocks), 0);

    // The last visible block, measured to its own end.
    flow.blocks = { block(at(5, 8), at(5, 8, 40), TimeBlockState::confirmed, QStringLiteral("Mail")) };
    EXPECT_EQ(StoreRules::currentFocusText(flow, noFocus), QStringLiteral("Mail · 40m"));

    const auto focusAt = [&](FocusDuration planned, int minutesIn) {
        FocusViewState focus;
        focus.activeSession = FocusSession(QUuid::createUuid(), flow.now.addSecs(-60 * minutesIn), std::nullopt,
            FocusScene::develop, SoundMode::focus, planned, std::nullopt, 0, false, std::nullopt, std::nullopt);
        return StoreRules::currentFocusText(flow, focus);
    };
    EXPECT_EQ(focusAt(FocusDuration::m25, 10), QStringLiteral("专注中 · 15:00"));
    EXPECT_EQ(focusAt(FocusDuration::m25, 30), QStringLiteral("专注中 · 0:00"));
    EXPECT_EQ(focusAt(FocusDuration::open, 70), QStringLiteral("专注中 · 1:10:00"));
}

TEST(SummaryTextTest, WaitingStatesAreCountedAndOthersAreNot)
{
    const std::vector<std::pair<TimeBlockState, int>> states {
        { TimeBlockState::confirmed, 0 }, { TimeBlockState::needsConfirmation, 1 }, { TimeBlockState::idle, 1 },
        { TimeBlockState::recording, 0 }, { TimeBlockState::mergeSuggested, 1 }, { TimeBlockState::skipped, 0 },
        { TimeBlockState::deviated, 0 } };
    for (const auto& [state, waiting] : states)
        EXPECT_EQ(StoreRules::pendingReviewCount({ block(at(5, 9), at(5, 10), state) }), waiting);
}

TEST(DerivedValueTest, DateSelectionFollowsTheThreeOClockDay)
{
    const QDateTime halfPastOne = at(5, 1, 30);
    EXPECT_EQ(StoreRules::dateSelection(at(4, 0), halfPastOne, utc), ZedeRiviDateSelection::today);
    EXPECT_EQ(StoreRules::dateSelection(at(5, 0), halfPastOne, utc), ZedeRiviDateSelection::otherDay);
    EXPECT_EQ(StoreRules::dateSelection(at(3, 12), halfPastOne, utc), ZedeRiviDateSelection::yesterday);
    EXPECT_EQ(StoreRules::presentationNow(ZedeRiviDateSelection::today, at(5, 9), at(5, 10)), at(5, 10));
    EXPECT_EQ(StoreRules::presentationNow(ZedeRiviDateSelection::today, at(5, 11), at(5, 10)), at(5, 11));
    EXPECT_EQ(StoreRules::presentationNow(ZedeRiviDateSelection::yesterday, at(5, 11), at(5, 10)), at(5, 10));
}

TEST(DerivedValueTest, ManualBreakIncludesBothEndsAndIgnoresAutomaticOnes)
{
    BreakSession manual { QUuid::createUuid(), at(5, 10), at(5, 10, 5), BreakSessionSource::manual, {}, {} };
    BreakSession automatic = manual;
    automatic.source = BreakSessionSource::automatic;
    EXPECT_TRUE(StoreRules::manualBreak({ manual }, at(5, 10)));
    EXPECT_TRUE(StoreRules::manualBreak({ manual }, at(5, 10, 5)));
    EXPECT_FALSE(StoreRules::manualBreak({ manual }, at(5, 10, 5, 1)));
    EXPECT_FALSE(StoreRules::manualBreak({ automatic }, at(5, 10, 1)));
}

TEST(DerivedValueTest, FocusCompletionDurationTexts)
{
    const auto text = [](int totalMinutes, int totalSeconds, double pausedSeconds) {
        FocusViewState focus;
        const QDateTime start = at(5, 9);
        FocusSession session(QUuid::createUuid(), start, start.addSecs(totalMinutes * 60 + totalSeconds),
            FocusScene::develop, SoundMode::focus, FocusDuration::open, std::nullopt, pausedSeconds, false,
            std::nullopt, std::nullopt);
        focus.lastEndedSession = session;
        return StoreRules::focusCompletionDurationText(focus, session.id, at(5, 12));
    };
    EXPECT_EQ(text(90, 0, 600), QStringLiteral("1h 20m"));
    EXPECT_EQ(text(120, 0, 0), QStringLiteral("2h"));
    EXPECT_EQ(text(59, 59, 0), QStringLiteral("59m"));
    FocusViewState focus;
    EXPECT_FALSE(StoreRules::focusCompletionDurationText(focus, QUuid::createUuid(), at(5, 12)));
}

TEST(DerivedValueTest, RecordingBlockBelongsToTheThreeOClockDay)
{
    // 23:30 on 4 March until now, 01:30 on 5 March: still the evening's day.
    const auto recording = block(at(4, 23, 30), std::nullopt, TimeBlockState::recording);
    EXPECT_EQ(StoreRules::currentRecordingBlock({ recording }, at(4, 0), at(5, 1, 30), utc)->id, recording.id);
    // Another day shown: none, even though that day has a recording block.
    EXPECT_FALSE(StoreRules::currentRecordingBlock({ recording }, at(3, 0), at(5, 1, 30), utc));
    const auto later = block(at(5, 0, 10), std::nullopt, TimeBlockState::recording);
    EXPECT_EQ(StoreRules::currentRecordingBlock({ recording, later }, at(4, 0), at(5, 1, 30), utc)->id, later.id);
}

TEST(DerivedValueTest, LightActionBlockPrefersRecordingThenContainingThenEndedThenSelected)
{
    const auto ended = block(at(5, 8), at(5, 9));
    const auto containing = block(at(5, 9, 30), at(5, 10, 30));
    const auto recording = block(at(5, 7), std::nullopt, TimeBlockState::recording);
    const auto skipped = block(at(5, 9, 45), at(5, 10, 30), TimeBlockState::skipped);
    const QDateTime now = at(5, 10);
    EXPECT_EQ(StoreRules::currentLightActionBlock({ ended, containing, recording }, now, ended.id)->id, recording.id);
    EXPECT_EQ(StoreRules::currentLightActionBlock({ ended, containing, skipped }, now, ended.id)->id, containing.id);
    EXPECT_EQ(StoreRules::currentLightActionBlock({ ended }, now, std::nullopt)->id, ended.id);
    const auto future = block(at(5, 11), at(5, 12));
    EXPECT_EQ(StoreRules::currentLightActionBlock({ future, block(at(5, 13), at(5, 14)) }, now, future.id)->id, future.id);
    EXPECT_FALSE(StoreRules::currentLightActionBlock({ skipped }, now, skipped.id));
}

TEST(TodayThemesTest, TheWorkedExampleOfDirectionsAndTheDaysProjects)
{
    const auto theme = [](QString name, ThemeColorToken color = ThemeColorToken::unconfirmed) {
        return Theme { QUuid::createUuid(), std::move(name), color, false };
    };
    const Theme p = theme(QStringLiteral("P"));
    const Theme q = theme(QStringLiteral("Q"));
    Theme d1Old = theme(QStringLiteral("Old write"));
    const auto direction = [](QUuid id, QString name, DirectionKind kind) {
        Direction d;
        d.id = id;
        d.name = std::move(name);
        d.kind = kind;
        d.colorToken = ThemeColorToken::unconfirmed;
        return d;
    };
    Direction d1 = direction(d1Old.id, QStringLiteral("Write"), DirectionKind::invest);
    const Direction d2 = direction(QUuid::createUuid(), QStringLiteral("Later"), DirectionKind::pending);
    const Direction d3 = direction(QUuid::createUuid(), QStringLiteral("   "), DirectionKind::life);

    TodayZedeRiviViewState flow;
    flow.themes = { p, q, d1Old };
    auto usesP = block(at(5, 9), at(5, 10));
    usesP.theme = p;
    auto usesD1 = block(at(5, 10), at(5, 11));
    usesD1.theme = d1Old;
    flow.blocks = { usesP, usesD1 };

    StoreRules::syncThemesFromDirections(flow, { d1, d2, d3 });
    ASSERT_EQ(flow.themes.size(), 3U);
    EXPECT_EQ(flow.themes[0], p);
    EXPECT_EQ(flow.themes[1].id, d1.id);
    EXPECT_EQ(flow.themes[1].name, QStringLiteral("Write"));
    EXPECT_EQ(flow.themes[2].id, d3.id);
    EXPECT_EQ(flow.themes[2].name, QStringLiteral("未命名方向"));
    EXPECT_EQ(flow.blocks[1].theme, flow.themes[1]);

    // Running it again changes nothing.
    const auto once = flow;
    StoreRules::syncThemesFromDirections(flow, { d1, d2, d3 });
    EXPECT_EQ(flow.themes, once.themes);
    EXPECT_EQ(flow.blocks, once.blocks);

    // A name with spaces around it is kept exactly.
    d1.name = QStringLiteral(" Write ");
    StoreRules::syncThemesFromDirections(flow, { d1 });
    EXPECT_EQ(flow.themes[1].name, QStringLiteral(" Write "));
}

TEST(NotchSettingsRuleTest, HoverDelayIsClampedIntoItsRange)
{
    EXPECT_DOUBLE_EQ(StoreRules::clampedHoverEntryDelay(0.05), 0.1);
    EXPECT_DOUBLE_EQ(StoreRules::clampedHoverEntryDelay(1.5), 1.0);
    EXPECT_DOUBLE_EQ(StoreRules::clampedHoverEntryDelay(0.4), 0.4);
}

} // namespace
