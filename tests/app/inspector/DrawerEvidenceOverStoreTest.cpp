#include "app/timeline/StoreFixture.h"

#include "app/inspector/AppStoreInspectorBridge.h"
#include "app/inspector/TimeBlockInspectorState.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QTest>

// The drawer's evidence over the real store and a database file: it is the store's own
// projection of the selected block, and follows the block as the day moves on.

namespace {

using namespace Review;

class DrawerEvidenceOverStore : public StoreOnDisk { };

TEST_F(DrawerEvidenceOverStore, TheDrawerShowsTheStoresProjectionOfTheSelectedBlock)
{
    appendEvent(QStringLiteral("e1"), at(9, 0), at(9, 40), QStringLiteral("Code"), QStringLiteral("merge.cpp"));
    appendEvent(QStringLiteral("e2"), at(9, 40), at(10, 0), QStringLiteral("Slack"), QStringLiteral("#general"));
    appendEvent(QStringLiteral("e3"), at(10, 0), at(10, 30), QStringLiteral("Figma"), QStringLiteral("Timeline"));
    clock = at(10, 31);
    start();
    loadToday();
    ASSERT_GE(store->timeline().todayFlow().blocks.size(), 2u);

    AppStoreInspectorBridge bridge(*store);
    TimeBlockInspectorState drawer(bridge);
    for (const TimeBlock& block : std::vector<TimeBlock>(store->timeline().todayFlow().blocks)) {
        store->timeline().selectBlock(block.id);
        drawer.refresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawer.evidenceLoadState().projection(block.id) != nullptr; }))
            << block.title.toStdString();
        const TimeBlockEvidenceProjection expected = store->timeline().evidenceProjection(block);
        EXPECT_EQ(*drawer.evidenceLoadState().projection(block.id), expected);
        EXPECT_FALSE(expected.apps.empty());
    }
}

} // namespace
