#include "app/inspector/FakeInspectorStore.h"

#include "app/inspector/AppStoreInspectorSession.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/LaunchAtLoginService.h"
#include "ui/inspector/TimeBlockBatchDetailView.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/inspector/TimeBlockEvidenceRows.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"

#include <QAbstractButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The application's store over a temporary database, with a fixed clock, no capture and
// preferences in memory: the inspector's views driven through it as the drawer drives them.
class InspectorOverAppStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        AppStore::Environment environment;
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        environment.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
        environment.preferences = PreferenceSuites::inMemory();
        environment.clock = [this] { return now; };
        environment.calendar = [] { return Calendar(QStringLiteral("UTC")); };
        environment.launchAtLogin
            = std::make_shared<XdgAutostartLaunchAtLoginService>(folder.filePath(QStringLiteral("autostart")));
        environment.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(environment));
    }

    // Puts `blocks` on today's timeline with their events, `selected` selected.
    void showDay(std::vector<TimeBlock> blocks, const QUuid& selected, std::vector<CapturedActivityEvent> events = {})
    {
        store->setCapturedActivityEvents(std::move(events));
        TodayZedeRiviViewState flow = store->todayFlow();
        flow.now = now;
        flow.blocks = std::move(blocks);
        flow.selectedBlockId = selected;
        store->setSelectedTimeBlockIDs({ selected });
        store->setTodayFlow(std::move(flow));
    }

    std::optional<TimeBlock> blockNamed(const QUuid& id) const
    {
        for (const TimeBlock& block : store->todayFlow().blocks) {
            if (block.id == id)
                return block;
        }
        return std::nullopt;
    }

    QTemporaryDir folder;
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(16, 0), Qt::UTC);
    std::unique_ptr<AppStore> store;
};

TEST_F(InspectorOverAppStore, AcceptingConfirmsTheBlockInTheStore)
{
    TimeBlock block = makeBlock(5);
    showDay({ block }, block.id);
    TimeBlockDetailView view(*store, block);
    auto* accept = view.findChild<QAbstractButton*>(QStringLiteral("action:接受"));
    ASSERT_NE(accept, nullptr);
    accept->click();
    ASSERT_TRUE(blockNamed(block.id).has_value());
    EXPECT_EQ(blockNamed(block.id)->state, TimeBlockState::confirmed);
}

TEST_F(InspectorOverAppStore, EvidenceIsProjectedFromTheStoresEventsAndSurvivesARebuiltView)
{
    TimeBlock block = makeBlock(5, TimeBlockState::confirmed);
    CapturedActivityEvent event;
    event.id = QUuid::createUuid();
    event.eventType = CapturedActivityEventType::appActive;
    event.startedAt = block.startAt.addSecs(60);
    event.endedAt = block.startAt.addSecs(600);
    event.appName = QStringLiteral("Code");
    event.bundleId = QStringLiteral("code");
    event.windowTitle = QStringLiteral("parser.cpp — Pallamo");
    showDay({ block }, block.id, { event });

    auto view = std::make_unique<TimeBlockDetailView>(*store, block);
    ASSERT_TRUE(waitUntil([&] { return view->findChild<TitleEvidenceRow*>() != nullptr; }, 5000));
    auto& state = AppStoreInspectorSession::of(*store).state();
    ASSERT_NE(state.evidenceLoadState().projection(block.id), nullptr);
    EXPECT_EQ(state.evidenceLoadState().projection(block.id)->apps.front().name, QStringLiteral("Code"));

    // The drawer rebuilds its content on an edit of the block: the evidence stays.
    view = std::make_unique<TimeBlockDetailView>(*store, block);
    EXPECT_NE(view->findChild<TimeBlockEvidenceSurface*>(QStringLiteral("evidenceSurface")), nullptr);
}

TEST_F(InspectorOverAppStore, ClosingClearsTheSelectionAndTheBatchRejectsThroughTheStore)
{
    TimeBlock first = makeBlock(1);
    TimeBlock second = makeBlock(2);
    showDay({ first, second }, first.id);
    store->setSelectedTimeBlockIDs({ first.id, second.id });
    TimeBlockBatchDetailView batch(*store, store->selectedTimeBlocks());
    auto* reject = batch.findChild<QAbstractButton*>(QStringLiteral("rejectBatch"));
    ASSERT_NE(reject, nullptr);
    EXPECT_EQ(reject->text(), QStringLiteral("拒绝 2"));
    reject->click();
    EXPECT_EQ(blockNamed(first.id)->state, TimeBlockState::skipped);
    EXPECT_EQ(blockNamed(second.id)->state, TimeBlockState::skipped);

    TimeBlock third = makeBlock(3);
    showDay({ third }, third.id);
    TimeBlockDetailView view(*store, third);
    view.findChild<QAbstractButton*>(QStringLiteral("closeDetail"))->click();
    EXPECT_FALSE(store->todayFlow().selectedBlockId.has_value());
    EXPECT_TRUE(store->selectedTimeBlockIDs().empty());
}

} // namespace

#include "ui/drawer/DetailDrawerView.h"

namespace {

TEST_F(InspectorOverAppStore, TheDrawerHostsTheInspectorsViews)
{
    TimeBlock first = makeBlock(1);
    TimeBlock second = makeBlock(2);
    showDay({ first, second }, first.id);
    {
        DetailDrawerView drawer(*store);
        EXPECT_NE(drawer.findChild<TimeBlockDetailView*>(), nullptr);
        store->setSelectedTimeBlockIDs({ first.id, second.id });
        ASSERT_TRUE(waitUntil([&] { return drawer.findChild<TimeBlockBatchDetailView*>() != nullptr; }));
    }
}

} // namespace
