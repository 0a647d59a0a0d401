#include "../drawer/DrawerStoreFixture.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "ui/drawer/DrawerRootPanels.h"
#include "ui/thoughts/ThoughtEditorRow.h"
#include "ui/thoughts/ThoughtsDatePresentation.h"
#include "ui/thoughts/ThoughtsExpandedView.h"
#include "ui/thoughts/ThoughtsView.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

// The thoughts panel and expanded view over the real store and a database file.

namespace {

class ThoughtsViews : public ::testing::Test, protected DrawerStoreFixture {
protected:
    void SetUp() override
    {
        store = makeStore();
        loadToday(*store);
        window.resize(1400, 900);
        window.show();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    QStringList texts(QWidget* w)
    {
        QStringList out;
        for (auto* l : w->findChildren<QLabel*>())
            out << l->text();
        return out;
    }

    std::unique_ptr<AppStore> store;
    QWidget window;
};

} // namespace

TEST(ThoughtsDates, KeysTitlesAndWeekdays)
{
    const Calendar utc(QStringLiteral("UTC"));
    EXPECT_EQ(ThoughtsDatePresentation::title(QStringLiteral("2025-03-07")), QStringLiteral("3 月 7 日"));
    EXPECT_EQ(ThoughtsDatePresentation::title(QStringLiteral("2025-xx-07")), QStringLiteral("0 月 7 日"));
    EXPECT_EQ(ThoughtsDatePresentation::title(QStringLiteral("2025-03")), QStringLiteral("2025-03"));
    EXPECT_EQ(ThoughtsDatePresentation::weekdayTitle(*utc.date(2025, 3, 9), utc), QStringLiteral("周日"));
    EXPECT_EQ(ThoughtsDatePresentation::weekdayTitle(*utc.date(2025, 3, 10), utc), QStringLiteral("周一"));
    EXPECT_EQ(ThoughtsDatePresentation::weekdayTitle(*utc.date(2025, 3, 15), utc), QStringLiteral("周六"));
    ThoughtDay day;
    for (auto kind : { ThoughtSourceKind::todo, ThoughtSourceKind::todo, ThoughtSourceKind::timeBlock }) {
        ThoughtItem item;
        item.kind = kind;
        day.items.push_back(item);
    }
    EXPECT_EQ(ThoughtsPanelPresentation::sourceSummary(day), QStringLiteral("Todo、时间块随手记"));
    EXPECT_EQ(ThoughtsPanelPresentation::countText(day.items.size()), QStringLiteral("3 条"));
}

TEST_F(ThoughtsViews, TheDrawerShowsTheTimelinesDayAndTheRecentDays)
{
    ASSERT_TRUE(store->saveMorningThought(QStringLiteral("clear head"), now, now, calendar()));
    QWidget* panel = DrawerRootPanels::make(*store, DayPlanContextSource::thoughts, &window);
    auto* thoughts = qobject_cast<ThoughtsView*>(panel);
    ASSERT_NE(thoughts, nullptr);
    thoughts->show();
    thoughts->flush();
    EXPECT_TRUE(texts(thoughts->readingContent()).contains(QStringLiteral("clear head")));
    thoughts->setMode(ThoughtsPresentationMode::recent);
    thoughts->flush();
    EXPECT_EQ(store->thoughtsPresentationState().mode, ThoughtsPresentationMode::recent);
    EXPECT_TRUE(texts(thoughts->readingContent()).contains(QStringLiteral("1 条")));
}

TEST_F(ThoughtsViews, ANoteEditedInTheExpandedViewIsStored)
{
    ASSERT_TRUE(store->saveMorningThought(QStringLiteral("first"), now, now, calendar()));
    auto* panel = new ThoughtsView(
        *store, [this] { return store->todayFlow().date; }, &window);
    panel->show();
    panel->expand();
    settle();
    ThoughtsExpandedView* expanded = window.findChild<ThoughtsExpandedView*>();
    ASSERT_NE(expanded, nullptr);
    EXPECT_TRUE(store->thoughtsPresentationState().isExpanded);
    // A second request does not stack a second sheet.
    panel->expand();
    settle();
    EXPECT_EQ(window.findChildren<ThoughtsExpandedView*>().size(), 1);
    ASSERT_EQ(expanded->rows().size(), 1u);
    expanded->rows().front()->editor()->setPlainText(QStringLiteral("second thought"));
    expanded->close();
    settle();
    EXPECT_FALSE(store->thoughtsPresentationState().isExpanded);
    EXPECT_EQ(window.findChild<ThoughtsExpandedView*>(), nullptr);
    EXPECT_EQ(openRepository()->loadMorningThought(ActionFeedbackCalendar::dayKey(now, calendar()))->text,
        QStringLiteral("second thought"));
}

TEST_F(ThoughtsViews, ARowHandsOverOnlyAChangedTextAndShowsItsOwnIssue)
{
    TimeBlock block;
    block.id = QUuid::createUuidV5(QUuid(), QStringLiteral("b"));
    block.title = QStringLiteral("work");
    block.startAt = at(9, 0);
    block.endAt = at(10, 0);
    block.userNote = QStringLiteral("row text");
    auto day = store->todayFlow();
    day.blocks = { block };
    openRepository()->save(day);
    loadToday(*store);
    const ThoughtDay thoughts = store->thoughtDay(now, calendar());
    ASSERT_EQ(thoughts.items.size(), 1u);
    ThoughtEditorRow row(*store, thoughts.items.front());
    // Someone else writes a newer note; the unedited row must not write its old one back.
    ASSERT_TRUE(store->updateThought(thoughts.items.front().id, QStringLiteral("newer")));
    const auto revision = store->thoughtsRevision();
    EXPECT_FALSE(row.commit());
    EXPECT_EQ(store->thoughtsRevision(), revision);
    EXPECT_EQ(
        openRepository()->loadTimeBlock(block.id)->userNote, std::optional<QString>(QStringLiteral("newer")));
    // An issue of another source is not this row's.
    store->saveMorningThought(QStringLiteral("x"), now, now, calendar());
    EXPECT_TRUE(row.issueLabel()->isHidden());
    row.editor()->setPlainText(QStringLiteral("edited"));
    EXPECT_TRUE(row.commit());
    EXPECT_EQ(openRepository()->loadTimeBlock(block.id)->userNote,
        std::optional<QString>(QStringLiteral("edited")));
}
