#include "../drawer/DrawerStoreFixture.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/thoughts/ThoughtsStore.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "ui/shell/UnsavedEditsPresentation.h"
#include "ui/shell/UnsavedEditsReading.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cstdio>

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

// Captured activity no file can take (a file stands where the data folder belongs) makes the
// quit ask first, naming the stretch; the user may stay until the folder is back, and then the
// quit asks nothing.
TEST_F(UnsavedEdits, QuittingWhileAFileStandsWhereTheDataFolderBelongsNamesTheUnsavedStretch)
{
    AppStore::Environment environment;
    environment.openRepository = [this] { return openRepository(); };
    environment.preferences = PreferenceSuites::inMemory();
    QString front = QStringLiteral("Code");
    environment.sample = [&](const QDateTime& at, double, bool) -> ActivitySample {
        ActivitySnapshot snapshot;
        snapshot.identity = ActivityIdentity { CapturedActivityEventType::appActive, front, front.toLower(), front,
            std::nullopt, std::nullopt };
        snapshot.appName = front;
        snapshot.access = ActivityCaptureAccess::available;
        snapshot.suggestedStartAt = at;
        return snapshot;
    };
    environment.clock = [this] { return now; };
    environment.calendar = &calendar;
    auto store = std::make_unique<AppStore>(std::move(environment));
    ActivityCaptureService* capture = store->timeline().activityCaptureService();
    ASSERT_TRUE(capture);
    const auto tick = [&](const QString& name) {
        front = name;
        now = now.addSecs(20);
        capture->captureNow();
    };
    tick(QStringLiteral("Code"));

    const QString folder = QFileInfo(databasePath()).absolutePath();
    const QString away = folder + QStringLiteral(".away");
    ASSERT_EQ(std::rename(QFile::encodeName(folder).constData(), QFile::encodeName(away).constData()), 0);
    {
        QFile file(folder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto moveBack = [&] {
        QFile::remove(folder);
        std::rename(QFile::encodeName(away).constData(), QFile::encodeName(folder).constData());
    };
    auto folderBack = qScopeGuard(moveBack);
    tick(QStringLiteral("Slack"));
    tick(QStringLiteral("Mail"));
    const auto question = UnsavedEditsPresentation::quitQuestion(editsOf(*store));
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->text.contains(QStringLiteral("10:00 到 10:01 的活动记录：数据文件夹的位置上是一个文件")))
        << question->text.toStdString();
    EXPECT_EQ(question->stayButton, QStringLiteral("留在 Pallamo"));
    // The clock set back half an hour: what is held still reaches the end of what was held before.
    now = now.addSecs(-1800 - 20);
    tick(QStringLiteral("Mail"));
    const auto afterStep = UnsavedEditsPresentation::quitQuestion(editsOf(*store));
    ASSERT_TRUE(afterStep);
    EXPECT_TRUE(afterStep->text.contains(QStringLiteral("09:31 到 10:01 的活动记录"))) << afterStep->text.toStdString();

    folderBack.dismiss();
    moveBack();
    tick(QStringLiteral("Mail"));
    EXPECT_TRUE(capture->pendingClosures().empty()) << "the held writes landed";
    EXPECT_FALSE(UnsavedEditsPresentation::quitQuestion(editsOf(*store)));
}

} // namespace
