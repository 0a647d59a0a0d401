#include "WeeklyFeedbackFixture.h"
#include "app/weekplan/WeekPlanStore.h"
#include "support/HeldWeeklyFeedbackReports.h"
#include "support/TabChain.h"
#include "ui/TypingSupport.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/style/AppColor.h"
#include "ui/weeklyfeedback/WeekAllocationRing.h"
#include "ui/weeklyfeedback/WeeklyFeedbackGrowingTextEdit.h"
#include "ui/weeklyfeedback/WeeklyFeedbackJudgmentEditor.h"
#include "ui/weeklyfeedback/WeeklyFeedbackProjectReview.h"
#include "ui/weeklyfeedback/WeeklyFeedbackView.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/style/ReflectionWritingLayout.h"
#include "ui/style/ReflectionWritingStyle.h"

#include <QAbstractButton>
#include <QAbstractAnimation>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QLabel>
#include <QScrollArea>
#include <QAccessible>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Component = WeeklyFeedbackReportComponent;

std::vector<QString> labelTexts(const QWidget* root)
{
    std::vector<QString> texts;
    for (const auto* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root))
            texts.push_back(label->text());
    }
    return texts;
}

bool shows(const QWidget* root, const QString& text)
{
    const auto texts = labelTexts(root);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

template <typename T = QAbstractButton>
T* named(const QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

// A week with two planned projects (写作 2 h, 运营 no time), one outside the plan (阅读 1 h)
// and 30 min unassigned.
class WeeklyFeedbackViewTest : public testing::Test {
public:
    void SetUp() override
    {
        ReducedMotion::setOverride(false);
        writing = f.addProject(QStringLiteral("写作"), ThemeColorToken::research);
        operations = f.addProject(QStringLiteral("运营"), ThemeColorToken::orange);
        reading = f.addProject(QStringLiteral("阅读"), ThemeColorToken::plum);
        f.addBlock(f.at(-2, 9), 120, writing);
        f.addBlock(f.at(-1, 9), 60, reading);
        f.addBlock(f.at(-1, 14), 30, std::nullopt);
        f.addContext(writing, QStringLiteral("交初稿"), 0);
        f.addContext(operations, std::nullopt, 1);
        f.reloadWeek();
        f.store->weekPlan().setWeeklyFeedbackReportRunner(held.runner());
    }
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }

    std::unique_ptr<WeeklyFeedbackView> open(int width = 1200)
    {
        WeeklyFeedbackView::Options options;
        options.clipboard = clipboard;
        auto view = std::make_unique<WeeklyFeedbackView>(*f.store, options);
        view->resize(width, 900);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }
    void startRun()
    {
        f.store->weekPlan().setWeeklyFeedbackReportRunner(held.runner());
        f.store->weekPlan().retryWeeklyFeedbackReport(f.now, f.utc);
        QCoreApplication::processEvents();
    }

    WeeklyFeedbackFixture f;
    HeldWeeklyReports held;
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    QUuid writing, operations, reading;
};

TEST_F(WeeklyFeedbackViewTest, TheFactsTake57PercentAndTheEditorTheRest)
{
    for (const auto& [width, facts] : { std::pair { 1000, 570 }, std::pair { 800, 500 }, std::pair { 1600, 912 } }) {
        auto view = open(width);
        EXPECT_EQ(view->factsScrollArea()->width(), facts) << width;
        EXPECT_EQ(view->judgmentEditor()->width(), width - facts - 1) << width;
    }
}

TEST_F(WeeklyFeedbackViewTest, TheFactsListSlicesReviewsAndTheTimeOutsideThePlan)
{
    auto view = open();
    const auto id = [](const QUuid& project) { return project.toString(QUuid::WithoutBraces).toUpper(); };
    EXPECT_EQ(view->legendRowIDs(), (std::vector<QString> { id(writing), id(reading), QStringLiteral("unassigned") }));
    EXPECT_EQ(view->ring()->accessibleName(), QStringLiteral("本周已记录 3h 30m"));
    ASSERT_TRUE(view->projectReview(writing));
    ASSERT_TRUE(view->projectReview(operations));
    EXPECT_FALSE(view->projectReview(reading));
    EXPECT_EQ(view->projectReview(operations)->header()->accessibleDescription(),
        QStringLiteral("没有目标文字，实际 0m，0 个本周行动，已展开"));
    ASSERT_TRUE(view->outsideSection()->isVisible());
    EXPECT_TRUE(named<QWidget>(view->outsideSection(), QStringLiteral("weekly-feedback-outside-") + id(reading)));
    EXPECT_TRUE(named<QWidget>(view->outsideSection(), QStringLiteral("weekly-feedback-outside-unassigned")));
    EXPECT_TRUE(shows(view->outsideSection(), QStringLiteral("没有 Project 归属")));
    EXPECT_FALSE(view->aiReport());
    EXPECT_FALSE(view->noHostLabel()->isVisible()); // the held runner stands for a client

    // A week without contexts and with all time planned: the empty line and no outside section.
    f.store->weekPlan().setWeekPlanContexts({});
    WeekActualAllocation planned;
    planned.projects = { { writing, 60 } };
    f.store->weekPlan().setWeekActualAllocation(planned);
    QCoreApplication::processEvents(); // the rebuild
    QCoreApplication::processEvents(); // the new rows shown
    EXPECT_TRUE(shows(view.get(), QStringLiteral("这一周没有写下目标")));
    EXPECT_TRUE(view->outsideSection()->isVisible()); // writing has no context now
    ProjectWeeklyContext context;
    context.projectID = writing;
    f.store->weekPlan().setWeekPlanContexts({ context });
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->outsideSection()->isVisible());
}

TEST_F(WeeklyFeedbackViewTest, AReviewFoldsWithItsHeaderFromMouseOrKeyboardAndAWeekChangeOpensAll)
{
    auto view = open();
    auto* review = view->projectReview(writing);
    QTest::mouseClick(review->header(), Qt::LeftButton);
    EXPECT_TRUE(view->collapsedProjectIDs().contains(writing));
    ASSERT_TRUE(review->foldAnimation());
    EXPECT_EQ(review->foldAnimation()->duration(), 160);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !review->foldAnimation(); }, 3000));
    EXPECT_EQ(review->chevronAngle(), 0);
    EXPECT_FALSE(review->details()->isVisible());
    EXPECT_TRUE(review->header()->accessibleDescription().endsWith(QStringLiteral("已收起")));
    EXPECT_EQ(review->header()->whatsThis(), QStringLiteral("展开计划与行动"));
    EXPECT_TRUE(review->header()->toolTip().isEmpty());

    review->header()->setFocus();
    QTest::keyClick(review->header(), Qt::Key_Space);
    EXPECT_FALSE(view->collapsedProjectIDs().contains(writing));

    ReducedMotion::setOverride(true);
    QTest::mouseClick(view->projectReview(operations)->header(), Qt::LeftButton);
    EXPECT_FALSE(view->projectReview(operations)->foldAnimation()); // at once
    EXPECT_FALSE(view->projectReview(operations)->details()->isVisible());

    f.store->weekPlan().setWeekPlanWeekKey(QStringLiteral("2026-02-23"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->collapsedProjectIDs().empty());
    EXPECT_TRUE(view->projectReview(operations)->isExpanded());
}

TEST_F(WeeklyFeedbackViewTest, AnActionIsCompletedAndReopenedInPlace)
{
    const auto todo = f.addWeekTodo(writing, QStringLiteral("写提纲"));
    f.addWeekTodo(writing, QStringLiteral("放下的"), ActionTodoState::dropped);
    auto view = open();
    auto* box = view->projectReview(writing)->todoButton(todo.id);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->accessibleName(), QStringLiteral("将 写提纲 标记为已完成"));
    EXPECT_EQ(view->projectReview(writing)->header()->accessibleDescription(), QStringLiteral("交初稿，实际 2h，2 个本周行动，已展开"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCoreApplication::processEvents();
    const auto stored = f.store->actionFeedbackRepository()->loadActionTodos();
    const auto found = std::find_if(stored.begin(), stored.end(), [&](const ActionTodo& t) { return t.id == todo.id; });
    ASSERT_NE(found, stored.end());
    EXPECT_EQ(found->state, ActionTodoState::completed);
    auto* reopened = view->projectReview(writing)->todoButton(todo.id);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->accessibleName(), QStringLiteral("将 写提纲 恢复为仍打开"));
    EXPECT_TRUE(shows(view->projectReview(writing), QStringLiteral("已完成")));
    EXPECT_TRUE(shows(view->projectReview(writing), QStringLiteral("已放下")));
    // The dropped action's symbol says nothing its state text does not: it is not in the
    // accessibility tree, and nothing there is an unnamed text or picture.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node)
            return;
        if (node->role() == QAccessible::StaticText || node->role() == QAccessible::Graphic)
            EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty()) << "an unnamed piece is announced";
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(view->projectReview(writing)));
    for (const QLabel* label : view->projectReview(writing)->findChildren<QLabel*>())
        EXPECT_TRUE(label->pixmap().isNull()) << "no symbol is a label of its own";
}

// A review's rows stand on their texts' first baselines, and its actions stand 4 apart below
// their heading.
TEST_F(WeeklyFeedbackViewTest, AReviewsRowsStandOnTheirBaselinesAndItsActions4Apart)
{
    f.addWeekTodo(writing, QStringLiteral("写提纲"));
    f.addWeekTodo(writing, QStringLiteral("放下的"), ActionTodoState::dropped);
    auto view = open();
    WeeklyFeedbackProjectReview* review = view->projectReview(writing);
    ASSERT_TRUE(review);
    // Where a label's first line sets its baseline, fallback fonts included.
    const auto baseline = [&](const QLabel* label) {
        QTextLayout layout(label->text(), label->font());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1.0e6);
        layout.endLayout();
        return label->mapTo(review, QPoint(0, label->contentsRect().top())).y() + line.ascent();
    };
    const auto labels = [&](const char* name) { return review->findChildren<QLabel*>(QString::fromLatin1(name)); };
    const auto names = labels("weekly-feedback-comparison-label");
    const auto values = labels("weekly-feedback-comparison-value");
    const auto trailing = labels("weekly-feedback-comparison-trailing");
    ASSERT_EQ(names.size(), 2);
    ASSERT_EQ(values.size(), 2);
    ASSERT_EQ(trailing.size(), 1);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(baseline(names[i]), baseline(values[i]), 0.75) << names[i]->text().toStdString();
    EXPECT_NEAR(baseline(trailing[0]), baseline(values[1]), 0.75);

    const auto titles = labels("weekly-feedback-action-title");
    const auto states = labels("weekly-feedback-action-state");
    ASSERT_EQ(titles.size(), 2);
    ASSERT_EQ(states.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(baseline(titles[i]), baseline(states[i]), 0.75) << states[i]->text().toStdString();
        // The title's first line is centred on the 24-point symbol beside it, at the row's top.
        const QWidget* row = titles[i]->parentWidget();
        const int lineCentre = titles[i]->mapTo(row, QPoint(0, titles[i]->contentsRect().top())).y()
            + titles[i]->fontMetrics().height() / 2;
        EXPECT_NEAR(lineCentre, 4 + 12, 1);
    }
    const QWidget* first = titles[0]->parentWidget();
    const QWidget* second = titles[1]->parentWidget();
    EXPECT_EQ(second->geometry().top() - first->geometry().bottom() - 1, 4);
    QLabel* heading = nullptr;
    for (QLabel* label : review->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("本周行动"))
            heading = label;
    ASSERT_TRUE(heading);
    EXPECT_EQ(first->geometry().top() - heading->geometry().bottom() - 1, 4);
}

TEST_F(WeeklyFeedbackViewTest, TabGoesThroughTheFactsAsTheyStandBeforeTheEditor)
{
    f.addWeekTodo(writing, QStringLiteral("写提纲"));
    auto view = open();
    // A publication rebuilds the reviews, a new action among them.
    const auto added = f.addWeekTodo(writing, QStringLiteral("改第二稿"));
    QCoreApplication::processEvents(); // the rebuild
    QCoreApplication::processEvents(); // the new rows shown
    auto* newBox = view->projectReview(writing)->todoButton(added.id);
    ASSERT_TRUE(newBox);
    bool newBoxReached = false;
    const auto owners = tabOwnersAfter(view->factsScrollArea(), [&](QWidget* stop) -> std::string {
        newBoxReached = newBoxReached || stop == newBox;
        return holds(view->projectReview(writing), stop)   ? "写作"
            : holds(view->projectReview(operations), stop) ? "运营"
            : holds(view->judgmentEditor(), stop)          ? "editor"
                                                           : "other";
    });
    EXPECT_EQ(owners, (std::vector<std::string> { "写作", "运营", "editor" }))
        << "the reviews in their order, then the editor on the right";
    EXPECT_TRUE(newBoxReached);
}

TEST_F(WeeklyFeedbackViewTest, TheReportSectionFollowsEachComponent)
{
    auto view = open();
    startRun();
    ASSERT_TRUE(view->aiReport());
    EXPECT_FALSE(named(view->aiReport(), QStringLiteral("weekly-feedback-ai-report-copy")));
    for (const char* suffix : { "changes", "understanding", "nextWeek" }) {
        EXPECT_TRUE(named<QWidget>(view->aiReport(), QStringLiteral("weekly-feedback-component-") + suffix));
        EXPECT_FALSE(named(view->aiReport(), QStringLiteral("weekly-feedback-retry-") + suffix));
    }

    WeeklyFeedbackReport next;
    next.suggestions = { { QStringLiteral("少开会"), QStringLiteral("下午更碎"), {}, {}, {} }, { QString(), QStringLiteral("只有理由"), {}, {}, {} } };
    held.answer(Component::nextWeek, next);
    held.answer(Component::changes, WeeklyFeedbackReport {});
    held.answer(Component::understanding, ReportClientError::http(500));
    QCoreApplication::processEvents();
    for (const char* suffix : { "changes", "understanding", "nextWeek" })
        EXPECT_TRUE(named(view->aiReport(), QStringLiteral("weekly-feedback-retry-") + suffix));
    EXPECT_TRUE(shows(view->aiReport(), QStringLiteral("Ivra 这次没有补充。")));
    EXPECT_TRUE(shows(view->aiReport(), QStringLiteral("这部分暂时未能生成，可重试。")));
    EXPECT_TRUE(named(view->aiReport(), QStringLiteral("weekly-feedback-adopt-0")));
    EXPECT_FALSE(named(view->aiReport(), QStringLiteral("weekly-feedback-adopt-1"))); // no text, no adopt
    // A plain button is its label alone: the keyboard's ring lies outside it.
    QWidget* adopt = named(view->aiReport(), QStringLiteral("weekly-feedback-adopt-0"));
    const QFontMetrics adoptMetrics(adopt->font());
    EXPECT_EQ(adopt->sizeHint(), QSize(adoptMetrics.horizontalAdvance(QStringLiteral("放入下周调整")), adoptMetrics.height()));

    // The retry button asks the store again; adopting waits while nextWeek is generated again.
    QTest::mouseClick(named(view->aiReport(), QStringLiteral("weekly-feedback-retry-nextWeek")), Qt::LeftButton);
    EXPECT_EQ(f.store->weekPlan().weeklyFeedbackComponentState(Component::nextWeek).phase, ReportComponentPhase::loading);
    QCoreApplication::processEvents();
    EXPECT_FALSE(named(view->aiReport(), QStringLiteral("weekly-feedback-adopt-0"))->isEnabled());
    EXPECT_TRUE(shows(view->aiReport(), QStringLiteral("少开会"))); // earlier parts stay
}

TEST_F(WeeklyFeedbackViewTest, CopyingPutsThePlainTextOnTheClipboardAndConfirmsFor1_8Seconds)
{
    auto view = open();
    startRun();
    WeeklyFeedbackReport changes;
    changes.overallView = WeeklyFeedbackReportSection { QStringLiteral("更稳"), QStringLiteral("上午专注"), {}, {}, {} };
    held.answer(Component::changes, changes);
    QCoreApplication::processEvents();
    auto* copy = named<WeeklyFeedbackPlainButton>(view->aiReport(), QStringLiteral("weekly-feedback-ai-report-copy"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(), QStringLiteral("复制报告"));
    QTest::mouseClick(copy, Qt::LeftButton);
    ASSERT_EQ(clipboard->texts.size(), 1U);
    EXPECT_TRUE(clipboard->texts.front().endsWith(QStringLiteral("本周的变化\n更稳\n上午专注")));
    QCoreApplication::processEvents();
    copy = named<WeeklyFeedbackPlainButton>(view->aiReport(), QStringLiteral("weekly-feedback-ai-report-copy"));
    EXPECT_EQ(copy->text(), QStringLiteral("已复制"));
    EXPECT_EQ(copy->symbolName(), QStringLiteral("checkmark"));
    EXPECT_EQ(copy->color(), AppColor::projectTeal());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->didCopyAIReport(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(named<WeeklyFeedbackPlainButton>(view->aiReport(), QStringLiteral("weekly-feedback-ai-report-copy"))->text(),
        QStringLiteral("复制报告"));

    clipboard->succeeds = false; // a failed write changes nothing
    QTest::mouseClick(named(view->aiReport(), QStringLiteral("weekly-feedback-ai-report-copy")), Qt::LeftButton);
    EXPECT_FALSE(view->didCopyAIReport());
}

TEST_F(WeeklyFeedbackViewTest, TheReportScrollsIntoViewWhenItAppearsAndAtOnceWhenItWasThere)
{
    auto view = open(1000);
    view->resize(1000, 300); // the facts outgrow the page
    QCoreApplication::processEvents();
    startRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->reportScrollAnimation() != nullptr; }, 2000));
    EXPECT_EQ(view->reportScrollAnimation()->duration(), 220);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->reportScrollAnimation(); }, 3000));
    const int scrolled = view->factsScrollArea()->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);

    auto again = std::make_unique<WeeklyFeedbackView>(*f.store);
    again->resize(1000, 300);
    again->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(again->reportScrollAnimation());
    EXPECT_GT(again->factsScrollArea()->verticalScrollBar()->value(), 0);
}

TEST(WeeklyFeedbackNoHostTest, WithoutAClientThePageSaysSoWhereTheReportWouldStand)
{
    WeeklyFeedbackFixture f;
    WeeklyFeedbackView view(*f.store);
    view.resize(1000, 800);
    view.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.noHostLabel()->isVisible());
    EXPECT_EQ(view.noHostLabel()->text(), QStringLiteral("此版本未配置在线服务，无法生成 AI 报告；本周事实与判断照常可用。"));
    f.store->weekPlan().retryWeeklyFeedbackReport(f.now, f.utc);
    EXPECT_EQ(f.store->weekPlan().weeklyFeedbackReportErrorCategory(), ReportErrorCategory::configuration);
}

TEST(WeeklyAllocationRingTest, ArcsRunClockwiseFromTheTop)
{
    WeeklyFeedbackFixture f;
    const QUuid project = f.addProject(QStringLiteral("写作"), ThemeColorToken::research);
    WeekActualAllocation allocation;
    allocation.projects = { { project, 7200 } };
    allocation.unassignedDuration = 1800; // 0.8 of the circle, then 0.2 neutral up to 12 o'clock
    f.store->weekPlan().setWeekActualAllocation(allocation);
    WeekAllocationRing ring(*f.store);
    QImage image(ring.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    ring.render(&image);
    const auto at = [&](double degreesClockwiseFromTop) {
        const double radians = degreesClockwiseFromTop * M_PI / 180;
        return image.pixelColor(QPoint(88 + int(66 * std::sin(radians)), 88 - int(66 * std::cos(radians))));
    };
    const QColor project_ = AppColor::projectColor(ThemeColorToken::research);
    const QColor neutral = AppColor::projectNeutral();
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
    };
    EXPECT_TRUE(near(at(10), project_));
    EXPECT_TRUE(near(at(90), project_)); // 3 o'clock is a quarter on
    EXPECT_TRUE(near(at(270), project_));
    EXPECT_TRUE(near(at(300), neutral)); // past 0.8
    EXPECT_EQ(ring.accessibleName(), QStringLiteral("本周已记录 2h 30m"));
}

// --- the judgment editor ---

class WeeklyFeedbackEditorTest : public testing::Test {
public:
    WeeklyFeedbackFixture f;
};

TEST_F(WeeklyFeedbackEditorTest, TypingSavesTrimmedTextAndKeepsWhatIsTyped)
{
    WeeklyFeedbackJudgmentEditor editor(f.store->weekPlan());
    editor.resize(400, 800);
    editor.show();
    auto* kept = editor.field(WeeklyFeedbackField::keptJudgment);
    EXPECT_TRUE(kept->showsPlaceholder());
    kept->setFocus();
    typeText(kept, QStringLiteral("abc "));
    EXPECT_EQ(f.store->weekPlan().weeklyFeedback().keptJudgment, QStringLiteral("abc"));
    EXPECT_EQ(kept->toPlainText(), QStringLiteral("abc "));
    EXPECT_EQ(kept->textCursor().position(), 4);
    EXPECT_FALSE(kept->showsPlaceholder());
    EXPECT_FALSE(f.store->weekPlan().weeklyFeedback().nextAdjustment);
    EXPECT_FALSE(editor.locallyEditedField());
    const auto stored = f.store->weekPlanRepository()->loadWeeklyFeedbackJudgment(QStringLiteral("2026-03-02"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->keptJudgment, QStringLiteral("abc"));

    // Clearing the field saves it as absent and shows the placeholder again.
    kept->selectAll();
    QTest::keyClick(kept, Qt::Key_Backspace);
    EXPECT_FALSE(f.store->weekPlan().weeklyFeedback().keptJudgment);
    EXPECT_TRUE(kept->showsPlaceholder());
}

// Tab and Ctrl+Tab leave a judgment field for the next control instead of typing a tab;
// Shift+Tab goes back. Nothing of it reaches the stored judgment.
TEST_F(WeeklyFeedbackEditorTest, TabMovesFocusOutOfTheFields)
{
    WeeklyFeedbackJudgmentEditor editor(f.store->weekPlan());
    editor.resize(400, 800);
    editor.show();
    editor.activateWindow();
    auto* kept = editor.field(WeeklyFeedbackField::keptJudgment);
    auto* next = editor.field(WeeklyFeedbackField::nextAdjustment);
    for (const auto modifiers : { Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier) }) {
        kept->setFocus();
        QTRY_VERIFY(kept->hasFocus());
        typeText(kept, QStringLiteral("留下"));
        QTest::keyClick(kept, Qt::Key_Tab, modifiers);
        QTRY_VERIFY(!kept->hasFocus());
        EXPECT_FALSE(kept->toPlainText().contains(QLatin1Char('\t')));
        kept->selectAll();
        kept->setFocus();
        QTRY_VERIFY(kept->hasFocus());
        QTest::keyClick(kept, Qt::Key_Backspace);
    }
    next->setFocus();
    QTRY_VERIFY(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(!next->hasFocus());
    const auto stored = f.store->weekPlanRepository()->loadWeeklyFeedbackJudgment(QStringLiteral("2026-03-02"));
    if (stored && stored->keptJudgment)
        EXPECT_FALSE(stored->keptJudgment->contains(QLatin1Char('\t')));
    EXPECT_FALSE(f.store->weekPlan().weeklyFeedback().nextAdjustment);
}

TEST_F(WeeklyFeedbackEditorTest, FieldsGrowWithTheirTextAndMeasureAsTheyShow)
{
    EXPECT_EQ(WeeklyFeedbackEditorLayout::height(QString(), 300), 72);
    EXPECT_EQ(WeeklyFeedbackEditorLayout::height(QStringLiteral("a"), 0), WeeklyFeedbackEditorLayout::height(QStringLiteral("a"), 1));
    const QString lines = QStringLiteral("一\n二\n三\n四\n五");
    EXPECT_GT(WeeklyFeedbackEditorLayout::height(lines + QLatin1Char('\n'), 300), WeeklyFeedbackEditorLayout::height(lines, 300));

    WeeklyFeedbackJudgmentEditor editor(f.store->weekPlan());
    editor.resize(400, 800);
    editor.show();
    auto* field = editor.field(WeeklyFeedbackField::nextAdjustment);
    EXPECT_EQ(field->width(), 332);
    EXPECT_EQ(field->height(), 72);
    field->textCursor().insertText(lines); // as a paste would
    EXPECT_EQ(editor.draft(WeeklyFeedbackField::nextAdjustment), lines);
    EXPECT_EQ(field->height(), WeeklyFeedbackEditorLayout::height(lines, 332));
    EXPECT_GT(field->height(), 72);
    // What the field shows fits the measured height: the document needs no more than it got.
    EXPECT_LE(field->document()->size().height(), field->height());
    // Typing in a long wrapped text is measured from the field's own layout, to the same height
    // a fresh measurement gives, blank lines and a trailing one included.
    for (const QString& text : { QString(QStringLiteral("这一周我把上午留给写作。")).repeated(40),
             QStringLiteral("甲\n\n乙").repeated(6) + QLatin1Char('\n') }) {
        field->selectAll();
        field->textCursor().insertText(text);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_X);
        const QString shown = editor.draft(WeeklyFeedbackField::nextAdjustment);
        EXPECT_EQ(shown, text + QLatin1Char('x'));
        EXPECT_EQ(field->height(), WeeklyFeedbackEditorLayout::height(shown, 332)) << shown.size();
    }
    // A field made after the application font changed (the body font follows it) measures with
    // the font it shows, not the one of the first field measured.
    const QFont original = QApplication::font();
    for (const char* family : { "DejaVu Sans", "Noto Sans CJK SC" }) {
        QFont changed { QString::fromLatin1(family) };
        changed.setPixelSize(13);
        QApplication::setFont(changed);
        WeeklyFeedbackJudgmentEditor later(f.store->weekPlan());
        later.resize(400, 800);
        later.show();
        auto* laterField = later.field(WeeklyFeedbackField::nextAdjustment);
        laterField->setFocus();
        QTest::keyClick(laterField, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(laterField, Qt::Key_X);
        const QString shown = later.draft(WeeklyFeedbackField::nextAdjustment);
        EXPECT_EQ(laterField->height(), WeeklyFeedbackEditorLayout::height(shown, 332)) << family;
    }
    QApplication::setFont(original);
}

// Every line a judgment field draws, an empty one, a wrapped one and the last one too, is at
// least one body line plus the writing spacing before the next begins, with its baseline at the
// font's; a pasted rich text takes the field's font, so no line is smaller. The stored text
// shown again in a new editor keeps the rule.
TEST_F(WeeklyFeedbackEditorTest, EveryLineOfAJudgmentFieldIsAWritingLine)
{
    const ReflectionWritingLayout rule(DrawerPainting::font(AppUIFontSize::body, QFont::Normal), ReflectionWritingStyle::lineSpacing);
    const auto checkLines = [&](WeeklyFeedbackGrowingTextEdit* field) {
        QTextDocument* document = field->document();
        std::vector<std::pair<qreal, std::string>> tops;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                tops.emplace_back(layout->position().y() + line.y(), block.text().toStdString());
                EXPECT_GE(line.ascent() + 0.01, rule.defaultBaselineOffset()) << block.text().toStdString();
            }
        }
        ASSERT_GE(tops.size(), 6U);
        tops.emplace_back(document->documentLayout()->documentSize().height()
                - document->rootFrame()->frameFormat().bottomMargin(), "end");
        for (std::size_t i = 0; i + 1 < tops.size(); ++i)
            EXPECT_GE(tops[i + 1].first - tops[i].first + 0.01, rule.fixedLineHeight())
                << "line " << i << " of \"" << tops[i].second << '"';
    };
    const QString rest = QStringLiteral("\n\n") + QStringLiteral("这一周我把上午留给写作，下午处理沟通。").repeated(5)
        + QStringLiteral("\n最后");
    {
        WeeklyFeedbackJudgmentEditor editor(f.store->weekPlan());
        editor.resize(400, 800);
        editor.show();
        for (const WeeklyFeedbackField which :
            { WeeklyFeedbackField::keptJudgment, WeeklyFeedbackField::nextAdjustment, WeeklyFeedbackField::explicitNonAction }) {
            SCOPED_TRACE(static_cast<int>(which));
            WeeklyFeedbackGrowingTextEdit* field = editor.field(which);
            field->setFocus();
            typeText(field, QStringLiteral("第一"));
            QMimeData small;
            small.setHtml(QStringLiteral("<span style=\"font-size:6px\">小字</span>"));
            small.setText(QStringLiteral("小字"));
            field->insertFromMimeData(&small);
            field->textCursor().insertText(rest);
            checkLines(field);
            EXPECT_LE(field->document()->size().height(), field->height());
        }
        EXPECT_EQ(f.store->weekPlan().weeklyFeedback().explicitNonAction, QStringLiteral("第一小字") + rest);
    }
    WeeklyFeedbackJudgmentEditor again(f.store->weekPlan());
    again.resize(400, 800);
    again.show();
    ASSERT_EQ(again.field(WeeklyFeedbackField::keptJudgment)->toPlainText(), QStringLiteral("第一小字") + rest);
    checkLines(again.field(WeeklyFeedbackField::keptJudgment));
}

TEST_F(WeeklyFeedbackEditorTest, APlaceholderGivesWayToAComposition)
{
    WeeklyFeedbackJudgmentEditor editor(f.store->weekPlan());
    editor.show();
    auto* field = editor.field(WeeklyFeedbackField::explicitNonAction);
    EXPECT_EQ(field->placeholder(), QStringLiteral("哪些事情可以暂停、减少或放下"));
    QInputMethodEvent composing(QStringLiteral("zan"), {});
    QCoreApplication::sendEvent(field, &composing);
    EXPECT_FALSE(field->showsPlaceholder());
    QInputMethodEvent abandoned(QString(), {});
    QCoreApplication::sendEvent(field, &abandoned);
    EXPECT_TRUE(field->showsPlaceholder());
}

TEST_F(WeeklyFeedbackEditorTest, DraftsFollowTheStoreExceptTheFieldBeingTyped)
{
    WeeklyFeedbackJudgmentEditor editor(f.store->weekPlan());
    editor.show();
    typeText(editor.field(WeeklyFeedbackField::keptJudgment), QStringLiteral("留下 "));
    // A change from elsewhere refreshes every field; the sync hands each changed draft over once.
    auto judgment = f.store->weekPlan().weeklyFeedback();
    judgment.nextAdjustment = QStringLiteral("少开会");
    ASSERT_TRUE(f.store->weekPlan().persistWeeklyFeedback(judgment));
    EXPECT_EQ(editor.field(WeeklyFeedbackField::nextAdjustment)->toPlainText(), QStringLiteral("少开会"));
    EXPECT_EQ(editor.field(WeeklyFeedbackField::keptJudgment)->toPlainText(), QStringLiteral("留下"));
    const QDateTime before = f.store->weekPlan().weeklyFeedback().updatedAt;
    f.now = f.now.addSecs(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.store->weekPlan().weeklyFeedback().updatedAt, f.now); // saved again, once, after the sync
    EXPECT_NE(f.store->weekPlan().weeklyFeedback().updatedAt, before);

    // Another week on screen: its texts (none), after the next turn.
    f.store->weekPlan().navigateWeekPlan(-1, f.now, f.utc);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (const auto field : { WeeklyFeedbackField::keptJudgment, WeeklyFeedbackField::nextAdjustment })
        EXPECT_EQ(editor.field(field)->toPlainText(), QString());
}

// A judgment set from the store leaves an empty selection, a caret at the old selection's
// start pulled inside the new text; the daily close's fields keep the clamped selection.
TEST_F(WeeklyFeedbackEditorTest, AJudgmentFromTheStoreLeavesACaretWhereTheSelectionBegan)
{
    WeeklyFeedbackJudgmentEditor editor(f.store->weekPlan());
    editor.show();
    const struct {
        const char* before;
        int start;
        int length;
        const char* after;
        int caret;
    } cases[] = {
        { "少开会多写", 1, 2, "少开会多写字", 1 }, // a selection becomes a caret at its start
        { "少开会多写", 5, 0, "少开", 2 }, // a caret beyond the new end lands at the end
        { "少开会多写", 3, 2, "", 0 },
        { "写😀字", 1, 2, "写😀字再写", 1 }, // counted in UTF-16 units, as the field counts
    };
    auto* field = editor.field(WeeklyFeedbackField::nextAdjustment);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        auto judgment = f.store->weekPlan().weeklyFeedback();
        judgment.nextAdjustment = QString::fromUtf8(c.before);
        ASSERT_TRUE(f.store->weekPlan().persistWeeklyFeedback(judgment));
        ASSERT_EQ(field->toPlainText(), QString::fromUtf8(c.before));
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(c.start);
        cursor.setPosition(c.start + c.length, QTextCursor::KeepAnchor);
        field->setTextCursor(cursor);
        judgment.nextAdjustment = QString::fromUtf8(c.after);
        ASSERT_TRUE(f.store->weekPlan().persistWeeklyFeedback(judgment));
        ASSERT_EQ(field->toPlainText(), QString::fromUtf8(c.after));
        EXPECT_FALSE(field->textCursor().hasSelection());
        EXPECT_EQ(field->textCursor().position(), c.caret);
    }

    DailyReviewWritingTextEdit daily;
    daily.setBoundText(QStringLiteral("少开会多写"));
    QTextCursor cursor = daily.textCursor();
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    daily.setTextCursor(cursor);
    daily.setBoundText(QStringLiteral("少开会多写字"));
    EXPECT_EQ(daily.textCursor().selectionStart(), 1);
    EXPECT_EQ(daily.textCursor().selectionEnd(), 3);
}

TEST(WeeklyFeedbackEditorStorageTest, WithoutStorageFieldsKeepWhatIsTyped)
{
    WeeklyFeedbackFixture f({}, false);
    WeeklyFeedbackJudgmentEditor editor(f.store->weekPlan());
    editor.show();
    typeText(editor.field(WeeklyFeedbackField::keptJudgment), QStringLiteral("写下"));
    EXPECT_EQ(editor.field(WeeklyFeedbackField::keptJudgment)->toPlainText(), QStringLiteral("写下"));
    EXPECT_FALSE(editor.locallyEditedField());
    EXPECT_FALSE(f.store->weekPlan().weeklyFeedback().keptJudgment);
}

TEST_F(WeeklyFeedbackEditorTest, LastWeeksAdjustmentShowsOnlyWhenWritten)
{
    WeeklyFeedbackJudgmentEditor editor(f.store->weekPlan());
    editor.show();
    EXPECT_FALSE(editor.previousAdjustmentBlock()->isVisible());
    WeeklyFeedbackJudgment previous;
    previous.localWeekStartKey = QStringLiteral("2026-02-23");
    previous.nextAdjustment = QStringLiteral("早点开始");
    f.store->weekPlan().setPreviousWeeklyFeedback(previous);
    EXPECT_TRUE(editor.previousAdjustmentBlock()->isVisible());
    EXPECT_TRUE(shows(editor.previousAdjustmentBlock(), QStringLiteral("早点开始")));
}

TEST_F(WeeklyFeedbackEditorTest, PlanningNextWeekOpensTheWeekAfterTheReviewedOne)
{
    f.store->weekPlan().navigateWeekPlan(-1, f.now, f.utc); // reviewing last week
    WeeklyFeedbackJudgmentEditor editor(f.store->weekPlan());
    editor.show();
    QTest::mouseClick(editor.planNextWeekButton(), Qt::LeftButton);
    EXPECT_EQ(f.store->weekPlan().weekPlanMode(), WeekPlanMode::plan);
    EXPECT_EQ(f.store->weekPlan().weekPlanWeekKey(), QStringLiteral("2026-03-02"));
    EXPECT_EQ(f.store->selectedSection(), ShellSection::weekPlan);
    EXPECT_EQ(f.store->weekPlan().weekPlanContextSource(), WeekPlanContextSource::previousContexts);
}

} // namespace
