#include "timeline/ActivityLane.h"

#include "ClassifiedFixtures.h"
#include "core/Json.h"
#include "core/StableID.h"

#include <gtest/gtest.h>

namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;
using Fixture::Classified;
using L = TimeBlockLabel;

ActivityGroup group(const QDateTime& start, const QDateTime& end, L label = L::coding, bool idle = false)
{
    ActivityGroup g { { Classified(StableID::secondsText(start), start, end).label(label).app("Xcode") }, {} };
    g.classification = { Theme {}, QStringLiteral("做事"), label, ConfidenceLevel::high, idle };
    return g;
}

size_t kept(const ActivityGroup& g, const QDateTime& now, double minimum)
{
    return primaryGroups({ g }, now, minimum).size();
}

TEST(PrimaryGroups, NearThePresentOrLongEnough)
{
    const QDateTime now = at(12, 0);
    // A 30-second group ending 10 s before now is kept, 13 s before now dropped.
    EXPECT_EQ(kept(group(at(11, 59, 20), at(11, 59, 50)), now, 360), 1u);
    EXPECT_EQ(kept(group(at(11, 59, 17), at(11, 59, 47)), now, 300), 0u);
    EXPECT_EQ(kept(group(at(11, 59, 18), at(11, 59, 48)), now, 300), 1u); // exactly 12 s
    EXPECT_EQ(kept(group(at(11, 59, 30), at(12, 10)), now, 360), 1u); // ends after now

    struct Case {
        L label;
        double seconds;
        double minimum;
        size_t kept;
    };
    const Case cases[] = {
        { L::coding, 360, 360, 1 }, { L::coding, 359, 360, 0 }, { L::coding, 300, 300, 1 },
        { L::coding, 300, 360, 0 }, { L::entertainment, 300, 360, 1 }, { L::entertainment, 300, 720, 1 },
        { L::entertainment, 299, 300, 0 }, { L::entertainment, 300, 100, 1 }, { L::entertainment, 200, 100, 0 },
    };
    for (const Case& c : cases) {
        const auto g = group(at(9, 0), at(9, 0).addSecs(qint64(c.seconds)), c.label);
        EXPECT_EQ(kept(g, now, c.minimum), c.kept) << Json::enumName(c.label).toStdString() << " " << c.seconds;
    }
}

TEST(PrimaryGroups, IdleNeverAndOrderKept)
{
    const QDateTime now = at(12, 0);
    EXPECT_EQ(kept(group(at(11, 0), now, L::unclear, true), now, 300), 0u);
    const auto groups = primaryGroups(
        { group(at(9, 0), at(10, 0)), group(at(10, 0), at(10, 1)), group(at(10, 1), at(11, 0)) }, now, 300);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].startAt(), at(9, 0));
    EXPECT_EQ(groups[1].startAt(), at(10, 1));
}

TEST(ContiguousActivityGroups, AGapOfTheThresholdSplits)
{
    std::vector<ClassifiedEvent> events { Classified("a", at(10, 0), at(10, 10)),
        Classified("b", at(10, 15), at(10, 20)) };
    const ActivityClassification coding { Theme {}, "t", L::coding, ConfidenceLevel::high, false };
    const ActivityGroup g { events, coding };
    const auto parts = contiguousActivityGroups(g, 300);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].classification, g.classification);
    EXPECT_EQ(parts[1].classification, g.classification);
    EXPECT_EQ(parts[1].startAt(), at(10, 15));
    events[1].startAt = at(10, 14, 59);
    EXPECT_EQ(contiguousActivityGroups({ events, coding }, 300).size(), 1u);
}

TEST(ActivityLane, RowsOfEachPart)
{
    ActivityGroup g { {
                          Classified("a", at(10, 0), at(10, 2)).app("Xcode"),
                          Classified("b", at(10, 2), at(10, 10)).app("Terminal"),
                          Classified("c", at(10, 20), at(10, 21)).app("Xcode"),
                      },
        { Theme {}, "编程", L::coding, ConfidenceLevel::high, false } };
    ActivityGroup idle = group(at(10, 21), at(10, 40), L::unclear, true);
    const auto rows = activityLaneEvents({ g, idle }, 300);
    ASSERT_EQ(rows.size(), 2u);
    // Ranked by time, not by first use.
    EXPECT_EQ(rows[0].appName, "Terminal · Xcode");
    ASSERT_EQ(rows[0].apps.size(), 2u);
    EXPECT_EQ(rows[0].apps[0].durationText, "8m");
    EXPECT_EQ(rows[0].startAt, at(10, 0));
    EXPECT_EQ(rows[0].endAt, at(10, 10));
    EXPECT_EQ(rows[0].durationText, "10m");
    EXPECT_FALSE(rows[0].isIdle);
    EXPECT_EQ(rows[0].id,
        StableID::uuid(QStringLiteral("activity-lane"),
            { Json::uuidText(Fixture::id("a")), Json::uuidText(Fixture::id("b")), StableID::secondsText(at(10, 0)),
                StableID::secondsText(at(10, 10)), "Terminal · Xcode" }));
    EXPECT_EQ(rows[1].appName, "Xcode");
    EXPECT_EQ(rows[1].durationText, "1m");

    // The same groups give the same rows again.
    EXPECT_EQ(activityLaneEvents({ g, idle }, 300), rows);
}

TEST(ActivityLane, TwelveApplicationsAtMost)
{
    std::vector<ClassifiedEvent> events;
    for (int i = 0; i < 15; ++i)
        events.push_back(Classified(QString::number(i), at(10, i), at(10, i + 1)).app(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'))));
    const ActivityGroup g { events, { Theme {}, "t", L::coding, ConfidenceLevel::high, false } };
    const auto rows = activityLaneEvents({ g }, 300);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].apps.size(), 12u);
    EXPECT_EQ(rows[0].apps.front().name, "App00");
    EXPECT_EQ(rows[0].appName.count(QStringLiteral(" · ")), 11);
}

} // namespace
