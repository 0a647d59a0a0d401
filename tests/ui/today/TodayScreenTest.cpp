#include "FakeTodayScreenStore.h"
#include "TodayFixtureDay.h"

#include "ui/today/ActivityEventDetailModal.h"
#include "ui/today/NativeTimelineScrollView.h"
#include "ui/today/PendingReviewInbox.h"
#include "ui/today/TodayScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "ui/shell/WindowSheetHost.h"

#include <gtest/gtest.h>

using namespace TimelineFixtures;

namespace {

class TodayScreenFixture : public testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<FakeTodayScreenStore>(shanghai());
        store = owned.get();
        store->flow = TodayFixtureDay::day();
        store->now = at(16, 40);
        store->pendingCount = 3;
        screen = std::make_unique<TodayScreen>(std::move(owned));
        screen->resize(1000, 800);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        QCoreApplication::sendPostedEvents();
    }

    NativeTimelineDocumentView& document() { return *screen->timeline()->timelineDocument(); }
    void click(QPointF point)
    {
        for (auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, point, document().mapToGlobal(point), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(&document(), &event);
        }
    }
    QPointF centreOfActivity(int id) { return document().activityLayer(uuid(id))->frame().center(); }

    FakeTodayScreenStore* store = nullptr;
    std::unique_ptr<TodayScreen> screen;
};

} // namespace

TEST_F(TodayScreenFixture, EachTimelineActionIsOneStoreOperation)
{
    click(document().blockLayer(uuid(2))->frame().center());
    const auto* idle = document().blockLayer(uuid(4));
    ASSERT_FALSE(idle->optionRects().empty()) << "the fixture's idle block is tall enough for its chips";
    click(idle->frame().topLeft() + idle->optionRects().front().second.center());
    click(document().focusLayer(uuid(500))->frame().center());
    EXPECT_EQ(store->operations,
        (QStringList { QStringLiteral("selectBlock 00000000-0000-0000-0000-000000000002"),
            QStringLiteral("classify 00000000-0000-0000-0000-000000000004 午饭"),
            QStringLiteral("selectFocus 00000000-0000-0000-0000-000000000500") }));
}

TEST_F(TodayScreenFixture, TheActivitySheetOpensForKnownEventsAndClosesByTheRules)
{
    click(centreOfActivity(101));
    ASSERT_TRUE(screen->activitySheet());
    EXPECT_EQ(screen->activitySheet()->event().id, uuid(101));
    EXPECT_TRUE(store->operations.isEmpty());
    // Drawn inside the screen's window over a scrim, not as a window of its own.
    EXPECT_FALSE(screen->activitySheet()->isWindow());
    EXPECT_EQ(screen->activitySheet()->window(), screen->window());
    EXPECT_NE(WindowSheetHost::hostFor(screen->activitySheet()), nullptr);

    // A refresh of the same day that keeps the event keeps the sheet.
    store->flow.now = at(16, 45);
    store->publish();
    ASSERT_TRUE(screen->activitySheet());
    // Clearing a focus selection does not close it; selecting one does.
    store->flow.selectedFocusSessionId.reset();
    store->publish();
    ASSERT_TRUE(screen->activitySheet());
    store->flow.selectedFocusSessionId = uuid(500);
    store->publish();
    EXPECT_FALSE(screen->activitySheet());

    click(centreOfActivity(101));
    ASSERT_TRUE(screen->activitySheet());
    store->flow.activityEvents.erase(store->flow.activityEvents.begin() + 1);
    store->publish();
    EXPECT_FALSE(screen->activitySheet());

    click(centreOfActivity(102));
    ASSERT_TRUE(screen->activitySheet());
    store->flow.date = at(12, 0, 0, 4);
    store->publish();
    EXPECT_FALSE(screen->activitySheet());
}

TEST_F(TodayScreenFixture, BottomRowFollowsTheReviewState)
{
    ASSERT_TRUE(screen->inboxRow());
    EXPECT_EQ(screen->inboxRow()->presentation().badgeText, QStringLiteral("3"));
    QTest::mouseClick(
        screen->inboxRow(), Qt::LeftButton, {}, TimelinePendingReviewInbox::buttonRect().center());
    EXPECT_EQ(store->operations, QStringList { QStringLiteral("openInbox") });
    // Completion wins, even while blocks wait again.
    store->completion = PendingReviewCompletionState { QStringLiteral("2026-03-05"), 1 };
    store->publish();
    EXPECT_FALSE(screen->inboxRow());
    ASSERT_TRUE(screen->completionRow());
    store->completion.reset();
    store->pendingCount = 0;
    store->publish();
    EXPECT_FALSE(screen->inboxRow());
    EXPECT_FALSE(screen->completionRow());
}

TEST_F(TodayScreenFixture, TimelineNowAndInitialMoment)
{
    store->presentationNow = at(16, 50);
    store->publish();
    EXPECT_EQ(screen->snapshot().now, at(16, 50));
    EXPECT_EQ(screen->initialFocusDate(), at(14, 50));
    // Another day: the day's own now, the clock has no effect; its first record leads.
    store->isToday = false;
    store->now = at(10, 0, 0, 6);
    store->flow.now = at(3, 0, 0, 6);
    store->publish();
    EXPECT_EQ(screen->snapshot().now, at(3, 0, 0, 6));
    EXPECT_EQ(screen->initialFocusDate(), at(7, 40));
    // An empty day still shows its hour scale.
    store->flow = TodayZedeRiviViewState {};
    store->flow.date = at(12, 0, 0, 2);
    store->flow.now = at(3, 0, 0, 3);
    store->publish();
    EXPECT_EQ(screen->initialFocusDate(), at(3, 0, 0, 2));
    EXPECT_EQ(document().hourLines().size(), 25u);
    EXPECT_GE(screen->minimumWidth(), TodayScreen::minimumPageWidth);
}

TEST(PendingReviewInboxPresentation, CountsBadgesAndSentences)
{
    EXPECT_EQ(PendingReviewInboxPresentation::make(0), std::nullopt);
    EXPECT_EQ(PendingReviewInboxPresentation::make(-3), std::nullopt);
    EXPECT_EQ(PendingReviewInboxPresentation::make(99)->badgeText, QStringLiteral("99"));
    const auto hundred = PendingReviewInboxPresentation::make(100);
    EXPECT_EQ(hundred->badgeText, QStringLiteral("99+"));
    EXPECT_EQ(hundred->observation, QStringLiteral("还有 100 个时间块待确认。"));
    EXPECT_EQ(hundred->prompt, QStringLiteral("现在看一下？"));
    EXPECT_TRUE(hundred->canOpenReview);
    // A presentation that cannot open is muted and ignores the pointer.
    auto closed = *PendingReviewInboxPresentation::make(2);
    closed.canOpenReview = false;
    int opened = 0;
    TimelinePendingReviewInbox row(closed, [&] { ++opened; });
    QTest::mouseClick(&row, Qt::LeftButton, {}, TimelinePendingReviewInbox::buttonRect().center());
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(row.toolTip(), QStringLiteral("目前没有待确认的时间块"));
}

namespace {

QAbstractButton* namedButton(QWidget& root, const QString& name)
{
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->accessibleName() == name)
            return button;
    return nullptr;
}

// The first column from the left where the picture differs from its corner.
int firstInkColumn(const QImage& image)
{
    const QColor ground = image.pixelColor(0, 0);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                    + std::abs(c.blue() - ground.blue()) > 60)
                return x;
        }
    return -1;
}

} // namespace

TEST(PendingReviewBubbles, BothRowsKeepTwentyFourBeforeTheCloseAndTheTextButtonsHaveNoPadding)
{
    struct Case {
        std::unique_ptr<QWidget> bubble;
        QString close;
        QString action;
    };
    Case cases[2];
    cases[0] = { std::make_unique<PendingReviewInbox>(*PendingReviewInboxPresentation::make(3), true, [] {}, [] {}, [] {}),
        QStringLiteral("收起 Ivra 的待确认提醒"), QStringLiteral("打开最早的待确认时间块") };
    cases[1] = { std::make_unique<PendingReviewCompletionIvraInvitation>([] {}, [] {}, [] {}),
        QStringLiteral("收起 Ivra 的收好今天提醒"), QStringLiteral("打开收好今天") };
    for (Case& c : cases) {
        c.bubble->resize(260, c.bubble->sizeHint().height());
        c.bubble->show();
        QApplication::processEvents();
        QAbstractButton* close = namedButton(*c.bubble, c.close);
        QAbstractButton* action = namedButton(*c.bubble, c.action);
        ASSERT_NE(close, nullptr);
        ASSERT_NE(action, nullptr);
        const QLabel* top = c.bubble->findChild<QLabel*>();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(close->x() - (top->x() + top->width()), 8 + 8 + 8) << c.close.toStdString();
        EXPECT_LE(firstInkColumn(action->grab().toImage()), 1) << c.action.toStdString();
    }
}
