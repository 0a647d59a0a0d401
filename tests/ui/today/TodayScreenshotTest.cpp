#include "FakeTodayScreenStore.h"
#include "TodayFixtureDay.h"

#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/style/AppColor.h"
#include "ui/today/ActivityEventDetailModal.h"
#include "ui/today/NativeTimelineScrollView.h"
#include "ui/today/TodayScreen.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace TimelineFixtures;

// Renders the fixture day as a person would see it and checks what each picture shows; writes
// the PNG files when PALLAMO_SCREENSHOT_DIR names a folder (scripts/screenshot-today sets it).
TEST(TodayScreenshots, RenderTheFixtureDay)
{
    const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    QWidget window;
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, AppColor::canvas());
    window.setPalette(colours);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    auto owned = std::make_unique<FakeTodayScreenStore>(shanghai());
    FakeTodayScreenStore* store = owned.get();
    store->flow = TodayFixtureDay::day();
    store->now = at(16, 40);
    store->pendingCount = 4;
    auto* screen = new TodayScreen(std::move(owned));
    layout->addWidget(screen);
    window.resize(1024, 860);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    auto& document = *screen->timeline()->timelineDocument();
    auto save = [&](const QString& name) {
        QCoreApplication::processEvents();
        QImage image = window.grab().toImage();
        image.setDevicePixelRatio(1);
        EXPECT_GT(DrawerScreenshotSupport::colours(image), 1) << name.toStdString() << ": nothing painted";
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name)) << name.toStdString();
        }
        return image;
    };
    // Whether the two pictures differ anywhere inside `area` (in the document's points).
    auto differsIn = [&](const QImage& before, const QImage& after, const QRectF& area) {
        const qreal ratio = double(after.width()) / window.width();
        const QRect inWindow(document.mapTo(&window, area.topLeft().toPoint()), area.size().toSize());
        for (int y = inWindow.top(); y < inWindow.bottom(); y += 2) {
            for (int x = inWindow.left(); x < inWindow.right(); x += 2) {
                if (before.pixel(int(x * ratio), int(y * ratio)) != after.pixel(int(x * ratio), int(y * ratio)))
                    return true;
            }
        }
        return false;
    };
    auto scrollTo = [&](int hour) {
        screen->timeline()->verticalScrollBar()->setValue(
            static_cast<int>(NativeTimelineGeometry::y(
                at(hour, 0), screen->snapshot().dayStart, screen->timeline()->pixelsPerHour()))
            - 16);
    };

    scrollTo(8);
    save(QStringLiteral("today-96.png"));
    EXPECT_EQ(screen->timeline()->pixelsPerHour(), 96);

    // Dragging out a new block in the morning, before the first record: the dragged span shows it.
    scrollTo(5);
    QCoreApplication::processEvents();
    QImage untouched = window.grab().toImage();
    const double top = NativeTimelineGeometry::y(at(6, 10), screen->snapshot().dayStart, 96);
    const double bottom = NativeTimelineGeometry::y(at(7, 25), screen->snapshot().dayStart, 96);
    const QPointF from(420, top);
    QMouseEvent press(
        QEvent::MouseButtonPress, from, document.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&document, &press);
    for (int step = 1; step <= 6; ++step) {
        const QPointF to(420, top + (bottom - top) * step / 6);
        QMouseEvent move(QEvent::MouseMove, to, document.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&document, &move);
    }
    const QPointF end(420, bottom);
    QMouseEvent release(
        QEvent::MouseButtonRelease, end, document.mapToGlobal(end), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&document, &release);
    const QImage dragged = save(QStringLiteral("today-drag-create.png"));
    EXPECT_TRUE(differsIn(untouched, dragged, QRectF(400, top + 4, 40, bottom - top - 8)));
    document.clearManualBlockSelection();

    // A selected block zooms to 240 points per hour, the idle block below shows its choices.
    store->flow.selectedBlockId = uuid(3);
    store->revision = 1;
    store->publish();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return screen->timeline()->pixelsPerHour() == 240 && !screen->timeline()->zoomDriver().isRunning();
    }, 10000)) << "the selection zoom never ended";
    QCoreApplication::sendPostedEvents();
    save(QStringLiteral("today-240-selected.png"));
    EXPECT_EQ(screen->timeline()->pixelsPerHour(), 240);

    // The activity sheet of the morning's coding stretch.
    ActivityEventDetailModal sheet(store->flow.activityEvents.at(1), shanghai());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTest::qWait(50);
    DrawerScreenshotSupport::Shot shot;
    DrawerScreenshotSupport::collectTexts(&sheet, shot);
    EXPECT_TRUE(DrawerScreenshotSupport::shows(shot, store->flow.activityEvents.at(1).apps.front().name))
        << QStringList(shot.texts.values()).join(u'|').toStdString();
    if (!folder.isEmpty()) {
        EXPECT_TRUE(sheet.grab().save(folder + QStringLiteral("/activity-sheet.png")));
    }
}
