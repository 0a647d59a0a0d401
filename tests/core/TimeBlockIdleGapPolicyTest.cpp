#include "core/TimeBlockIdleGapPolicy.h"

#include <gtest/gtest.h>

namespace {

QDateTime at(int h, int mi, int s = 0) { return QDateTime(QDate(2025, 3, 5), QTime(h, mi, s), Qt::UTC); }

CapturedActivityEvent event(
    CapturedActivityEventType type, const QDateTime& start, std::optional<QDateTime> end)
{
    CapturedActivityEvent e;
    e.id = QUuid::createUuid();
    e.eventType = type;
    e.startedAt = start;
    e.endedAt = end;
    return e;
}

CapturedActivityEvent active(const QDateTime& start, std::optional<QDateTime> end)
{
    return event(CapturedActivityEventType::appActive, start, end);
}

using TimeBlockIdleGapPolicy::firstBoundary;

TEST(TimeBlockIdleGapPolicy, RecordedIdlenessCountsFromTheThreshold)
{
    const QDateTime now = at(12, 0);
    for (auto type : { CapturedActivityEventType::idle, CapturedActivityEventType::sleep,
             CapturedActivityEventType::lockScreen }) {
        EXPECT_FALSE(firstBoundary(at(9, 0), { event(type, at(10, 0), at(10, 4, 59)) }, 300, now));
        EXPECT_EQ(firstBoundary(at(9, 0), { event(type, at(10, 0), at(10, 5)) }, 300, now), at(10, 0));
    }
    // Started before `after`: never the recorded boundary.
    EXPECT_FALSE(
        firstBoundary(at(9, 0), { event(CapturedActivityEventType::idle, at(8, 0), at(11, 0)) }, 300, now));
}

TEST(TimeBlockIdleGapPolicy, MissingActivityBetweenEventsAndUpToNow)
{
    EXPECT_EQ(firstBoundary(at(9, 0), { active(at(10, 16), at(10, 20)), active(at(10, 0), at(10, 10)) }, 300,
                  at(10, 20)),
        at(10, 10));
    EXPECT_FALSE(firstBoundary(at(9, 0), { active(at(10, 0), std::nullopt) }, 300, at(10, 30)));
    EXPECT_EQ(firstBoundary(at(9, 0), { active(at(10, 0), at(10, 10)) }, 300, at(10, 20)), at(10, 10));
    EXPECT_FALSE(firstBoundary(at(9, 0), { active(at(10, 0), at(10, 10)) }, 300, at(10, 14)));
    // The stretch before the first activity after `after` does not count.
    EXPECT_FALSE(firstBoundary(at(9, 0), { active(at(11, 0), at(11, 30)) }, 300, at(11, 30)));
    // Overlapping activity extends the running end.
    EXPECT_EQ(firstBoundary(at(9, 0),
                  { active(at(10, 0), at(10, 30)), active(at(10, 5), at(10, 10)),
                      active(at(10, 33), at(10, 50)), active(at(11, 0), at(11, 5)) },
                  300, at(11, 5)),
        at(10, 50));
}

TEST(TimeBlockIdleGapPolicy, TheEarlierOfBothKinds)
{
    const std::vector<CapturedActivityEvent> events { active(at(10, 0), at(10, 10)),
        active(at(10, 20), at(10, 30)), event(CapturedActivityEventType::idle, at(10, 40), at(10, 50)) };
    EXPECT_EQ(firstBoundary(at(9, 0), events, 300, at(11, 0)), at(10, 10));
    EXPECT_EQ(firstBoundary(at(10, 12), events, 300, at(11, 0)), at(10, 30));
}

} // namespace
