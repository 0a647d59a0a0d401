#include "TimelineFixtures.h"

#include "core/FocusSession.h"
#include "ui/today/TimelinePlacement.h"

#include <gtest/gtest.h>

using namespace TimelineFixtures;

TEST(TimelineGeometry, DocumentHeightFollowsTheDayLength)
{
    const Calendar berlin(QStringLiteral("Europe/Berlin"));
    auto dayOf = [&](int month, int date) {
        NativeTimelineSnapshot s;
        const QDateTime start = *berlin.date(2026, month, date, 3, 0);
        s.dayStart = start;
        s.dayEnd = berlin.addingDays(1, start);
        return s;
    };
    EXPECT_DOUBLE_EQ(day().documentHeight(96), 2356);
    EXPECT_DOUBLE_EQ(day().documentHeight(240), 5812);
    EXPECT_DOUBLE_EQ(dayOf(3, 28).documentHeight(96), 2260); // spring forward: 23 hours
    EXPECT_DOUBLE_EQ(dayOf(10, 24).documentHeight(96), 2452); // fall back: 25 hours
    NativeTimelineSnapshot empty = day();
    empty.dayEnd = empty.dayStart;
    EXPECT_DOUBLE_EQ(empty.documentHeight(96), 52 + 96.0 / 3600);
}

TEST(TimelineGeometry, MomentsAndPositionsMapBothWays)
{
    const QDateTime start = at(3, 0);
    EXPECT_DOUBLE_EQ(NativeTimelineGeometry::y(at(4, 0), start, 96), 112);
    EXPECT_DOUBLE_EQ(NativeTimelineGeometry::y(at(2, 0), start, 96), 16);
    EXPECT_EQ(NativeTimelineGeometry::moment(112, start, 96), at(4, 0));
    EXPECT_EQ(NativeTimelineGeometry::moment(3, start, 96), start);
    EXPECT_DOUBLE_EQ(NativeTimelineGeometry::height(at(10, 0), at(9, 0), 96), 0);
}

TEST(TimelineGeometry, LanesHoldTheFocusLaneAgainstTheRightEdge)
{
    EXPECT_DOUBLE_EQ(NativeTimelineGeometry::focusLaneX(1000), 928);
    EXPECT_DOUBLE_EQ(NativeTimelineGeometry::blockLaneWidth(1000), 760);
    EXPECT_DOUBLE_EQ(NativeTimelineGeometry::focusLaneX(300), 228);
    EXPECT_DOUBLE_EQ(NativeTimelineGeometry::blockLaneWidth(300), 120);
    EXPECT_DOUBLE_EQ(NativeTimelineGeometry::blockLanePointerWidth(300), 60);
}

TEST(TimelineFocusProjection, RunningSessionsEndAtNowWithTheirSourceWord)
{
    FocusSession running(uuid(1), at(13, 0), std::nullopt, {}, {}, {}, std::nullopt, 0, false, std::nullopt,
        std::nullopt);
    FocusSession finished(uuid(2), at(9, 0), at(9, 45), {}, {}, {}, std::nullopt, 0, false, std::nullopt, std::nullopt);
    const InferredFocusSession inferred { uuid(3), at(10, 0), at(11, 5), std::nullopt };
    const auto items = NativeTimelineFocusProjection::make(
        { FocusTimelineSession(running), FocusTimelineSession(finished), FocusTimelineSession(inferred) }, at(14, 25));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].endAt, at(14, 25));
    EXPECT_EQ(items[0].helpText, QStringLiteral("手动开始 · 1h 25m"));
    EXPECT_EQ(items[1].helpText, QStringLiteral("手动开始 · 45m"));
    EXPECT_EQ(items[2].source, FocusSessionSource::inferred);
    EXPECT_EQ(items[2].helpText, QStringLiteral("自动识别 · 1h 5m"));
}

TEST(TimelineSnapshot, RevisionTakesPartInEquality)
{
    NativeTimelineSnapshot a = day();
    NativeTimelineSnapshot b = day();
    EXPECT_EQ(a, b);
    b.selectionFocusRevision = 1;
    EXPECT_NE(a, b);
}

TEST(TimelineInitialScrollTarget, PicksNowOrTheFirstRecordInsideTheDay)
{
    struct Case {
        const char* name;
        QDateTime selected;
        QDateTime timelineNow;
        QDateTime wallClock;
        std::optional<QDateTime> firstEvidence;
        QDateTime expected;
    };
    const Case cases[] = {
        { "today at 10:00", at(0, 0), at(10, 0), at(10, 0), at(9, 0), at(8, 0) },
        { "today at 03:30", at(0, 0), at(3, 30), at(3, 30), std::nullopt, at(3, 0) },
        { "01:30 still belongs to yesterday", at(0, 0), at(1, 30, 0, 6), at(1, 30, 0, 6), std::nullopt, at(23, 30) },
        { "past day from its first record", at(0, 0, 0, 3), at(3, 0, 0, 4), at(10, 0), at(9, 15, 0, 3), at(8, 15, 0, 3) },
        { "past day starting right away", at(0, 0, 0, 3), at(3, 0, 0, 4), at(10, 0), at(3, 20, 0, 3), at(3, 0, 0, 3) },
        { "past day without records", at(0, 0, 0, 3), at(3, 0, 0, 4), at(10, 0), std::nullopt, at(3, 0, 0, 3) },
        { "target after the day", at(0, 0, 0, 3), at(3, 0, 0, 4), at(10, 0), at(5, 0, 0, 4), at(2, 59, 59, 4) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimelineInitialScrollTarget::date(c.selected, c.timelineNow, c.wallClock, c.firstEvidence, shanghai()),
            c.expected)
            << c.name;
    }
}
