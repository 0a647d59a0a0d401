// The top panel's question about an open away block gives its minutes up to the time flow's
// present, as the lane beside it does, not up to the clock that runs on between samples.
#include "NotchSurfaceFixture.h"

#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/DefaultTodayData.h"

#include <gtest/gtest.h>

TEST(NotchOpenAwayNow, TheQuestionsMinutesAreTheTimeFlowsPresent)
{
    NotchSurfaceFixture f;
    const QDateTime loaded = f.now;
    const TimeBlock away = f.addIdleBlock(loaded.addSecs(-20 * 60 + 30), std::nullopt);
    // Samples moved the present three minutes on; the clock is 40 s past the last of them.
    const QDateTime sampled = loaded.addSecs(180);
    f.store->timeline().zedeRiviPresentationClock().advance(sampled);
    f.now = sampled.addSecs(40);
    f.settle();
    ASSERT_EQ(f.view->surfaceState().kind, NotchSurfaceState::Kind::question);
    ASSERT_EQ(f.store->timeline().zedeRiviPresentationNow(), sampled);
    const QString minutes = DefaultTodayData::durationString(away.startAt, sampled);
    ASSERT_NE(minutes, DefaultTodayData::durationString(away.startAt, f.now)) << "the fixture's minute must differ";
    EXPECT_EQ(f.view->accessibilityText().toStdString(), (f.view->mainTitle() + QLatin1Char(' ') + minutes).toStdString());
}
