#include "TimelineFixtures.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/OverlayScrollBar.h"
#include "ui/today/NativeTimelineScrollView.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace TimelineFixtures;

namespace {

// Counts every callback so a test can say that a gesture ended in exactly one.
struct CallbackRecorder {
    std::vector<QString> calls;
    std::optional<std::pair<QDateTime, QDateTime>> created;
    std::optional<std::tuple<QUuid, QDateTime, QDateTime>> resized;
    std::optional<QUuid> selected;
    std::optional<QString> idleOption;

    NativeTimelineCallbacks callbacks()
    {
        NativeTimelineCallbacks c;
        c.selectActivity
            = [this](const QUuid&, const QPointF&) { calls.push_back(QStringLiteral("selectActivity")); };
        c.selectBlock = [this](const QUuid& id) {
            calls.push_back(QStringLiteral("selectBlock"));
            selected = id;
        };
        c.toggleBlockSelection
            = [this](const QUuid&) { calls.push_back(QStringLiteral("toggleBlockSelection")); };
        c.createManualBlock = [this](const QDateTime& a, const QDateTime& b) {
            calls.push_back(QStringLiteral("createManualBlock"));
            created = { a, b };
        };
        c.resizeBlock = [this](const QUuid& id, const QDateTime& a, const QDateTime& b) {
            calls.push_back(QStringLiteral("resizeBlock"));
            resized = { id, a, b };
        };
        c.classifyIdle = [this](const QUuid&, const QString& option) {
            calls.push_back(QStringLiteral("classifyIdle"));
            idleOption = option;
        };
        c.selectFocus = [this](const QUuid&) { calls.push_back(QStringLiteral("selectFocus")); };
        return c;
    }
};

// y of a local time on the fixture day at 96 points per hour.
double yAt(int hour, int minute) { return 16 + ((hour - 3) * 60 + minute) * 96.0 / 60; }

class TimelineInteraction : public testing::Test {
protected:
    void SetUp() override
    {
        view.resize(900, 700);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        snapshot = day();
        snapshot.blocks = { block(1, at(9, 0), at(10, 30)) };
        push();
        QCoreApplication::sendPostedEvents();
    }

    void push() { view.update(snapshot, at(8, 0), recorder.callbacks()); }
    // Waits for the selection zoom's last frame, then lets the layout it posted settle.
    void settleZoom()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.zoomDriver().isRunning(); }, 10000)) << "the zoom never ended";
        QCoreApplication::sendPostedEvents();
    }
    NativeTimelineDocumentView& document() { return *view.timelineDocument(); }

    void send(
        QEvent::Type type, QPointF point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, point, document().mapToGlobal(point), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(&document(), &event);
    }
    void press(QPointF p, Qt::KeyboardModifiers m = {})
    {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, m);
    }
    void move(QPointF p) { send(QEvent::MouseMove, p, Qt::LeftButton); }
    void release(QPointF p) { send(QEvent::MouseButtonRelease, p, Qt::NoButton); }
    void drag(QPointF from, QPointF to)
    {
        press(from);
        for (int step = 1; step <= 4; ++step)
            move(from + (to - from) * step / 4.0);
        release(to);
    }
    void key(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&document(), &event);
    }

    NativeTimelineScrollView view { shanghai() };
    NativeTimelineSnapshot snapshot;
    CallbackRecorder recorder;
    const double laneX = 400;
};

} // namespace

TEST_F(TimelineInteraction, BlockFrameAndHourScaleOfTheWorkedExample)
{
    const double W = document().viewportWidth();
    const auto* layer = document().blockLayer(uuid(1));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->frame(), QRectF(180, 592, NativeTimelineGeometry::blockLaneWidth(W) - 24, 144));
    ASSERT_EQ(document().hourLabels().size(), 25u);
    EXPECT_EQ(document().hourLabels().front().text(), QStringLiteral("03"));
    EXPECT_EQ(document().hourLabels()[21].text(), QStringLiteral("00"));
    EXPECT_EQ(document().hourLabels().back().text(), QStringLiteral("03"));
    // The first snapshot scrolls the initial moment 16 points below the top, without zooming.
    EXPECT_DOUBLE_EQ(view.pixelsPerHour(), 96);
    EXPECT_DOUBLE_EQ(view.scrollOrigin(), yAt(8, 0) - 16);
}

TEST_F(TimelineInteraction, DragOnEmptyLaneCreatesABlockThroughOneCallback)
{
    drag({ laneX, yAt(11, 0) }, { laneX, yAt(12, 0) });
    EXPECT_TRUE(recorder.calls.empty()); // the release only shows the create bar
    ASSERT_TRUE(document().isAwaitingManualBlockConfirmation());
    EXPECT_FALSE(document().manualBlockActionLayer().isHidden());
    EXPECT_EQ(document().manualBlockSelectionLayer().title().text(), QStringLiteral("11:00 - 12:00"));
    const QRectF bar = document().manualBlockActionLayer().frame();
    press(bar.topLeft() + QPointF(20, 20));
    release(bar.topLeft() + QPointF(20, 20));
    EXPECT_EQ(recorder.calls, std::vector<QString> { QStringLiteral("createManualBlock") });
    ASSERT_TRUE(recorder.created);
    EXPECT_EQ(recorder.created->first, at(11, 0));
    EXPECT_EQ(recorder.created->second, at(12, 0));
    EXPECT_TRUE(document().manualBlockSelectionLayer().isHidden());
}

TEST_F(TimelineInteraction, EdgeDragResizesThroughOneCallback)
{
    const double bottom = document().blockLayer(uuid(1))->frame().bottom();
    // The edge follows the pointer's moment, not its movement.
    drag({ laneX, bottom - 2 }, { laneX, yAt(11, 0) });
    EXPECT_EQ(recorder.calls, std::vector<QString> { QStringLiteral("resizeBlock") });
    ASSERT_TRUE(recorder.resized);
    EXPECT_EQ(*recorder.resized, std::make_tuple(uuid(1), at(9, 0), at(11, 0)));
    // The preview is gone: the block is drawn at its snapshot times until the next snapshot.
    EXPECT_DOUBLE_EQ(document().blockLayer(uuid(1))->frame().bottom(), bottom);
}

TEST_F(TimelineInteraction, ClicksAndSmallMovementsSelectWithoutResizing)
{
    struct Case {
        const char* name;
        double y;
        double moveBy;
    };
    const double top = document().blockLayer(uuid(1))->frame().top();
    const double bottom = document().blockLayer(uuid(1))->frame().bottom();
    const Case cases[] = {
        { "body", (top + bottom) / 2, 0 },
        { "five points above the top", top - 5, 0 },
        { "grip moved by one point", bottom - 1, 1 },
    };
    for (const Case& c : cases) {
        recorder = {};
        push();
        press({ laneX, c.y });
        if (c.moveBy != 0)
            move({ laneX, c.y + c.moveBy });
        release({ laneX, c.y + c.moveBy });
        EXPECT_EQ(recorder.calls, std::vector<QString> { QStringLiteral("selectBlock") }) << c.name;
        EXPECT_EQ(recorder.selected, uuid(1)) << c.name;
    }
    // Two points is enough for an edge drag to take effect.
    recorder = {};
    push();
    drag({ laneX, bottom - 1 }, { laneX, bottom + 1 });
    EXPECT_TRUE(document().blockResizeDrag() == std::nullopt);
    EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST_F(TimelineInteraction, EscapeAndOverlapDropAGestureWithoutACallback)
{
    const double bottom = document().blockLayer(uuid(1))->frame().bottom();
    press({ laneX, bottom - 1 });
    move({ laneX, bottom + 60 });
    EXPECT_GT(document().blockLayer(uuid(1))->frame().bottom(), bottom);
    key(Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(document().blockLayer(uuid(1))->frame().bottom(), bottom);
    release({ laneX, bottom + 60 });
    EXPECT_TRUE(recorder.calls.empty());

    // A drag that would cover the block shows no range and leaves no create bar.
    drag({ laneX, yAt(8, 0) }, { laneX, yAt(9, 30) });
    EXPECT_FALSE(document().isAwaitingManualBlockConfirmation());
    // Ending exactly where the block starts is allowed; a new snapshot that overlaps drops it.
    drag({ laneX, yAt(8, 0) }, { laneX, yAt(9, 0) });
    ASSERT_TRUE(document().isAwaitingManualBlockConfirmation());
    snapshot.blocks.push_back(block(2, at(8, 30), at(8, 45)));
    push();
    EXPECT_FALSE(document().isAwaitingManualBlockConfirmation());
    EXPECT_TRUE(document().manualBlockActionLayer().isHidden());
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(TimelineInteraction, WaitingRangeTakesReturnAndEatsTheNextClick)
{
    drag({ laneX, yAt(11, 0) }, { laneX, yAt(11, 40) });
    press({ laneX, yAt(9, 30) }); // on the block: only drops the range
    release({ laneX, yAt(9, 30) });
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(document().isAwaitingManualBlockConfirmation());
    drag({ laneX, yAt(11, 0) }, { laneX, yAt(11, 40) });
    key(Qt::Key_Return);
    EXPECT_EQ(recorder.calls, std::vector<QString> { QStringLiteral("createManualBlock") });
    // Two ends in one minute give no range; a press below the day starts nothing.
    recorder = {};
    drag({ laneX, yAt(13, 0) + 0.1 }, { laneX, yAt(13, 0) + 0.3 });
    EXPECT_FALSE(document().isAwaitingManualBlockConfirmation());
    EXPECT_FALSE(document().canStartManualBlockSelection({ laneX, snapshot.documentHeight(96) - 10 }));
}

TEST_F(TimelineInteraction, SameKindLayersAreHitTopDown)
{
    // Overlapping blocks: the later one is drawn over the earlier and is hit first,
    // unless the earlier is selected and stacks above both.
    snapshot.blocks = { block(1, at(9, 0), at(10, 30)), block(2, at(10, 0), at(11, 0)) };
    NativeTimelineSnapshot::Focus manual { uuid(3), at(9, 0), at(10, 0), FocusSessionSource::manual,
        QStringLiteral("手动开始 · 1h") };
    NativeTimelineSnapshot::Focus inferred { uuid(4), at(9, 30), at(10, 30), FocusSessionSource::inferred,
        QStringLiteral("自动识别 · 1h") };
    snapshot.focuses = { manual, inferred };
    push();
    const QPointF inBoth(laneX, yAt(10, 15));
    EXPECT_EQ(document().hitTestTimeline(inBoth), NativeTimelineHit::block(uuid(2)));
    const double focusX = document().focusLayer(uuid(3))->frame().center().x();
    EXPECT_EQ(document().hitTestTimeline({ focusX, yAt(9, 45) }), NativeTimelineHit::focus(uuid(4)));
    EXPECT_EQ(document().hitTestTimeline({ focusX - 14 - 5, yAt(9, 15) }), NativeTimelineHit::focus(uuid(3)));
    snapshot.selectedBlockID = uuid(1);
    push();
    EXPECT_EQ(document().hitTestTimeline(inBoth), NativeTimelineHit::block(uuid(1)));
}

TEST_F(TimelineInteraction, TicksIdleChoicesAndCommandClick)
{
    auto idle = block(5, at(14, 0), at(15, 0), TimeBlockState::idle);
    idle.detailText = QStringLiteral("刚刚离开了 1h。这段时间是？");
    idle.confirmationOptions = { QStringLiteral("跳过"), QStringLiteral("补录") };
    snapshot.blocks.push_back(idle);
    snapshot.selectedBlockIDs = { uuid(1) };
    push();
    const auto* layer = document().blockLayer(uuid(5));
    const QPointF chip = layer->frame().topLeft() + layer->optionRects().at(1).second.center();
    press(chip);
    release(chip);
    EXPECT_EQ(recorder.idleOption, QStringLiteral("补录"));
    const QPointF tick = layer->frame().topLeft() + layer->selectionToggleFrame().center();
    press(tick);
    release(tick);
    press({ laneX, yAt(9, 45) }, Qt::ControlModifier);
    release({ laneX, yAt(9, 45) });
    EXPECT_EQ(recorder.calls,
        (std::vector<QString> { QStringLiteral("classifyIdle"), QStringLiteral("toggleBlockSelection"),
            QStringLiteral("toggleBlockSelection") }));
}

TEST_F(TimelineInteraction, RecordingBlocksHaveNoGrip)
{
    snapshot.blocks = { block(1, at(9, 0), at(10, 30), TimeBlockState::recording) };
    push();
    const double bottom = document().blockLayer(uuid(1))->frame().bottom();
    EXPECT_EQ(document().blockResizeHit({ laneX, bottom - 2 }), std::nullopt);
    EXPECT_TRUE(document().canStartManualBlockSelection({ laneX, bottom + 3 }));
    // A short block grips its start when the point is as far from both edges.
    snapshot.blocks = { block(1, at(9, 0), at(9, 5)) };
    push();
    const QRectF frame = document().blockLayer(uuid(1))->frame();
    EXPECT_EQ(document().blockResizeHit({ laneX, frame.center().y() })->second, TimeBlockResizeEdge::start);
}

// In a gap of a few minutes the neighbours' grips stay inside their blocks, so a press there
// draws; a wide gap keeps the grips that reach out of the blocks.
TEST_F(TimelineInteraction, ANarrowGapIsForDrawingAWideGapKeepsItsGrips)
{
    snapshot.blocks = { block(1, at(9, 0), at(10, 0)), block(2, at(10, 4), at(11, 0)), block(3, at(12, 0), at(13, 0)) };
    push();
    struct Case {
        const char* name;
        double y;
        std::optional<std::pair<int, TimeBlockResizeEdge>> grip;
    };
    const Case cases[] = {
        { "just below the first block, in the 4-minute gap", yAt(10, 0) + 2, std::nullopt },
        { "just above the second block, in the 4-minute gap", yAt(10, 4) - 2, std::nullopt },
        { "inside the first block at its end", yAt(10, 0) - 2, std::pair { 1, TimeBlockResizeEdge::end } },
        { "inside the second block at its start", yAt(10, 4) + 2, std::pair { 2, TimeBlockResizeEdge::start } },
        { "below the second block, in the hour-long gap", yAt(11, 0) + 3, std::pair { 2, TimeBlockResizeEdge::end } },
        { "above the third block, in the hour-long gap", yAt(12, 0) - 3, std::pair { 3, TimeBlockResizeEdge::start } },
        { "above the first block, nothing before it", yAt(9, 0) - 3, std::pair { 1, TimeBlockResizeEdge::start } },
    };
    for (const Case& c : cases) {
        const auto hit = document().blockResizeHit({ laneX, c.y });
        ASSERT_EQ(hit.has_value(), c.grip.has_value()) << c.name;
        if (hit) {
            EXPECT_EQ(hit->first.id, uuid(c.grip->first)) << c.name;
            EXPECT_EQ(hit->second, c.grip->second) << c.name;
        } else {
            EXPECT_TRUE(document().canStartManualBlockSelection({ laneX, c.y })) << c.name;
        }
    }
    // A drag across the narrow gap draws its range and creates it on Return.
    drag({ laneX, yAt(10, 0) + 1 }, { laneX, yAt(10, 4) - 1 });
    ASSERT_TRUE(document().isAwaitingManualBlockConfirmation());
    key(Qt::Key_Return);
    ASSERT_EQ(recorder.calls, std::vector<QString> { QStringLiteral("createManualBlock") });
    EXPECT_GE(recorder.created->first, at(10, 0));
    EXPECT_LE(recorder.created->second, at(10, 4));
}

TEST_F(TimelineInteraction, SelectionZoomAndNewDayReset)
{
    snapshot.selectedBlockID = uuid(1);
    snapshot.selectionFocusRevision = 1;
    push();
    settleZoom();
    EXPECT_DOUBLE_EQ(view.pixelsPerHour(), 240);
    const double mid = NativeTimelineGeometry::y(at(9, 45), snapshot.dayStart, 240) - view.scrollOrigin();
    EXPECT_NEAR(mid, 0.42 * view.viewportHeight(), 1.0);
    // Same selection and revision: neither scale nor position move.
    const double origin = view.scrollOrigin();
    push();
    EXPECT_DOUBLE_EQ(view.scrollOrigin(), origin);
    // Clearing the selection zooms back around the same moment; again does nothing.
    snapshot.selectedBlockID.reset();
    push();
    settleZoom();
    EXPECT_DOUBLE_EQ(view.pixelsPerHour(), 96);
    EXPECT_EQ(view.lastSelectedBlockFocusDate(), std::nullopt);
    // The next calendar day returns to 96 and its initial moment, cancelling a zoom.
    snapshot.selectedBlockID = uuid(1);
    push();
    NativeTimelineSnapshot next = snapshot;
    next.dayStart = at(3, 0, 0, 6);
    next.dayEnd = at(3, 0, 0, 7);
    next.blocks.clear();
    view.update(next, at(10, 0, 0, 6), recorder.callbacks());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(view.zoomDriver().isRunning());
    EXPECT_DOUBLE_EQ(view.pixelsPerHour(), 96);
    EXPECT_DOUBLE_EQ(view.scrollOrigin(), yAt(10, 0) - 16);
}

TEST_F(TimelineInteraction, UnderReducedMotionTheSelectionZoomJumpsToItsEnd)
{
    ReducedMotion::setOverride(true);
    snapshot.selectedBlockID = uuid(1);
    snapshot.selectionFocusRevision = 1;
    push();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(view.zoomDriver().isRunning());
    EXPECT_DOUBLE_EQ(view.pixelsPerHour(), 240);
    const double mid = NativeTimelineGeometry::y(at(9, 45), snapshot.dayStart, 240) - view.scrollOrigin();
    EXPECT_NEAR(mid, 0.42 * view.viewportHeight(), 1.0);
    ReducedMotion::setOverride(std::nullopt);
}

TEST_F(TimelineInteraction, PinchStepsAreBoundedAndMomentumIgnored)
{
    using Phase = NativeTimelineScrollView::MagnifyPhase;
    view.handleMagnification(Phase::began, 0);
    view.handleMagnification(Phase::changed, 0.5);
    EXPECT_NEAR(view.pixelsPerHour(), 96 * std::exp(0.0952), 1e-9);
    view.handleMagnification(Phase::changed, 0.5, true);
    EXPECT_NEAR(view.pixelsPerHour(), 96 * std::exp(0.0952), 1e-9);
    for (int i = 0; i < 20; ++i)
        view.handleMagnification(Phase::changed, 0.14);
    EXPECT_DOUBLE_EQ(view.pixelsPerHour(), 240);
    view.handleMagnification(Phase::ended, 0);
    EXPECT_FALSE(view.isPinching());
    EXPECT_DOUBLE_EQ(NativeTimelineZoomDriver::easedProgress(0.5), 0.5);
    EXPECT_DOUBLE_EQ(NativeTimelineZoomDriver::easedProgress(0.25), 0.15625);
}

TEST_F(TimelineInteraction, HoverShowsTheBreakTooltipAndLaneOutline)
{
    snapshot.breaks = { { uuid(9), at(12, 0), at(12, 20), QStringLiteral("休息 · 12:00 - 12:20 · 20m") } };
    push();
    const QPointF onBreak = document().breakLayer(uuid(9))->frame().center();
    send(QEvent::MouseMove, onBreak, Qt::NoButton);
    EXPECT_EQ(document().toolTip(), QStringLiteral("休息 · 12:00 - 12:20 · 20m"));
    send(QEvent::MouseMove, { laneX, yAt(13, 0) }, Qt::NoButton);
    EXPECT_FALSE(document().laneHoverLayer().isHidden());
    EXPECT_EQ(document().cursor().shape(), Qt::CrossCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&document(), &leave);
    EXPECT_TRUE(document().laneHoverLayer().isHidden());
    EXPECT_TRUE(document().toolTip().isEmpty());
}

TEST_F(TimelineInteraction, ClickSelectionKeepsTheBlockWhereItStandsAndCtrlWheelZooms)
{
    // The block's midpoint is on screen: selecting it by a click zooms in around that spot.
    const double before = NativeTimelineGeometry::y(at(9, 45), snapshot.dayStart, 96) - view.scrollOrigin();
    ASSERT_GT(before, 0);
    ASSERT_LT(before, view.viewportHeight());
    snapshot.selectedBlockID = uuid(1);
    push();
    settleZoom();
    EXPECT_DOUBLE_EQ(view.pixelsPerHour(), 240);
    EXPECT_NEAR(
        NativeTimelineGeometry::y(at(9, 45), snapshot.dayStart, 240) - view.scrollOrigin(), before, 1.0);

    const QPoint centre = view.viewport()->rect().center();
    QWheelEvent out(centre, view.viewport()->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton,
        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &out);
    EXPECT_NEAR(view.pixelsPerHour(), 240 * std::exp(-0.68 * 0.14), 1e-9);
    QWheelEvent plain(centre, view.viewport()->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &plain);
    EXPECT_NEAR(view.pixelsPerHour(), 240 * std::exp(-0.68 * 0.14), 1e-9);
}

TEST_F(TimelineInteraction, CreateBarGoesBelowTheRangeUnlessTheVisibleBottomIsNear)
{
    const double origin = view.scrollOrigin();
    const double height = view.viewportHeight();
    auto barFor = [&](double fromY, double toY) {
        drag({ laneX, fromY }, { laneX, toY });
        EXPECT_TRUE(document().isAwaitingManualBlockConfirmation());
        const QRectF bar = document().manualBlockActionLayer().frame();
        key(Qt::Key_Escape);
        return bar;
    };
    const double range = 96.0 / 60 * 20; // twenty minutes
    // Room below: the bar sits 8 points under the range's end.
    const double lowY = origin + 40;
    QRectF bar = barFor(lowY, lowY + range);
    EXPECT_NEAR(bar.top(), lowY + range + 8, 1.0);
    EXPECT_DOUBLE_EQ(bar.size().width(), 220);
    // Near the bottom: above the range.
    const double nearBottom = origin + height - 30;
    bar = barFor(nearBottom - range, nearBottom);
    EXPECT_NEAR(bar.top(), nearBottom - range - 48, 1.0);
    EXPECT_GE(bar.left(), NativeTimelineGeometry::blockLaneX + 8);
}

TEST_F(TimelineInteraction, ZoomStepsHoldTheFocusMomentUnlessTheDocumentEnds)
{
    std::vector<NativeTimelineZoomSample> samples;
    view.zoomSample = [&](const NativeTimelineZoomSample& sample) { samples.push_back(sample); };
    view.applyScale(180, at(12, 0), 300, 0.5);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_DOUBLE_EQ(samples[0].pixelsPerHour, 180);
    EXPECT_NEAR(samples[0].focalScreenY, 300, 1.0);
    EXPECT_DOUBLE_EQ(samples[0].documentHeight, snapshot.documentHeight(180));
    EXPECT_GT(samples[0].visibleLayerCount, 0);
    // Near the day's end the bottom of the document stops the scroll: the moment stands lower.
    view.applyScale(240, at(2, 50, 0, 6), 100, 1);
    EXPECT_GT(samples.back().focalScreenY, 100);
    EXPECT_DOUBLE_EQ(view.scrollOrigin() + view.viewportHeight(), std::ceil(snapshot.documentHeight(240)));
}

// Tab reaches the lane; the arrow keys walk the blocks in time order, Return opens one and
// Space ticks it; assistive tools read each block, and the drawn range's two buttons, with a
// name and a description, and can press them.
TEST_F(TimelineInteraction, TheKeyboardAndAssistiveToolsReachEveryBlockAndTheDrawnRange)
{
    NativeTimelineSnapshot::Block later = block(2, at(11, 0), at(12, 0), TimeBlockState::needsConfirmation);
    later.primaryText = QStringLiteral("评审");
    later.timeRangeText = QStringLiteral("11:00 – 12:00");
    later.durationText = QStringLiteral("1h");
    snapshot.blocks = { later, block(1, at(9, 0), at(10, 30)) };
    push();
    EXPECT_TRUE(document().focusPolicy() & Qt::TabFocus);
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    document().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(document().hasFocus());

    key(Qt::Key_Down);
    EXPECT_EQ(document().keyboardBlockID(), uuid(1)) << "the earliest block first";
    key(Qt::Key_Down);
    EXPECT_EQ(document().keyboardBlockID(), uuid(2));
    key(Qt::Key_Down);
    EXPECT_EQ(document().keyboardBlockID(), uuid(2)) << "the last block stays";
    key(Qt::Key_Return);
    EXPECT_EQ(recorder.selected, uuid(2));
    key(Qt::Key_Space);
    EXPECT_EQ(recorder.calls.back(), QStringLiteral("toggleBlockSelection"));
    key(Qt::Key_Up);
    EXPECT_EQ(document().keyboardBlockID(), uuid(1));

    QAccessibleInterface* lane = QAccessible::queryAccessibleInterface(&document());
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(lane->role(), QAccessible::List);
    ASSERT_EQ(lane->childCount(), 2);
    QAccessibleInterface* first = lane->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("写周报"));
    EXPECT_EQ(first->text(QAccessible::Description), QStringLiteral("09:00 – 10:30 · 1h 30m · 已确认"));
    EXPECT_TRUE(first->state().focused);
    EXPECT_EQ(lane->child(1)->text(QAccessible::Description), QStringLiteral("11:00 – 12:00 · 1h · 待确认"));
    EXPECT_EQ(lane->indexOfChild(lane->child(1)), 1);
    recorder = {};
    ASSERT_NE(lane->child(1)->actionInterface(), nullptr);
    lane->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(recorder.selected, uuid(2));

    // A drawn range: its buttons follow the blocks; the arrows move between them.
    drag({ laneX, yAt(13, 0) }, { laneX, yAt(14, 0) });
    ASSERT_TRUE(document().isAwaitingManualBlockConfirmation());
    ASSERT_EQ(lane->childCount(), 4);
    EXPECT_EQ(lane->child(2)->text(QAccessible::Name), QStringLiteral("创建时间块"));
    EXPECT_EQ(lane->child(3)->text(QAccessible::Name), QStringLiteral("取消"));
    EXPECT_EQ(lane->child(2)->text(QAccessible::Description), QStringLiteral("13:00 – 14:00"));
    EXPECT_EQ(lane->child(2)->role(), QAccessible::Button);
    key(Qt::Key_Right);
    EXPECT_EQ(document().keyboardManualBlockAction(), NativeManualBlockAction::cancel);
    key(Qt::Key_Return);
    EXPECT_FALSE(document().isAwaitingManualBlockConfirmation());
    EXPECT_FALSE(recorder.created);
    EXPECT_EQ(lane->childCount(), 2);
    drag({ laneX, yAt(13, 0) }, { laneX, yAt(14, 0) });
    ASSERT_EQ(lane->childCount(), 4);
    lane->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(recorder.created);
    EXPECT_EQ(recorder.created->first, at(13, 0));
}

// A redraft that gives the block under the keyboard a new identifier (its first event or
// start moved) leaves the keyboard on the block now in its place, so Return opens what the
// ring shows; a block that is gone with nothing in its place lets the keyboard go.
TEST_F(TimelineInteraction, TheKeyboardFollowsABlockARedraftReplaced)
{
    snapshot.blocks = { block(1, at(9, 0), at(10, 30)), block(2, at(11, 0), at(12, 0)) };
    push();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    document().setFocus(Qt::TabFocusReason);
    key(Qt::Key_Down);
    ASSERT_EQ(document().keyboardBlockID(), uuid(1));

    // The first block's start moved and a shorter one took its tail.
    snapshot.blocks = { block(3, at(9, 5), at(10, 0)), block(4, at(10, 0), at(10, 20)), block(2, at(11, 0), at(12, 0)) };
    push();
    EXPECT_EQ(document().keyboardBlockID(), uuid(3)) << "the block over most of the old one's time";
    key(Qt::Key_Return);
    EXPECT_EQ(recorder.selected, uuid(3));

    snapshot.blocks = { block(2, at(11, 0), at(12, 0)) };
    push();
    EXPECT_EQ(document().keyboardBlockID(), std::nullopt) << "nothing covers its time";
    key(Qt::Key_Down);
    EXPECT_EQ(document().keyboardBlockID(), uuid(2));
}

// The scroller lies over the lane's edge: the lane keeps the whole width, and the bar shows
// only while the user scrolls, points at the edge or a zoom flashes it, then fades away.
TEST_F(TimelineInteraction, ThePointerAtTheLanesEdgeBringsTheScrollerAndAZoomByCtrlWheelDoesNot)
{
    ReducedMotion::setOverride(true);
    auto* bar = view.findChild<QScrollBar*>(QStringLiteral("overlayScrollBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 10000)) << "shown at rest";
    ASSERT_GT(view.verticalScrollBar()->maximum(), 0);

    // The lane covers the viewport: the pointer over its right edge, with no button, brings
    // the bar, which stays while the pointer is there.
    const QPoint middle(view.viewport()->width() / 2, view.viewport()->height() / 2);
    const QPoint edge(view.viewport()->width() - 4, view.viewport()->height() / 2);
    // The pointer leaves the edge whatever fails, so no later test starts under it.
    struct Finally {
        std::function<void()> run;
        ~Finally() { run(); }
    } away { [&] {
        QTest::mouseMove(view.viewport(), middle);
        ReducedMotion::setOverride(std::nullopt);
    } };
    ASSERT_EQ(view.viewport()->childAt(edge), &document());
    QTest::mouseMove(view.viewport(), middle);
    QTest::mouseMove(view.viewport(), edge);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 10000)) << "the edge does not reach the bar";
    QTest::qWait(OverlayScrollBar::hideDelayMs + 200);
    EXPECT_TRUE(bar->isVisible()) << "hid under the pointer";
    QTest::mouseMove(view.viewport(), middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 10000)) << "never hid once the pointer left";

    // Ctrl+wheel is the pinch of a mouse: it zooms and, as the pinch, shows no scroller.
    const double scale = view.pixelsPerHour();
    QWheelEvent wheel(QPointF(middle), QPointF(view.viewport()->mapToGlobal(middle)), {}, QPoint(0, 120),
        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_GT(view.pixelsPerHour(), scale);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(TimelineInteraction, TheScrollerLiesOverTheLaneAndShowsOnlyWhileItIsUsed)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        ReducedMotion::setOverride(reduced);
        auto* bar = view.findChild<QScrollBar*>(QStringLiteral("overlayScrollBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(view.viewport()->width(), view.width());
        EXPECT_DOUBLE_EQ(document().viewportWidth(), view.width());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 10000)) << "shown at rest";

        // A scroll by the program (the day's first position, a refresh) shows nothing.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 40);
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(bar->isVisible());

        const double origin = view.scrollOrigin();
        const QPoint centre = view.viewport()->rect().center();
        QWheelEvent wheel(centre, view.viewport()->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        EXPECT_GT(view.scrollOrigin(), origin);
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->geometry(), QRect(view.width() - 10, 0, 10, view.viewport()->height()));
        EXPECT_EQ(bar->value(), static_cast<int>(view.scrollOrigin()));
        EXPECT_EQ(bar->maximum(), view.verticalScrollBar()->maximum());

        // Moving the bar moves the day.
        bar->setValue(bar->value() + 100);
        EXPECT_EQ(static_cast<int>(view.scrollOrigin()), bar->value());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 10000)) << "never hid after a scroll";

        // The pointer over the lane's right edge brings it and keeps it; away from the edge it goes.
        const auto pointerAt = [&](QPoint at) {
            const QPoint local = document().mapFrom(view.viewport(), at);
            QMouseEvent move(QEvent::MouseMove, local, document().mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
            QApplication::sendEvent(&document(), &move);
        };
        pointerAt(QPoint(view.viewport()->width() - 4, view.viewport()->height() / 2));
        EXPECT_TRUE(bar->isVisible()) << "the pointer at the edge";
        pointerAt(QPoint(view.viewport()->width() / 2, view.viewport()->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 10000)) << "never hid after the pointer left";

        // A selection's zoom flashes it.
        snapshot.selectedBlockID = uuid(1);
        snapshot.selectionFocusRevision += 1;
        push();
        EXPECT_TRUE(bar->isVisible());
        settleZoom();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 10000)) << "never hid after a zoom";
        snapshot.selectedBlockID.reset();
        push();
        settleZoom();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 10000));
    }
    ReducedMotion::setOverride(std::nullopt);
}
