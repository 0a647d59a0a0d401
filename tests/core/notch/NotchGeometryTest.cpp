#include "core/notch/NotchDisplayMeasurement.h"
#include "core/notch/NotchGeometry.h"

#include <gtest/gtest.h>

using namespace NotchExpandedMastheadGeometry;

TEST(NotchGeometryTest, MastheadFramesWrapTheHousing)
{
    const MastheadFrames f = mastheadFrames(600, 190, 37.2);
    EXPECT_EQ(f.leading, QRectF(0, 0, 205, 38));
    EXPECT_EQ(f.camera, QRectF(205, 0, 190, 38));
    EXPECT_EQ(f.trailing, QRectF(395, 0, 205, 38));
    EXPECT_EQ(mastheadFrames(600, 190, 24).camera.height(), 32);
    const MastheadFrames wide = mastheadFrames(600, 700, 38);
    EXPECT_EQ(wide.leading.width(), 0);
    EXPECT_EQ(wide.trailing.width(), 0);
    EXPECT_EQ(wide.camera, QRectF(0, 0, 600, 38));
}

TEST(NotchGeometryTest, FocusActionFramesGiveThePrimaryWhatIsLeft)
{
    const FocusActionFrames f = focusActionFrames(512);
    EXPECT_EQ(f.pauseResume, QRectF(0, 0, 228, 30));
    EXPECT_EQ(f.end.x(), 236);
    EXPECT_EQ(f.note.x(), 416);
    EXPECT_EQ(f.sound.x(), 468);
    const FocusActionFrames narrow = focusActionFrames(200);
    EXPECT_EQ(narrow.pauseResume.width(), 0);
    EXPECT_EQ(narrow.end, QRectF(8, 0, 172, 30));
    EXPECT_EQ(narrow.sound.width(), 44);
}

TEST(NotchGeometryTest, TickCentresKeepTheWidestTickInside)
{
    using NotchDistributedScaleGeometry::tickCenterX;
    EXPECT_EQ(tickCenterX(0, 1, 100), 50);
    EXPECT_EQ(tickCenterX(0, 0, 100), 50);
    EXPECT_EQ(tickCenterX(0, 2, 100), 1.5);
    EXPECT_EQ(tickCenterX(1, 2, 100), 98.5);
    EXPECT_EQ(tickCenterX(0, 2, 2), 1);
    EXPECT_EQ(tickCenterX(1, 2, 2), 1);
}

TEST(NotchGeometryTest, AnOpenFocusScaleShowsAHalfHourHorizon)
{
    const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    const QDateTime start = *calendar.date(2025, 3, 5, 10, 15);
    const QDateTime now = *calendar.date(2025, 3, 5, 10, 40);
    const NotchScalePresentation open = NotchScalePresentation::focus(start, std::nullopt, now, calendar);
    EXPECT_EQ(open, (NotchScalePresentation { NotchScaleRhythm::focus, QStringLiteral("10:15"), QStringLiteral("11:10") }));
    EXPECT_EQ(NotchScalePresentation::focus(start, start.addSecs(2700), now, calendar).endLabel, QStringLiteral("11:00"));
}

TEST(NotchGeometryTest, TodoRowsLeaveOutHabits)
{
    const auto todo = [](const char* title, bool recurring) {
        ActionTodo t;
        t.id = QUuid::createUuid();
        t.title = QString::fromUtf8(title);
        if (recurring)
            t.recurrence = ActionTodoRecurrenceSnapshot {};
        return t;
    };
    const std::vector<NotchTodoSelectionItem> items
        = NotchTodoProjection::make(todo("晨跑", true), { todo("写周报", false), todo("回邮件", false) });
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0].isCore);
    EXPECT_EQ(items[1].todo.title, QStringLiteral("回邮件"));
    const ActionTodo core = todo("发布", false);
    const auto withCore = NotchTodoProjection::make(core, { core });
    ASSERT_EQ(withCore.size(), 2u); // no de-duplication
    EXPECT_TRUE(withCore[0].isCore);
    EXPECT_TRUE(NotchTodoProjection::make(std::nullopt, {}).empty());
}

TEST(NotchGeometryTest, SurfaceHitTestRoundsOnlyTheLowerCorners)
{
    using NotchPanelGeometry::containsSurface;
    const QRectF compact(100, 0, 300, 20); // y-down: the top edge is flush with the screen
    struct Case {
        QPointF p;
        double tolerance;
        bool inside;
    };
    const std::vector<Case> cases {
        { { 250, 10 }, 0, true },
        { { 250, 28 }, 0, false }, // 8 below the lower edge
        { { 250, 28 }, 10, true }, // ...but in the hover area
        { { 100.5, 0.5 }, 0, true }, // the top corner is square
        { { 101, 19.5 }, 0, false }, // inside the lower-left square, outside its rounding
        { { 101, 19.5 }, 10, true },
        { { 99, 10 }, 0, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(containsSurface(c.p, compact, 20, c.tolerance), c.inside) << c.p.x() << "," << c.p.y();
    EXPECT_TRUE(NotchPanelGeometry::isHeaderPoint({ 999, 38 }, QRectF(0, 0, 300, 80), 38));
    EXPECT_FALSE(NotchPanelGeometry::isHeaderPoint({ 10, 38.5 }, QRectF(0, 0, 300, 80), 38));
    EXPECT_TRUE(NotchPanelGeometry::isHeaderPoint({ 10, 0 }, QRectF(0, 0, 300, 80), 0));
    EXPECT_FALSE(NotchPanelGeometry::isHeaderPoint({ 10, 1 }, QRectF(0, 0, 300, 80), 0));
}

namespace {

NotchScreenInfo housingScreen(std::optional<double> left, std::optional<double> right, double inset = 37.5)
{
    NotchScreenInfo s;
    s.frame = QRectF(0, 0, 1512, 982);
    s.availableFrame = QRectF(0, 0, 1512, 982);
    s.safeAreaTopInset = inset;
    s.auxiliaryTopLeftWidth = left;
    s.auxiliaryTopRightWidth = right;
    s.name = QStringLiteral("内建显示器");
    return s;
}

} // namespace

TEST(NotchDisplayMeasurementTest, MeasuresHousingsAndTopBars)
{
    using namespace NotchDisplayMeasurement;
    NotchScreenInfo plain;
    plain.frame = QRectF(0, 0, 1920, 1080);
    plain.availableFrame = QRectF(0, 24, 1920, 1056);
    EXPECT_EQ(notchSize(plain), (NotchSize { 190, 24 }));
    EXPECT_EQ(normalized(measure(plain)),
        (NotchProfileValues { NotchPlacementMode::topBarFallback, 24, 190, QString() }));
    plain.availableFrame = plain.frame; // hidden top bar
    EXPECT_EQ(topStatusBarHeight(plain), 24);
    plain.availableFrame = QRectF(0, 32, 1920, 1048);
    EXPECT_EQ(topStatusBarHeight(plain), 32);

    EXPECT_EQ(notchSize(housingScreen(650, 660)), (NotchSize { 206, 37.5 }));
    const NotchProfileValues stored = normalized(measure(housingScreen(650, 660)));
    EXPECT_EQ(stored.mode, NotchPlacementMode::hardwareNotch);
    EXPECT_EQ(stored.notchWidth, 206);
    EXPECT_EQ(stored.closedSurfaceHeight, 38);
    EXPECT_EQ(notchSize(housingScreen(std::nullopt, std::nullopt)).width, 190);
    EXPECT_EQ(notchSize(housingScreen(706, 710)).width, 180); // leaves 100
    EXPECT_EQ(notchSize(housingScreen(600, 616)).width, 240); // leaves 300
    NotchScreenInfo insetless = housingScreen(650, 660, 0);
    insetless.availableFrame = QRectF(0, 30, 1512, 952);
    EXPECT_TRUE(hasCameraHousing(insetless));
    EXPECT_EQ(notchSize(insetless).height, 30);
}

TEST(NotchDisplayMeasurementTest, NormalisesAndPublishesOnlyRealChanges)
{
    using namespace NotchDisplayMeasurement;
    EXPECT_EQ(normalized({ NotchPlacementMode::topBarFallback, 17, 190, {} }).closedSurfaceHeight, 20);
    EXPECT_EQ(normalized({ NotchPlacementMode::hardwareNotch, 22, 190, {} }).closedSurfaceHeight, 24);
    const NotchProfileValues current { NotchPlacementMode::topBarFallback, 24, 190, QStringLiteral("A") };
    NotchProfileValues next = current;
    next.closedSurfaceHeight = 24.4;
    EXPECT_FALSE(differs(current, next));
    next.closedSurfaceHeight = 24.6;
    EXPECT_TRUE(differs(current, next));
    next = current;
    next.screenName = QStringLiteral("B");
    EXPECT_TRUE(differs(current, next));
}
