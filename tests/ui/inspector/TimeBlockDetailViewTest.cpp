#include "app/inspector/FakeInspectorStore.h"

#include "ui/controls/OverlayScrollBar.h"
#include "ui/inspector/FocusSessionDetailView.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/InspectorTextEditor.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/inspector/TimeBlockBatchDetailView.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/inspector/TimeBlockEvidenceRows.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"

#include "ui/style/AppColor.h"

#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DetailView : public ::testing::Test {
protected:
    void show(const TimeBlock& block)
    {
        store.flow.blocks = { block };
        store.flow.selectedBlockId = block.id;
        view = std::make_unique<TimeBlockDetailView>(store, block);
        view->resize(400, 900);
    }

    template <class T>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }

    // Loads the evidence of the shown block with `projection`.
    void loadEvidence(const TimeBlockEvidenceProjection& projection)
    {
        ASSERT_TRUE(waitUntil([&] { return !store.evidenceGates.empty(); }));
        store.evidenceGates.back()->open(projection);
        ASSERT_TRUE(waitUntil([&] { return find<TimeBlockEvidenceSurface>(QStringLiteral("evidenceSurface")) != nullptr; }));
    }

    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }

    FakeInspectorStore store;
    std::unique_ptr<TimeBlockDetailView> view;
};

TEST_F(DetailView, ReviewControlsCallTheStoreWithTheShownBlock)
{
    TimeBlock block = makeBlock(1);
    show(block);
    click(find<QAbstractButton>(QStringLiteral("action:接受")));
    click(find<QAbstractButton>(QStringLiteral("closeDetail")));
    click(find<QAbstractButton>(QStringLiteral("note")));
    EXPECT_EQ(store.calls,
        (QStringList { QStringLiteral("confirmBlock ") + block.id.toString(), QStringLiteral("clearZedeRiviSelection"),
            QStringLiteral("requestTimeBlockNote ") + block.id.toString() }));
}

TEST_F(DetailView, AnAwayBlockOffersItsOptionsWithMealsFirst)
{
    TimeBlock idle = makeBlock(1, TimeBlockState::idle);
    idle.confirmationOptions = { QStringLiteral("吃饭"), QStringLiteral("跳过") };
    show(idle);
    auto* meal = find<InspectorButton>(QStringLiteral("action:吃饭"));
    auto* skip = find<InspectorButton>(QStringLiteral("action:跳过"));
    ASSERT_NE(meal, nullptr);
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(meal->flag());
    EXPECT_FALSE(skip->flag());
    click(skip);
    EXPECT_EQ(store.calls.last(), QStringLiteral("classifyIdleBlock ") + idle.id.toString() + QStringLiteral(" 跳过"));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("structure"))->isVisibleTo(view.get())) << "no structure row for idle blocks";
}

TEST_F(DetailView, AReadOnlyDrawerKeepsHeaderAndTabsButDisablesEditing)
{
    show(makeBlock(1));
    view->setAllowsEditing(false);
    loadEvidence(projectionWithTitle(QStringLiteral("title")));
    for (const QString& name : { QStringLiteral("semantic"), QStringLiteral("note"), QStringLiteral("actions"),
             QStringLiteral("structure") })
        EXPECT_FALSE(view->section(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("closeDetail"))->isEnabled());
    auto* appsTab = find<QAbstractButton>(QStringLiteral("tab:App"));
    ASSERT_TRUE(appsTab->isEnabled());
    appsTab->click();
    ASSERT_TRUE(waitUntil([&] {
        auto* surface = find<TimeBlockEvidenceSurface>(QStringLiteral("evidenceSurface"));
        return surface && surface->shownContent() == QStringLiteral("App");
    }));
}

TEST_F(DetailView, TheDescriptionEditorSavesTheUntrimmedDraftAndKeepsItTrimmed)
{
    TimeBlock block = makeBlock(1, TimeBlockState::confirmed);
    block.title = QStringLiteral("写解析器");
    show(block);
    auto* editor = find<InspectorTextEditor>(QStringLiteral("descriptionEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("写解析器"));
    auto* buttons = find<QWidget>(QStringLiteral("descriptionButtons"));
    editor->setPlainText(QStringLiteral("写解析器  \n"));
    EXPECT_FALSE(buttons->isVisibleTo(view.get())) << "surrounding white space is no change";
    editor->setPlainText(QStringLiteral("写测试  \n"));
    EXPECT_TRUE(buttons->isVisibleTo(view.get()));
    click(find<QAbstractButton>(QStringLiteral("saveDescription")));
    EXPECT_EQ(store.calls.last(), QStringLiteral("updateBlockDescription ") + block.id.toString() + QStringLiteral(" 写测试  \n"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("写测试"));
}

// A description longer than its fixed field scrolls: an overlay scroller shows it can, over the
// text, so the text keeps the field's width.
TEST_F(DetailView, ALongDescriptionScrollsUnderAnOverlayScroller)
{
    TimeBlock block = makeBlock(1, TimeBlockState::confirmed);
    block.title = QStringLiteral("写解析器");
    show(block);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* editor = find<InspectorTextEditor>(QStringLiteral("descriptionEditor"));
    ASSERT_NE(editor, nullptr);
    const int width = editor->viewport()->width();
    editor->setPlainText(QStringList(12, QStringLiteral("一行描述")).join(QLatin1Char('\n')));
    QTRY_VERIFY(editor->verticalScrollBar()->maximum() > 0);
    EXPECT_FALSE(editor->verticalScrollBar()->isVisible()) << "the standard bar takes the text's width";
    EXPECT_EQ(editor->viewport()->width(), width);
    auto* overlay = editor->findChild<OverlayScrollBar*>();
    ASSERT_NE(overlay, nullptr) << "nothing shows that the text scrolls";
    EXPECT_EQ(overlay->maximum(), editor->verticalScrollBar()->maximum());
}

// The description field is plain: a click into it leaves its outline as it was at rest.
TEST_F(DetailView, TheDescriptionFieldKeepsItsOutlineWhenFocused)
{
    TimeBlock block = makeBlock(1, TimeBlockState::confirmed);
    block.title = QStringLiteral("写解析器");
    show(block);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* editor = find<InspectorTextEditor>(QStringLiteral("descriptionEditor"));
    ASSERT_NE(editor, nullptr);
    // The outline's left and right columns, away from the rounded corners and the caret.
    const auto outline = [&] {
        const QImage image = editor->grab().toImage();
        std::vector<QRgb> pixels;
        for (int y = 8; y < image.height() - 8; ++y) {
            pixels.push_back(image.pixel(0, y));
            pixels.push_back(image.pixel(image.width() - 1, y));
        }
        return pixels;
    };
    const auto rest = outline();
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));
    EXPECT_EQ(outline(), rest);
}

TEST_F(DetailView, AFailedFirstRequestStartsWithAnEmptyDescription)
{
    TimeBlock block = makeBlock(1, TimeBlockState::confirmed);
    block.title = QStringLiteral("写解析器");
    store.requestStates[block.id] = { TimeBlockSuggestionRequestState::Phase::failed, QString(), false, true,
        TimeBlockSuggestionFailureCategory::unavailable };
    show(block);
    EXPECT_EQ(find<InspectorTextEditor>(QStringLiteral("descriptionEditor"))->toPlainText(), QString());
    EXPECT_EQ(find<QLabel>(QStringLiteral("feedbackTitle"))->text(), QStringLiteral("在线整理暂不可用"));
    click(find<QAbstractButton>(QStringLiteral("action:重试")));
    EXPECT_EQ(store.calls.last(), QStringLiteral("regenerateSuggestion ") + block.id.toString());
}

TEST_F(DetailView, APendingSuggestionIsEditedAndAcceptedWithControlReturn)
{
    TimeBlock block = makeBlock(1);
    TimeBlockSuggestion suggestion;
    suggestion.id = QUuid::createUuid();
    suggestion.proposedDescription = QStringLiteral("整理周报");
    suggestion.proposedLabel = TimeBlockLabel::writing;
    block.suggestion = suggestion;
    show(block);
    auto* editor = find<InspectorTextEditor>(QStringLiteral("suggestionEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("整理周报"));
    ASSERT_NE(find<QWidget>(QStringLiteral("pendingBar")), nullptr);

    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(store.accepts.empty()) << "Return alone inserts a new line";
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(store.accepts.size(), 1u);
    EXPECT_EQ(store.accepts.front().description, QStringLiteral("整理周报\n"));
    EXPECT_EQ(store.accepts.front().label, TimeBlockLabel::writing);
}

TEST_F(DetailView, TheRecommendationProgressIsTheEvidenceLoadingRowWithAnotherText)
{
    TimeBlock block = makeBlock(1);
    TimeBlockSuggestion suggestion;
    suggestion.id = QUuid::createUuid();
    suggestion.proposedDescription = QStringLiteral("整理周报");
    block.suggestion = suggestion;
    show(block);
    auto* progress = find<QWidget>(QStringLiteral("recommendationProgress"));
    auto* loading = find<QWidget>(QStringLiteral("evidenceLoading"));
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(progress->layout()->contentsMargins(), loading->layout()->contentsMargins());
    EXPECT_EQ(progress->layout()->contentsMargins().top(), 12);
    EXPECT_EQ(progress->accessibleName(), QStringLiteral("本机推荐计算中…"));
}

TEST_F(DetailView, TheRegenerateButtonWaitsWhileTheRequestRuns)
{
    TimeBlock block = makeBlock(1);
    TimeBlockSuggestion suggestion;
    suggestion.id = QUuid::createUuid();
    block.suggestion = suggestion;
    store.requestStates[block.id] = { TimeBlockSuggestionRequestState::Phase::loading, QString(), true, true, std::nullopt };
    show(block);
    auto* regenerate = find<InspectorButton>(QStringLiteral("regenerate"));
    ASSERT_NE(regenerate, nullptr);
    EXPECT_FALSE(regenerate->isEnabled());
    EXPECT_TRUE(regenerate->isBusy());
    EXPECT_NE(regenerate->busyIndicator(), nullptr);
    store.requestStates[block.id] = { TimeBlockSuggestionRequestState::Phase::failed, QString(), true, true,
        TimeBlockSuggestionFailureCategory::insufficientEvidence };
    store.publish();
    EXPECT_EQ(find<InspectorButton>(QStringLiteral("regenerate")), nullptr);
}

TEST_F(DetailView, StructureRowOffersOnlyThePossibleMergesAndAConfirmedSplit)
{
    TimeBlock block = makeBlock(2, TimeBlockState::confirmed);
    store.previousNeighbours[block.id] = makeBlock(1, TimeBlockState::confirmed);
    show(block);
    auto* merge = find<InspectorButton>(QStringLiteral("mergeMenu"));
    ASSERT_NE(merge, nullptr);
    EXPECT_TRUE(merge->isEnabled());
    EXPECT_EQ(merge->toolTip(), QStringLiteral("选择要合并的相邻时间块"));
    auto* menu = merge->findChild<QMenu*>(QStringLiteral("mergeItems"));
    QAction* previous = menu->findChild<QAction*>(QStringLiteral("mergePrevious"));
    QAction* next = menu->findChild<QAction*>(QStringLiteral("mergeNext"));
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    previous->trigger();
    EXPECT_EQ(store.calls.last(), QStringLiteral("mergeBlockWithPrevious ") + block.id.toString());

    auto* split = find<InspectorButton>(QStringLiteral("splitButton"));
    EXPECT_FALSE(split->isEnabled());
    EXPECT_EQ(split->toolTip(), QStringLiteral("正在检查可恢复的时间边界"));
    ASSERT_TRUE(waitUntil([&] { return !store.splitGates.empty(); }));
    store.splitGates.back()->open(true);
    ASSERT_TRUE(waitUntil([&] {
        auto* s = find<InspectorButton>(QStringLiteral("splitButton"));
        return s && s->isEnabled();
    }));
    auto* ready = find<InspectorButton>(QStringLiteral("splitButton"));
    EXPECT_EQ(ready->toolTip(), QStringLiteral("按当前分块逻辑恢复支持的时间边界"));
    click(ready);
    EXPECT_EQ(store.calls.last(), QStringLiteral("automaticallySplitBlock ") + block.id.toString());
}

TEST_F(DetailView, EvidenceTabsListTheirRowsAndFallBackOnTheBlocksLines)
{
    TimeBlock block = makeBlock(1, TimeBlockState::confirmed);
    block.evidence = {
        { QUuid::createUuid(), EvidenceKind::windowTitle, QStringLiteral("标题"), std::nullopt, std::nullopt },
        { QUuid::createUuid(), EvidenceKind::idle, QStringLiteral("离开"), std::nullopt, std::nullopt },
        { QUuid::createUuid(), EvidenceKind::url, QStringLiteral("github.com"), std::nullopt, std::nullopt },
        { QUuid::createUuid(), EvidenceKind::browserTitle, QStringLiteral("PR"), std::nullopt, std::nullopt },
        { QUuid::createUuid(), EvidenceKind::app, QStringLiteral("Code"), QStringLiteral("12m"), std::nullopt },
    };
    show(block);
    EXPECT_NE(find<QWidget>(QStringLiteral("evidenceLoading")), nullptr);
    TimeBlockEvidenceProjection projection;
    for (int i = 0; i < 20; ++i)
        projection.titles.push_back({ QStringLiteral("T%1").arg(i), QStringLiteral("App"), 10.0 + i, 1 });
    for (int i = 0; i < 9; ++i)
        projection.apps.push_back({ QStringLiteral("A%1").arg(i), std::nullopt, 100.0, 1 });
    projection.projectAffinitySignature = ProjectAffinitySignature {};
    loadEvidence(projection);
    auto surface = [&] { return find<TimeBlockEvidenceSurface>(QStringLiteral("evidenceSurface")); };
    EXPECT_EQ(surface()->findChildren<TitleEvidenceRow*>().size(), 8);

    surface()->tabBar()->button(QStringLiteral("App"))->click();
    ASSERT_TRUE(waitUntil([&] { return surface()->shownContent() == QStringLiteral("App"); }));
    const auto apps = surface()->findChildren<AppEvidenceRow*>();
    ASSERT_EQ(apps.size(), 6);
    EXPECT_EQ(apps.front()->findChild<QLabel*>(QStringLiteral("percent"))->text(), QStringLiteral("11%"));

    surface()->tabBar()->button(QStringLiteral("事件"))->click();
    ASSERT_TRUE(waitUntil([&] { return surface()->shownContent() == QStringLiteral("事件"); }));
    QStringList lines;
    for (auto* row : surface()->findChildren<EvidenceRow*>())
        lines << row->findChild<ClampedTextLabel*>(QStringLiteral("title"))->text();
    EXPECT_EQ(lines, (QStringList { QStringLiteral("标题"), QStringLiteral("github.com"), QStringLiteral("PR") }));
    EXPECT_EQ(surface()->findChild<QLabel*>(QStringLiteral("eventLogCaption")), nullptr);
}

TEST_F(DetailView, TheVisualTabsPermissionButtonOpensTheProgramsSettings)
{
    store.settingsValue.visualContext.enabled = true;
    show(makeBlock(1, TimeBlockState::confirmed));
    loadEvidence(projectionWithTitle(QStringLiteral("t")));
    auto surface = [&] { return find<TimeBlockEvidenceSurface>(QStringLiteral("evidenceSurface")); };
    surface()->tabBar()->button(QStringLiteral("视觉证据"))->click();
    ASSERT_TRUE(waitUntil([&] { return surface()->shownContent() == QStringLiteral("视觉证据"); }));
    click(surface()->findChild<QAbstractButton*>(QStringLiteral("openSettings")));
    EXPECT_EQ(store.calls.last(), QStringLiteral("openVisualContextSettings"));

    view->setAllowsEditing(false);
    auto* inert = surface()->findChild<QAbstractButton*>(QStringLiteral("openSettings"));
    ASSERT_NE(inert, nullptr);
    EXPECT_FALSE(inert->isEnabled());
    EXPECT_EQ(surface()->shownContent(), QStringLiteral("视觉证据")) << "the chosen tab stays";
}

TEST_F(DetailView, ANewSelectionOpensOnTheFirstTab)
{
    TimeBlock a = makeBlock(1, TimeBlockState::confirmed);
    TimeBlock b = makeBlock(2, TimeBlockState::confirmed);
    show(a);
    store.flow.blocks = { a, b };
    loadEvidence(projectionWithTitle(QStringLiteral("t")));
    view->state().selectedTab = QStringLiteral("App");
    store.flow.selectedBlockId = b.id;
    store.publish();
    EXPECT_EQ(view->state().selectedTab, QStringLiteral("窗口标题"));
    EXPECT_EQ(view->shownBlock().id, b.id);
    EXPECT_NE(find<QWidget>(QStringLiteral("evidenceLoading")), nullptr);
}

TEST_F(DetailView, AFailedEvidenceLoadKeepsTheLoadingPlaceholder)
{
    show(makeBlock(1, TimeBlockState::confirmed));
    ASSERT_TRUE(waitUntil([&] { return !store.evidenceGates.empty(); }));
    store.evidenceGates.back()->fail(QStringLiteral("no"));
    ASSERT_TRUE(waitUntil([&] { return view->state().evidenceFailed(view->shownBlock().id); }));
    QApplication::processEvents();
    EXPECT_NE(find<QWidget>(QStringLiteral("evidenceLoading")), nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("evidenceFailure")), nullptr);
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("retryEvidence")), nullptr);
}

TEST_F(DetailView, TheNoteRowNamesItsActionAndClampsTheNote)
{
    TimeBlock block = makeBlock(1, TimeBlockState::confirmed);
    block.userNote = QStringLiteral("一\n二\n三\n四\n五\n六");
    show(block);
    auto* note = find<QAbstractButton>(QStringLiteral("note"));
    EXPECT_EQ(note->toolTip(), QStringLiteral("编辑随手记"));
    auto* text = note->findChild<ClampedTextLabel*>(QStringLiteral("noteText"));
    EXPECT_EQ(text->visibleLines(300).size(), 4);
    EXPECT_NE(note->findChild<SymbolMark*>(QStringLiteral("icon:note.text")), nullptr);
}

TEST(BatchDetailView, CountsAndActionsOfAMultiSelection)
{
    FakeInspectorStore store;
    TimeBlock waiting = makeBlock(1);
    TimeBlock confirmed = makeBlock(2, TimeBlockState::confirmed);
    store.flow.blocks = { waiting, confirmed };
    store.selectedIDs = { waiting.id, confirmed.id };
    store.regenerationCount = 2;
    store.regenerationActionText = QStringLiteral("重新生成描述 2");
    store.regenerationResultText = QStringLiteral("已生成 1 条，1 条失败。");
    store.batchState = TimeBlockDescriptionBatchState { QUuid::createUuid(), {}, {}, 1, 1 };
    TimeBlockBatchDetailView view(store, store.selectedTimeBlocks());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("count"))->text(), QStringLiteral("2 个已选择"));
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("batchRow")).size(), 2);
    auto* accept = view.findChild<InspectorButton*>(QStringLiteral("acceptBatch"));
    EXPECT_EQ(accept->text(), QStringLiteral("接受 1"));
    auto* merge = view.findChild<InspectorButton*>(QStringLiteral("mergeBatch"));
    EXPECT_FALSE(merge->isEnabled());
    EXPECT_EQ(merge->toolTip(), QStringLiteral("请选择连续且可合并的时间块"));
    auto* result = view.findChild<QLabel*>(QStringLiteral("regenerationResult"));
    EXPECT_EQ(result->palette().color(QPalette::WindowText), AppColor::warning());
    accept->click();
    view.findChild<InspectorButton*>(QStringLiteral("regenerateBatch"))->click();
    EXPECT_EQ(store.calls, (QStringList { QStringLiteral("acceptSelectedTimeBlocks"),
                               QStringLiteral("regenerateSelectedTimeBlockDescriptions") }));

    store.inFlight = { waiting.id };
    store.publish();
    auto* regenerate = view.findChild<InspectorButton*>(QStringLiteral("regenerateBatch"));
    EXPECT_FALSE(regenerate->isEnabled());
    EXPECT_TRUE(regenerate->isBusy());
    EXPECT_NE(regenerate->busyIndicator(), nullptr);
}

TEST(FocusDetailView, ARunningManualSessionAndItsLists)
{
    FakeInspectorStore store;
    const FocusSession manual(QUuid::createUuid(), QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC),
        std::nullopt, FocusScene::develop, SoundMode::deep, FocusDuration::open, std::nullopt, 0, false, std::nullopt,
        std::nullopt);
    store.flow.now = manual.startedAt.addSecs(50 * 60);
    ProjectedFocusSession projection { FocusTimelineSession::manual(manual), 0.875, 4, {}, {}, {} };
    for (int i = 0; i < 10; ++i)
        projection.apps.push_back({ QStringLiteral("app%1").arg(i), QStringLiteral("App %1").arg(i), 30.0 });
    FocusSessionDetailView view(store, projection);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("length"))->text(), QStringLiteral("50m"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("range"))->text(), QStringLiteral("09:00 – 现在 · 手动开始"));
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("score"))->findChild<QLabel*>(QStringLiteral("value"))->text(),
        QStringLiteral("88"));
    EXPECT_NE(view.findChild<QLabel*>(QStringLiteral("noLabels")), nullptr);
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("apps"))->findChildren<QWidget*>(QStringLiteral("evidenceRow")).size(), 6);
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("domains")), nullptr);
}

// A long application name is cut at its row's room: the duration beside it stays whole, inside
// the row's padding.
TEST(FocusDetailView, ALongNameIsCutAndItsValueStaysInTheRow)
{
    FakeInspectorStore store;
    const FocusSession manual(QUuid::createUuid(), QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC),
        QDateTime(QDate(2026, 3, 5), QTime(9, 50), Qt::UTC), FocusScene::develop, SoundMode::deep, FocusDuration::open,
        std::nullopt, 0, false, std::nullopt, std::nullopt);
    store.flow.now = manual.startedAt.addSecs(60 * 60);
    ProjectedFocusSession projection { FocusTimelineSession::manual(manual), 0.5, 1, {}, {}, {} };
    const QString name = QStringList(30, QStringLiteral("Very Long Application")).join(QLatin1Char(' '));
    projection.apps.push_back({ QStringLiteral("app"), name, 1800.0 });
    FocusSessionDetailView view(store, projection);
    EXPECT_LE(view.minimumSizeHint().width(), 340) << "the name widens the drawer's content past its edge";
    view.resize(340, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* row = view.findChild<QWidget*>(QStringLiteral("apps"))->findChild<QWidget*>(QStringLiteral("evidenceRow"));
    ASSERT_NE(row, nullptr);
    auto* title = row->findChild<QLabel*>(QStringLiteral("title"));
    auto* value = row->findChild<QLabel*>(QStringLiteral("value"));
    EXPECT_EQ(title->text(), name) << "the whole name stays the label's";
    EXPECT_LE(row->geometry().right(), view.width());
    EXPECT_LE(value->geometry().right(), row->width() - 12) << "the value is cut by the drawer's edge";
    EXPECT_LE(title->geometry().right() + 8, value->geometry().left());
}

} // namespace

namespace {

TEST(EvidenceRows, OutsideTextIsShownAsPlainText)
{
    TimeBlockVisualEvidencePresentation::Item item { EvidenceKind::visualTopic, QStringLiteral("<b>Parser</b> &amp;"),
        QStringLiteral("<i>Code</i>"), std::nullopt, QStringLiteral("候选主题"), std::nullopt, 2 };
    VisualEvidenceTextRow row(item);
    for (auto* label : row.findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("<b>Parser</b> &amp;"));
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("summary"))->text(), QStringLiteral("<i>Code</i> · 候选主题 · 2 次观察"));
}

} // namespace
