#include "StoreFixture.h"

#include "app/timeline/ZedeRiviPresentationClock.h"

// The day overview of a captured day in which the user spent the longest stretch reviewing
// it in this program's own window.

namespace {

using namespace Review;

class DayOverviewOwnTime : public StoreOnDisk {
protected:
    // What capture writes for this program's window: its own name, and the window class.
    void appendOwnEvent(const QString& name, const QDateTime& start, const QDateTime& end)
    {
        CapturedActivityEvent e;
        e.id = id(name);
        e.startedAt = start;
        e.endedAt = end;
        e.appName = QStringLiteral("Pallamo");
        e.bundleId = QStringLiteral("pallamo");
        e.windowTitle = QStringLiteral("Pallamo");
        openRepository()->appendActivityEvent(e);
    }

    QStringList evidenceTitles() const
    {
        QStringList titles;
        for (const auto& item : store->timeline().zedeRiviPresentationClock().daySummaryProjection().evidence)
            titles << item.title;
        return titles;
    }
};

TEST_F(DayOverviewOwnTime, TheProgramsOwnWindowIsNoTopApplicationAndItsTimeStaysRecorded)
{
    appendEvent(QStringLiteral("code"), at(9, 0), at(9, 30), QStringLiteral("Code"), QStringLiteral("merge.cpp"));
    appendOwnEvent(QStringLiteral("own review"), at(9, 30), at(10, 20));
    appendEvent(QStringLiteral("slack"), at(10, 20), at(10, 40), QStringLiteral("Slack"), QStringLiteral("#general"));
    clock = at(10, 41);
    start();
    loadToday();

    ASSERT_FALSE(store->timeline().todayFlow().blocks.empty());
    bool laneHasOwnTime = false;
    for (const ActivityEvent& row : store->timeline().todayFlow().activityEvents) {
        for (const ActivityEventApp& app : row.apps)
            laneHasOwnTime = laneHasOwnTime || app.name == QStringLiteral("Pallamo");
    }
    ASSERT_TRUE(laneHasOwnTime); // the lane still lists it: only the ranking leaves it out
    EXPECT_EQ(evidenceTitles(), (QStringList { QStringLiteral("Code"), QStringLiteral("Slack") }));

    // The stretch itself is still part of the recorded day.
    const auto& overview = store->timeline().zedeRiviPresentationClock().daySummaryProjection();
    EXPECT_GE(overview.recordedSeconds, 100 * 60 - 60);

    // The same after a restart over the same file.
    store.reset();
    start();
    loadToday();
    EXPECT_EQ(evidenceTitles(), (QStringList { QStringLiteral("Code"), QStringLiteral("Slack") }));
}

} // namespace
