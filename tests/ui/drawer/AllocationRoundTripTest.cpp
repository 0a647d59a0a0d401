#include "DrawerStoreFixture.h"

#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/DefaultTodayData.h"
#include "ui/drawer/DetailDrawerView.h"
#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/drawer/DrawerSearchField.h"
#include "ui/drawer/ProjectAllocationRatioBar.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Assigning projects the way the inspector wires the button: one store operation per confirmation.
class AllocationRoundTripTest : public testing::Test {
protected:
    void SetUp() override
    {
        CapturedActivityEvent event;
        event.id = QUuid::createUuidV5(QUuid(), QStringLiteral("e1"));
        event.startedAt = DrawerStoreFixture::at(9, 0);
        event.endedAt = DrawerStoreFixture::at(9, 40);
        event.appName = QStringLiteral("Code");
        event.bundleId = QStringLiteral("code");
        event.windowTitle = QStringLiteral("drawer.cpp");
        fixture.openRepository()->appendActivityEvent(event);
        fixture.now = DrawerStoreFixture::at(9, 45);
        start();
    }

    void start()
    {
        store = fixture.makeStore();
        auto flow = store->timeline().todayFlow();
        flow.themes = DefaultTodayData::themes();
        store->timeline().setTodayFlow(flow);
        fixture.loadToday(*store);
    }

    const TimeBlock& block() const { return store->timeline().todayFlow().blocks.at(0); }
    const Theme& theme(std::size_t i) const { return store->timeline().todayFlow().themes.at(i); }

    // Opens the block's allocation sheet over the current block value, as the inspector does.
    std::unique_ptr<TimeBlockProjectAllocationButton> button()
    {
        AppStore* s = store.get();
        const QUuid id = block().id;
        auto b = std::make_unique<TimeBlockProjectAllocationButton>(block(), store->timeline().todayFlow().themes,
            std::vector<ProjectAffinityRecommendation> {},
            [s, id](std::optional<QUuid> p, std::optional<QUuid> q, double f) { s->timeline().updateBlockProjectAllocation(id, p, q, f); },
            [s](const QString& name) { return s->timeline().createProject(name, s->timeline().suggestedProjectColor()); }, &window);
        b->face()->click();
        return b;
    }

    static QAbstractButton* named(QWidget* root, const QString& name)
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (auto* w : root->findChildren<QAbstractButton*>(name)) {
            if (!w->isHidden())
                return w;
        }
        return nullptr;
    }

    static QString rowName(const Theme& theme) { return QStringLiteral("theme:") + theme.id.toString(QUuid::WithoutBraces).toUpper(); }

    double projectSeconds(const Theme& theme) const
    {
        for (const auto& item : store->timeline().zedeRiviPresentationClock().daySummaryProjection().projects) {
            if (item.id == theme.id.toString(QUuid::WithoutBraces).toUpper())
                return item.seconds;
        }
        return 0;
    }

    double blockSeconds() const { return block().startAt.msecsTo(*block().endAt) / 1000.0; }

    DrawerStoreFixture fixture;
    std::unique_ptr<AppStore> store;
    QWidget window;
};

TEST_F(AllocationRoundTripTest, TwoProjectsAtSeventyThirtyThenAKeyboardSplitSurviveARestart)
{
    ASSERT_FALSE(store->timeline().todayFlow().blocks.empty());
    ASSERT_GE(store->timeline().todayFlow().themes.size(), 2u);
    window.show();
    const Theme first = theme(0);
    const Theme second = theme(1);

    // One project: picking it on the list confirms at once.
    {
        auto b = button();
        ASSERT_TRUE(b->isPresented());
        if (block().theme) { // a block that already has a project opens on the same list
            ASSERT_NE(named(b->sheet(), rowName(first)), nullptr);
        }
        named(b->sheet(), rowName(first))->click();
        EXPECT_FALSE(b->isPresented());
    }
    ASSERT_TRUE(block().theme);
    EXPECT_EQ(block().theme->id, first.id);

    // A second project at 50/50, moved to 70/30 with the arrow keys.
    {
        auto b = button();
        named(b->sheet(), QStringLiteral("addButton"))->click();
        named(b->sheet(), rowName(second))->click();
        ProjectAllocationRatioBar* bar = b->sheet()->ratioBar();
        ASSERT_NE(bar, nullptr);
        bar->setFocus();
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(bar, Qt::Key_Right);
        named(b->sheet(), QStringLiteral("confirmButton"))->click();
    }
    ASSERT_TRUE(block().secondaryProjectAllocation);
    EXPECT_EQ(block().secondaryProjectAllocation->theme.id, second.id);
    EXPECT_NEAR(block().secondaryProjectAllocation->fraction, 0.3, 1e-9);
    EXPECT_NEAR(projectSeconds(first), blockSeconds() * 0.7, 1e-3);
    EXPECT_NEAR(projectSeconds(second), blockSeconds() * 0.3, 1e-3);

    // The drawer's overview follows the store's projection (a review moves the selection on; clear it).
    store->timeline().clearZedeRiviSelection();
    auto drawer = std::make_unique<DetailDrawerView>(*store);
    ASSERT_NE(drawer->daySummaryPanel(), nullptr);
    EXPECT_TRUE(drawer->daySummaryPanel()->legendAccessibleNames().join(QLatin1Char('|')).contains(first.name + QStringLiteral(" 70%")));

    // Ten steps left by keyboard: 60/40.
    {
        auto b = button();
        ProjectAllocationRatioBar* bar = b->sheet()->ratioBar();
        ASSERT_NE(bar, nullptr) << "a block with two projects opens on the editor";
        bar->setFocus();
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(bar, Qt::Key_Left);
        named(b->sheet(), QStringLiteral("confirmButton"))->click();
    }
    EXPECT_NEAR(block().secondaryProjectAllocation->fraction, 0.4, 1e-9);
    EXPECT_NEAR(projectSeconds(first), blockSeconds() * 0.6, 1e-3);
    EXPECT_NEAR(projectSeconds(second), blockSeconds() * 0.4, 1e-3);
    store->timeline().clearZedeRiviSelection();
    ASSERT_NE(drawer->daySummaryPanel(), nullptr);
    EXPECT_TRUE(drawer->daySummaryPanel()->legendAccessibleNames().join(QLatin1Char('|')).contains(first.name + QStringLiteral(" 60%")));
    const QUuid id = block().id;

    // A new store over the same database shows the same split (views never outlive their store).
    drawer.reset();
    store.reset();
    fixture.now = fixture.now.addSecs(120);
    start();
    const auto& blocks = store->timeline().todayFlow().blocks;
    const auto again = std::find_if(blocks.begin(), blocks.end(), [&](const TimeBlock& b) { return b.id == id; });
    ASSERT_NE(again, blocks.end());
    ASSERT_TRUE(again->theme && again->secondaryProjectAllocation);
    EXPECT_EQ(again->theme->id, first.id);
    EXPECT_EQ(again->secondaryProjectAllocation->theme.id, second.id);
    EXPECT_NEAR(again->secondaryProjectAllocation->fraction, 0.4, 1e-9);
    EXPECT_NEAR(projectSeconds(first), blockSeconds() * 0.6, 1e-3);
}

TEST_F(AllocationRoundTripTest, TheSheetNeverStoresAProjectTwice)
{
    window.show();
    // A stored block that carries its own project as the second share opens on the editor;
    // confirming stores the one project at 100%.
    store->timeline().updateBlockProjectAllocation(block().id, theme(0).id, theme(1).id, 0.5);
    TodayZedeRiviViewState flow = store->timeline().todayFlow();
    flow.blocks[0].secondaryProjectAllocation->theme = theme(0);
    store->timeline().setTodayFlow(flow);
    auto b = button();
    named(b->sheet(), QStringLiteral("confirmButton"))->click();
    EXPECT_EQ(block().theme->id, theme(0).id);
    EXPECT_FALSE(block().secondaryProjectAllocation);
}

TEST_F(AllocationRoundTripTest, ANameTypedInTheSheetBecomesAProjectOfTheBlock)
{
    window.show();
    auto b = button();
    // The block has no project yet: the sheet opens on the list; typing a new name offers it.
    ASSERT_NE(b->sheet()->searchField(), nullptr);
    b->sheet()->searchField()->lineEdit()->setText(QStringLiteral("  抽屉重构 "));
    QAbstractButton* create = named(b->sheet(), QStringLiteral("createChoice"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->text(), QStringLiteral("新建「抽屉重构」"));
    create->click();
    EXPECT_FALSE(b->isPresented()) << "a new primary project alone confirms at once";
    ASSERT_TRUE(block().theme);
    EXPECT_EQ(block().theme->name, QStringLiteral("抽屉重构"));
    const auto& themes = store->timeline().todayFlow().themes;
    EXPECT_TRUE(std::any_of(themes.begin(), themes.end(), [&](const Theme& t) { return t.id == block().theme->id; }));

    // Typing the same name again reuses the project instead of making a second one.
    const auto count = themes.size();
    EXPECT_EQ(store->timeline().createProject(QStringLiteral("抽屉重构"), ThemeColorToken::lime)->id, block().theme->id);
    EXPECT_EQ(store->timeline().todayFlow().themes.size(), count);
}

} // namespace
