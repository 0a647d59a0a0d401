#include "../drawer/DrawerStoreFixture.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/thoughts/ThoughtsStore.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "ui/shell/UnsavedEditsPresentation.h"
#include "ui/shell/UnsavedEditsReading.h"

#include <gtest/gtest.h>

namespace {

class UnsavedEdits : public ::testing::Test, protected DrawerStoreFixture { };

UnsavedEditsPresentation::Input editsOf(const AppStore& store) { return UnsavedEditsReading::of(store, {}); }

// A todo whose save fails leaves the quit asking first, and says what would be lost; once a
// save goes through again, quitting asks nothing.
TEST_F(UnsavedEdits, QuittingAfterAFailedSaveSaysWhatWouldBeLost)
{
    auto store = makeStore();
    EXPECT_FALSE(UnsavedEditsPresentation::quitQuestion(editsOf(*store)));
    {
        LocalSQLiteDatabase db(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral("CREATE TRIGGER break_todos BEFORE INSERT ON action_todos BEGIN "
                                       "SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    }
    const auto created = store->dayPlan().createDayPlanTodo(
        QStringLiteral("写周报"), std::nullopt, DayPlanDestination::task, now, now, calendar());
    EXPECT_FALSE(created);
    const auto question = UnsavedEditsPresentation::quitQuestion(editsOf(*store));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title, QStringLiteral("有更改没有保存"));
    EXPECT_TRUE(question->text.startsWith(QStringLiteral("这些更改还没有保存，退出后会丢失：")));
    EXPECT_FALSE(question->text.contains(QStringLiteral("disk"))) << "no SQLite text";
    EXPECT_EQ(question->quitButton, QStringLiteral("仍然退出"));

    {
        LocalSQLiteDatabase db(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral("DROP TRIGGER break_todos;"));
    }
    EXPECT_TRUE(store->dayPlan().createDayPlanTodo(
        QStringLiteral("写周报"), std::nullopt, DayPlanDestination::task, now, now, calendar()));
    EXPECT_FALSE(UnsavedEditsPresentation::quitQuestion(editsOf(*store)));
}

} // namespace
