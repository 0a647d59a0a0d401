#include "ui/drawer/DrawerStoreFixture.h"
#include "ui/FocusRingPixels.h"
#include "ui/OutlinePixels.h"
#include "ui/ShadowBelowPixels.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/online/reports/DailyHandoffReportRunner.h"
#include "app/online/reports/ReportClientTransport.h"
#include "support/FinishAnimations.h"
#include "support/StripBrightness.h"
#include "support/HeldDailyHandoffReports.h"
#include "support/LoopbackHttpServer.h"
#include "support/TabChain.h"

#include "ui/TypingSupport.h"
#include "core/Json.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "app/shell/GlobalRightContextRailPreference.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/dailyclose/DailyHandoffControls.h"
#include "ui/dailyclose/DailyHandoffReceiptView.h"
#include "ui/dailyclose/DailyHandoffSourceLocatorView.h"
#include "app/dailyclose/DailyHandoffSourceOpening.h"
#include "ui/controls/TopEdgeReveal.h"
#include "ui/dailyclose/DailyHandoffReportSections.h"
#include "ui/dailyclose/DailyHandoffTomorrowQueue.h"
#include "ui/dailyclose/DailyHandoffView.h"
#include "ui/dailyclose/DailyHandoffWritingFields.h"
#include "ui/style/ReflectionWritingDocumentLayout.h"
#include "ui/dailyclose/DailyReviewFactsView.h"
#include "ui/dayplan/DayPlanContextView.h"
#include "ui/dayplan/DayPlanSourceCard.h"
#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/drawer/DetailDrawerStoreActions.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/GlobalRightContextView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/ShadowUnderlay.h"
#include "app/dailyclose/DailyCloseStore.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QGraphicsOpacityEffect>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextLayout>
#include <QVariantAnimation>

#include "ui/controls/OverlayScrollBar.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {


class DailyHandoffViewTest : public ::testing::Test, protected DrawerStoreFixture {
protected:
    void SetUp() override
    {
        now = at(21, 30);
        store = makeStore();
        loadToday(*store);
        auto flow = store->timeline().todayFlow();
        const auto add = [&](const QString& title, int h, int m, int eh, int em) {
            TimeBlock b;
            b.id = QUuid::createUuid();
            b.title = title;
            b.startAt = at(h, m);
            b.endAt = at(eh, em);
            b.state = TimeBlockState::confirmed;
            flow.blocks.push_back(b);
            return b.id;
        };
        writingBlock = add(QStringLiteral("写接口文档"), 14, 0, 15, 35);
        add(QStringLiteral("评审设计稿"), 11, 0, 12, 10);
        store->timeline().setTodayFlow(flow);
        store->dailyClose().setDailyHandoffReportRunner(held.runner());
        // The page's transitions end at once unless a test asks for full motion.
        ReducedMotion::setOverride(true);
    }
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }

    // Brings every running transition of the page to its end.
    static void finishMotions(QWidget* root)
    {
        for (int pass = 0; pass < 3; ++pass) {
            for (auto* motion : root->findChildren<QVariantAnimation*>(QStringLiteral("dailyHandoffMotion")))
                if (motion->state() == QAbstractAnimation::Running)
                    motion->setCurrentTime(motion->duration());
            QApplication::processEvents();
        }
    }

    QString dayKey(int offset) const { return ActionFeedbackCalendar::dayKey(at(12, 0).addDays(offset), calendar()); }

    // The online report asked for and answered: one main advance with its source block.
    void answerWithOneJudgedStatement()
    {
        store->dailyClose().retryDailyHandoffReport(now, calendar());
        DailyHandoffReport judged;
        judged.candidateJudgment = DailyHandoffReportSection { QStringLiteral("写完主体"), QStringLiteral("接口文档写完了主体部分"), { writingBlock }, {} };
        held.answer(DailyHandoffReportComponent::mainAdvance, judged);
        held.answer(DailyHandoffReportComponent::reflections, DailyHandoffReport {});
        held.answer(DailyHandoffReportComponent::tomorrowEntry, DailyHandoffReport {});
    }

    // The first two owners Tab goes through from the report's scroll area: `part` of the
    // report ("part"), the writing column beside it ("writing") or anything else ("other").
    std::vector<std::string> firstTabOwnersOfTheReport(DailyHandoffView& view, QWidget* part)
    {
        auto* writing = view.findChild<QWidget*>(QStringLiteral("dailyHandoffWritingScroll"));
        auto owners = tabOwnersAfter(view.findChild<QWidget*>(QStringLiteral("dailyHandoffReportScroll")),
            [&](QWidget* stop) -> std::string {
                return holds(part, stop)        ? "part"
                    : holds(writing, stop)      ? "writing"
                    : holds(view.facts(), stop) ? ""
                                                : "other";
            });
        owners.resize(std::min<std::size_t>(owners.size(), 2));
        return owners;
    }

    // The shell shown with the daily close begun: its composing page.
    DailyHandoffView* composingPageIn(AppShellView& shell)
    {
        shell.resize(1440, 900);
        shell.show();
        DetailDrawerStoreActions::beginDailyHandoff(store->dailyClose(), now, calendar());
        QApplication::processEvents();
        return qobject_cast<DailyHandoffView*>(shell.currentPage());
    }

    ActionTodo todo(const QString& title, int dayOffset = 0, ActionTodoState state = ActionTodoState::open)
    {
        ActionTodo t;
        t.id = QUuid::createUuid();
        t.title = title;
        t.state = state;
        t.address = ActionTodoAddress::day(dayKey(dayOffset));
        t.createdAt = t.updatedAt = t.stateChangedAt = at(8, int(store->dayPlan().actionTodos().size()));
        store->actionFeedbackRepository()->saveActionTodo(t);
        store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
        return t;
    }

    void begin() { store->dailyClose().beginDailyHandoff(now, calendar()); }

    void editDraft(const std::function<void(DailyCloseDraft&)>& change)
    {
        auto draft = *store->dailyClose().dailyHandoffDraft();
        change(draft);
        store->dailyClose().setDailyHandoffDraft(draft);
    }

    std::unique_ptr<DailyHandoffView> page(DailyHandoffView::Options options = {})
    {
        if (!options.dragCleanup)
            options.dragCleanup = DayPlanDragCleanup { [this](int ms, std::function<void()> step) { scheduled.push_back({ ms, std::move(step) }); },
                [this] { return buttonsDown; } };
        auto view = std::make_unique<DailyHandoffView>(*store, std::move(options));
        view->resize(1440, 900);
        view->show();
        QApplication::processEvents();
        return view;
    }

    void rawSQL(const QString& script)
    {
        LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        database.executeBatch(script);
    }

    std::vector<QUuid> taskIDs() const
    {
        std::vector<QUuid> ids;
        for (const auto& entry : store->dailyClose().dailyHandoffDraft()->additionalTodos)
            ids.push_back(entry.id);
        return ids;
    }

    // Replaces the composer's title the way a user types it.
    static void retitle(DayPlanQuickComposer* quick, const QString& text)
    {
        quick->titleField()->selectAll();
        QTest::keyClick(quick->titleField(), Qt::Key_Backspace);
        typeText(quick->titleField(), text);
    }

    static std::vector<QString> labelTexts(QWidget* root)
    {
        std::vector<QString> texts;
        for (auto* label : root->findChildren<QLabel*>())
            if (!label->isHidden())
                texts.push_back(label->text());
        return texts;
    }
    static bool shows(QWidget* root, const QString& text)
    {
        const auto texts = labelTexts(root);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    std::unique_ptr<AppStore> store;
    HeldReports held;
    QUuid writingBlock;
    std::vector<std::pair<int, std::function<void()>>> scheduled;
    bool buttonsDown = false;
};

TEST_F(DailyHandoffViewTest, TheShellShowsThePageWhileComposingAndTheReceiptAfterTheSave)
{
    AppShellView shell(*store, ShellPages::standard());
    DailyHandoffView* page = composingPageIn(shell);
    ASSERT_TRUE(page);
    QToolButton* back = page->header()->findChild<QToolButton*>(QStringLiteral("dailyReviewBack"));
    EXPECT_EQ(back->toolTip(), QStringLiteral("返回日概览"));
    // The header's line lies over its bottom edge: the row is centred in the whole 72.
    ASSERT_EQ(page->header()->height(), 72);
    EXPECT_EQ(back->mapTo(page->header(), QPoint(0, 0)).y(), (72 - back->height()) / 2);
    {
        const QImage shown = page->header()->grab().toImage();
        EXPECT_GT(shown.pixelColor(2, 71).lightness(), shown.pixelColor(2, 70).lightness()) << "the line on the last row";
    }

    // The companion's "open report" raises the counter; the page scrolls once a report exists.
    shell.raiseDailyReviewReportRevealRequest();
    EXPECT_EQ(page->handledReportRevealRequest(), 0);
    store->dailyClose().retryDailyHandoffReport(now, calendar());
    DailyHandoffReport report;
    report.candidateJudgment = DailyHandoffReportSection { QStringLiteral("写完主体"), QStringLiteral("接口文档写完了主体部分"), { writingBlock }, {} };
    held.answer(DailyHandoffReportComponent::mainAdvance, report);
    EXPECT_EQ(page->handledReportRevealRequest(), 0); // the arrival alone does not scroll
    shell.raiseDailyReviewReportRevealRequest();
    EXPECT_EQ(page->handledReportRevealRequest(), 2);

    QTest::mouseClick(page->completeButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::savedReceipt);
    EXPECT_TRUE(qobject_cast<DailyHandoffReceiptView*>(shell.currentPage()));

    store->dailyClose().reopenDailyHandoff(now, calendar());
    QApplication::processEvents();
    page = qobject_cast<DailyHandoffView*>(shell.currentPage());
    ASSERT_TRUE(page);
    page->header()->findChild<QToolButton*>(QStringLiteral("dailyReviewBack"))->click();
    QApplication::processEvents();
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::hidden);
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);

    // A composer destination set on the shell opens the next page's composer, once.
    shell.setInitialDailyReviewComposerDestination(DayPlanDestination::core);
    DetailDrawerStoreActions::beginDailyHandoff(store->dailyClose(), now, calendar());
    QApplication::processEvents();
    page = qobject_cast<DailyHandoffView*>(shell.currentPage());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->composer().isPresented);
    EXPECT_EQ(page->composer().draft.destination, DayPlanDestination::core);
    EXPECT_FALSE(shell.takeInitialDailyReviewComposerDestination());
}

TEST_F(DailyHandoffViewTest, TheRailCollapsesAndExpandsWithoutMovingThePagesState)
{
    begin();
    auto view = page();
    EXPECT_TRUE(view->isRightContextCollapsed());
    EXPECT_EQ(view->reviewSurface()->width(), 1440 - 52);
    EXPECT_EQ(view->writingColumn()->width(), 430);
    view->collapsedRail()->collapseButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(view->isRightContextCollapsed());
    EXPECT_EQ(view->reviewSurface()->width(), 1440 - 392);
    // The panel's own collapse button folds the page's rail again.
    view->contextView()->frame()->rail()->collapseButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(view->isRightContextCollapsed());
    EXPECT_EQ(view->reviewSurface()->width(), 1440 - 52);
    // The collapsed rail's source buttons choose the shared planning source.
    const auto items = GlobalRightContextPolicy::dayPlanItems();
    view->collapsedRail()->sourceButton(items.back().source)->click();
    EXPECT_EQ(GlobalRightContextPolicy::sourceName(store->dayPlan().planningContextSource()), items.back().source);

    DailyHandoffView::Options closed;
    closed.allowsPlanning = false;
    auto readOnly = page(std::move(closed));
    EXPECT_FALSE(readOnly->queue()->isEnabled());
    EXPECT_FALSE(readOnly->collapsedRail()->isEnabled());
}

TEST_F(DailyHandoffViewTest, TheOpenedPanelReadsAndChangesTomorrowsPlanNotTheDayPlan)
{
    const auto open = todo(QStringLiteral("今天留下的"));
    todo(QStringLiteral("前天留下的"), -2);
    begin();
    auto view = page();
    view->collapsedRail()->collapseButton()->click();
    QApplication::processEvents();
    auto* panel = view->contextView();
    const auto card = [&]() -> DayPlanSourceCard* {
        QApplication::processEvents();
        for (auto* c : panel->sourceContent()->findChildren<DayPlanSourceCard*>())
            if (c->inputs().todo.id == open.id)
                return c;
        return nullptr;
    };

    store->dayPlan().setPlanningContextSource(DayPlanContextSource::todos);
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->planButton()->toolTip(), QStringLiteral("加入任务"));
    card()->planButton()->click();
    EXPECT_TRUE(store->dailyClose().isDailyReviewTodoSelected(open.id));
    EXPECT_EQ(taskIDs(), std::vector { open.id });
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().contains(open.id));
    EXPECT_EQ(card()->planButton()->toolTip(), QStringLiteral("移出今天"));
    card()->planButton()->click();
    EXPECT_FALSE(store->dailyClose().isDailyReviewTodoSelected(open.id));
    EXPECT_TRUE(taskIDs().empty());

    // The overview counts tomorrow's core and tasks of the close.
    store->dailyClose().createDailyReviewTodo(QStringLiteral("明天核心"), std::nullopt, DayPlanDestination::core, 0);
    store->dailyClose().addDailyReviewTodo(open.id, DayPlanDestination::task, 0);
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::overview);
    QApplication::processEvents();
    auto texts = labelTexts(panel->sourceContent());
    ASSERT_GE(texts.size(), 4U);
    EXPECT_EQ(std::vector(texts.begin(), texts.begin() + 4),
        (std::vector<QString> { QStringLiteral("核心任务"), QStringLiteral("1"), QStringLiteral("任务"), QStringLiteral("1") }));

    // Last night's handoff offers no leftovers of earlier days during the close.
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::handoff);
    QApplication::processEvents();
    EXPECT_TRUE(shows(panel->sourceContent(), QStringLiteral("昨晚没有留下可用的 Todo")));
    EXPECT_FALSE(shows(panel->sourceContent(), QStringLiteral("遗留任务")));

    // Giving a todo up takes it out of the close too.
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::todos);
    ASSERT_TRUE(card());
    card()->dropButton()->click();
    EXPECT_FALSE(store->dailyClose().isDailyReviewTodoSelected(open.id));
    const auto given = std::find_if(store->dayPlan().actionTodos().begin(), store->dayPlan().actionTodos().end(), [&](const auto& t) { return t.id == open.id; });
    ASSERT_NE(given, store->dayPlan().actionTodos().end());
    EXPECT_EQ(given->state, ActionTodoState::dropped);
}

TEST_F(DailyHandoffViewTest, WritingFieldsWriteTheDraftAndFollowItUnlessAnInputMethodComposes)
{
    begin();
    auto view = page();
    auto* progress = view->writingFields()->progressField();
    EXPECT_FALSE(progress->promptLabel()->isHidden());
    progress->editor()->setFocus();
    typeText(progress->editor(), QStringLiteral("写完 "));
    QApplication::processEvents();
    EXPECT_TRUE(progress->promptLabel()->isHidden());
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->progressDecision, DailyProgressDecision::makeText(QStringLiteral("写完 ")));
    typeText(view->writingFields()->signalField()->editor(), QStringLiteral("顺"));
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->signalText, QStringLiteral("顺"));

    // Erased: still a text decision, with an empty text.
    progress->editor()->selectAll();
    QTest::keyClick(progress->editor(), Qt::Key_Backspace);
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->progressDecision, DailyProgressDecision::makeText(QString()));

    // A change from elsewhere reaches the field, the caret pulled inside the shorter text.
    editDraft([](DailyCloseDraft& d) { d.progressDecision = DailyProgressDecision::makeText(QStringLiteral("一二三四五")); });
    EXPECT_EQ(progress->editor()->toPlainText(), QStringLiteral("一二三四五"));
    QTextCursor cursor = progress->editor()->textCursor();
    cursor.setPosition(5);
    progress->editor()->setTextCursor(cursor);
    editDraft([](DailyCloseDraft& d) { d.progressDecision = DailyProgressDecision::makeText(QStringLiteral("一二")); });
    EXPECT_EQ(progress->editor()->textCursor().position(), 2);

    // Not while an input method composes.
    QInputMethodEvent preedit(QStringLiteral("zh"), {});
    QApplication::sendEvent(progress->editor(), &preedit);
    editDraft([](DailyCloseDraft& d) { d.progressDecision = DailyProgressDecision::makeText(QStringLiteral("别处")); });
    EXPECT_FALSE(progress->editor()->toPlainText().startsWith(QStringLiteral("别处")));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(progress->editor(), &commit);
    EXPECT_FALSE(progress->editor()->isComposing());

    // Pasted rich text arrives plain.
    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>粗</b>"));
    rich.setText(QStringLiteral("粗"));
    progress->editor()->insertFromMimeData(&rich);
    EXPECT_FALSE(progress->editor()->toHtml().contains(QStringLiteral("font-weight:700")));

    // No draft: typing is not kept and the prompt comes back.
    store->dailyClose().cancelDailyHandoff();
    EXPECT_TRUE(progress->editor()->toPlainText().isEmpty());
    progress->editor()->clearFocus();
    typeText(progress->editor(), QStringLiteral("丢"));
    QApplication::processEvents();
    EXPECT_TRUE(progress->editor()->toPlainText().isEmpty());
    EXPECT_FALSE(progress->promptLabel()->isHidden());
}

// A writing longer than its field scrolls under the overlay indicator, shown by scrolling,
// never Qt's own bar with its arrows.
TEST_F(DailyHandoffViewTest, ALongWritingScrollsUnderTheOverlayIndicator)
{
    begin();
    auto view = page();
    view->resize(1200, 900);
    view->show();
    auto* editor = view->writingFields()->progressField()->editor();
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("第 %1 行").arg(i);
    editDraft([&](DailyCloseDraft& d) { d.progressDecision = DailyProgressDecision::makeText(lines.join(QLatin1Char('\n'))); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->verticalScrollBar()->maximum() > 0; })) << "the text overflows";
    EXPECT_FALSE(editor->verticalScrollBar()->isVisible()) << "Qt's own bar";
    auto* indicator = editor->findChild<OverlayScrollBar*>();
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isShown()) << "nothing scrolled yet";
    const QPoint middle = editor->viewport()->rect().center();
    QWheelEvent wheel(middle, editor->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor->viewport(), &wheel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator->isShown(); })) << "scrolling shows the indicator";
    EXPECT_GT(editor->verticalScrollBar()->value(), 0);
}

// Tab, Ctrl+Tab and Shift+Tab move between the writing fields and on; none of them types a
// tab into the text, so the draft saved in the database holds only what was written.
TEST_F(DailyHandoffViewTest, TabMovesFocusOutOfTheWritingFieldsAndNeverIntoTheDraft)
{
    begin();
    auto view = page();
    view->activateWindow();
    auto* progress = view->writingFields()->progressField()->editor();
    auto* signal = view->writingFields()->signalField()->editor();
    EXPECT_TRUE(progress->tabChangesFocus());
    EXPECT_TRUE(signal->tabChangesFocus());
    progress->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(progress->hasFocus());
    typeText(progress, QStringLiteral("写完"));

    struct Case {
        const char* name;
        QWidget* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c : { Case { "Tab", progress, Qt::Key_Tab, Qt::NoModifier },
             Case { "Ctrl+Tab", progress, Qt::Key_Tab, Qt::ControlModifier },
             Case { "Shift+Tab", signal, Qt::Key_Backtab, Qt::ShiftModifier },
             Case { "Ctrl+Shift+Tab", signal, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier } }) {
        SCOPED_TRACE(c.name);
        c.from->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(c.from->hasFocus());
        QTest::keyClick(c.from, c.key, c.modifiers);
        EXPECT_FALSE(c.from->hasFocus());
    }
    typeText(signal, QStringLiteral("顺"));
    signal->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(signal, Qt::Key_Tab);

    EXPECT_EQ(progress->toPlainText(), QStringLiteral("写完"));
    EXPECT_EQ(signal->toPlainText(), QStringLiteral("顺"));
    const auto stored = openRepository()->loadDailyReviewDraft(store->dailyClose().dailyHandoffDraft()->localDateKey);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->progressDecision);
    EXPECT_EQ(stored->progressDecision->text, QStringLiteral("写完"));
    EXPECT_EQ(stored->signalText, QStringLiteral("顺"));
}

TEST_F(DailyHandoffViewTest, TheComposerCreatesAndRenamesTomorrowsItems)
{
    const auto stored = todo(QStringLiteral("约设计评审"), 1);
    begin();
    auto view = page();
    auto* quick = view->quickComposer();

    view->queue()->addButton(DayPlanDestination::core)->click();
    ASSERT_TRUE(view->composer().isPresented);
    EXPECT_EQ(quick->draft().destination, DayPlanDestination::core);
    EXPECT_FALSE(quick->coreSegment()->isHidden());
    EXPECT_EQ(quick->geometry().topLeft(), DailyHandoffLayout::composerOrigin(1440 - 52));
    // Blank: nothing is written and the composer stays.
    retitle(quick, QStringLiteral("   "));
    QTest::mouseClick(quick->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(view->composer().isPresented);
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft()->tomorrowDecision);
    retitle(quick, QStringLiteral("  写方案 "));
    QTest::mouseClick(quick->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(view->composer().isPresented);
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->tomorrowDecision, DailyCloseTomorrowDecision::newTodo(QStringLiteral("写方案"), std::nullopt));

    // A task goes after the tasks shown.
    store->dailyClose().addDailyReviewTodo(stored.id, DayPlanDestination::task, 0);
    view->queue()->addButton(DayPlanDestination::task)->click();
    retitle(quick, QStringLiteral("回邮件"));
    QTest::keyClick(quick->titleField(), Qt::Key_Return);
    ASSERT_EQ(store->dailyClose().dailyHandoffDraft()->additionalTodos.size(), 2U);
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->additionalTodos[1].title, QStringLiteral("回邮件"));

    // Editing the new core renames the decision; the destination switch is hidden.
    view->queue()->coreCard()->editButton()->click();
    EXPECT_EQ(view->editingItemID(), store->dailyClose().dailyHandoffDraft()->reviewID);
    EXPECT_TRUE(quick->coreSegment()->isHidden() || !quick->coreSegment()->isVisible());
    retitle(quick, QStringLiteral("写方案二"));
    QTest::mouseClick(quick->saveButton(), Qt::LeftButton);
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->tomorrowDecision->title, QStringLiteral("写方案二"));

    // Editing a stored todo renames it in the todo list and leaves the queue as it is.
    auto cards = view->queue()->taskCards();
    ASSERT_EQ(cards.size(), 2U);
    cards[0]->editButton()->click();
    retitle(quick, QStringLiteral(" 约评审 "));
    QTest::mouseClick(quick->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(view->composer().isPresented);
    const auto renamed = std::find_if(store->dayPlan().actionTodos().begin(), store->dayPlan().actionTodos().end(), [&](const auto& t) { return t.id == stored.id; });
    EXPECT_EQ(renamed->title, QStringLiteral("约评审"));
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->additionalTodos.size(), 2U);

    // A rename the store could not keep leaves the editor open with the typed text.
    rawSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON action_todos BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    view->openSourceTodoEditor(*renamed);
    EXPECT_EQ(view->composer().draft.destination, DayPlanDestination::task);
    retitle(quick, QStringLiteral("再改"));
    QTest::mouseClick(quick->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(view->composer().isPresented);
    EXPECT_EQ(quick->titleField()->text(), QStringLiteral("再改"));

    // Escape closes; a second Escape does nothing; the scrim closes too.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->composer().isPresented);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->composer().isPresented);
    view->openComposer(DayPlanDestination::task);
    QTest::keyClick(quick->titleField(), Qt::Key_Escape); // from the focused title too
    EXPECT_FALSE(view->composer().isPresented);
    view->openComposer(DayPlanDestination::task);
    QTest::mouseClick(view->scrim(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(view->composer().isPresented);
    EXPECT_TRUE(view->scrim()->isHidden());

    // A vanished draft item leaves the editor open.
    view->openEditor(DailyReviewDraftItem { DailyReviewDraftItem::New { QUuid::createUuid(), QStringLiteral("x"), std::nullopt } },
        DayPlanDestination::task);
    QTest::mouseClick(quick->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(view->composer().isPresented);
}

TEST_F(DailyHandoffViewTest, CardsRemoveTheirItemAndTheCountsFollowTheDraft)
{
    const auto a = todo(QStringLiteral("A"), 1);
    const auto gone = todo(QStringLiteral("完成了"), 1);
    begin();
    store->dailyClose().createDailyReviewTodo(QStringLiteral("新核心"), std::nullopt, DayPlanDestination::core, 0);
    store->dailyClose().addDailyReviewTodo(a.id, DayPlanDestination::task, 0);
    store->dailyClose().addDailyReviewTodo(gone.id, DayPlanDestination::task, 1);
    store->dailyClose().createDailyReviewTodo(QStringLiteral("新任务"), std::nullopt, DayPlanDestination::task, 2);
    store->actionFeedbackRepository()->saveActionTodo([&] {
        auto t = gone;
        t.state = ActionTodoState::completed;
        return t;
    }());
    store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
    auto view = page();
    auto* queue = view->queue();
    EXPECT_EQ(queue->coreCount()->text(), QStringLiteral("1"));
    EXPECT_EQ(queue->taskCount()->text(), QStringLiteral("2")); // the completed todo is hidden
    EXPECT_EQ(queue->coreCard()->height(), 84);
    EXPECT_EQ(queue->taskCards()[0]->height(), 70);
    EXPECT_EQ(queue->taskCards()[0]->detailLabel()->text(), QStringLiteral("未分配"));
    // The new core cannot be dragged; a click still edits.
    EXPECT_FALSE(queue->coreCard()->inputs().beginDrag);

    queue->coreCard()->removeButton()->click();
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft()->tomorrowDecision);
    EXPECT_EQ(queue->coreCount()->text(), QStringLiteral("0"));
    queue->taskCards()[1]->removeButton()->click(); // the new task: only its entry
    EXPECT_EQ(taskIDs(), (std::vector { a.id, gone.id }));
    queue->taskCards()[0]->removeButton()->click(); // a stored todo: through the store
    EXPECT_EQ(taskIDs(), std::vector { gone.id });
    EXPECT_FALSE(queue->emptyState()->isHidden());
    EXPECT_EQ(queue->taskCount()->text(), QStringLiteral("0"));

    // Demoting a new core: it becomes the first task under a new id, in one write.
    store->dailyClose().createDailyReviewTodo(QStringLiteral("再核心"), std::nullopt, DayPlanDestination::core, 0);
    const QUuid reviewID = store->dailyClose().dailyHandoffDraft()->reviewID;
    int writes = 0;
    QObject::connect(&store->dailyClose(), &DailyCloseStore::dailyHandoffDraftChanged, [&] { ++writes; });
    view->demoteCore(*queue->coreItem());
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft()->tomorrowDecision);
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->additionalTodos.front().title, QStringLiteral("再核心"));
    EXPECT_NE(store->dailyClose().dailyHandoffDraft()->additionalTodos.front().id, reviewID);
}

TEST_F(DailyHandoffViewTest, TasksAreDraggedInPlaceByRowsAndSystemDragsLandWhereThePointerIs)
{
    std::vector<ActionTodo> todos;
    for (const auto* title : { "0", "1", "2", "3", "4" })
        todos.push_back(todo(QString::fromLatin1(title), 1));
    const auto core = todo(QStringLiteral("core"), 1);
    begin();
    store->dailyClose().addDailyReviewTodo(core.id, DayPlanDestination::core, 0);
    for (const auto& t : todos)
        store->dailyClose().addDailyReviewTodo(t.id, DayPlanDestination::task, DailyCloseStore::dailyReviewQueueEnd);
    auto view = page();
    const auto id = [&](int i) { return todos[i].id; };

    struct Case {
        int index;
        double dy;
        std::optional<DayPlanDragTarget> target;
    };
    for (const Case& c : { Case { 0, -30, std::nullopt }, Case { 0, -159, std::nullopt }, Case { 0, -160, DayPlanDragTarget::core() },
             Case { 1, -239, DayPlanDragTarget::task(0) }, Case { 1, -240, DayPlanDragTarget::core() },
             Case { 2, 100, DayPlanDragTarget::task(3) }, Case { 2, 1000, DayPlanDragTarget::task(4) },
             Case { 3, -120, DayPlanDragTarget::task(1) }, Case { 3, 40, DayPlanDragTarget::task(4) } }) {
        SCOPED_TRACE(c.dy);
        view->dragStep(id(c.index), c.dy);
        EXPECT_EQ(view->dragTarget(), c.target);
    }
    view->performDrop(); // 3 to the end
    EXPECT_EQ(taskIDs(), (std::vector { id(0), id(1), id(2), id(4), id(3) }));
    EXPECT_FALSE(view->draggingTodoID());

    // By the mouse on the card: a small pull is a click, a long one moves the card.
    const auto drag = [](QWidget* card, double dy) {
        QWidget* area = static_cast<DayPlanTaskCard*>(card)->editButton();
        const QPointF start(20, 20);
        // The pointer's screen position does not follow the cards as the queue lays out again.
        const QPointF origin = area->mapToGlobal(start) - start;
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, origin + at, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(area, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPointF(0, dy / 2), Qt::LeftButton);
        send(QEvent::MouseMove, start + QPointF(0, dy), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPointF(0, dy), Qt::NoButton);
    };
    drag(view->queue()->taskCards()[0], -170);
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->tomorrowDecision, DailyCloseTomorrowDecision::todo(id(0)));
    EXPECT_EQ(taskIDs().back(), core.id); // the previous core goes to the end
    drag(view->queue()->taskCards()[0], 3);
    EXPECT_TRUE(view->composer().isPresented); // a click: the editor
    view->closeComposer();

    // While dragging, the card is faint and a placeholder shows where it lands.
    view->dragStep(id(1), 100);
    EXPECT_TRUE(view->queue()->taskCards()[0]->isDragging());
    EXPECT_EQ(view->queue()->rowIDs()[2], QStringLiteral("placeholder-1"));
    view->setDragTarget(std::nullopt);
    view->performDrop();

    // System drag of the core: the payload is the upper-case id; only our own drags count.
    const QUuid coreID = id(0);
    std::unique_ptr<QMimeData> payload(view->beginDrag(coreID));
    EXPECT_EQ(payload->text(), Json::uuidText(coreID));
    EXPECT_EQ(payload->text(), payload->text().toUpper());
    auto* queue = view->queue();
    // Nested layouts settle one level per turn.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(queue->acceptsDrop(nullptr, payload.get()));
    EXPECT_TRUE(queue->acceptsDrop(queue, payload.get()));
    auto* first = queue->taskCards()[0];
    const QPoint firstTop = first->mapTo(queue, QPoint(20, 0));
    EXPECT_EQ(queue->dropTargetAt(firstTop + QPoint(0, 50)), DayPlanDragTarget::task(1));
    EXPECT_EQ(queue->dropTargetAt(firstTop + QPoint(0, 20)), DayPlanDragTarget::task(0));
    auto* last = queue->taskCards().back();
    EXPECT_EQ(queue->dropTargetAt(last->mapTo(queue, QPoint(20, last->height() + 15))), DayPlanDragTarget::task(5));
    const QPoint overCore = queue->coreCard()->mapTo(queue, QPoint(20, 20));
    view->setDragTarget(queue->dropTargetAt(overCore));
    EXPECT_FALSE(queue->showsCorePlaceholder()); // the core over itself
    view->setDragTarget(queue->dropTargetAt(firstTop + QPoint(0, 50)));
    view->performDrop();
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft()->tomorrowDecision);
    EXPECT_EQ(taskIDs()[1], coreID);

    // The watcher: released outside every zone, the state is cleared 80 ms after the buttons
    // are up, and never before 240 ms.
    scheduled.clear();
    buttonsDown = true;
    payload.reset(view->beginDrag(id(2)));
    view->setDragTarget(DayPlanDragTarget::core());
    ASSERT_EQ(scheduled.size(), 1U);
    EXPECT_EQ(scheduled[0].first, 160);
    auto step = std::move(scheduled[0].second);
    scheduled.clear();
    step();
    ASSERT_EQ(scheduled.size(), 1U);
    EXPECT_EQ(scheduled[0].first, 60); // still held
    buttonsDown = false;
    step = std::move(scheduled[0].second);
    scheduled.clear();
    step();
    ASSERT_EQ(scheduled.size(), 1U);
    EXPECT_EQ(scheduled[0].first, 80);
    EXPECT_TRUE(view->draggingTodoID());
    EXPECT_TRUE(queue->showsCorePlaceholder());
    scheduled[0].second();
    EXPECT_FALSE(view->draggingTodoID());
    EXPECT_FALSE(view->dragTarget());
    EXPECT_FALSE(queue->showsCorePlaceholder());

    // A finished drag's watcher leaves a newer drag alone.
    scheduled.clear();
    payload.reset(view->beginDrag(id(3)));
    auto older = std::move(scheduled[0].second);
    payload.reset(view->beginDrag(id(4)));
    older();
    ASSERT_GE(scheduled.size(), 2U);
    scheduled.back().second();
    EXPECT_EQ(view->draggingTodoID(), id(4));
}

TEST_F(DailyHandoffViewTest, TodoAndHabitRowsActThroughTheStore)
{
    const auto open = todo(QStringLiteral("写周报"));
    const auto done = todo(QStringLiteral("<b>已做</b>"), 0, ActionTodoState::completed);
    todo(QStringLiteral("明天的"), 1);
    begin();
    auto view = page();
    auto* report = view->facts()->todoReport();
    EXPECT_EQ(report->countLabel()->text(), QStringLiteral("完成 1 · 未完成 1"));
    EXPECT_FALSE(report->showsHabits());
    EXPECT_FALSE(report->tomorrowButton(done.id));
    ASSERT_TRUE(report->tomorrowButton(open.id));
    EXPECT_EQ(report->tomorrowButton(open.id)->toolTip(), QStringLiteral("加入明天的任务"));
    report->tomorrowButton(open.id)->click();
    EXPECT_EQ(taskIDs(), std::vector { open.id });
    EXPECT_TRUE(report->showsTomorrowTag(open.id));
    EXPECT_EQ(report->tomorrowButton(open.id)->toolTip(), QStringLiteral("从明天的任务中移除"));
    EXPECT_EQ(view->queue()->taskCount()->text(), QStringLiteral("1"));
    report->tomorrowButton(open.id)->click();
    EXPECT_TRUE(taskIDs().empty());

    // Completing a chosen todo takes it off tomorrow.
    report->tomorrowButton(open.id)->click();
    report->completionBox(open.id)->click();
    EXPECT_TRUE(taskIDs().empty());
    EXPECT_EQ(report->countLabel()->text(), QStringLiteral("完成 2 · 未完成 0"));
    EXPECT_EQ(report->completionBox(open.id)->toolTip(), QStringLiteral("重新打开 Todo"));
    report->completionBox(open.id)->click();
    EXPECT_EQ(report->countLabel()->text(), QStringLiteral("完成 1 · 未完成 1"));
    for (auto* label : report->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);

    // A habit occurrence of the day: one row that toggles.
    auto habit = todo(QStringLiteral("跑步"));
    habit.recurrence = ActionTodoRecurrenceSnapshot {};
    store->actionFeedbackRepository()->saveActionTodo(habit);
    store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
    ASSERT_TRUE(report->showsHabits());
    ASSERT_TRUE(report->habitRow(habit.id));
    EXPECT_EQ(report->habitRow(habit.id)->toolTip(), QStringLiteral("标记为已完成"));
    report->habitRow(habit.id)->click();
    EXPECT_EQ(report->habitRow(habit.id)->toolTip(), QStringLiteral("标记为未完成"));
    EXPECT_EQ(report->countLabel()->text(), QStringLiteral("完成 1 · 未完成 1")); // habits are not todos here

    // The row is the one control: nothing inside it takes the keyboard, and the keyboard's
    // ring shows on it, over its surface.
    QAbstractButton* row = report->habitRow(habit.id);
    for (QWidget* inside : row->findChildren<QWidget*>())
        EXPECT_EQ(inside->focusPolicy(), Qt::NoFocus) << inside->metaObject()->className();
    const auto ringPixels = [&] { return focusRingPixels(row); };
    row->clearFocus();
    EXPECT_EQ(ringPixels(), 0);
    row->setFocus(Qt::TabFocusReason);
    // The report is taller than its page: the row is pictured where the page shows it.
    for (QWidget* up = row->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(row, 0, FocusRing::outset + 1);
            break;
        }
    EXPECT_GE(ringPixels(), row->width()) << "no ring on the habit row";
}

// The report's outlined surfaces stroke their line on their edge: at a scale of 2 its outer
// device pixel lies beside the surface, a step brighter than the soft shadow around it.
TEST_F(DailyHandoffViewTest, TheReportsOutlinesLieOnTheirEdgesAtAScaleOfTwo)
{
    todo(QStringLiteral("写周报"));
    auto habit = todo(QStringLiteral("跑步"));
    habit.recurrence = ActionTodoRecurrenceSnapshot {};
    store->actionFeedbackRepository()->saveActionTodo(habit);
    begin();
    store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
    auto view = page();
    store->dailyClose().retryDailyHandoffReport(now, calendar());
    auto* facts = view->facts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return facts->aiReport()->isVisible() && facts->aiReport()->height() > 40; }));
    auto* report = facts->todoReport();
    ASSERT_TRUE(report->habitRow(habit.id));
    QWidget* todoRow = report->findChild<QWidget*>(QStringLiteral("todoReportRow"));
    ASSERT_TRUE(todoRow);
    ASSERT_FALSE(facts->aiReport()->isHidden());
    // The whole scroll content, with the layer its shadows are painted on.
    QScrollArea* area = nullptr;
    for (QWidget* w = facts; w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(area && area->widget());
    QWidget* top = area->widget();
    ASSERT_TRUE(top->isAncestorOf(ShadowUnderlay::surfaceOf(todoRow)));
    // Without a window background, twice (an outlined control finds its ancestor as it paints):
    // the line's soft white stands apart from the dark shadow.
    QImage shot(top->size() * 2, QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(2);
    for (int pass = 0; pass < 2; ++pass) {
        shot.fill(Qt::transparent);
        top->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const std::pair<const char*, QWidget*> surfaces[] = {
        { "a todo row", todoRow },
        { "a habit row", report->habitRow(habit.id) },
        { "the online report", facts->aiReport() },
    };
    for (const auto& [name, surface] : surfaces) {
        const QPoint left = surface->mapTo(top, QPoint(0, surface->height() / 2)) * 2;
        // Premultiplied red: the white line's, none of the shadow's.
        const auto white = [&](int dx) { return qRed(shot.pixel(left + QPoint(dx, 0))); };
        EXPECT_GT(white(-1), white(-3) + 4) << name << ": no outer half beside the left edge";
    }
}

TEST_F(DailyHandoffViewTest, TabReachesRowsAndCardsMadeAfterThePageWhereTheyStand)
{
    const auto first = todo(QStringLiteral("写周报"));
    begin();
    auto view = page();
    const auto later = todo(QStringLiteral("回邮件")); // its row is made after the page
    QApplication::processEvents();
    auto* report = view->facts()->todoReport();
    ASSERT_TRUE(report->completionBox(later.id));
    EXPECT_EQ(firstTabOwnersOfTheReport(*view, report), (std::vector<std::string> { "part", "writing" }))
        << "the report's rows before the writing column beside it";

    // Tomorrow's cards, made after the page too, each under its section's add button.
    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(later.id, DayPlanDestination::core, DailyCloseStore::dailyReviewQueueEnd));
    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(first.id, DayPlanDestination::task, DailyCloseStore::dailyReviewQueueEnd));
    QApplication::processEvents();
    DailyHandoffTomorrowQueue* queue = view->queue();
    ASSERT_TRUE(queue->coreCard());
    ASSERT_EQ(queue->taskCards().size(), 1u);
    auto queueOwners
        = tabOwnersAfter(queue->addButton(DayPlanDestination::core), [&](QWidget* stop) -> std::string {
              return holds(queue->coreCard(), stop)                    ? "core card"
                  : stop == queue->addButton(DayPlanDestination::task) ? "add task"
                  : holds(queue->taskCards()[0], stop)                 ? "task card"
                                                                       : "other";
          });
    queueOwners.resize(std::min<std::size_t>(queueOwners.size(), 4));
    EXPECT_EQ(queueOwners, (std::vector<std::string> { "core card", "add task", "task card", "other" }));
}

TEST_F(DailyHandoffViewTest, TabGoesFromTheReceiptsColumnIntoItsRebuiltContent)
{
    AppShellView shell(*store, ShellPages::standard());
    DailyHandoffView* page = composingPageIn(shell);
    ASSERT_TRUE(page);
    QTest::mouseClick(page->completeButton(), Qt::LeftButton);
    QApplication::processEvents();
    auto* receipt = qobject_cast<DailyHandoffReceiptView*>(shell.currentPage());
    ASSERT_TRUE(receipt);
    auto* later = new QPushButton(QStringLiteral("later"), &shell); // made after the receipt
    later->show();

    todo(QStringLiteral("回邮件")); // rebuilds the receipt's column
    QApplication::processEvents();
    auto* column = receipt->findChild<QScrollArea*>(QStringLiteral("receiptColumn"));
    ASSERT_TRUE(column);
    auto* reopen = receipt->findChild<QWidget*>(QStringLiteral("reopenDailyHandoff"));
    ASSERT_TRUE(reopen);
    const auto owners = tabOwnersAfter(column, [&](QWidget* stop) -> std::string {
        return holds(column->widget(), stop) ? "column" : stop == later ? "later" : "other";
    });
    ASSERT_GE(owners.size(), 2u);
    EXPECT_EQ(owners.front(), "column") << "the rebuilt content first, not the widgets made after it";
    const auto stops = tabStopsAfter(column);
    EXPECT_NE(std::find(stops.begin(), stops.end(), reopen), stops.end());
}

TEST_F(DailyHandoffViewTest, TabReachesTheArrivedReportWhereItStandsBeforeTheWriting)
{
    begin();
    auto view = page();
    answerWithOneJudgedStatement();
    QApplication::processEvents();
    auto* ai = view->facts()->aiReport();
    ASSERT_EQ(ai->locateButtons().size(), 1U);
    EXPECT_EQ(firstTabOwnersOfTheReport(*view, ai), (std::vector<std::string> { "part", "writing" }))
        << "the report's statements before the writing column beside it";
}

TEST_F(DailyHandoffViewTest, AReportStatementOpensTheLocatorOnItsSources)
{
    begin();
    DailyHandoffView::Options options;
    options.makeSourceLocator = [](AppStore& s, QWidget* parent) -> QWidget* { return new DailyHandoffSourceLocatorView(s, parent); };
    auto view = page(std::move(options));
    answerWithOneJudgedStatement();
    auto* ai = view->facts()->aiReport();
    ASSERT_EQ(ai->locateButtons().size(), 1U) << "only statements with sources offer it";
    EXPECT_FALSE(view->sourceLocator());
    QTest::mouseClick(ai->locateButtons().front(), Qt::LeftButton);
    ASSERT_TRUE(store->dailyClose().dailyHandoffSource());
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->sourceLabel, QStringLiteral("Ivra · 主要推进"));
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->sourceText, QStringLiteral("接口文档写完了主体部分"));
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->sourceBlockIDs, std::vector<QUuid> { writingBlock });
    QApplication::processEvents();
    EXPECT_TRUE(view->sourceLocator());

    // Without a close being composed there is no trip to open.
    store->dailyClose().closeDailyHandoffSourceLocator();
    store->dailyClose().setDailyHandoffRoute(DailyHandoffRoute::hidden);
    store->dailyClose().openDailyHandoffSource(DailyHandoffSourceOpening::forReport(DailyHandoffReportComponent::mainAdvance, 0,
        QStringLiteral("x"), { writingBlock }));
    EXPECT_FALSE(store->dailyClose().dailyHandoffSource());
}

TEST_F(DailyHandoffViewTest, TheOnlineReportShowsItsStateRetriesAndAdopts)
{
    const auto proposed = todo(QStringLiteral("补错误码"), 1);
    begin();
    auto view = page();
    auto* ai = view->facts()->aiReport();
    using C = DailyHandoffReportComponent;
    store->dailyClose().retryDailyHandoffReport(now, calendar());
    ASSERT_FALSE(ai->isHidden());
    for (const auto component : { C::mainAdvance, C::reflections, C::tomorrowEntry }) {
        ASSERT_TRUE(ai->statusLabel(component));
        EXPECT_EQ(ai->statusLabel(component)->text(), QStringLiteral("正在梳理这一部分。"));
        EXPECT_FALSE(ai->retryButton(component)->isEnabled());
    }
    EXPECT_EQ(ai->retryButton(C::reflections)->toolTip(), QStringLiteral("重新生成Ivra 的看法"));

    DailyHandoffReport judged;
    judged.candidateJudgment = DailyHandoffReportSection { QStringLiteral("写完主体"), QStringLiteral("  接口文档写完了主体部分\n"), { writingBlock }, {} };
    held.answer(C::mainAdvance, judged);
    DailyHandoffReport next;
    next.continuations = { DailyHandoffContinuation { QStringLiteral("从错误码开始"), QStringLiteral("<a href=x>它最接近完成</a>"), {}, {}, proposed.id } };
    held.answer(C::tomorrowEntry, next);
    held.answer(C::reflections, ReportClientError::http(503));
    EXPECT_FALSE(ai->statusLabel(C::mainAdvance));
    EXPECT_EQ(ai->statusLabel(C::reflections)->text(), QStringLiteral("这一部分暂时没有生成。"));
    EXPECT_TRUE(ai->retryButton(C::reflections)->isEnabled());
    EXPECT_TRUE(shows(ai, QStringLiteral("依据时间块 · 14:00-15:35 · 写接口文档")));
    EXPECT_TRUE(shows(ai, QStringLiteral("<a href=x>它最接近完成</a>")));
    for (auto* label : ai->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);

    ASSERT_TRUE(ai->adoptProgressButton());
    // Plain buttons are their label alone: no room of their own above or below the line.
    const int line = QFontMetrics(DrawerPainting::font(AppUIFontSize::caption, QFont::Medium)).height();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ai->adoptProgressButton()->height() == line; }))
        << ai->adoptProgressButton()->height() << " high, its line " << line;
    ai->adoptProgressButton()->click();
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->progressDecision, DailyProgressDecision::makeText(QStringLiteral("接口文档写完了主体部分")));
    EXPECT_EQ(view->writingFields()->progressField()->editor()->toPlainText(), QStringLiteral("接口文档写完了主体部分"));
    ASSERT_EQ(ai->adoptTodoButtons().size(), 1U);
    ai->adoptTodoButtons()[0]->click();
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->tomorrowDecision, DailyCloseTomorrowDecision::todo(proposed.id));
    EXPECT_TRUE(ai->adoptTodoButtons().empty()); // now chosen

    ai->retryButton(C::reflections)->click();
    EXPECT_EQ(ai->statusLabel(C::reflections)->text(), QStringLiteral("正在梳理这一部分。"));
    EXPECT_FALSE(ai->retryButton(C::reflections)->isEnabled());
    held.answer(C::reflections, DailyHandoffReport {});
    ASSERT_TRUE(ai->statusLabel(C::reflections));
    EXPECT_EQ(ai->statusLabel(C::reflections)->text(), QStringLiteral("这次没有形成想补充的看法。"));

    // Several sources: a summary that opens the list.
    DailyHandoffReport many;
    many.reflections = { DailyHandoffReportSection { QStringLiteral("a"), QString(), store->timeline().todayFlow().blocks.size() > 1
            ? std::vector { store->timeline().todayFlow().blocks[0].id, store->timeline().todayFlow().blocks[1].id } : std::vector<QUuid> {}, {} } };
    ai->retryButton(C::reflections)->click();
    held.answer(C::reflections, many);
    const auto references = ai->sourceReferences();
    const auto grouped = std::find_if(references.begin(), references.end(), [](auto* r) { return r->disclosure(); });
    ASSERT_NE(grouped, references.end());
    EXPECT_EQ((*grouped)->disclosure()->accessibleName(), QStringLiteral("展开 依据时间块 · 2 段"));
    EXPECT_TRUE((*grouped)->reveal()->isHidden());
    (*grouped)->disclosure()->click();
    EXPECT_FALSE((*grouped)->reveal()->isHidden());
    EXPECT_EQ((*grouped)->disclosure()->accessibleName(), QStringLiteral("收起 依据时间块 · 2 段"));
}

TEST_F(DailyHandoffViewTest, TheSaveBarSaysWhenTheDayWasNotPutAway)
{
    const auto core = todo(QStringLiteral("核心"), 1);
    auto view = page();
    // No draft: nothing to save and nothing queued.
    EXPECT_FALSE(view->completeButton()->isEnabled());
    EXPECT_EQ(view->queue()->coreCount()->text(), QStringLiteral("0"));
    EXPECT_EQ(view->queue()->taskCount()->text(), QStringLiteral("0"));
    EXPECT_FALSE(view->queue()->emptyState()->isHidden());
    begin();
    EXPECT_TRUE(view->completeButton()->isEnabled());
    EXPECT_TRUE(view->saveWarning()->isHidden());

    // A failed write: the warning, the draft and its text kept.
    editDraft([](DailyCloseDraft& d) { d.signalText = QStringLiteral("留着"); });
    rawSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON daily_reviews BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    QTest::mouseClick(view->completeButton(), Qt::LeftButton);
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    EXPECT_FALSE(view->saveWarning()->isHidden());
    EXPECT_EQ(view->saveWarning()->text(), QStringLiteral("这次保存没有完成"));
    EXPECT_EQ(view->writingFields()->signalField()->editor()->toPlainText(), QStringLiteral("留着"));
    EXPECT_TRUE(view->completeButton()->isEnabled());
    rawSQL(QStringLiteral("DROP TRIGGER refuse;"));

    // A core completed elsewhere: the store refuses while the button is enabled.
    store->dailyClose().addDailyReviewTodo(core.id, DayPlanDestination::core, 0);
    store->setPersistenceState(PersistenceState::active());
    EXPECT_TRUE(view->saveWarning()->isHidden());
    auto finished = core;
    finished.state = ActionTodoState::completed;
    store->actionFeedbackRepository()->saveActionTodo(finished);
    store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
    EXPECT_FALSE(view->queue()->coreCard());
    ASSERT_TRUE(view->completeButton()->isEnabled());
    QTest::mouseClick(view->completeButton(), Qt::LeftButton);
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    EXPECT_FALSE(view->saveWarning()->isHidden());
    editDraft([](DailyCloseDraft& d) { d.tomorrowDecision.reset(); });
    EXPECT_TRUE(view->saveWarning()->isHidden());

    // The page may forbid completion, or replace it.
    int replaced = 0;
    DailyHandoffView::Options forbidding;
    forbidding.allowsCompletion = false;
    EXPECT_FALSE(page(std::move(forbidding))->completeButton()->isEnabled());
    DailyHandoffView::Options replacing;
    replacing.onComplete = [&] { ++replaced; };
    auto other = page(std::move(replacing));
    QTest::mouseClick(other->completeButton(), Qt::LeftButton);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
}

TEST_F(DailyHandoffViewTest, TheLocatorLayerShowsOnlyOverThePage)
{
    begin();
    DailyHandoffView::Options options;
    options.makeSourceLocator = [](AppStore&, QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName(QStringLiteral("locator"));
        return w;
    };
    auto view = page(std::move(options));
    EXPECT_FALSE(view->sourceLocator());
    DailyHandoffSourceState source;
    source.phase = DailyHandoffSourceState::Phase::fullZedeRivi;
    store->dailyClose().setDailyHandoffSource(source);
    EXPECT_FALSE(view->sourceLocator());
    source.phase = DailyHandoffSourceState::Phase::overlay;
    store->dailyClose().setDailyHandoffSource(source);
    ASSERT_TRUE(view->sourceLocator());
    const int main = 1440 - 52;
    EXPECT_EQ(view->sourceLocator()->geometry(), QRect(0, 72, main - 430, 900 - 72));
    store->dailyClose().setDailyHandoffSource(std::nullopt);
    EXPECT_FALSE(view->sourceLocator());
    // Without a factory there is no layer at all.
    auto plain = page();
    store->dailyClose().setDailyHandoffSource(source);
    EXPECT_FALSE(plain->sourceLocator());
}


// Escape ends the source trip wherever the keyboard is on the page under the locator: in the
// locator, in a writing field, on the page itself and in the open composer's title.
TEST_F(DailyHandoffViewTest, EscapeEndsTheSourceTripFromAnywhereOnThePage)
{
    // The first shell's guide is behind this user, so it holds no keyboard of its own.
    store->userDefaults().setValue(QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), true);
    AppShellView shell(*store, ShellPages::standard());
    DailyHandoffView* page = composingPageIn(shell);
    ASSERT_NE(page, nullptr);
    shell.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell));
    const auto openTrip = [&] {
        store->dailyClose().openDailyHandoffSource(DailyHandoffSourceOpening::forReport(
            DailyHandoffReportComponent::mainAdvance, 0, QStringLiteral("接口文档写完了主体部分"), { writingBlock }));
        QApplication::processEvents();
        return page->sourceLocator();
    };
    struct Case {
        const char* where;
        std::function<QWidget*()> holder;
    };
    const std::vector<Case> cases {
        { "the locator", [&] { return page->sourceLocator()->findChild<QWidget*>(QStringLiteral("dailyHandoffSourceOpenFull")); } },
        { "a writing field", [&] { return static_cast<QWidget*>(page->findChild<DailyReviewWritingTextEdit*>()); } },
        { "the page", [&] { return static_cast<QWidget*>(page); } },
        { "the composer's title", [&] {
             page->openComposer(DayPlanDestination::task);
             QApplication::processEvents();
             return static_cast<QWidget*>(page->quickComposer()->titleField());
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(openTrip());
        QWidget* holder = c.holder();
        ASSERT_NE(holder, nullptr);
        holder->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), holder);
        QTest::keyClick(holder, Qt::Key_Escape);
        EXPECT_FALSE(store->dailyClose().dailyHandoffSource());
        QApplication::processEvents();
        EXPECT_FALSE(page->sourceLocator());
    }
    // The trip ended, Escape is the composer's again.
    ASSERT_TRUE(page->composer().isPresented);
    QTest::keyClick(page->quickComposer()->titleField(), Qt::Key_Escape);
    EXPECT_FALSE(page->composer().isPresented);
}

// The report service as a loopback fake: each component's answer echoes its request's
// identity; the main advance carries a judgment.
class LoopbackDailyReportClient final : public DailyHandoffReportClient {
public:
    explicit LoopbackDailyReportClient(QUrl endpoint)
        : m_configuration { std::move(endpoint), QStringLiteral("test-token"), 45, false }
        , m_transport(m_configuration, [] { return static_cast<AccountAccessTokenProviding*>(nullptr); }, &m_network)
    {
    }
    const OnlineClientConfiguration& configuration() const override { return m_configuration; }
    const ReportClientTransport* transport() const override { return &m_transport; }

private:
    QNetworkAccessManager m_network;
    OnlineClientConfiguration m_configuration;
    ReportClientTransport m_transport;
};

LoopbackHttpServer::Answer reportAnswer(const LoopbackHttpServer::Request& request)
{
    const QJsonObject asked = QJsonDocument::fromJson(request.body).object();
    QJsonObject root;
    for (const auto* key : { "requestId", "generationBatchId", "component" })
        root.insert(QLatin1String(key), asked.value(QLatin1String(key)));
    root.insert(QStringLiteral("source"), QStringLiteral("onlineAI"));
    root.insert(QStringLiteral("provenance"),
        QJsonObject { { QStringLiteral("routeVersion"), DailyHandoffReportResponse::expectedRouteVersion },
            { QStringLiteral("modelVersion"), QStringLiteral("fake") } });
    if (asked.value(QStringLiteral("component")).toString() == QStringLiteral("mainAdvance"))
        root.insert(QStringLiteral("candidateJudgment"),
            QJsonObject { { QStringLiteral("headline"), QStringLiteral("文档成形") }, { QStringLiteral("body"), QStringLiteral(" 接口文档可以评审了 ") } });
    return LoopbackHttpServer::Answer::json(200, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

TEST_F(DailyHandoffViewTest, AWholeCloseFromTheDrawerThroughARestartToTheReceipt)
{
    LoopbackHttpServer service;
    const QString path = QStringLiteral("/v1/daily-handoff/reports");
    service.setResponder("POST", path, reportAnswer);
    const auto client = std::make_shared<LoopbackDailyReportClient>(service.url(path));
    const auto weekly = todo(QStringLiteral("写周报"));
    QUuid reviewID;
    {
        store->dailyClose().setDailyHandoffReportRunner(dailyHandoffReportRunner(client));
        AppShellView shell(*store, ShellPages::standard());
        shell.resize(1440, 900);
        shell.show();
        DetailDrawerStoreActions::beginDailyHandoff(store->dailyClose(), now, calendar());
        QApplication::processEvents();
        auto* view = qobject_cast<DailyHandoffView*>(shell.currentPage());
        ASSERT_TRUE(view);
        reviewID = store->dailyClose().dailyHandoffDraft()->reviewID;

        typeText(view->writingFields()->signalField()->editor(), QStringLiteral("下午最顺"));
        typeText(view->writingFields()->progressField()->editor(), QStringLiteral("写了一半"));
        // The companion's invocation asks for the report; the main advance is adopted.
        store->dailyClose().retryDailyHandoffReport(now, calendar());
        auto* ai = view->facts()->aiReport();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ai->adoptProgressButton() != nullptr; }, 20000));
        ai->adoptProgressButton()->click();
        EXPECT_EQ(view->writingFields()->progressField()->editor()->toPlainText(), QStringLiteral("接口文档可以评审了"));
        EXPECT_EQ(service.requestsTo(path).size(), 3U);

        // A new core from the composer, then today's todo onto tomorrow's tasks, then dragged
        // to the core.
        view->queue()->addButton(DayPlanDestination::core)->click();
        retitle(view->quickComposer(), QStringLiteral("写方案"));
        QTest::mouseClick(view->quickComposer()->saveButton(), Qt::LeftButton);
        view->facts()->todoReport()->tomorrowButton(weekly.id)->click();
        ASSERT_EQ(view->queue()->taskCards().size(), 1U);
        view->dragStep(weekly.id, -170);
        view->performDrop();
        EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->tomorrowDecision, DailyCloseTomorrowDecision::todo(weekly.id));
    }
    store.reset();

    // Restarted: the draft is where it was left.
    store = makeStore();
    loadToday(*store);
    AppShellView shell(*store, ShellPages::standard());
    shell.resize(1440, 900);
    shell.show();
    store->selectShellSection(ShellSection::dailyShutdown, now, calendar());
    QApplication::processEvents();
    auto* view = qobject_cast<DailyHandoffView*>(shell.currentPage());
    ASSERT_TRUE(view);
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->reviewID, reviewID);
    EXPECT_EQ(view->writingFields()->progressField()->editor()->toPlainText(), QStringLiteral("接口文档可以评审了"));
    EXPECT_EQ(view->writingFields()->signalField()->editor()->toPlainText(), QStringLiteral("下午最顺"));
    ASSERT_TRUE(view->queue()->coreCard());
    EXPECT_EQ(view->queue()->coreCard()->inputs().todo.id, weekly.id);
    ASSERT_EQ(view->queue()->taskCards().size(), 1U);
    EXPECT_EQ(view->queue()->taskCards()[0]->inputs().todo.title, QStringLiteral("写方案"));

    QTest::mouseClick(view->completeButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::savedReceipt);
    EXPECT_TRUE(qobject_cast<DailyHandoffReceiptView*>(shell.currentPage()));
    const auto& review = store->dailyClose().currentDailyReview();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->tomorrowDecision, DailyTomorrowDecision::todo(weekly.id));
    ASSERT_EQ(review->additionalTodoIDs.size(), 1U);
    const auto stored = store->actionFeedbackRepository()->loadActionTodos();
    const auto find = [&](const QUuid& id) { return std::find_if(stored.begin(), stored.end(), [&](const ActionTodo& t) { return t.id == id; }); };
    ASSERT_NE(find(review->additionalTodoIDs[0]), stored.end());
    EXPECT_EQ(find(review->additionalTodoIDs[0])->title, QStringLiteral("写方案"));
    EXPECT_EQ(find(review->additionalTodoIDs[0])->state, ActionTodoState::open);
    EXPECT_EQ(find(weekly.id)->state, ActionTodoState::open);
}

} // namespace

namespace {

TEST_F(DailyHandoffViewTest, TransitionsRunToTheirEndAndJumpThereUnderReducedMotion)
{
    const auto a = todo(QStringLiteral("a"), 1);
    const auto b = todo(QStringLiteral("b"), 1);
    const auto core = todo(QStringLiteral("core"), 1);
    begin();
    store->dailyClose().addDailyReviewTodo(core.id, DayPlanDestination::core, 0);
    store->dailyClose().addDailyReviewTodo(a.id, DayPlanDestination::task, DailyCloseStore::dailyReviewQueueEnd);
    store->dailyClose().addDailyReviewTodo(b.id, DayPlanDestination::task, DailyCloseStore::dailyReviewQueueEnd);
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced);
        ReducedMotion::setOverride(reduced);
        DailyHandoffView::Options options;
        options.makeSourceLocator = [](AppStore&, QWidget* parent) { return new QWidget(parent); };
        auto view = page(std::move(options));
        const auto opacity = [](QWidget* w) {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
            return effect ? effect->opacity() : 1.0;
        };

        // The composer and its scrim fade in and out; the composer casts its shadow (radius
        // 24, 12 down) while it fades and at rest: the scrim is darker just below it.
        const auto castsShadow = [&] {
            QWidget* quick = view->quickComposer();
            const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const auto [below, beyond] = brightnessBelow(picture, QRect(quick->mapTo(view.get(), QPoint(0, 0)), quick->size()));
            return below < beyond - 3;
        };
        view->openComposer(DayPlanDestination::task);
        EXPECT_TRUE(view->quickComposer()->isVisible());
        if (!reduced) {
            EXPECT_LT(opacity(view->scrim()), 1.0);
            auto* fading = view->quickComposer()->findChild<QVariantAnimation*>(
                QStringLiteral("dailyHandoffMotion"), Qt::FindDirectChildrenOnly);
            ASSERT_NE(fading, nullptr);
            EXPECT_EQ(fading->duration(), 140);
            fading->setCurrentTime(70);
            EXPECT_TRUE(castsShadow()) << "while it fades in";
        }
        finishMotions(view.get());
        EXPECT_EQ(opacity(view->scrim()), 1.0);
        EXPECT_FALSE(view->scrim()->graphicsEffect());
        EXPECT_TRUE(castsShadow()) << "at rest";
        view->closeComposer();
        EXPECT_FALSE(view->composer().isPresented);
        EXPECT_EQ(view->quickComposer()->isVisible(), !reduced); // still fading
        finishMotions(view.get());
        EXPECT_TRUE(view->quickComposer()->isHidden());
        EXPECT_TRUE(view->scrim()->isHidden());

        // The rail slides open: the main column gives way step by step.
        view->setRightContextCollapsed(false);
        EXPECT_EQ(view->reviewSurface()->width(), reduced ? 1440 - 392 : 1440 - 52);
        finishMotions(view.get());
        EXPECT_EQ(view->reviewSurface()->width(), 1440 - 392);
        EXPECT_TRUE(view->contextView()->isVisible());
        EXPECT_FALSE(view->collapsedRail()->isVisible());
        view->setRightContextCollapsed(true);
        finishMotions(view.get());
        EXPECT_EQ(view->reviewSurface()->width(), 1440 - 52);
        EXPECT_FALSE(view->contextView()->isVisible());
        EXPECT_TRUE(view->collapsedRail()->isVisible());

        // Drop placeholders slide open to a card's height and close again.
        view->dragStep(b.id, -80);
        ASSERT_EQ(view->dragTarget(), DayPlanDragTarget::task(0));
        const auto openTask = [&] {
            for (auto* p : view->queue()->findChildren<QWidget*>(QStringLiteral("dayPlanDropPlaceholder")))
                if (!p->isHidden() && p->height() > 0 && p->parentWidget() != view->queue()->findChild<QWidget*>(QStringLiteral("tomorrowCoreSection")))
                    return p->height();
            return 0;
        };
        if (!reduced) {
            EXPECT_LT(openTask(), DailyReviewQueue::taskCardHeight);
        }
        finishMotions(view.get());
        EXPECT_EQ(openTask(), DailyReviewQueue::taskCardHeight);
        // Moving to another row: the old placeholder slides closed while the new one opens.
        const auto shownTaskPlaceholders = [&] {
            int shown = 0;
            for (auto* p : view->queue()->findChildren<QWidget*>(QStringLiteral("dayPlanDropPlaceholder")))
                shown += !p->isHidden() && p->parentWidget() != view->queue()->findChild<QWidget*>(QStringLiteral("tomorrowCoreSection"));
            return shown;
        };
        view->setDragTarget(DayPlanDragTarget::task(1));
        EXPECT_EQ(shownTaskPlaceholders(), reduced ? 1 : 2);
        finishMotions(view.get());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shownTaskPlaceholders(), 1);
        EXPECT_EQ(openTask(), DailyReviewQueue::taskCardHeight);
        view->setDragTarget(DayPlanDragTarget::core());
        EXPECT_TRUE(view->queue()->showsCorePlaceholder());
        finishMotions(view.get());
        auto* coreSection = view->queue()->findChild<QWidget*>(QStringLiteral("tomorrowCoreSection"));
        auto* corePlaceholder = coreSection->findChild<QWidget*>(QStringLiteral("dayPlanDropPlaceholder"));
        ASSERT_TRUE(corePlaceholder);
        EXPECT_EQ(corePlaceholder->height(), DailyReviewQueue::coreCardHeight);
        view->setDragTarget(std::nullopt);
        EXPECT_FALSE(view->queue()->showsCorePlaceholder());
        finishMotions(view.get());
        EXPECT_TRUE(corePlaceholder->isHidden());
        view->performDrop();

        // The source locator moves in from the leading edge and leaves the same way.
        DailyHandoffSourceState source;
        source.phase = DailyHandoffSourceState::Phase::overlay;
        store->dailyClose().setDailyHandoffSource(source);
        ASSERT_TRUE(view->sourceLocator());
        QPointer<QWidget> locator = view->sourceLocator();
        if (!reduced) {
            EXPECT_LT(locator->x(), 0);
        }
        finishMotions(view.get());
        EXPECT_EQ(locator->pos(), QPoint(0, 72));
        EXPECT_EQ(opacity(locator), 1.0);
        store->dailyClose().setDailyHandoffSource(std::nullopt);
        EXPECT_FALSE(view->sourceLocator());
        finishMotions(view.get());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(locator);
    }
}

TEST_F(DailyHandoffViewTest, GroupedSourcesFoldOutWithAFade)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced);
        ReducedMotion::setOverride(reduced);
        DailyHandoffSourceReferences references({ QStringLiteral("09:00-10:00 写文档"), QStringLiteral("11:00-11:30 评审") });
        references.resize(400, 200);
        references.show();
        auto* disclosure = qobject_cast<ShellButton*>(references.findChild<QAbstractButton*>(QStringLiteral("sourceDisclosure")));
        auto* list = references.findChild<QWidget*>(QStringLiteral("sourceReferenceList"));
        ASSERT_TRUE(disclosure && list);
        EXPECT_FALSE(list->isVisible()); // collapsed whenever the view is made
        EXPECT_EQ(disclosure->symbol(), QStringLiteral("chevron.right"));
        EXPECT_TRUE(disclosure->accessibleName().startsWith(QStringLiteral("展开 ")));
        EXPECT_EQ(disclosure->height(), QFontMetrics(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium)).height())
            << "a plain button is its label alone";
        const auto finish = [&] {
            if (QVariantAnimation* running = references.reveal()->animation())
                running->setCurrentTime(running->duration());
            QApplication::processEvents();
        };

        disclosure->click();
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->graphicsEffect() != nullptr, !reduced); // fading in
        finish();
        EXPECT_TRUE(list->isVisible());
        EXPECT_FALSE(list->graphicsEffect());
        EXPECT_EQ(disclosure->symbol(), QStringLiteral("chevron.down"));
        EXPECT_EQ(disclosure->symbolTurn(), 0);
        EXPECT_TRUE(disclosure->accessibleName().startsWith(QStringLiteral("收起 ")));

        disclosure->click();
        EXPECT_EQ(list->isVisible(), !reduced); // fading out
        finish();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(disclosure->symbol(), QStringLiteral("chevron.right"));
        EXPECT_TRUE(disclosure->accessibleName().startsWith(QStringLiteral("展开 ")));
    }
}

TEST_F(DailyHandoffViewTest, ThePlanningPanelOpensExpandedWithoutLabelsAndLeavesTheRailPreference)
{
    // The user folded the day plan's rail earlier.
    GlobalRightContextRailPreference::recordManualChoice(store->userDefaults(), true);
    begin();
    auto view = page();
    view->setRightContextCollapsed(false);
    QApplication::processEvents();
    auto* frame = view->contextView()->frame();
    EXPECT_FALSE(frame->isRailCollapsed());
    // Without labels the panel fits the rail's own width.
    EXPECT_EQ(frame->totalWidth(), 392);
    EXPECT_EQ(view->contextView()->geometry().right() + 1, 1440);
    // Folding it here is not remembered as the user's rail choice...
    GlobalRightContextRailPreference::recordManualChoice(store->userDefaults(), false);
    frame->rail()->collapseButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(view->isRightContextCollapsed());
    EXPECT_FALSE(GlobalRightContextRailPreference::initialCollapsed(store->userDefaults()));
    // ...while the day plan's panel still reads and keeps it.
    GlobalRightContextRailPreference::recordManualChoice(store->userDefaults(), true);
    DayPlanContextInputs inputs;
    inputs.selectedDate = store->timeline().todayFlow().date;
    DayPlanContextView dayPlan(*store, inputs, 400);
    EXPECT_TRUE(dayPlan.frame()->isRailCollapsed());
    dayPlan.frame()->rail()->collapseButton()->click();
    EXPECT_FALSE(GlobalRightContextRailPreference::initialCollapsed(store->userDefaults()));
}

TEST_F(DailyHandoffViewTest, WritingFieldsKeepTheirLineRhythmOnEveryParagraph)
{
    begin();
    auto view = page();
    auto* editor = view->writingFields()->progressField()->editor();
    const auto everyBlockSpaced = [&] {
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            if (format.lineHeightType() != QTextBlockFormat::LineDistanceHeight || format.lineHeight() != 4)
                return false;
        }
        return true;
    };
    editor->setFocus();
    typeText(editor, QStringLiteral("第一行"));
    QTest::keyClick(editor, Qt::Key_Return);
    typeText(editor, QStringLiteral("second"));
    EXPECT_TRUE(everyBlockSpaced());
    QMimeData pasted;
    pasted.setText(QStringLiteral("\n粘贴\n两行"));
    editor->insertFromMimeData(&pasted);
    EXPECT_EQ(editor->document()->blockCount(), 4);
    EXPECT_TRUE(everyBlockSpaced());
    editor->undo();
    EXPECT_EQ(editor->document()->blockCount(), 2);
    EXPECT_TRUE(everyBlockSpaced());
    // A text set from outside (the adopted main advance) keeps the rhythm too.
    DailyHandoffWritingFields::setProgressText(store->dailyClose(), QStringLiteral("甲\n乙"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("甲\n乙"));
    EXPECT_TRUE(everyBlockSpaced());
    // Consecutive lines stand one font line plus the spacing apart.
    const QTextBlock first = editor->document()->begin();
    const QTextBlock second = first.next();
    auto* layout = editor->document()->documentLayout();
    const qreal gap = layout->blockBoundingRect(second).top() - layout->blockBoundingRect(first).top();
    const qreal line = first.layout()->lineAt(0).height();
    EXPECT_GE(gap, line + 3.5);
    EXPECT_LE(gap, line + 4 + QFontMetricsF(editor->document()->defaultFont()).leading() + 0.5);
}

// Each writing field lays every line out by the reflection rule: at least one body line plus
// the spacing, an empty line or one in a smaller font too, its baseline never above the font's;
// the field still paints its text and a click lands on the line under the pointer.
TEST_F(DailyHandoffViewTest, WritingFieldsDrawEveryLineAtLeastAFontLinePlusTheSpacing)
{
    begin();
    auto view = page();
    struct Field {
        const char* name;
        DailyReviewTextField* field;
        std::function<void(const QString&)> set;
    };
    for (const Field& f : { Field { "progress", view->writingFields()->progressField(),
                                [&](const QString& t) { DailyHandoffWritingFields::setProgressText(store->dailyClose(), t); } },
             Field { "signal", view->writingFields()->signalField(),
                 [&](const QString& t) { DailyHandoffWritingFields::setSignalText(store->dailyClose(), t); } } }) {
        SCOPED_TRACE(f.name);
        auto* editor = f.field->editor();
        auto* layout = qobject_cast<ReflectionWritingDocumentLayout*>(editor->document()->documentLayout());
        ASSERT_TRUE(layout);
        const ReflectionWritingLayout& rule = layout->rule();
        f.set(QStringLiteral("第一行\n\n小字\n") + QString(80, QChar(0x5199)));
        ASSERT_EQ(editor->document()->blockCount(), 4);
        QTextCursor small(editor->document()->findBlockByNumber(2));
        small.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat tiny;
        QFont font = editor->document()->defaultFont();
        font.setPixelSize(6);
        tiny.setFont(font);
        small.mergeCharFormat(tiny);
        int lines = 0;
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
            SCOPED_TRACE(block.blockNumber());
            const QTextLayout* text = block.layout();
            ASSERT_GE(text->lineCount(), 1);
            lines += text->lineCount();
            EXPECT_GE(layout->blockBoundingRect(block).height(), text->lineCount() * rule.fixedLineHeight() - 0.01);
            const QTextLine first = text->lineAt(0);
            EXPECT_GE(first.y() + first.ascent(), rule.defaultBaselineOffset() - 0.01);
        }
        EXPECT_GT(lines, 4) << "the long last line wraps";
        EXPECT_GE(layout->documentSize().height(), lines * rule.fixedLineHeight());

        // Painted: the first line's band holds ink.
        editor->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        const QImage image = editor->viewport()->grab().toImage();
        const QRectF band = layout->blockBoundingRect(editor->document()->begin());
        const QColor paper = image.pixelColor(image.width() - 1, image.height() - 1);
        int ink = 0;
        for (int y = int(band.top()); y < std::min(int(band.bottom()), image.height()); ++y)
            for (int x = 0; x < std::min(200, image.width()); ++x)
                ink += std::abs(image.pixelColor(x, y).lightness() - paper.lightness()) > 60;
        EXPECT_GT(ink, 0);

        // A click on the last block's second line puts the caret in that block.
        const QTextBlock last = editor->document()->lastBlock();
        const QTextLine second = last.layout()->lineAt(1);
        editor->moveCursor(QTextCursor::End);
        QApplication::processEvents();
        const QPointF point = layout->blockBoundingRect(last).topLeft()
            + QPointF(10, second.y() + second.height() / 2 - editor->verticalScrollBar()->value());
        ASSERT_TRUE(editor->viewport()->rect().contains(point.toPoint()));
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, point.toPoint());
        EXPECT_EQ(editor->textCursor().blockNumber(), 3);
        EXPECT_GT(editor->textCursor().positionInBlock(), 0);
    }
}

// In a window of the smallest size the page scrolls its writing column: tomorrow's core card
// and every task card keep their whole height, and the last one can be scrolled into view.
TEST_F(DailyHandoffViewTest, AtTheSmallestWindowEveryCardKeepsItsHeight)
{
    const auto core = todo(QStringLiteral("完成接口文档的错误码部分"), 1);
    begin();
    store->dailyClose().addDailyReviewTodo(core.id, DayPlanDestination::core, 0);
    for (int i = 0; i < 4; ++i)
        store->dailyClose().createDailyReviewTodo(QStringLiteral("任务 %1").arg(i + 1), std::nullopt, DayPlanDestination::task, i);
    editDraft([](DailyCloseDraft& d) {
        d.progressDecision = DailyProgressDecision::makeText(QStringLiteral("接口文档写完了主体部分。\n设计稿的两个问题已经确认。\n明天先回信。"));
    });
    AppShellView shell(*store, ShellPages::standard());
    shell.resize(1280, 720);
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    store->selectShellSection(ShellSection::dailyShutdown, now, calendar());
    QApplication::processEvents();
    auto* view = qobject_cast<DailyHandoffView*>(shell.currentPage());
    ASSERT_TRUE(view);
    for (const bool railOpen : { false, true }) {
        view->setRightContextCollapsed(!railOpen);
        finishMotions(view);
        EXPECT_TRUE(finishAnimations(view));
        DailyHandoffTomorrowQueue* queue = view->queue();
        ASSERT_TRUE(queue->coreCard());
        EXPECT_EQ(queue->coreCard()->height(), DailyReviewQueue::coreCardHeight);
        EXPECT_GE(queue->findChild<QWidget*>(QStringLiteral("tomorrowCoreSection"))->height(),
            DailyReviewQueue::coreCardHeight);
        const auto tasks = queue->taskCards();
        ASSERT_EQ(tasks.size(), 4U);
        for (auto* card : tasks)
            EXPECT_EQ(card->height(), DailyReviewQueue::taskCardHeight);
        // Cards do not overlap: each starts below the one before.
        for (std::size_t i = 1; i < tasks.size(); ++i)
            EXPECT_GT(tasks[i]->y(), tasks[i - 1]->geometry().bottom());
        auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("dailyHandoffWritingScroll"));
        ASSERT_TRUE(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
        const QRect lastInViewport(tasks.back()->mapTo(scroll->viewport(), QPoint(0, 0)), tasks.back()->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(lastInViewport)) << railOpen;
        if (const QString out = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !out.isEmpty())
            shell.grab().save(out + (railOpen ? QStringLiteral("/handoff-1280x720-panel.png") : QStringLiteral("/handoff-1280x720.png")));
        scroll->verticalScrollBar()->setValue(0);
    }
}

// Renders the handoff page in its states and checks what each picture shows; writes them when
// PALLAMO_SCREENSHOT_DIR names the folder (scripts/screenshot-handoff sets it).
TEST_F(DailyHandoffViewTest, Screenshots)
{
    const QString out = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(out));
    }
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);

    const auto project = [&](const QString& name, ThemeColorToken color) {
        return Theme { *store->projects().addDirection(name, color, DirectionKind::invest), name, color };
    };
    const Theme platform = project(QStringLiteral("接口平台"), ThemeColorToken::focus);
    const Theme team = project(QStringLiteral("团队沟通"), ThemeColorToken::communication);
    const Theme study = project(QStringLiteral("学习"), ThemeColorToken::research);
    auto flow = store->timeline().todayFlow();
    flow.blocks[0].theme = platform;
    flow.blocks[1].theme = team;
    const auto add = [&](const QString& title, int h, int m, int eh, int em, const Theme& theme) {
        TimeBlock b;
        b.id = QUuid::createUuid();
        b.title = title;
        b.startAt = at(h, m);
        b.endAt = at(eh, em);
        b.state = TimeBlockState::confirmed;
        b.theme = theme;
        flow.blocks.push_back(b);
    };
    add(QStringLiteral("梳理季度目标与指标"), 9, 5, 10, 50, platform);
    add(QStringLiteral("回复邮件"), 16, 0, 16, 40, team);
    add(QStringLiteral("阅读论文"), 19, 30, 20, 45, study);
    flow.themes = { platform, team, study };
    store->timeline().setTodayFlow(flow);
    todo(QStringLiteral("整理评审意见"), 0, ActionTodoState::completed);
    const auto open = todo(QStringLiteral("给设计组回信"));
    auto habit = todo(QStringLiteral("晚间散步"));
    habit.recurrence = ActionTodoRecurrenceSnapshot {};
    store->actionFeedbackRepository()->saveActionTodo(habit);
    store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
    auto core = todo(QStringLiteral("完成接口文档的错误码部分"), 1);
    auto t1 = todo(QStringLiteral("约设计评审"), 1);
    core.projectID = platform.id;
    t1.projectID = team.id;
    for (const auto& t : { core, t1 })
        store->actionFeedbackRepository()->saveActionTodo(t);
    store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
    begin();
    store->dailyClose().addDailyReviewTodo(core.id, DayPlanDestination::core, 0);
    store->dailyClose().addDailyReviewTodo(t1.id, DayPlanDestination::task, 0);
    store->dailyClose().addDailyReviewTodo(open.id, DayPlanDestination::task, 1);
    store->dailyClose().createDailyReviewTodo(QStringLiteral("读完第三章"), std::nullopt, DayPlanDestination::task, 2);
    editDraft([](DailyCloseDraft& d) {
        d.progressDecision = DailyProgressDecision::makeText(QStringLiteral("接口文档写完了主体部分，设计稿的两个问题已经确认。"));
    });

    // The online block alone, over the page's colour.
    const auto saveBlock = [&](QWidget* block, const QString& name, const QStringList& texts) {
        SCOPED_TRACE(name.toStdString());
        DrawerScreenshotSupport::Shot shot;
        shot.image = QImage(block->size(), QImage::Format_ARGB32_Premultiplied);
        shot.image.fill(AppColor::workbench());
        block->render(&shot.image, QPoint(), QRegion(), QWidget::DrawChildren);
        shot.colours = DrawerScreenshotSupport::colours(shot.image);
        DrawerScreenshotSupport::collectTexts(block, shot);
        DrawerScreenshotSupport::expectShows(shot, block->size(), texts);
        if (!out.isEmpty()) {
            EXPECT_TRUE(shot.image.save(out + QStringLiteral("/handoff-") + name + QStringLiteral(".png")));
        }
    };
    // The first shell's guide is behind this user, so its dim layer does not cover the page.
    store->userDefaults().setValue(QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), true);
    AppShellView shell(*store, ShellPages::standard());
    // `width` is the page's own width; the shell adds its sidebar.
    const auto shot = [&](int width, const QString& name, int height, const QStringList& texts) {
        SCOPED_TRACE(name.toStdString());
        shell.resize(width + shell.width() - shell.currentPage()->width(), height);
        EXPECT_TRUE(finishAnimations(&shell));
        DrawerScreenshotSupport::Shot shot;
        shot.image = shell.grab().toImage();
        shot.image.setDevicePixelRatio(1);
        shot.colours = DrawerScreenshotSupport::colours(shot.image);
        DrawerScreenshotSupport::collectTexts(&shell, shot);
        DrawerScreenshotSupport::expectShows(shot, shell.size(), texts);
        EXPECT_EQ(shell.currentPage()->width(), width);
        if (!out.isEmpty()) {
            EXPECT_TRUE(shot.image.save(out + QStringLiteral("/handoff-") + name + QStringLiteral(".png")));
        }
    };
    const QStringList queued { QStringLiteral("完成接口文档的错误码部分"), QStringLiteral("约设计评审") };
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    store->selectShellSection(ShellSection::dailyShutdown, now, calendar());
    QApplication::processEvents();
    auto* page = qobject_cast<DailyHandoffView*>(shell.currentPage());
    ASSERT_TRUE(page);
    shot(1600, QStringLiteral("1600"), 900, queued);
    shot(1119, QStringLiteral("1119"), 900, queued);
    page->setRightContextCollapsed(false);
    shot(1600, QStringLiteral("panel-open"), 900, queued);
    page->setRightContextCollapsed(true);

    // The report loading, then answered with one component failed.
    shell.resize(1600, 900);
    store->dailyClose().retryDailyHandoffReport(now, calendar());
    shell.raiseDailyReviewReportRevealRequest();
    shot(1600, QStringLiteral("report-loading"), 1200, queued);
    saveBlock(page->facts()->aiReport(), QStringLiteral("report-loading-block"), {});
    DailyHandoffReport judged;
    judged.candidateJudgment = DailyHandoffReportSection { QStringLiteral("接口文档的主体已经成形"),
        QStringLiteral("下午连续的两段写作把接口文档推进到可以评审的程度。"), { writingBlock, flow.blocks[2].id }, {} };
    held.answer(DailyHandoffReportComponent::mainAdvance, judged);
    DailyHandoffReport next;
    next.continuations = { DailyHandoffContinuation { QStringLiteral("从错误码表开始"), QStringLiteral("它离完成最近，也最容易一口气做完。"),
        { writingBlock }, {}, open.id } };
    held.answer(DailyHandoffReportComponent::tomorrowEntry, next);
    held.answer(DailyHandoffReportComponent::reflections, ReportClientError::http(503));
    shell.raiseDailyReviewReportRevealRequest();
    EXPECT_TRUE(finishAnimations(&shell));
    shot(1600, QStringLiteral("report-failed"), 1200, { QStringLiteral("接口文档的主体已经成形"), QStringLiteral("从错误码表开始") });
    saveBlock(page->facts()->aiReport(), QStringLiteral("report-failed-block"), { QStringLiteral("接口文档的主体已经成形"), QStringLiteral("从错误码表开始") });
    page->reportScroll()->verticalScrollBar()->setValue(0);

    page->openComposer(DayPlanDestination::task);
    shot(1600, QStringLiteral("composer"), 900, queued);
    page->closeComposer();

    page->dragStep(t1.id, 170);
    shot(1600, QStringLiteral("drag-placeholder"), 1200, queued);
    page->setDragTarget(std::nullopt);
    page->performDrop();

    rawSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON daily_reviews BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    QTest::mouseClick(page->completeButton(), Qt::LeftButton);
    shot(1600, QStringLiteral("save-failed"), 900, queued);
}

} // namespace
