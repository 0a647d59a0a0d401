// Under Xvfb (QT_QPA_PLATFORM=xcb) with openbox: the real shell over a real store and file,
// capture sampling the desktop through the X11 sampler, and Pallamo's own window in front.
// Its own samples never redraft the day, yet the block being recorded reads the same minutes
// wherever it shows, and those minutes follow the samples, as they do with another program in
// front, whose samples redraft the day once a minute.
#include "ShellSettle.h"
#include "ShellStoreFixture.h"

#include "app/timeline/TimelineStore.h"
#include "capture/ActivitySnapshot.h"
#include "capture/OwnApplication.h"
#include "core/DefaultTodayData.h"
#include "timeline/FinalTimelineActivityProjection.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"
#include "ui/today/NativeActivityLayer.h"
#include "ui/today/NativeBlockLayer.h"
#include "ui/today/NativeTimelineDocumentView.h"
#include "ui/today/NativeTimelineScrollView.h"

#include "support/X11Probe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

using X11Probe::pumpUntil;

namespace {

// The text of the visible label of this name under `parent`, else nothing.
std::string shownText(const QWidget* parent, const QString& name)
{
    for (auto* label : parent->findChildren<QLabel*>(name)) {
        if (label->isVisible())
            return label->text().toStdString();
    }
    return {};
}

std::string laneDuration(MainWindow& window, const QUuid& block)
{
    auto* timeline = window.findChild<NativeTimelineScrollView*>();
    const NativeBlockLayer* layer = timeline ? timeline->timelineDocument()->blockLayer(block) : nullptr;
    return layer && layer->item() ? layer->item()->durationText.toStdString() : std::string();
}

// The inspector header's duration (the evidence rows have labels of that name too).
std::string headerDuration(MainWindow& window)
{
    for (auto* label : window.findChildren<QLabel*>(QStringLiteral("duration"))) {
        bool inEvidence = false;
        for (QWidget* up = label->parentWidget(); up && !inEvidence; up = up->parentWidget())
            inEvidence = qobject_cast<TimeBlockEvidenceSurface*>(up) != nullptr;
        if (label->isVisible() && !inEvidence)
            return label->text().toStdString();
    }
    return {};
}

// The activity column's entry of `block`: its duration text.
std::string activityDuration(MainWindow& window, const QUuid& block)
{
    auto* timeline = window.findChild<NativeTimelineScrollView*>();
    const NativeActivityLayer* layer
        = timeline ? timeline->timelineDocument()->activityLayer(FinalTimelineActivityProjection::entryID(block)) : nullptr;
    return layer && layer->item() ? layer->item()->durationText.toStdString() : std::string();
}

// The inspector's evidence: the duration of its first row (the block's one application or title).
std::string evidenceDuration(MainWindow& window)
{
    auto* surface = window.findChild<TimeBlockEvidenceSurface*>();
    return surface ? shownText(surface, QStringLiteral("duration")) : std::string();
}

} // namespace

// Another program in front: its steady window, as its samples say.
ActivityCaptureService::SampleFunction editorInFront()
{
    return [](const QDateTime& at, double, bool) -> ActivitySample {
        ActivitySnapshot s;
        s.appName = QStringLiteral("Code");
        s.bundleId = QStringLiteral("code");
        s.windowTitle = QStringLiteral("report.md");
        s.identity = ActivityIdentity { CapturedActivityEventType::appActive, *s.appName, *s.bundleId, *s.windowTitle,
            std::nullopt, std::nullopt };
        s.suggestedStartAt = at;
        s.access = ActivityCaptureAccess::available;
        return s;
    };
}

TEST(OwnWindowNowX11Test, TheRecordingBlocksMinutesFollowEverySampleWhateverIsInFront)
{
    X11_DESKTOP_OR_SKIP(x, wm);

    for (const bool own : { true, false }) {
        SCOPED_TRACE(own ? "Pallamo's own window in front, sampled from the desktop" : "another program in front");
        ShellStoreFixture f;
        // A morning of work before, stored.
        CapturedActivityEvent morning;
        morning.id = QUuid::createUuid();
        morning.startedAt = f.now.addSecs(-3600);
        morning.endedAt = f.now.addSecs(-1800);
        morning.appName = QStringLiteral("Terminal");
        morning.bundleId = QStringLiteral("terminal");
        morning.windowTitle = QStringLiteral("make");
        f.store->repository()->appendActivityEvent(morning);
        f.store.reset();
        AppStore::Environment e = f.environment();
        e.startsCapture = true;
        e.sample = own ? ActivityCaptureService::SampleFunction {} : editorInFront(); // none: the X11 sampler
        f.store = std::make_unique<AppStore>(std::move(e));

        MainWindow window;
        window.setShell(new AppShellView(*f.store, ShellPages::standard(), nullptr, &window));
        window.resize(1280, 800);
        window.show();
        f.store->setSelectedSection(ShellSection::zedeRivi);
        const auto id = xcb_window_t(window.winId());
        ASSERT_TRUE(pumpUntil([&] { return x.isViewable(id); }, 120000));
        X11Probe::xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id) });
        ASSERT_TRUE(pumpUntil([&] { return window.isActiveWindow() && X11Probe::activeWindow() == id; }, 120000));

        auto* capture = f.store->timeline().activityCaptureService();
        ASSERT_NE(capture, nullptr);
        // Samples until what is in front is the block being recorded.
        std::optional<TimeBlock> recording;
        for (int sample = 0; sample < 12 && !recording; ++sample) {
            takeSamples(f, *capture, 1, 5);
            recording = f.store->timeline().currentRecordingBlock();
        }
        ASSERT_TRUE(recording.has_value()) << "no block records what is in front";
        const auto& events = f.store->timeline().capturedActivityEvents();
        ASSERT_FALSE(events.empty());
        ASSERT_EQ(OwnApplication::isOwnWindowClass(events.back().bundleId, QCoreApplication::applicationName()), own)
            << "the sampler saw " << events.back().bundleId.value_or(QString()).toStdString() << " in front";
        f.store->timeline().selectBlock(recording->id);
        settleShell();
        ASSERT_NE(window.findChild<TimeBlockDetailView*>(), nullptr);

        // Three minutes, a sample every 5 seconds: the lane's label, the activity column beside
        // it, the inspector's header and its evidence read the minutes up to the last sample (the
        // evidence is projected off the window's thread: it is waited for).
        for (int sample = 0; sample < 36; ++sample) {
            SCOPED_TRACE(sample);
            takeSamples(f, *capture, 1, 5);
            const std::string expected = DefaultTodayData::durationString(recording->startAt, f.now).toStdString();
            const std::string lane = laneDuration(window, recording->id);
            EXPECT_EQ(lane, expected);
            const std::string header = headerDuration(window);
            EXPECT_EQ(header, expected);
            EXPECT_EQ(activityDuration(window, recording->id), expected);
            // An evidence row says at least "1m".
            const std::string evidence = recording->startAt.secsTo(f.now) < 60 ? std::string("1m") : expected;
            pumpUntil([&] { return evidenceDuration(window) == evidence; }, 10000);
            EXPECT_EQ(evidenceDuration(window), evidence);
            if (header != expected || lane != expected
                || activityDuration(window, recording->id) != expected || evidenceDuration(window) != evidence)
                break;
        }

        // The day overview and the daily close count the recording block as far as that too,
        // beside the morning's half hour.
        const auto total = [&] {
            return DefaultTodayData::durationString(recording->startAt.addSecs(-1800), f.now).toStdString();
        };
        f.store->timeline().clearZedeRiviSelection();
        settleShell();
        EXPECT_EQ(shownText(&window, QStringLiteral("recordedTime")), total());
        f.store->setSelectedSection(ShellSection::dailyShutdown);
        settleShell();
        EXPECT_EQ(shownText(&window, QStringLiteral("factsTotal")), total());
        takeSamples(f, *capture, 12, 5);
        EXPECT_EQ(shownText(&window, QStringLiteral("factsTotal")), total()) << "the daily close follows the samples";
        window.close();
    }
    wm.terminate();
    wm.waitForFinished(30000);
}
