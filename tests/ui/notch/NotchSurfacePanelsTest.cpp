// The top panel's surfaces over the real store and a database file: each panel's controls
// judged by what they leave in the store (and in the database after reopening it), the
// clocks and motion each state runs, and the pure layout the receipt field follows.
#include "NotchSurfaceFixture.h"
#include "ui/OutlinePixels.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/entry/ProfileLock.h"
#include "app/entry/SingleInstanceChannel.h"
#include "app/focus/FocusStore.h"
#include "core/StorageProblem.h"
#include "core/ShellSection.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/notch/NotchControls.h"
#include "ui/notch/NotchPainting.h"
#include "ui/notch/NotchPanels.h"
#include "ui/notch/NotchShapes.h"
#include "ui/style/AppColor.h"

#include <QAbstractButton>
#include <QDir>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include <functional>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

using K = NotchSurfaceState::Kind;
using P = NotchPresentationMode;

// The same database and preferences in a store built afresh.
std::unique_ptr<AppStore> reopen(NotchSurfaceFixture& f)
{
    AppStore::Environment e;
    const QString path = f.folder.filePath(QStringLiteral("pallamo.sqlite"));
    e.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
    e.preferences = f.preferences;
    e.clock = [&f] { return f.now; };
    e.calendar = [&f] { return f.calendar; };
    e.startsCapture = false;
    return std::make_unique<AppStore>(e);
}

NotchButton* notchButton(NotchSurfaceFixture& f, const QString& text)
{
    return qobject_cast<NotchButton*>(f.widget->button(text));
}

void click(NotchSurfaceFixture& f, const QString& text)
{
    QAbstractButton* b = f.widget->button(text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    b->click();
    f.settle();
}

// Typed one character at a time, as a keyboard with an input method delivers it.
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

QString intentionPreference(NotchSurfaceFixture& f)
{
    return f.store->userDefaults().stringValue(QStringLiteral("focus.currentIntention")).value_or(QString());
}

} // namespace

TEST(NotchSurfacePanelsTest, AnIdleBlockIsAskedAboutAndSkipping)
{
    NotchSurfaceFixture f;
    f.addIdleBlock(f.now.addSecs(-60 * 60), f.now.addSecs(-40 * 60));
    const TimeBlock asked = f.addIdleBlock(f.now.addSecs(-20 * 60), std::nullopt);
    f.settle();
    ASSERT_EQ(f.view->surfaceState().kind, K::question);
    EXPECT_EQ(f.view->surfaceState().question->idleBlockID, asked.id);
    EXPECT_EQ(f.view->presentation(), P::pinned);
    QStringList titles;
    for (QAbstractButton* b : f.widget->actionButtons())
        titles << b->text();
    EXPECT_EQ(titles, (QStringList { "吃饭", "健身", "休息", "跳过" }));
    EXPECT_TRUE(notchButton(f, QStringLiteral("吃饭"))->isPrimary());
    EXPECT_FALSE(notchButton(f, QStringLiteral("跳过"))->isPrimary());

    click(f, QStringLiteral("跳过"));
    const auto& blocks = f.store->timeline().todayFlow().blocks;
    const auto it = std::find_if(blocks.begin(), blocks.end(), [&](const TimeBlock& b) { return b.id == asked.id; });
    ASSERT_NE(it, blocks.end());
    EXPECT_EQ(it->state, TimeBlockState::skipped);
    EXPECT_EQ(it->note, QStringLiteral("已跳过，今天不再主动询问。"));
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().notchDismisses, 1);
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().notchConfirmations, 0);
    EXPECT_TRUE(f.view->suppressHoverUntilExit());
    // The earlier idle block is asked next; answering it confirms it.
    ASSERT_EQ(f.view->surfaceState().kind, K::question);
    click(f, QStringLiteral("休息"));
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().notchConfirmations, 1);
    EXPECT_EQ(f.view->surfaceState().kind, K::recording);
}

// A captured day with a 20-minute lock and a 7-minute idle between different work: the draft
// asks about both, the panel answers them, and the answers hold through a redraft and a restart.
TEST(NotchSurfacePanelsTest, TimeAwayOfACapturedDayIsAskedAboutAndTheAnswersHold)
{
    NotchSurfaceFixture f;
    const auto at = [&](int hour, int minute) { return f.local(2025, 3, 5, hour, minute); };
    const auto event = [&](const char* name, CapturedActivityEventType type, const char* app, const QDateTime& start,
                           const QDateTime& end) {
        CapturedActivityEvent e;
        e.id = QUuid::createUuidV5(QUuid(), QString::fromUtf8(name));
        e.eventType = type;
        e.startedAt = start;
        e.endedAt = end;
        e.appName = QString::fromUtf8(app);
        if (type == CapturedActivityEventType::appActive) {
            e.bundleId = QString::fromUtf8(app).toLower();
            e.windowTitle = QString::fromUtf8(name);
        }
        f.store->repository()->appendActivityEvent(e);
    };
    using T = CapturedActivityEventType;
    event("parser.cpp", T::appActive, "Code", at(9, 0), at(9, 40));
    event("lock", T::lockScreen, "屏幕锁定", at(9, 40), at(10, 0));
    event("#release", T::appActive, "Slack", at(10, 0), at(10, 20));
    event("idle", T::idle, "离开", at(10, 20), at(10, 27));
    event("lexer.cpp", T::appActive, "Code", at(10, 27), at(10, 41));
    f.now = at(10, 42);
    f.store->timeline().reloadCapturedActivityEvents(f.now);
    f.settle();

    std::vector<TimeBlock> idle;
    for (const TimeBlock& b : f.store->timeline().todayFlow().blocks) {
        if (b.state == TimeBlockState::idle)
            idle.push_back(b);
    }
    ASSERT_EQ(idle.size(), 2U);
    EXPECT_EQ(idle[0].startAt, at(9, 40));
    EXPECT_EQ(idle[0].endAt, at(10, 0));
    EXPECT_EQ(idle[1].startAt, at(10, 20));
    EXPECT_EQ(idle[1].endAt, at(10, 27));

    // The later one is asked first.
    ASSERT_EQ(f.view->surfaceState().kind, K::question);
    EXPECT_EQ(f.view->surfaceState().question->idleBlockID, idle[1].id);
    if (const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        f.render().save(folder + QStringLiteral("/panel-asks-about-time-away.png"));
    }
    click(f, QStringLiteral("吃饭"));
    ASSERT_EQ(f.view->surfaceState().kind, K::question);
    EXPECT_EQ(f.view->surfaceState().question->idleBlockID, idle[0].id);
    click(f, QStringLiteral("跳过"));
    EXPECT_NE(f.view->surfaceState().kind, K::question);

    const auto expectAnswered = [&](const AppStore& store, const char* when) {
        SCOPED_TRACE(when);
        const auto& blocks = store.timeline().todayFlow().blocks;
        const auto find = [&](const QUuid& id) {
            return std::find_if(blocks.begin(), blocks.end(), [&](const TimeBlock& b) { return b.id == id; });
        };
        const auto meal = find(idle[1].id);
        ASSERT_NE(meal, blocks.end());
        EXPECT_EQ(meal->state, TimeBlockState::confirmed);
        EXPECT_EQ(meal->title, QStringLiteral("吃饭"));
        ASSERT_TRUE(meal->theme.has_value());
        EXPECT_EQ(meal->theme->name, QStringLiteral("个人 / 生活"));
        EXPECT_EQ(meal->startAt, at(10, 20));
        EXPECT_EQ(meal->endAt, at(10, 27));
        const auto skipped = find(idle[0].id);
        if (skipped != blocks.end())
            EXPECT_EQ(skipped->state, TimeBlockState::skipped);
        EXPECT_TRUE(std::none_of(blocks.begin(), blocks.end(), [](const TimeBlock& b) {
            return b.state == TimeBlockState::idle;
        })) << "neither is asked again";
    };
    expectAnswered(*f.store, "answered");
    f.now = f.now.addSecs(61);
    f.store->timeline().reloadCapturedActivityEvents(f.now);
    expectAnswered(*f.store, "after a redraft");

    f.widget.reset();
    f.view.reset();
    f.store.reset();
    auto again = reopen(f);
    again->timeline().reloadCapturedActivityEvents(f.now.addSecs(61));
    expectAnswered(*again, "after a restart");
}

// An action button's outline is stroked on its frame's edge, at a scale of 2 its outer half
// beside the frame;
// a plain symbol sits in the middle of its larger hit frame.
TEST(NotchSurfacePanelsTest, OutlinesLieOnTheFramesEdgeAndPlainSymbolsInTheMiddle)
{
    {
        NotchSurfaceFixture f;
        f.addIdleBlock(f.now.addSecs(-20 * 60), f.now.addSecs(-5 * 60));
        f.settle(100);
        f.settle(400); // the pinned panel's fade in has ended
        ASSERT_EQ(f.view->surfaceState().kind, K::question);
        NotchButton* skip = notchButton(f, QStringLiteral("跳过"));
        ASSERT_NE(skip, nullptr);
        QWidget* panel = skip->parentWidget();
        const QImage shot = renderedAt(panel, 2);
        const int y = skip->geometry().center().y() * 2;
        EXPECT_GT(qAlpha(shot.pixel(skip->geometry().left() * 2 - 1, y)), 0) << "the outline's outer half";
        EXPECT_EQ(qAlpha(shot.pixel(skip->geometry().left() * 2 - 2, y)), 0);
    }
    {
        // The review's judgment picker is outlined on its frame's edge like the buttons.
        NotchSurfaceFixture f;
        f.store->focus().startFocus(f.now.addSecs(-25 * 60), FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
        f.store->focus().endFocus(f.now);
        f.settle(400);
        ASSERT_EQ(f.view->surfaceState().kind, K::focusEnded);
        NotchButton* segment = notchButton(f, QStringLiteral("一致"));
        ASSERT_NE(segment, nullptr);
        QWidget* picker = segment->parentWidget();
        const QRect frame(picker->mapTo(f.widget->panel(), QPoint()), picker->size());
        const QImage shot = renderedAt(f.widget->panel(), 2);
        const int y = frame.center().y() * 2;
        EXPECT_GT(qAlpha(shot.pixel(frame.left() * 2 - 1, y)), 0) << "the picker's outer half";
        EXPECT_EQ(qAlpha(shot.pixel(frame.left() * 2 - 2, y)), 0);
    }
    {
        // The agent's preview card keeps its line inside its edge at a scale of 2 too.
        NotchSurfaceFixture f;
        f.receiveCodex(CodexCompletionEvent::Kind::completion, 1);
        f.settle(400);
        ASSERT_EQ(f.view->surfaceState().kind, K::codexCompletion);
        QAbstractButton* body = nullptr;
        for (QAbstractButton* b : f.widget->findChildren<QAbstractButton*>())
            if (b->toolTip() == QStringLiteral("返回 Codex 原任务") && !qobject_cast<NotchButton*>(b))
                body = b;
        ASSERT_NE(body, nullptr);
        // Without a window background: the card's translucent white alone.
        QImage shot(body->size() * 2, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(2);
        shot.fill(Qt::transparent);
        body->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const int y = (body->height() - 20) * 2; // inside the card, below its corner
        const auto level = [&](int x) { return qAlpha(shot.pixel(x, y)); };
        EXPECT_GT(level(0), level(4)) << "the line on the first device pixel inside, over the fill";
        EXPECT_EQ(level(1), level(0)) << "and on the second, the fill under the whole line";
        EXPECT_EQ(level(2), level(4)) << "the fill alone further in";
    }
    NotchSurfaceFixture f;
    f.hover();
    ASSERT_EQ(f.view->surfaceState().kind, K::recording);
    QAbstractButton* create = nullptr;
    for (QAbstractButton* b : f.widget->findChildren<QAbstractButton*>())
        if (b->accessibleName() == QStringLiteral("创建任务"))
            create = b;
    ASSERT_NE(create, nullptr);
    ASSERT_EQ(create->size(), QSize(18, 18));
    const QImage symbol = create->grab().toImage();
    int left = symbol.width(), right = -1;
    for (int x = 0; x < symbol.width(); ++x)
        for (int row = 0; row < symbol.height(); ++row)
            if (qAlpha(symbol.pixel(x, row)) > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right + 1) / 2.0, 9.0, 1.0) << left << ".." << right;
}

TEST(NotchSurfacePanelsTest, ABlockWithoutOptionsShowsTheQuestionAlone)
{
    NotchSurfaceFixture f;
    f.addIdleBlock(f.now.addSecs(-20 * 60), f.now.addSecs(-5 * 60));
    f.settle();
    TodayZedeRiviViewState day = f.store->timeline().todayFlow();
    for (TimeBlock& b : day.blocks)
        b.confirmationOptions.clear();
    f.store->timeline().setTodayFlow(day);
    f.settle();
    EXPECT_EQ(f.view->surfaceState().kind, K::question);
    EXPECT_TRUE(f.widget->actionButtons().isEmpty());
    ASSERT_NE(f.widget->panel(), nullptr);
    EXPECT_GT(f.widget->panel()->height(), 0);
}

TEST(NotchSurfacePanelsTest, TodayTodosListTickAndStartAFocus)
{
    NotchSurfaceFixture f;
    const QUuid core = f.addTodo(QStringLiteral("写完季度复盘"), DayPlanDestination::core);
    const QUuid reply = f.addTodo(QStringLiteral("回复评审"), DayPlanDestination::task);
    for (const char* title : { "更新发布说明", "整理纪要", "检查备份" })
        f.addTodo(QString::fromUtf8(title), DayPlanDestination::task);
    // A title kept with its blanks, as another writer may leave it.
    f.store->dayPlan().mutateActionTodo(reply, [](ActionTodo& t) { t.title = QStringLiteral("  回复评审  "); });
    f.hover();
    ASSERT_EQ(f.view->presentation(), P::hoverExpanded);
    ASSERT_EQ(f.widget->todoRows().size(), 3);
    EXPECT_EQ(f.widget->todoRows().front()->height(), 38);
    EXPECT_EQ(f.widget->todoRows().at(1)->height(), 32);
    NotchButton* more = notchButton(f, QStringLiteral("还有 2 个"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->accessibleName(), QStringLiteral("展开剩余 2 个 Todo"));
    EXPECT_NE(f.widget->button(QStringLiteral("专注 · 45 分钟")), nullptr);
    EXPECT_EQ(notchButton(f, QStringLiteral("随手记"))->accessibleDescription(), QStringLiteral("也可以使用快捷键 未设置"));
    // The footer's note has no tooltip: only the running focus's note control carries one.
    EXPECT_TRUE(notchButton(f, QStringLiteral("随手记"))->toolTip().isEmpty());
    more->click();
    f.settle();
    EXPECT_EQ(f.widget->todoRows().size(), 5);
    EXPECT_NE(f.widget->button(QStringLiteral("收起")), nullptr);

    // Ticking the core todo's ring stores it completed.
    NotchTodoRow* coreRow = f.widget->todoRows().front();
    QTest::mouseClick(coreRow, Qt::LeftButton, {}, coreRow->completionRect().center());
    f.settle();
    const auto stored = [](AppStore& store, const QUuid& id) {
        const auto& todos = store.dayPlan().actionTodos();
        return std::find_if(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == id; })->state;
    };
    EXPECT_EQ(stored(*f.store, core), ActionTodoState::completed);
    EXPECT_EQ(stored(*reopen(f), core), ActionTodoState::completed);
    // The completed core stays first, struck in the muted colour.
    NotchTodoRow* doneRow = f.widget->todoRows().front();
    EXPECT_EQ(doneRow->titleColour(), AppColor::textMuted());
    EXPECT_EQ(doneRow->completionToolTip(), QStringLiteral("重新打开 Todo"));

    // Hovering an open task shows its start button, which starts a focus for it.
    NotchTodoRow* task = f.widget->todoRows().at(1);
    QMouseEvent move(QEvent::MouseMove, QPointF(task->width() / 2.0, 10), task->mapToGlobal(QPointF(task->width() / 2.0, 10)),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(task, &move);
    ASSERT_TRUE(task->isFocusActionVisible());
    QTest::mouseClick(task, Qt::LeftButton, {}, task->focusActionRect().center());
    f.settle();
    ASSERT_TRUE(f.store->focus().focus().activeSession);
    EXPECT_EQ(f.store->focus().focus().activeSession->intention, QStringLiteral("回复评审"));
    EXPECT_EQ(intentionPreference(f), QStringLiteral("  回复评审  "));
    EXPECT_NE(f.view->surfaceState().kind, K::focusStartReceipt);
}

TEST(NotchSurfacePanelsTest, TheReceiptSavesTheTrimmedTextAndKeepsWhatWasTyped)
{
    NotchSurfaceFixture f;
    f.store->userDefaults().setValue(QStringLiteral("focus.currentIntention"), QStringLiteral("上一次的目标"));
    f.hover();
    click(f, QStringLiteral("专注 · 45 分钟"));
    ASSERT_EQ(f.view->surfaceState().kind, K::focusStartReceipt);
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().notchFocusStarts, 1);
    QPlainTextEdit* field = f.widget->receiptField();
    ASSERT_NE(field, nullptr);
    // The field stands where the pure layout says.
    const QRectF expected = NotchSurfaceLayout::receiptFieldRect(600, true, 37.2)
                                .translated(f.widget->surfaceRect().topLeft());
    EXPECT_EQ(QRectF(field->mapTo(f.widget.get(), QPoint(0, 0)), QSizeF(field->size())), expected);
    // Opening the project list alone does not touch the receipt.
    click(f, QStringLiteral("Project"));
    EXPECT_TRUE(f.view->isProjectDropdownExpanded());
    EXPECT_FALSE(f.view->receiptWasTouched());
    ASSERT_NE(f.widget->panel()->projectList(), nullptr);
    EXPECT_LE(f.widget->panel()->projectList()->height(), 200);
    click(f, QStringLiteral("Project"));

    field = f.widget->receiptField();
    field->setFocus();
    type(field, QStringLiteral("  写周报 "));
    EXPECT_TRUE(f.view->receiptWasTouched());
    EXPECT_EQ(intentionPreference(f), QStringLiteral("  写周报 "));
    click(f, QStringLiteral("好的"));
    ASSERT_TRUE(f.store->focus().focus().activeSession);
    EXPECT_EQ(f.store->focus().focus().activeSession->intention, QStringLiteral("写周报"));
    EXPECT_EQ(intentionPreference(f), QStringLiteral("  写周报 "));
    EXPECT_EQ(f.view->surfaceState().kind, K::focusActive);
}

TEST(NotchSurfacePanelsTest, AReceiptClosingByItselfLeavesTheIntentionAlone)
{
    NotchSurfaceFixture f;
    f.store->userDefaults().setValue(QStringLiteral("focus.currentIntention"), QStringLiteral("读论文"));
    f.store->focus().startFocusFromMenuBar();
    f.settle();
    ASSERT_EQ(f.view->surfaceState().kind, K::focusStartReceipt);
    f.settle(8100);
    EXPECT_NE(f.view->surfaceState().kind, K::focusStartReceipt);
    EXPECT_EQ(intentionPreference(f), QStringLiteral("读论文"));
    // A blank text on confirm removes the session's intention.
    f.store->focus().endFocus(f.now);
    f.store->focus().dismissFocusCompletionPrompt();
    f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("旧目标"), std::nullopt });
    f.settle();
    f.view->beginReceipt(f.store->focus().focus().activeSession->id);
    f.settle();
    QPlainTextEdit* field = f.widget->receiptField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("旧目标"));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    click(f, QStringLiteral("好的"));
    EXPECT_FALSE(f.store->focus().focus().activeSession->intention);
}

TEST(NotchSurfacePanelsTest, FocusControlsCountAndToggle)
{
    NotchSurfaceFixture f;
    f.startPlainFocus();
    f.hover();
    ASSERT_EQ(f.view->surfaceState().kind, K::focusActive);
    // Around the housing the four controls share the 512 between the insets.
    QList<int> widths;
    for (const char* name : { "暂停", "结束", "随手记", "静音" })
        widths << f.widget->button(QString::fromUtf8(name))->width();
    EXPECT_EQ(widths, (QList<int> { 228, 172, 44, 44 }));
    EXPECT_TRUE(f.widget->button(QStringLiteral("静音"))->text().isEmpty());
    // The sound control names what a click does, in its tooltip too.
    EXPECT_EQ(f.widget->button(QStringLiteral("静音"))->toolTip(), QStringLiteral("静音"));
    EXPECT_TRUE(f.widget->button(QStringLiteral("静音"))->isEnabled());
    click(f, QStringLiteral("静音"));
    EXPECT_TRUE(f.store->focus().isFocusMuted());
    EXPECT_EQ(f.view->resolvedPresentation(), P::compact);
    f.hover(false);
    f.hover();
    EXPECT_NE(f.widget->button(QStringLiteral("恢复声音")), nullptr);
    click(f, QStringLiteral("暂停"));
    f.hover(false);
    f.hover();
    ASSERT_EQ(f.view->surfaceState().kind, K::focusPaused);
    click(f, QStringLiteral("继续"));
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().notchFocusControls, 2);
    f.hover(false);
    f.hover();
    click(f, QStringLiteral("结束"));
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().notchFocusControls, 3);
    EXPECT_EQ(f.view->surfaceState().kind, K::focusEnded);
}

TEST(NotchSurfacePanelsTest, ThePillShowsTitlesBesideTheSymbols)
{
    NotchSurfaceFixture f(false);
    f.startPlainFocus();
    f.hover();
    ASSERT_FALSE(f.view->usesHardwareExpandedComposition());
    EXPECT_EQ(f.widget->button(QStringLiteral("静音"))->text(), QStringLiteral("静音"));
    EXPECT_EQ(f.widget->button(QStringLiteral("随手记"))->text(), QStringLiteral("随手记"));
}

TEST(NotchSurfacePanelsTest, TheReviewJudgesInViewStateAndStartsABreak)
{
    NotchSurfaceFixture f;
    f.store->focus().startFocus(f.now.addSecs(-25 * 60), FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
    f.store->focus().endFocus(f.now);
    f.settle();
    ASSERT_EQ(f.view->surfaceState().kind, K::focusEnded);
    NotchButton* aligned = notchButton(f, QStringLiteral("一致"));
    ASSERT_NE(aligned, nullptr);
    EXPECT_TRUE(notchButton(f, QStringLiteral("不判断"))->isChecked());
    aligned->click();
    f.settle();
    EXPECT_EQ(f.view->completionAlignment(), NotchFocusAlignment::aligned);
    EXPECT_TRUE(notchButton(f, QStringLiteral("一致"))->isChecked());
    EXPECT_EQ(NotchFocusAlignmentText::fromRawValue(QStringLiteral("一致 ")), std::nullopt);
    click(f, QStringLiteral("休息 5 分钟"));
    EXPECT_TRUE(f.store->focus().hasActiveManualBreak());
    EXPECT_FALSE(f.store->focus().pendingFocusCompletionSessionID());
}

// The review names what the session set out to do; only a session without an intention
// reads "专注已结束". A long intention shows two whole lines, the second ending in "…".
TEST(NotchSurfacePanelsTest, TheReviewShowsTheSessionsIntention)
{
    const QString longIntention = QStringLiteral("把第一章的提纲、资料和开头三段都整理出来，再约编辑聊一次进度和下一步").repeated(3);
    const auto shownTexts = [](NotchSurfaceFixture& f) {
        QStringList texts;
        // The text widget has no meta-object of its own, so it is told apart by its C++ type.
        for (auto* child : f.widget->findChildren<QWidget*>())
            if (const auto* text = dynamic_cast<NotchText*>(child))
                texts << text->text();
        return texts;
    };
    for (const auto& [intention, shown] : std::vector<std::pair<std::optional<QString>, QString>> {
             { QStringLiteral("  写周报 "), QStringLiteral("写周报") }, { std::nullopt, QStringLiteral("专注已结束") },
             { longIntention, longIntention } }) {
        NotchSurfaceFixture f;
        std::optional<FocusLaunchContext> context;
        if (intention)
            context = FocusLaunchContext { *intention, std::nullopt };
        f.store->focus().startFocus(f.now.addSecs(-25 * 60), context);
        f.store->focus().endFocus(f.now);
        f.settle();
        ASSERT_EQ(f.view->surfaceState().kind, K::focusEnded);
        ASSERT_TRUE(f.view->focusCompletionReview());
        EXPECT_EQ(f.view->focusCompletionReview()->intention, intention ? std::optional(shown) : std::nullopt);
        EXPECT_TRUE(shownTexts(f).contains(shown)) << shownTexts(f).join(u'|').toStdString();
        for (auto* child : f.widget->findChildren<QWidget*>()) {
            const auto* text = dynamic_cast<NotchText*>(child);
            if (!text || text->text() != shown)
                continue;
            const QStringList lines = text->shownLines(text->width());
            const bool cut = shown == longIntention;
            ASSERT_EQ(lines.size(), cut ? 2 : 1) << lines.join(u'|').toStdString();
            EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), cut) << lines.last().toStdString();
        }
    }
}

TEST(NotchSurfacePanelsTest, TheAttentionReminderAnswersAndItsLightRuns)
{
    NotchSurfaceFixture f;
    f.startPlainFocus();
    f.remind();
    f.settle();
    ASSERT_EQ(f.view->surfaceState().kind, K::focusAttentionReminder);
    EXPECT_EQ(f.widget->surfaceRect().width(), 680);
    EXPECT_FALSE(f.widget->reminderClockRect().isEmpty());
    EXPECT_TRUE(f.widget->isMotionRunning());
    EXPECT_EQ(f.widget->motionInterval(), 34);
    EXPECT_TRUE(notchButton(f, QStringLiteral("继续专注"))->isPrimary());
    click(f, QStringLiteral("继续专注"));
    EXPECT_FALSE(f.store->focus().pendingFocusAttentionReminder());
    EXPECT_TRUE(f.view->suppressHoverUntilExit());
    EXPECT_FALSE(f.widget->isMotionRunning());
    // Under reduced motion the light stands still.
    f.reduceMotion = true;
    f.remind();
    f.settle();
    EXPECT_FALSE(f.widget->isMotionRunning());
    click(f, QStringLiteral("结束专注"));
    EXPECT_EQ(f.store->focus().focus().phase(), FocusPhase::ended);
}

TEST(NotchSurfacePanelsTest, AgentRemindersStepOpenAndSayWhyNot)
{
    NotchSurfaceFixture f;
    f.receiveCodex(CodexCompletionEvent::Kind::completion, 1);
    f.receiveCodex(CodexCompletionEvent::Kind::completion, 2);
    f.settle();
    ASSERT_EQ(f.view->surfaceState().kind, K::codexCompletion);
    NotchButton* next = notchButton(f, QStringLiteral("另有 1 个任务"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->accessibleName(), QStringLiteral("另 1 项，查看下一项"));
    const QString first = f.reminders->current()->id();
    next->click();
    f.settle();
    EXPECT_NE(f.reminders->current()->id(), first);
    EXPECT_EQ(f.reminders->pendingCount(), 2);
    f.openSucceeds = false;
    click(f, QStringLiteral("打开原任务"));
    EXPECT_EQ(f.reminders->setupMessage(), QStringLiteral("无法打开 Codex 任务，请检查桌面 App 是否已安装。"));
    EXPECT_EQ(f.reminders->pendingCount(), 2);
    f.openSucceeds = true;
    click(f, QStringLiteral("打开原任务"));
    EXPECT_EQ(f.reminders->pendingCount(), 1);
    EXPECT_EQ(f.opened.size(), 2u);
    click(f, QStringLiteral("忽略这条提醒"));
    EXPECT_FALSE(f.reminders->current());
    EXPECT_TRUE(f.view->suppressHoverUntilExit());
}

// The agent's texts are outside text: an override, isolate or mark in the task, the reply or
// the workspace can neither turn the shown text around nor break its line.
TEST(NotchSurfacePanelsTest, AnAgentReminderCannotTurnItsTextAround)
{
    NotchSurfaceFixture f;
    CodexCompletionEvent event;
    event.threadID = QUuid::fromString(QStringLiteral("{5e7a0000-0000-0000-0000-0000000000b1}"));
    event.turnID = QUuid::createUuid();
    event.receivedAt = f.now;
    event.kind = CodexCompletionEvent::Kind::completion;
    event.workspace = QStringLiteral("proj\u202Eevil\u202C");
    event.request = QStringLiteral("\u2067fix\u2069 the \u200Fpanel\u200E\u061C");
    event.reply = QStringLiteral("\u202ERTL override tail\u202A\u202B\u202D\u2066\u2068");
    f.reminders->receive(event);
    f.settle();
    ASSERT_EQ(f.view->surfaceState().kind, K::codexCompletion);
    EXPECT_EQ(f.view->codexTitle(), QStringLiteral("fix the panel"));
    EXPECT_EQ(f.view->codexPreview(), QStringLiteral("RTL override tail"));
    EXPECT_EQ(f.view->codexWorkspace(), QStringLiteral("projevil"));
    QStringList shown;
    for (auto* child : f.widget->findChildren<QWidget*>()) {
        if (const auto* text = dynamic_cast<NotchText*>(child))
            shown << text->text();
        if (const auto* button = qobject_cast<QAbstractButton*>(child))
            shown << button->text() << button->accessibleName();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("projevil"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("fix the panel"))) << shown.join(u'|').toStdString();
    for (const QString& text : shown) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            EXPECT_FALSE((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F
                || u == 0x061C)
                << text.toStdString();
        }
    }
    EXPECT_EQ(f.reminders->current()->reply, event.reply) << "the reminder keeps what the agent sent";
}

// The words the program says where storage or a launch fails: each in Chinese and whole. The
// pill's title is never cut mid-phrase beside the camera housing or in the top bar, the screen
// reader hears the whole sentence, a read-only folder is not called a read-only file, and a
// launch the running program did not answer is said in Chinese.
TEST(NotchSurfacePanelsTest, FailureWordsAreChineseAndWhole)
{
    struct Case {
        StorageProblemCause cause;
        QString reasonHas;
    };
    const std::vector<Case> cases {
        { StorageProblemCause::damaged, QStringLiteral("损坏") },
        { StorageProblemCause::newerVersion, QStringLiteral("更新版本") },
        { StorageProblemCause::readOnly, QStringLiteral("数据库文件是只读的") },
        { StorageProblemCause::readOnlyFolder, QStringLiteral("文件夹是只读的") },
        { StorageProblemCause::inUse, QStringLiteral("其他程序") },
        { StorageProblemCause::diskFull, QStringLiteral("磁盘已满") },
        { StorageProblemCause::linked, QStringLiteral("符号链接") },
        { StorageProblemCause::replaced, QStringLiteral("被替换") },
        { StorageProblemCause::replacedByUnusable, QStringLiteral("另存在旁边") },
        { StorageProblemCause::folderIsFile, QStringLiteral("数据文件夹的位置上是一个文件") },
        { StorageProblemCause::unavailable, QStringLiteral("本地数据库不可用") },
        { StorageProblemCause::writeFailed, QStringLiteral("写入数据库") },
    };
    for (const bool hardware : { false, true }) {
        NotchSurfaceFixture f(hardware);
        for (const Case& c : cases) {
            SCOPED_TRACE(StorageProblems::reason(c.cause).toStdString() + (hardware ? " beside the housing" : " in the top bar"));
            EXPECT_TRUE(StorageProblems::reason(c.cause).contains(c.reasonHas));
            ActivityCaptureStatus status;
            status.isRunning = true;
            status.access = ActivityCaptureAccess::available;
            status.lastError = StorageProblems::sentence(c.cause);
            f.store->timeline().publishActivityCaptureStatus(status);
            f.settle();
            ASSERT_EQ(f.view->surfaceState().kind, K::recording);
            const QString whole = hardware ? f.view->wingTitle() : f.view->mainTitle();
            EXPECT_TRUE(whole.startsWith(QStringLiteral("未保存"))) << whole.toStdString();
            EXPECT_EQ(f.widget->compactTitle(), whole) << "cut to " << f.widget->compactTitle().toStdString();
            EXPECT_EQ(f.view->accessibilityText(), StorageProblems::sentence(c.cause));
        }
    }
    EXPECT_FALSE(StorageProblems::reason(StorageProblemCause::readOnlyFolder).contains(QStringLiteral("文件是")));
    for (const bool kept : { true, false }) {
        const QString said = SingleInstanceChannel::noAnswerMessage(kept);
        EXPECT_TRUE(said.contains(QStringLiteral("没有响应"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("did not answer"))) << said.toStdString();
    }
    for (const bool hadAddress : { false, true }) {
        const QString said = ProfileLock::heldElsewhereMessage(hadAddress);
        EXPECT_TRUE(said.contains(QStringLiteral("另一个会话中运行"))) << said.toStdString();
        EXPECT_EQ(said.contains(QStringLiteral("pallamo:// 地址没有送达")), hadAddress) << said.toStdString();
    }
}

TEST(NotchSurfacePanelsTest, ClocksTickAtTheirCadenceAndTheGlintOnlyWhereItShows)
{
    struct Case {
        const char* name;
        bool hardware;
        std::function<void(NotchSurfaceFixture&)> prepare;
        int clock; // 0: no clock
        bool glint;
    };
    const std::vector<Case> cases {
        { "recording pill", false, [](NotchSurfaceFixture&) {}, 60000, false },
        { "recording housing", true, [](NotchSurfaceFixture&) {}, 0, true },
        { "focus housing", true, [](NotchSurfaceFixture& f) { f.startPlainFocus(); }, 1000, false },
        { "focus pill", false, [](NotchSurfaceFixture& f) { f.startPlainFocus(); }, 1000, false },
        { "break housing", true, [](NotchSurfaceFixture& f) { f.store->focus().startManualBreak(f.now); }, 0, true },
        { "paused tracking pill", false, [](NotchSurfaceFixture& f) { f.store->timeline().toggleTrackingFromMenuBar(); }, 0, false },
        { "reduced motion", true, [](NotchSurfaceFixture& f) { f.reduceMotion = true; }, 0, false },
    };
    for (const Case& c : cases) {
        NotchSurfaceFixture f(c.hardware);
        c.prepare(f);
        f.settle();
        f.view->evaluate();
        ASSERT_EQ(f.view->presentation(), P::compact) << c.name;
        EXPECT_EQ(f.widget->clockInterval(), c.clock) << c.name;
        EXPECT_EQ(f.widget->isClockTicking(), c.clock != 0) << c.name;
        EXPECT_EQ(f.widget->isMotionRunning(), c.glint) << c.name;
        if (c.glint)
            EXPECT_EQ(f.widget->motionInterval(), 42) << c.name;
    }
    // Hidden, nothing runs.
    NotchSurfaceFixture f;
    f.widget->hide();
    EXPECT_FALSE(f.widget->isMotionRunning());
    EXPECT_FALSE(f.widget->isClockTicking());
}
// The ripple's lowest point, where the light must show while it spreads and not at rest.
TEST(NotchSurfacePanelsTest, TheLightRipplesBelowTheClock)
{
    const QSize size(680, 330);
    const QPointF origin(340, 10);
    const auto alphaAt = [&](const NotchReminderLightPhase& phase) {
        const QImage light = NotchPainting::reminderLight(size, origin, phase);
        const double radius = size.width() * phase.progress * 1.12 + 8;
        const double scale = double(light.width()) / size.width();
        return qAlpha(light.pixel(int(origin.x() * scale), int((origin.y() + radius) * scale)));
    };
    EXPECT_GT(alphaAt(NotchReminderLightPhase::at(1.0)), 20);
    EXPECT_EQ(alphaAt(NotchReminderLightPhase::still()), 0);
    // The pill's attention clock is where the light starts.
    NotchSurfaceFixture f(false);
    f.startPlainFocus();
    f.remind();
    f.settle(500);
    const QRectF clock = f.widget->reminderClockRect();
    ASSERT_FALSE(clock.isEmpty());
    EXPECT_GT(clock.top(), f.view->compactSurfaceHeight());
}

// The controls the other cases leave out, each judged by what it leaves in the store.
TEST(NotchSurfacePanelsTest, EveryOtherControlActsThroughTheStore)
{
    struct Case {
        const char* name;
        std::function<void(NotchSurfaceFixture&)> prepare;
        bool hover;
        QString button;
        std::function<bool(NotchSurfaceFixture&)> happened;
    };
    const auto noteRequested = [](NotchSurfaceFixture& f) {
        const auto& request = f.store->globalCaptureRequest();
        return request && std::holds_alternative<GlobalCaptureRequest::TimeBlockNote>(request->value);
    };
    const auto recordingBlock = [](NotchSurfaceFixture& f) {
        f.addBlock(f.now.addSecs(-600), std::nullopt, TimeBlockState::recording);
    };
    const std::vector<Case> cases {
        { "create task", [](NotchSurfaceFixture&) {}, true, QStringLiteral("创建任务"),
            [](NotchSurfaceFixture& f) {
                const auto& request = f.store->globalCaptureRequest();
                return request && std::holds_alternative<GlobalCaptureRequest::Todo>(request->value);
            } },
        { "footer note", recordingBlock, true, QStringLiteral("随手记"), noteRequested },
        { "focus note",
            [recordingBlock](NotchSurfaceFixture& f) {
                recordingBlock(f);
                f.startPlainFocus();
            },
            true, QStringLiteral("随手记"), noteRequested },
        { "receipt to the focus page",
            [](NotchSurfaceFixture& f) {
                f.store->focus().startFocusFromMenuBar();
                f.settle();
            },
            false, QStringLiteral("去专注界面"),
            [](NotchSurfaceFixture& f) {
                return f.store->selectedSection() == ShellSection::focus && f.activations == 1
                    && f.view->surfaceState().kind == K::focusActive;
            } },
        { "review to the focus page",
            [](NotchSurfaceFixture& f) {
                f.startPlainFocus();
                f.store->focus().endFocus(f.now);
            },
            false, QStringLiteral("查看本次专注"),
            [](NotchSurfaceFixture& f) { return f.store->selectedSection() == ShellSection::focus && f.activations == 1; } },
        { "review done",
            [](NotchSurfaceFixture& f) {
                f.startPlainFocus();
                f.store->focus().endFocus(f.now);
            },
            false, QStringLiteral("好的"), [](NotchSurfaceFixture& f) { return !f.store->focus().pendingFocusCompletionSessionID(); } },
        { "ignore the item",
            [](NotchSurfaceFixture& f) {
                f.startPlainFocus();
                f.remind();
            },
            false, QStringLiteral("忽略此项"),
            [](NotchSurfaceFixture& f) {
                const auto& resolution = f.store->focus().focusAttentionReminderResolution();
                return !f.store->focus().pendingFocusAttentionReminder() && resolution
                    && resolution->action == FocusAttentionReminderResolution::Action::ignoreItem;
            } },
        { "end the break", [](NotchSurfaceFixture& f) { f.store->focus().startManualBreak(f.now.addSecs(-60)); }, true,
            QStringLiteral("结束休息"), [](NotchSurfaceFixture& f) { return !f.store->focus().manualBreak(f.now.addSecs(1)); } },
        { "pick no project",
            [](NotchSurfaceFixture& f) {
                f.store->focus().startFocusFromMenuBar();
                f.settle();
                f.view->toggleProjectDropdown();
            },
            false, QStringLiteral("不选择"),
            [](NotchSurfaceFixture& f) { return f.view->receiptWasTouched() && !f.view->isProjectDropdownExpanded(); } },
    };
    for (const Case& c : cases) {
        NotchSurfaceFixture f;
        c.prepare(f);
        f.settle();
        if (c.hover)
            f.hover();
        QAbstractButton* b = f.widget->button(c.button);
        ASSERT_NE(b, nullptr) << c.name;
        b->click();
        f.settle();
        EXPECT_TRUE(c.happened(f)) << c.name;
    }
}

// A tick whose save fails leaves the todo as stored and the store says so.
TEST(NotchSurfacePanelsTest, ATodoWhoseSaveFailsKeepsItsState)
{
    NotchSurfaceFixture f;
    const QUuid core = f.addTodo(QStringLiteral("写完季度复盘"), DayPlanDestination::core);
    f.hover();
    ASSERT_EQ(f.widget->todoRows().size(), 1);
    {
        // Another writer breaks the table under the store.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(f.folder.filePath(QStringLiteral("pallamo.sqlite")).toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE action_todos", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    NotchTodoRow* row = f.widget->todoRows().front();
    QTest::mouseClick(row, Qt::LeftButton, {}, row->completionRect().center());
    f.settle();
    const auto& todos = f.store->dayPlan().actionTodos();
    const auto it = std::find_if(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == core; });
    ASSERT_NE(it, todos.end());
    EXPECT_EQ(it->state, ActionTodoState::open);
    EXPECT_EQ(f.store->persistenceState().kind, PersistenceState::Kind::saveFailed);
    EXPECT_EQ(f.widget->todoRows().front()->completionToolTip(), QStringLiteral("完成 Todo"));
}

// The surface's border, as the widget paints it over its shadow: at a scale of 1 on the one row
// inside the edge, at 2 centred on it (one device pixel out, one in), compact and open, on both
// placements.
TEST(NotchSurfacePanelsTest, TheSurfacesBorderLiesOnItsEdgeAtBothScales)
{
    struct Row {
        qreal scale;
        std::vector<int> lit, clear; // device pixels from the edge, inward positive
    };
    const std::vector<Row> rows { { 1, { 0 }, { -1, 1 } }, { 2, { -1, 0 }, { -2, 1 } } };
    for (const bool hardware : { true, false })
        for (const bool expanded : { false, true }) {
            NotchSurfaceFixture f(hardware);
            if (expanded)
                f.hover();
            ASSERT_EQ(f.view->presentation() != P::compact, expanded);
            const QRectF shape = NotchShapes::motionMask(f.widget->surfaceRect(), expanded ? f.view->shellProgress() : 0,
                f.view->compactSurfaceSize())
                                     .boundingRect();
            for (const Row& row : rows) {
                SCOPED_TRACE(testing::Message() << "hardware " << hardware << ", expanded " << expanded << ", scale "
                                                << row.scale);
                const QImage shot = renderedAt(f.widget.get(), row.scale);
                // Along the left edge's straight part (the top corners are square) and the bottom's
                // middle; each pixel against the fill well inside and the shadow well outside.
                const int y = int((shape.top() + 4) * row.scale);
                const int left = int(std::lround(shape.left() * row.scale));
                const int x = int(shape.center().x() * row.scale);
                const int bottom = int(std::lround(shape.bottom() * row.scale)) - 1;
                const auto atLeft = [&](int d) { return shot.pixelColor(left + d, y).red(); };
                const auto atBottom = [&](int d) { return shot.pixelColor(x, bottom - d).red(); };
                for (const auto& [edge, at] : { std::pair { "left", std::function<int(int)>(atLeft) },
                         std::pair { "bottom", std::function<int(int)>(atBottom) } }) {
                    const int fill = at(3), shadow = at(-3);
                    for (int d : row.lit)
                        EXPECT_GE(at(d), std::max(fill, shadow) + 6) << edge << " edge, pixel " << d;
                    for (int d : row.clear)
                        EXPECT_LE(at(d), (d < 0 ? shadow : fill) + 2) << edge << " edge, pixel " << d;
                }
            }
        }
}
