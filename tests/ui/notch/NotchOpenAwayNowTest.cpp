// The top panel's question about an open away block gives its minutes up to the time flow's
// present, as the lane beside it does, not up to the clock that runs on between samples, and
// not only from the minute's redraft: what it draws follows every sample.
#include "NotchSurfaceFixture.h"

#include "app/timeline/ZedeRiviPresentationClock.h"
#include "capture/ActivitySampler.h"
#include "capture/CapturedEventMetadata.h"
#include "core/DefaultTodayData.h"
#include "core/TimelineDayBlockSlice.h"
#include "core/ZedeRiviDayBoundary.h"

#include <QEvent>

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

namespace {

// What the surface drew last: the question's minutes as each paint of it read them.
class DrawnMinutes : public QObject {
public:
    DrawnMinutes(NotchSurfaceWidget& widget, NativeNotchView& view)
        : m_view(view)
    {
        widget.installEventFilter(this);
    }
    std::optional<QString> last;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            last = m_view.headerTime(m_view.now());
        }
        return false;
    }

private:
    NativeNotchView& m_view;
};

} // namespace

// Away from the machine while capture samples every 5 s: at every sample the question's
// minutes, as drawn, are the lane's for the same block, in either placement, wherever in the
// minute between two redrafts the away began.
TEST(NotchOpenAwayNow, TheDrawnMinutesFollowEverySampleAsTheLanesDo)
{
    struct Row {
        const char* name;
        bool hardware;
        int workSeconds; // before the away, from the first sample
        std::vector<int> checks; // seconds into the away
    };
    const std::vector<Row> rows {
        { "away 1, the top bar", false, 120, { 360, 365, 370, 375, 380, 385 } },
        { "away 2, the top bar", false, 150, { 360, 420 } },
        { "away 1, the notch", true, 120, { 360, 385 } },
        { "away 2, the notch", true, 150, { 360, 420 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<QDateTime> awaySince;
        NotchSurfaceFixture f(row.hardware, {}, [&](const QDateTime& at, double threshold, bool) -> ActivitySample {
            ActivitySnapshot s;
            s.access = ActivityCaptureAccess::available;
            if (awaySince) {
                s.identity = ActivityIdentity { CapturedActivityEventType::idle, ActivitySampler::idleAppName };
                s.suggestedStartAt = *awaySince;
                s.appName = ActivitySampler::idleAppName;
                s.idleSeconds = awaySince->secsTo(at);
                s.metadata = CapturedEventMetadata::idleSample(threshold);
                return s;
            }
            s.appName = QStringLiteral("Code");
            s.bundleId = QStringLiteral("code");
            s.windowTitle = QStringLiteral("report.md");
            s.identity = ActivityIdentity { CapturedActivityEventType::appActive, *s.appName, *s.bundleId,
                *s.windowTitle, std::nullopt, std::nullopt };
            s.suggestedStartAt = at;
            s.idleSeconds = 0;
            return s;
        });
        // Shown as a window of its own, as the program shows it, so that it paints only when asked.
        f.widget->hide();
        f.widget->setAttribute(Qt::WA_DontShowOnScreen, false);
        f.widget->show();
        f.settle();
        DrawnMinutes drawn(*f.widget, *f.view);
        auto* capture = f.store->timeline().activityCaptureService();
        ASSERT_NE(capture, nullptr);
        const auto sample = [&] {
            f.now = f.now.addSecs(5);
            capture->captureNow();
            f.settle();
        };
        for (int at = 0; at < row.workSeconds; at += 5)
            sample();
        awaySince = f.now;
        const QDateTime start = *awaySince;
        for (const int check : row.checks) {
            while (start.secsTo(f.now) < check)
                sample();
            SCOPED_TRACE(check);
            ASSERT_EQ(f.view->surfaceState().kind, NotchSurfaceState::Kind::question);
            const auto block = [&]() -> std::optional<TimeBlock> {
                for (const TimeBlock& b : f.store->timeline().todayFlow().blocks) {
                    if (b.state == TimeBlockState::idle && !b.endAt)
                        return b;
                }
                return std::nullopt;
            }();
            ASSERT_TRUE(block);
            const QDateTime present = f.store->timeline().zedeRiviPresentationNow();
            ASSERT_EQ(present, f.now) << "the samples move the time flow's present";
            const ZedeRiviDayRange day = ZedeRiviDayBoundary::rangeContaining(present, f.calendar);
            const auto lane = TimelineDayBlockSlice::make(*block, day.start, day.end, present, true, f.calendar);
            ASSERT_TRUE(lane);
            ASSERT_GT(drawn.paints, 0);
            EXPECT_EQ(drawn.last.value_or(QString()).toStdString(), lane->durationText.toStdString());
        }
    }
}
