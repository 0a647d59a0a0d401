// The minute's refresh repaints only what changed: what the window then shows must be what a
// full paint of it shows, so no view that changed keeps its old picture on screen.
#include "ShellSettle.h"
#include "ShellStoreFixture.h"

#include "core/BackgroundPool.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/today/PendingReviewInbox.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// The front window changes title every sample, and the application every fourth.
ActivityCaptureService::SampleFunction alternatingSampler()
{
    auto count = std::make_shared<int>(0);
    return [count](const QDateTime& at, double, bool) -> ActivitySample {
        const int n = (*count)++;
        const bool editor = (n / 4) % 2 == 0;
        ActivitySnapshot s;
        s.appName = editor ? QStringLiteral("Code") : QStringLiteral("Terminal");
        s.bundleId = editor ? QStringLiteral("code") : QStringLiteral("terminal");
        s.windowTitle = QStringLiteral("parser-%1.cpp — Pallamo").arg(n);
        s.identity = ActivityIdentity { CapturedActivityEventType::appActive, *s.appName, *s.bundleId, *s.windowTitle,
            std::nullopt, std::nullopt };
        s.suggestedStartAt = at;
        s.access = ActivityCaptureAccess::available;
        return s;
    };
}

void settle() { settleShell(); }

// Where the window's shown picture and a full paint of it differ; empty when they do not.
QRect difference(const QImage& shown, const QImage& painted)
{
    if (shown.size() != painted.size())
        return QRect(QPoint(), shown.size().expandedTo(painted.size()));
    QRect differs;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (a[x] != b[x])
                differs |= QRect(x, y, 1, 1);
        }
    }
    return differs;
}

} // namespace

TEST(ShellRepaint, AfterEverySampleTheWindowShowsWhatAFullPaintShows)
{
    for (const bool inspector : { true, false }) {
        SCOPED_TRACE(inspector ? "the recording block's details open" : "nothing selected");
        ShellStoreFixture f(alternatingSampler());
        // A morning of work before: its blocks wait for review under the pending row.
        for (int i = 0; i < 4; ++i) {
            CapturedActivityEvent event;
            event.id = QUuid::createUuid();
            event.startedAt = f.now.addSecs(-8400 + 1500 * i); // ended 40 minutes before now
            event.endedAt = event.startedAt.addSecs(1500);
            event.appName = i % 2 ? QStringLiteral("Terminal") : QStringLiteral("Code");
            event.bundleId = i % 2 ? QStringLiteral("terminal") : QStringLiteral("code");
            event.windowTitle = QStringLiteral("morning %1").arg(i);
            f.store->repository()->appendActivityEvent(event);
        }
        f.store->timeline().reloadCapturedActivityEvents(f.now);
        MainWindow window;
        window.setShell(new AppShellView(*f.store, ShellPages::standard(), nullptr, &window));
        window.resize(1280, 800);
        window.show();
        f.store->setSelectedSection(ShellSection::zedeRivi);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* capture = f.store->timeline().activityCaptureService();
        ASSERT_NE(capture, nullptr);
        takeSamples(f, *capture, 3, 5);
        if (inspector) {
            const auto recording = f.store->timeline().currentRecordingBlock();
            ASSERT_TRUE(recording.has_value());
            f.store->timeline().selectBlock(recording->id);
        } else {
            f.store->timeline().clearZedeRiviSelection();
        }
        settle();
        // Four minutes of samples: the recording block grows, blocks are drafted and closed.
        for (int sample = 0; sample < 16; ++sample) {
            SCOPED_TRACE(sample);
            f.now = f.now.addSecs(15);
            if (sample == 8) {
                // The pending row's count goes down.
                for (const TimeBlock& block : f.store->timeline().todayFlow().blocks) {
                    if (block.state == TimeBlockState::needsConfirmation) {
                        f.store->timeline().confirmBlock(block.id);
                        break;
                    }
                }
            }
            capture->captureNow();
            settle();
            if (sample == 0) {
                const auto* inbox = window.findChild<TimelinePendingReviewInbox*>();
                ASSERT_TRUE(inbox && inbox->isVisible()) << "the morning's block waits under the pending row";
            }
            const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect differs = difference(shown, painted);
            if (!differs.isEmpty()) {
                const QString folder = QDir::temp().filePath(QStringLiteral("shell-repaint"));
                QDir().mkpath(folder);
                shown.save(folder + QStringLiteral("/shown.png"));
                painted.save(folder + QStringLiteral("/painted.png"));
                ADD_FAILURE() << "the window shows an old picture at " << differs.x() << "," << differs.y() << " "
                              << differs.width() << "x" << differs.height() << " (both pictures in "
                              << folder.toStdString() << ")";
                break;
            }
        }
    }
}
