#include "ShellStoreFixture.h"

#include "app/inspector/FakeInspectorStore.h"
#include "ui/drawer/DetailDrawerView.h"
#include "ui/inspector/TimeBlockEvidenceRows.h"
#include "ui/shell/AppShellView.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <gtest/gtest.h>

namespace {

int coloursIn(const QImage& image, const QRect& area)
{
    QSet<QRgb> seen;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2)
            seen.insert(image.pixel(x, y));
    }
    return int(seen.size());
}

// The live block's inspector keeps its scroll position while the block grows at every
// refresh, and what it shows below stays painted.
TEST(InspectorScrollTest, TheLiveBlocksInspectorKeepsItsScrollAcrossRefreshes)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.resize(1280, 560);
    shell.show();
    f.store->setSelectedSection(ShellSection::zedeRivi);

    TimeBlock live;
    live.id = QUuid::fromString(QStringLiteral("{7c0d8a3e-0000-4000-8000-000000000001}"));
    live.startAt = f.now.addSecs(-100 * 60);
    live.title = QStringLiteral("写解析器");
    live.state = TimeBlockState::recording;
    std::vector<CapturedActivityEvent> events;
    for (int i = 0; i < 24; ++i) { // many titles: the evidence is taller than the drawer
        CapturedActivityEvent event;
        event.id = QUuid::createUuidV5(live.id, QString::number(i));
        event.startedAt = live.startAt.addSecs(i * 240);
        event.endedAt = event.startedAt.addSecs(230);
        event.appName = i % 3 ? QStringLiteral("Code") : QStringLiteral("Terminal");
        event.bundleId = event.appName->toLower();
        event.windowTitle = QStringLiteral("parser-%1.cpp — Pallamo").arg(i);
        events.push_back(event);
    }
    const auto show = [&](const QDateTime& now) {
        f.now = now;
        f.store->timeline().setCapturedActivityEvents(events);
        TodayZedeRiviViewState day = f.store->timeline().todayFlow();
        day.now = now;
        day.blocks = { live };
        day.selectedBlockId = live.id;
        f.store->timeline().setSelectedTimeBlockIDs({ live.id });
        f.store->timeline().setTodayFlow(std::move(day));
    };
    show(f.now);
    auto* drawer = shell.findChild<DetailDrawerView*>();
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return drawer->findChild<TitleEvidenceRow*>() != nullptr; }, 5000));
    auto* scroll = qobject_cast<QScrollArea*>(drawer->contentWidget());
    ASSERT_NE(scroll, nullptr);
    waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 100; }, 2000);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 100)
        << "the inspector must be taller than the drawer: " << scroll->widget()->height() << " in "
        << scroll->height();
    const int position = scroll->verticalScrollBar()->maximum() / 2;
    scroll->verticalScrollBar()->setValue(position);

    for (int refresh = 1; refresh <= 3; ++refresh) {
        SCOPED_TRACE(refresh);
        // The capture moves on: the block grows and its evidence is projected anew.
        events.back().endedAt = events.back().endedAt->addSecs(5);
        QWidget* before = drawer->contentWidget();
        show(f.now.addSecs(5));
        EXPECT_EQ(drawer->contentWidget(), before) << "the drawer rebuilt its content";
        // While the new projection is computed, and after it landed.
        for (int phase = 0; phase < 2; ++phase) {
            const QImage grab = scroll->viewport()->grab().toImage();
            const QRect lowerHalf(0, grab.height() / 2, grab.width() - 1, grab.height() / 2 - 1);
            EXPECT_GT(coloursIn(grab, lowerHalf), 2) << "the lower half is blank";
            EXPECT_EQ(scroll->verticalScrollBar()->value(), position);
            waitUntil([] { return false; }, 300);
        }
    }
}

} // namespace
