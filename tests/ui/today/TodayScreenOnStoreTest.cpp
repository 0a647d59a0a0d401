#include "TodayFixtureDay.h"

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "core/ZedeRiviDayBoundary.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/today/NativeTimelineScrollView.h"
#include "ui/today/TodayScreen.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace TimelineFixtures;

namespace {

// The Today screen over the central store on a real database in a temporary folder.
class TodayScreenOnStore : public testing::Test {
protected:
    void SetUp() override
    {
        AppStore::Environment environment;
        environment.openRepository = [this] {
            return std::make_shared<SQLiteZedeRiviRepository>(
                folder.filePath(QStringLiteral("pallamo.sqlite")),
                SQLiteZedeRiviRepository::Environment {
                    [this] { return clock; }, [] { return shanghai(); }, nullptr });
        };
        environment.preferences = PreferenceSuites::inMemory();
        environment.sample = [](const QDateTime&, double, bool) -> ActivitySample {
            return CaptureSessionProblem::noDisplay;
        };
        environment.clock = [this] { return clock; };
        environment.calendar = [] { return shanghai(); };
        environment.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(environment));
        store->timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(clock, shanghai()), clock, shanghai());
        TodayZedeRiviViewState flow = store->timeline().todayFlow();
        flow.blocks = TodayFixtureDay::day().blocks;
        store->timeline().setTodayFlow(flow);

        screen = std::make_unique<TodayScreen>(*store);
        screen->resize(1000, 800);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        QCoreApplication::sendPostedEvents();
    }

    NativeTimelineDocumentView& document() { return *screen->timeline()->timelineDocument(); }
    void send(QEvent::Type type, QPointF point, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, point, document().mapToGlobal(point), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(&document(), &event);
    }
    void drag(QPointF from, QPointF to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    const TimeBlock* storedBlock(const QUuid& id)
    {
        for (const TimeBlock& block : store->timeline().todayFlow().blocks) {
            if (block.id == id)
                return &block;
        }
        return nullptr;
    }
    double yAt(const QDateTime& moment)
    {
        return NativeTimelineGeometry::y(
            moment, screen->snapshot().dayStart, screen->timeline()->pixelsPerHour());
    }

    QTemporaryDir folder;
    QDateTime clock = at(16, 40);
    std::unique_ptr<AppStore> store;
    std::unique_ptr<TodayScreen> screen;
};

} // namespace

TEST_F(TodayScreenOnStore, ClickSelectsDragCreatesAndEdgeDragResizesInTheStore)
{
    const QPointF onBlock = document().blockLayer(uuid(2))->frame().center();
    send(QEvent::MouseButtonPress, onBlock, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, onBlock, Qt::NoButton);
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, uuid(2));

    // Drawn on empty lane before the first block, then confirmed with the create bar.
    const size_t before = store->timeline().todayFlow().blocks.size();
    drag({ 420, yAt(at(6, 0)) }, { 420, yAt(at(7, 30)) });
    const QPointF create = document().manualBlockActionLayer().frame().topLeft() + QPointF(20, 20);
    send(QEvent::MouseButtonPress, create, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, create, Qt::NoButton);
    ASSERT_EQ(store->timeline().todayFlow().blocks.size(), before + 1);
    const auto created = std::find_if(store->timeline().todayFlow().blocks.begin(), store->timeline().todayFlow().blocks.end(),
        [](const TimeBlock& b) { return b.startAt == at(6, 0); });
    ASSERT_NE(created, store->timeline().todayFlow().blocks.end());
    EXPECT_EQ(created->endAt, at(7, 30));
    // The next snapshot draws it.
    EXPECT_TRUE(document().blockLayer(created->id));

    // The first block's bottom edge dragged down to 09:28 (the next block starts at 09:30).
    QCoreApplication::processEvents();
    const double bottom = document().blockLayer(uuid(1))->frame().bottom();
    drag({ 420, bottom - 2 }, { 420, yAt(at(9, 28)) });
    ASSERT_TRUE(storedBlock(uuid(1)));
    EXPECT_EQ(storedBlock(uuid(1))->endAt, at(9, 28));
}

// The screen of a closed window rebuilds nothing while the day changes; shown again, it
// draws the day as it is then.
TEST_F(TodayScreenOnStore, ClosedWindowCatchesUpWhenShownAgain)
{
    ASSERT_TRUE(document().blockLayer(uuid(2)));
    screen->close();
    TodayZedeRiviViewState flow = store->timeline().todayFlow();
    std::erase_if(flow.blocks, [](const TimeBlock& b) { return b.id == uuid(2); });
    store->timeline().setTodayFlow(flow);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(document().blockLayer(uuid(2)));

    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    EXPECT_FALSE(document().blockLayer(uuid(2)));
    EXPECT_TRUE(document().blockLayer(uuid(1)));
}
