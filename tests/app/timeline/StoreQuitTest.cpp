#include "StoreFixture.h"

#include "capture/ActivityCaptureService.h"
#include "core/ZedeRiviDayBoundary.h"

// At quit the capture closes its open event; today's recording block ends with it and is
// stored so, whether today or another day is shown.
namespace {

using namespace Review;

class StoreQuit : public StoreOnDisk {
protected:
    std::optional<TimeBlock> storedRecording()
    {
        for (const TimeBlock& b : storedBlocks()) {
            if (b.state == TimeBlockState::recording)
                return b;
        }
        return std::nullopt;
    }

    void quitWhileRecording(bool yesterdayShown)
    {
        clock = at(9, 0);
        start(true);
        for (int i = 0; i < 6 + 13; ++i) {
            clock = clock.addSecs(5);
            store->timeline().activityCaptureService()->captureNow();
        }
        store->timeline().reloadCapturedActivityEvents(clock);
        const auto recording = storedRecording();
        ASSERT_TRUE(recording);
        ASSERT_FALSE(recording->endAt);
        if (yesterdayShown)
            store->timeline().loadZedeRiviDay(at(9, 0).addDays(-1), clock, shanghai());
        const QDateTime quitAt = clock.addSecs(3);
        clock = quitAt;
        store->timeline().activityCaptureService()->stopCurrentEvent(quitAt);
        store->timeline().closeRecordingAtQuit(quitAt);
        EXPECT_FALSE(storedRecording());
        const auto blocks = storedBlocks();
        const auto closed = std::find_if(
            blocks.begin(), blocks.end(), [&](const TimeBlock& b) { return b.id == recording->id; });
        ASSERT_NE(closed, blocks.end());
        EXPECT_EQ(closed->endAt, quitAt);
        EXPECT_EQ(closed->state, TimeBlockState::needsConfirmation);
        EXPECT_NE(closed->title, QStringLiteral("记录中"));
        // The events say the same: the open activity ended at the quit.
        const auto events = openRepository()->loadActivityEvents(at(3, 0), at(27, 0));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().endedAt, quitAt);
    }
};

TEST_F(StoreQuit, TheRecordingBlockEndsWithTheClosedActivity)
{
    quitWhileRecording(false);
}

TEST_F(StoreQuit, TheRecordingBlockEndsAlsoWhileAnotherDayIsShown)
{
    quitWhileRecording(true);
}

} // namespace
