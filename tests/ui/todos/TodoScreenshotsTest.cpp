#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/drawer/DrawerStoreFixture.h"

#include "app/dayplan/DayPlanStore.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/todos/BacklogEditorSheet.h"
#include "ui/todos/BacklogPanel.h"
#include "ui/todos/HabitEditorSheet.h"
#include "ui/todos/HabitPanel.h"
#include "ui/todos/TodoControls.h"
#include "ui/todos/TodoDrawerPanel.h"
#include "ui/todos/TodoEditSheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Schedule = ActionTodoRecurrenceSchedule;

// The screens of the todo, habit and later-list panels with their sheets, over a real
// store with a few weeks of data: each must show its texts; the images are written when
// PALLAMO_SCREENSHOT_DIR is set (scripts/screenshot-todos).
class TodoScreenshotsTest : public ::testing::Test, public DrawerStoreFixture {
public:
    void SetUp() override
    {
        DrawerScreenshotSupport::prepareApplication();
        folder = DrawerScreenshotSupport::outputFolder();
        // The habits began three weeks ago; today is Thursday 5 March.
        now = at(10, 0).addDays(-20);
        store = makeStore();
        alpha = *store->timeline().addProject(QStringLiteral("Pallamo 发布"), ThemeColorToken::focus);
        home = *store->timeline().addProject(QStringLiteral("家务"), ThemeColorToken::research);
        swim = *store->dayPlan().createActionTodoRecurrence(QStringLiteral("游泳 30 分钟"), QStringLiteral("下班后去体育馆"), home,
            Schedule::onWeekdays({ 2, 4, 6 }), now, calendar());
        read = *store->dayPlan().createActionTodoRecurrence(
            QStringLiteral("晚上读书"), std::nullopt, std::nullopt, Schedule::daily(), now, calendar());
        for (int day = 1; day <= 20; ++day) {
            now = at(10, 0).addDays(-20 + day);
            store->dayPlan().materializeActionTodoRecurrences(now, calendar());
            for (const QUuid& id : { swim, read }) {
                const auto occurrence = store->dayPlan().actionTodoOccurrence(id, now, calendar());
                if (occurrence && day < 20 && day % 3 != 0)
                    store->dayPlan().setActionTodoState(occurrence->id, ActionTodoState::completed, now, calendar());
            }
        }
        now = at(10, 0);
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, AppColor::panel());
        window->setPalette(palette);
        auto* row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
    }
    QUuid todo(const QString& title, ActionTodoBucket bucket, std::optional<QUuid> project = std::nullopt)
    {
        return store->dayPlan().createActionTodo(title, std::nullopt, project, bucket, std::nullopt, now, calendar())->id;
    }
    template <typename Panel> Panel* place(QSize size)
    {
        auto* panel = new Panel(*store, window.get());
        panel->setFixedWidth(380);
        window->layout()->addWidget(panel);
        static_cast<QHBoxLayout*>(window->layout())->addStretch(1);
        window->resize(size);
        window->show();
        settle();
        return panel;
    }
    static void settle()
    {
        for (int i = 0; i < 6; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }
    void save(const QString& name, const QStringList& texts, QWidget* popup = nullptr)
    {
        settle();
        const qreal scale = 2;
        DrawerScreenshotSupport::Shot shot;
        shot.image = QImage(window->size() * scale, QImage::Format_ARGB32_Premultiplied);
        shot.image.setDevicePixelRatio(scale);
        shot.image.fill(AppColor::panel());
        window->render(&shot.image);
        DrawerScreenshotSupport::collectTexts(window.get(), shot);
        if (popup) {
            // A popup is a window of its own: drawn where it stands over the main window.
            QPainter painter(&shot.image);
            popup->render(&painter, window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))));
            DrawerScreenshotSupport::collectTexts(popup, shot);
        }
        shot.colours = DrawerScreenshotSupport::colours(shot.image);
        SCOPED_TRACE(name.toStdString());
        DrawerScreenshotSupport::expectShows(shot, window->size(), texts);
        if (!folder.isEmpty()) {
            EXPECT_TRUE(shot.image.save(folder + QLatin1Char('/') + name));
        }
    }

    QString folder;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<QWidget> window;
    QUuid alpha, home, swim, read;
};

TEST_F(TodoScreenshotsTest, Screens)
{
    // The todo panel with its processed group open, and the edit sheet of a recurring todo.
    const QUuid report = todo(QStringLiteral("写周报并发给团队"), ActionTodoBucket::today, alpha);
    todo(QStringLiteral("回复设计评审意见"), ActionTodoBucket::today);
    todo(QStringLiteral("准备发布说明"), ActionTodoBucket::thisWeek, alpha);
    todo(QStringLiteral("整理书架"), ActionTodoBucket::thisWeek, home);
    const QUuid done = todo(QStringLiteral("预约牙医"), ActionTodoBucket::today);
    const QUuid dropped = todo(QStringLiteral("看发布会直播"), ActionTodoBucket::today);
    store->dayPlan().setActionTodoState(done, ActionTodoState::completed, now, calendar());
    store->dayPlan().setActionTodoState(dropped, ActionTodoState::dropped, now, calendar());
    (void)report;
    {
        auto* panel = place<TodoDrawerPanel>({ 900, 760 });
        panel->setShowsProcessed(ActionTodoBucket::today, true);
        save(QStringLiteral("todo-panel.png"), { QStringLiteral("写周报并发给团队"), QStringLiteral("准备发布说明"), QStringLiteral("预约牙医") });
        const auto occurrence = store->dayPlan().actionTodoOccurrence(read, now, calendar());
        ASSERT_TRUE(occurrence);
        panel->editTodo(*occurrence);
        save(QStringLiteral("todo-edit-recurring.png"), { QStringLiteral("晚上读书") });
        for (auto* host : window->findChildren<WindowSheetHost*>())
            host->dismiss();
        settle();
        delete panel;
    }
    // The habit panel, and its editor with the weekdays.
    {
        auto* panel = place<HabitPanel>({ 900, 760 });
        save(QStringLiteral("habit-panel.png"), { QStringLiteral("游泳 30 分钟"), QStringLiteral("晚上读书") });
        auto* editor = static_cast<HabitEditorSheet*>(panel->openEditor({ store->dayPlan().actionTodoRecurrences()[0] }));
        save(QStringLiteral("habit-editor.png"), { QStringLiteral("游泳 30 分钟") });
        editor->frame()->cancelButton()->click();
        settle();
        delete panel;
    }
    // The later list with its dropped group, and the editor with the bucket popover.
    store->dayPlan().createBacklogItem(QStringLiteral("学钢琴"), QStringLiteral("先找老师试一节课，再决定要不要买琴"), std::nullopt,
        BacklogBucket::thisMonth, now);
    store->dayPlan().createBacklogItem(QStringLiteral("换一台新的显示器"), std::nullopt, alpha, BacklogBucket::thisMonth, now);
    store->dayPlan().createBacklogItem(QStringLiteral("去云南旅行"), std::nullopt, std::nullopt, BacklogBucket::someday, now);
    const auto old = store->dayPlan().createBacklogItem(
        QStringLiteral("学日语"), std::nullopt, std::nullopt, BacklogBucket::nextMonth, now);
    store->dayPlan().setBacklogItemState(*old, BacklogItemState::dropped, now);
    {
        auto* panel = place<BacklogPanel>({ 900, 760 });
        panel->setShowsDropped(true);
        save(QStringLiteral("backlog-panel.png"), { QStringLiteral("学钢琴"), QStringLiteral("去云南旅行"), QStringLiteral("学日语") });
        auto* editor = static_cast<BacklogEditorSheet*>(panel->openEditor({}));
        settle();
        editor->frame()->titleField()->setText(QStringLiteral("把旧照片扫描存档"));
        editor->bucketButton()->click();
        settle();
        ASSERT_TRUE(editor->bucketButton()->isChoosing());
        save(QStringLiteral("backlog-editor.png"), { QStringLiteral("把旧照片扫描存档") }, editor->bucketButton()->popover());
    }
}

} // namespace
