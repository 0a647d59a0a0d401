#include "../../app/ivra/IvraRuntimeTestSupport.h"
#include "../shell/ShellStoreFixture.h"
#include "support/TabChain.h"

#include "app/ivra/IvraPanelPresentation.h"
#include "app/shell/IvraHosting.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/ivra/IvraArtwork.h"
#include "ui/ivra/IvraConversationPanel.h"
#include "ui/ivra/IvraDropShadow.h"
#include "ui/ivra/IvraGlobalOverlay.h"
#include "ui/ivra/IvraWindowOverlay.h"
#include "ui/style/AppEasing.h"
#include "ui/projects/ProjectConfirmationSheet.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/BottomStatusBarView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/today/NativeTimelineDocumentView.h"
#include "ui/today/NativeTimelineScrollView.h"
#include "ui/today/PendingReviewInbox.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "support/HeldDailyHandoffReports.h"
#include "app/weekplan/WeekPlanStore.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// What a screen reader hears of a label: its shown text, without any markup.
QString heard(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

using namespace IvraRuntimeTestSupport;
using Mode = IvraConversationPresentationMode;

// Motion off, so each state is there at once.
struct StillMotion {
    StillMotion() { ReducedMotion::setOverride(true); }
    ~StillMotion() { ReducedMotion::setOverride(std::nullopt); }
};

QAbstractButton* buttonNamed(QWidget* root, const QString& text)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if ((button->text() == text || button->accessibleName() == text) && button->isVisibleTo(root))
            return button;
    }
    return nullptr;
}

bool shows(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(root))
            return true;
    }
    return false;
}

TEST(IvraEdgeRecallButtonTest, WidensUnderThePointerAndResetsBeforeItsAction)
{
    StillMotion still;
    int calls = 0;
    bool wasHoveredAtCall = true;
    IvraEdgeRecallButton* tab = nullptr;
    IvraEdgeRecallButton button(QStringLiteral("打开 Ivra"), [&] {
        ++calls;
        wasHoveredAtCall = tab->isHovered();
    });
    tab = &button;
    button.show();
    EXPECT_EQ(button.size(), QSize(42, 78)) << "the click area is the whole box";
    EXPECT_EQ(button.visibleTabWidth(), 26);
    EXPECT_EQ(button.signalLineHeight(), 44);
    EXPECT_EQ(button.toolTip(), QStringLiteral("打开 Ivra"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("打开 Ivra"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.visibleTabWidth(), 42);
    EXPECT_EQ(button.signalLineHeight(), 50);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(38, 40));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(wasHoveredAtCall);
    EXPECT_EQ(button.visibleTabWidth(), 26);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(calls, 2) << "the keyboard reaches it too";
}

TEST(IvraWindowOverlayTest, TheBubbleKeepsItsWidthAndGrowsWithItsText)
{
    auto* shortText = new QLabel(QStringLiteral("短"));
    IvraWindowOverlay overlay(true, QStringLiteral("重新打开 Ivra"), {}, QStringLiteral("标签"), shortText);
    overlay.adjustSize();
    overlay.show();
    ASSERT_NE(overlay.bubble(), nullptr);
    EXPECT_EQ(overlay.figureRect().size(), QSize(108, 120));
    EXPECT_EQ(overlay.bubble()->geometry().left() + IvraSpeechBubble::margin - overlay.figureRect().right() - 1, 24)
        << "the card 24 beside the figure";
    EXPECT_EQ(overlay.bubble()->cardRect().width(), 244);
    EXPECT_EQ(overlay.bubble()->cardRect().height(), 88);
    EXPECT_EQ(overlay.bubble()->accessibleName(), QStringLiteral("标签"));

    auto* longText = new QLabel(QString(400, QChar(0x5B57)));
    longText->setWordWrap(true);
    IvraWindowOverlay tall(true, {}, {}, {}, longText);
    tall.adjustSize();
    tall.show();
    EXPECT_EQ(tall.bubble()->cardRect().width(), 244);
    EXPECT_GT(tall.bubble()->cardRect().height(), 88);

    int recalls = 0;
    IvraWindowOverlay collapsed(false, QStringLiteral("重新打开 Ivra 的待确认提醒"), [&] { ++recalls; }, {}, new QLabel);
    ASSERT_NE(collapsed.recallButton(), nullptr);
    EXPECT_EQ(collapsed.bubble(), nullptr);
    EXPECT_EQ(collapsed.recallButton()->toolTip(), QStringLiteral("重新打开 Ivra 的待确认提醒"));
    collapsed.show();
    QTest::mouseClick(collapsed.recallButton(), Qt::LeftButton);
    EXPECT_EQ(recalls, 1);
}

TEST(IvraWindowOverlayTest, SwitchingFormsFadesOneOverTheOtherUnlessMotionIsReduced)
{
    StillMotion still;
    ReducedMotion::setOverride(false);
    IvraWindowOverlay overlay(false, QStringLiteral("重新打开 Ivra"), {}, QStringLiteral("标签"), new QLabel(QStringLiteral("短")));
    overlay.show();
    overlay.setExpanded(true);
    auto* animation = overlay.findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 160);
    EXPECT_EQ(animation->easingCurve(), AppEasing::easeOut());
    animation->pause();
    overlay.resize(overlay.sizeHint());
    animation->setCurrentTime(80);
    ASSERT_NE(overlay.bubble(), nullptr);
    auto* rising = qobject_cast<QGraphicsOpacityEffect*>(overlay.bubble()->parentWidget()->graphicsEffect());
    ASSERT_NE(rising, nullptr);
    EXPECT_GT(rising->opacity(), 0);
    EXPECT_LT(rising->opacity(), 1);
    EXPECT_GT(overlay.figureRect().bottom(), overlay.height() - 1) << "still rising from the bottom edge";
    const std::vector<IvraDropShadow> both = overlay.dropShadows();
    ASSERT_EQ(both.size(), 2u) << "the tab fades out beneath the row";
    EXPECT_LT(both[0].opacity, 1);
    animation->setCurrentTime(160);
    EXPECT_EQ(overlay.expansion(), 1);
    EXPECT_EQ(overlay.figureRect().bottom(), overlay.height() - 1);
    EXPECT_EQ(overlay.dropShadows().size(), 1u);
    EXPECT_EQ(overlay.bubble()->parentWidget()->graphicsEffect(), nullptr);

    ReducedMotion::setOverride(true);
    overlay.setExpanded(false);
    EXPECT_EQ(overlay.expansion(), 0) << "at once";
    ASSERT_NE(overlay.recallButton(), nullptr);
    EXPECT_TRUE(overlay.recallButton()->isVisible());
    EXPECT_TRUE(overlay.figureRect().isEmpty());
}

// A shell over the fixture's store with a runtime over the same database file.
class IvraShellTest : public ::testing::Test {
protected:
    StillMotion still;
    ShellStoreFixture f;
    std::shared_ptr<ScriptedTurnAdapter> adapter = std::make_shared<ScriptedTurnAdapter>();
    std::unique_ptr<IvraRuntime> runtime;
    std::unique_ptr<AppShellView> shell;
    bool hasRoute = true;

    void open()
    {
        ASSERT_NE(f.store->repository(), nullptr) << "the fixture's database file did not open";
        IvraRuntime::Dependencies d;
        d.repository = std::make_shared<SQLiteZedeRiviRepository>(f.store->repository()->filePath());
        d.turnAdapter = adapter;
        d.hasRoute = hasRoute;
        d.now = [this] { return f.now; };
        runtime = std::make_unique<IvraRuntime>(std::move(d));
        shell = std::make_unique<AppShellView>(*f.store, ShellPages::standard(), runtime.get());
        shell->resize(1280, 800);
        shell->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        shell.reset();
        runtime.reset();
    }
    IvraGlobalOverlay* overlay() const { return shell->ivraOverlay(); }
    QString shownKey() const
    {
        const auto& p = runtime->projection().presentation;
        return p.invitation ? p.invitation->key.rawValue : QString();
    }
    void waiting(int count)
    {
        for (int i = 0; i < count; ++i)
            f.addBlock(f.local(2025, 3, 5, 8 + i, 0), f.local(2025, 3, 5, 8 + i, 30), TimeBlockState::needsConfirmation);
        f.store->timeline().refreshSummary();
        QApplication::processEvents();
    }
    IvraConversationPanel* panel() const
    {
        return overlay()->conversation() ? overlay()->conversation()->panel() : nullptr;
    }
};

TEST_F(IvraShellTest, TheTabSitsAtTheBottomLeadingCornerAndIsHiddenOnUnsupportedPages)
{
    open();
    auto* tab = qobject_cast<IvraEdgeRecallButton*>(overlay()->content());
    ASSERT_NE(tab, nullptr);
    const QPoint corner = tab->mapTo(shell->workbench(), QPoint(0, tab->height()));
    EXPECT_EQ(corner.x(), 0) << "flush with the window's edge";
    EXPECT_EQ(shell->workbench()->height() - corner.y(), 68);
    EXPECT_EQ(tab->toolTip(), QStringLiteral("打开 Ivra"));
    // Beside the tab, clicks reach the page.
    EXPECT_FALSE(overlay()->mask().contains(QPoint(300, 300)));
    f.store->setSelectedSection(ShellSection::insights);
    QApplication::processEvents();
    EXPECT_FALSE(overlay()->isVisible());
    f.store->setSelectedSection(ShellSection::direction);
    EXPECT_FALSE(overlay()->isVisible());
    f.store->setSelectedSection(ShellSection::records);
    EXPECT_TRUE(overlay()->isVisible());
}

TEST_F(IvraShellTest, ThreeWaitingBlocksShowTheBubbleWhoseButtonOpensTheFirst)
{
    open();
    waiting(3);
    EXPECT_EQ(shownKey(), QStringLiteral("pending-review:2025-03-05:1"));
    IvraWindowOverlay* bubble = overlay()->windowOverlay();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(shows(bubble, QStringLiteral("还有 3 个时间块待确认。")));
    QAbstractButton* go = buttonNamed(bubble, QStringLiteral("打开最早的待确认时间块"));
    ASSERT_NE(go, nullptr);
    QTest::mouseClick(go, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(f.store->timeline().selectedBlock());
    EXPECT_EQ(f.store->timeline().selectedBlock()->startAt, f.local(2025, 3, 5, 8, 0));
    EXPECT_EQ(runtime->persistedReceiptDispositions().value(QStringLiteral("pending-review:2025-03-05:1")),
        IvraInvitationReceiptDisposition::openedSource);
}

TEST_F(IvraShellTest, ADismissedBubbleComesBackUnderTheNextGenerationAfterAVisit)
{
    open();
    waiting(3);
    QAbstractButton* close = buttonNamed(overlay()->windowOverlay(), QStringLiteral("收起 Ivra 的待确认提醒"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_NE(qobject_cast<IvraEdgeRecallButton*>(overlay()->content()), nullptr);
    QTest::mouseClick(shell->sidebar()->rowButton(ShellSection::records), Qt::LeftButton);
    QTest::mouseClick(shell->sidebar()->rowButton(ShellSection::zedeRivi), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(shownKey(), QStringLiteral("pending-review:2025-03-05:2"));
    EXPECT_NE(overlay()->windowOverlay(), nullptr);
}

// The minute's refresh reloads the day in steps; the companion sees the loaded day only, so
// neither a bubble the user closed comes back nor a shown one is made again each minute.
TEST_F(IvraShellTest, TheMinutesRefreshOfAnUnchangedDayLeavesTheBubbleAsTheUserLeftIt)
{
    open();
    // Finished stretches of other applications: drafted blocks to review.
    const char* apps[] = { "Editor", "Browser", "Terminal", "Mail", "Editor" };
    for (int i = 0; i < 5; ++i) {
        CapturedActivityEvent event;
        event.id = QUuid::createUuid();
        event.eventType = CapturedActivityEventType::appActive;
        event.startedAt = f.local(2025, 3, 5, 5 + i, 0);
        event.endedAt = f.local(2025, 3, 5, 5 + i, 50);
        event.appName = QString::fromLatin1(apps[i]);
        event.bundleId = event.appName->toLower();
        event.windowTitle = QStringLiteral("工作 %1").arg(i);
        f.store->repository()->appendActivityEvent(event);
    }
    f.store->timeline().reloadCapturedActivityEvents(f.now);
    QApplication::processEvents();
    ASSERT_GE(f.store->timeline().todayFlow().summary.pendingCount, 3);
    const QString key = shownKey();
    ASSERT_FALSE(key.isEmpty());
    QWidget* bubble = overlay()->content();
    ASSERT_NE(overlay()->windowOverlay(), nullptr);

    f.store->timeline().reloadCapturedActivityEvents(f.now.addSecs(60));
    QApplication::processEvents();
    EXPECT_EQ(shownKey(), key) << "no new generation";
    EXPECT_EQ(overlay()->content(), bubble) << "the same bubble, not made again";
    EXPECT_EQ(overlay()->leaving(), nullptr);

    QAbstractButton* close = buttonNamed(overlay()->windowOverlay(), QStringLiteral("收起 Ivra 的待确认提醒"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(qobject_cast<IvraEdgeRecallButton*>(overlay()->content()), nullptr);
    f.store->timeline().reloadCapturedActivityEvents(f.now.addSecs(120));
    QApplication::processEvents();
    EXPECT_NE(qobject_cast<IvraEdgeRecallButton*>(overlay()->content()), nullptr) << "closed, it stays closed";
    EXPECT_TRUE(shownKey().isEmpty());
}

TEST_F(IvraShellTest, TheTabOpensTheCompactPanelWithItsQuestionsAndTheNoRouteLine)
{
    hasRoute = false;
    open();
    auto* tab = qobject_cast<IvraEdgeRecallButton*>(overlay()->content());
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab, Qt::LeftButton);
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->isExpanded());
    EXPECT_EQ(p->cardGeometry().size(), QSize(460, 260)) << p->width() << "x" << p->height() << " overlay " << overlay()->conversation()->width();
    EXPECT_TRUE(p->noRouteMessage()->isVisibleTo(p));
    EXPECT_FALSE(p->storageMessage()->isVisibleTo(p));
    ASSERT_EQ(p->suggestedQuestionButtons().size(), 3);
    EXPECT_EQ(p->suggestedQuestionButtons()[0]->accessibleName(), QStringLiteral("帮我总结一下今天"));
    EXPECT_EQ(p->composerPlaceholder()->text(), QStringLiteral("问 Ivra…"));
    EXPECT_FALSE(p->sendButton()->isEnabled());
    // The answer of a build without a route: the turn ends unavailable, the text stays stored.
    adapter->outcomes = { IvraTurnOutcome::unavailable(IvraTurnErrorCategory::routeUnavailable) };
    QTest::mouseClick(p->suggestedQuestionButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime->isTurnInFlight(); }, 10000));
    QApplication::processEvents();
    ASSERT_EQ(panel(), p) << "the same panel across publications";
    EXPECT_TRUE(p->isExpanded());
    ASSERT_EQ(p->messageRows().size(), 1u);
    EXPECT_TRUE(p->messageRows()[0]->unavailableRow()->isVisibleTo(p));
    EXPECT_EQ(p->messageRows()[0]->unavailableText()->text(), QStringLiteral("Ivra 对话目前不可用。你的消息已保存在本机。"));
    // Escape leaves the expanded form for a new question, then closes.
    QTest::keyClick(p, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(p->isExpanded());
    QTest::keyClick(p, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(overlay()->conversation(), nullptr);
}

// The compact card's content is centred in its 260, the name stands 4 after the figure, and only
// the buttons that have help show it as a tip: the send button its name, the composer none.
TEST_F(IvraShellTest, TheCompactCardCentresItsContentAndTipsOnlyItsHelpedButtons)
{
    open();
    auto* tab = qobject_cast<IvraEdgeRecallButton*>(overlay()->content());
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab, Qt::LeftButton);
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->isExpanded());
    QWidget* compact = p->suggestedQuestionButtons().front()->parentWidget();
    QRect content;
    for (QWidget* child : compact->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(compact))
            content |= child->geometry();
    }
    const int above = content.top() - 12;
    const int below = compact->height() - 12 - (content.bottom() + 1);
    EXPECT_GT(above, 0) << "room to centre in";
    EXPECT_LE(std::abs(above - below), 1) << above << " above, " << below << " below";
    if (IvraArtwork::speakerMark()) {
        QLabel* name = nullptr;
        for (QLabel* label : compact->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Ivra"))
                name = label;
        }
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->x(), 22 + 4);
    }
    EXPECT_EQ(p->sendButton()->toolTip(), QStringLiteral("发送"));
    EXPECT_TRUE(p->composer()->toolTip().isEmpty());
    for (QToolButton* question : p->suggestedQuestionButtons())
        EXPECT_TRUE(question->toolTip().isEmpty()) << question->accessibleName().toStdString();
}

TEST_F(IvraShellTest, ComposerSendsWithCtrlReturnAndKeepsTextADroppedSendLeaves)
{
    open();
    runtime->openNewConversation();
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    p->composer()->setFocus();
    EXPECT_FALSE(p->composerKeyHint()->isVisibleTo(p)) << "nothing to send yet";
    QTest::keyClicks(p->composer(), QStringLiteral("line one"));
    EXPECT_TRUE(p->composerKeyHint()->isVisibleTo(p));
    EXPECT_EQ(p->composerKeyHint()->text(), QStringLiteral("Ctrl+Return 发送")) << "the key that sends is named";
    EXPECT_EQ(p->sendButton()->accessibleName(), QStringLiteral("发送"));
    QTest::keyClick(p->composer(), Qt::Key_Return);
    EXPECT_EQ(p->composerText(), QStringLiteral("line one\n")) << "a plain Return is a new line";
    EXPECT_FALSE(p->composerPlaceholder()->isVisible());
    adapter->holds = true;
    adapter->outcomes = { IvraTurnOutcome::completed({ QStringLiteral("你在写代码（b12，t3）上花了 2 小时。"),
        { { IvraSourceKind::timeBlock, QStringLiteral("b12") }, { IvraSourceKind::todo, QStringLiteral("t3") } }, {}, {} }) };
    QTest::keyClick(p->composer(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(p->composerText(), QString());
    EXPECT_TRUE(p->isExpanded());
    EXPECT_FALSE(p->composer()->isEnabled()) << "no typing during a turn";
    ASSERT_EQ(p->messageRows().size(), 1u);
    EXPECT_TRUE(p->messageRows()[0]->pendingRow()->isVisibleTo(p));
    // A send the runtime drops leaves the composer as it was.
    p->setComposerText(QStringLiteral("还在"));
    p->send(QStringLiteral("还在"));
    EXPECT_EQ(p->composerText(), QStringLiteral("还在"));
    EXPECT_EQ(runtime->conversations().size(), 1u);
    p->setComposerText(QString());
    adapter->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime->isTurnInFlight(); }, 10000));
    QApplication::processEvents();
    ASSERT_EQ(p->messageRows().size(), 2u);
    EXPECT_EQ(heard(p->messageRows()[1]->bodyLabel()), QStringLiteral("你在写代码上花了 2 小时。"));
    EXPECT_EQ(p->messageRows()[1]->sourceLine()->text(), QStringLiteral("依据 · 1 个时间块 · 1 项 Todo"));
    EXPECT_FALSE(p->messageRows()[0]->pendingRow()->isVisibleTo(p));

    // Leaving the conversation empties the composer.
    p->setComposerText(QStringLiteral("草稿"));
    runtime->returnToQuestion();
    QApplication::processEvents();
    EXPECT_EQ(p->composerText(), QString());
    EXPECT_FALSE(p->isExpanded());
}

TEST_F(IvraShellTest, HistoryRenameAndDeleteGoThroughTheRuntime)
{
    adapter->outcomes = { IvraTurnOutcome::completed({ QStringLiteral("一"), {}, {}, {} }),
        IvraTurnOutcome::completed({ QStringLiteral("二"), {}, {}, {} }) };
    open();
    runtime->sendMessage(QStringLiteral("第一段对话"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime->isTurnInFlight(); }, 10000));
    runtime->openNewConversation();
    f.now = f.now.addSecs(60);
    runtime->sendMessage(QStringLiteral("第二段对话"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime->isTurnInFlight(); }, 10000));
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    QToolButton* history = p->headerButton(QStringLiteral("对话历史"));
    ASSERT_NE(history, nullptr);
    QTest::mouseClick(history, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(p->showsHistory());
    ASSERT_EQ(p->historyRows().size(), 2);
    EXPECT_EQ(p->historyRows()[0]->accessibleName(), QStringLiteral("第二段对话"));
    EXPECT_TRUE(p->historyRows()[0]->property("isActiveConversation").toBool());
    EXPECT_FALSE(p->historyRows()[1]->property("isActiveConversation").toBool());
    QTest::mouseClick(p->historyRows()[1], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(p->showsHistory());
    EXPECT_EQ(p->projection().conversation->title, QStringLiteral("第一段对话"));

    p->beginRenaming();
    EXPECT_EQ(p->titleField()->text(), QStringLiteral("第一段对话"));
    f.now = f.now.addSecs(60);
    const QString longName = QStringLiteral("改过的名字") + QString(80, QChar(u'长'));
    p->titleField()->setText(QStringLiteral("  ") + longName + QStringLiteral(" "));
    QTest::keyClick(p->titleField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(p->isRenaming());
    EXPECT_EQ(p->projection().history.front().title, longName);
    // In the history the long title stays on one line, cut at its end with an ellipsis.
    QTest::mouseClick(p->headerButton(QStringLiteral("对话历史")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(p->historyRows().size(), 2);
    QLabel* shown = nullptr;
    for (QLabel* label : p->historyRows()[0]->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            shown = label;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << shown->text().toStdString();
    EXPECT_LE(QFontMetrics(shown->font()).horizontalAdvance(shown->text()), shown->width());
    EXPECT_EQ(p->historyRows()[0]->accessibleName(), longName);
    EXPECT_EQ(shown->accessibleName(), longName) << "the line reads whole to assistive tools";

    p->confirm(IvraConversationPanel::Confirmation::deleteConversation);
    auto* sheet = qobject_cast<ProjectConfirmationSheet*>(p->presentedConfirmation());
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(runtime->conversations().size(), 1u);
    EXPECT_EQ(runtime->conversations()[0].title, QStringLiteral("第二段对话"));
    EXPECT_FALSE(p->projection().conversation);
    EXPECT_EQ(f.store->repository()->loadIvraConversations().size(), 1u) << "deleted from the file";
}

// The companion's texts keep their insets once their style is applied: the compact prompt 12
// above and below, and with nothing saved the history's text at its top leading corner, inset
// 16 on every side.
TEST_F(IvraShellTest, AnEmptyHistorySaysSoInsetFromItsCorner)
{
    open();
    QTest::mouseClick(qobject_cast<IvraEdgeRecallButton*>(overlay()->content()), Qt::LeftButton);
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    const auto shownText = [&](const QString& text) -> QLabel* {
        for (QLabel* label : p->findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisible())
                return label;
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownText(QStringLiteral("今天想看什么？")) != nullptr; }));
    EXPECT_EQ(shownText(QStringLiteral("今天想看什么？"))->contentsMargins(), QMargins(0, 12, 0, 12));

    runtime->openNewConversation();
    QApplication::processEvents();
    p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(runtime->conversations().empty());
    QToolButton* history = p->headerButton(QStringLiteral("对话历史"));
    ASSERT_NE(history, nullptr);
    QTest::mouseClick(history, Qt::LeftButton);
    QApplication::processEvents();
    const QString nothing = QStringLiteral("还没有已保存的对话。");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownText(nothing) != nullptr; }));
    QLabel* empty = shownText(nothing);
    auto* scroll = qobject_cast<QScrollArea*>(empty->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    // Where the label draws its text, in the history's own area.
    EXPECT_EQ(empty->mapTo(scroll->viewport(), empty->contentsRect().topLeft()), QPoint(16, 16));
}

TEST_F(IvraShellTest, RowsMadeAfterAPageChangeAreTabbedWithinThePanel)
{
    adapter->outcomes = { IvraTurnOutcome::unavailable(IvraTurnErrorCategory::routeUnavailable) };
    open();
    QTest::mouseClick(qobject_cast<IvraEdgeRecallButton*>(overlay()->content()), Qt::LeftButton);
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    // A new page is made after the panel; its questions are made anew for it.
    f.store->setSelectedSection(ShellSection::records);
    QApplication::processEvents();
    ASSERT_EQ(panel(), p);
    ASSERT_FALSE(p->suggestedQuestionButtons().isEmpty());
    // Tab from the send button: the questions under it, before anything outside the panel.
    const auto firstOutside = [p](const std::vector<QWidget*>& stops) {
        return std::find_if(stops.begin(), stops.end(), [p](QWidget* stop) { return !p->isAncestorOf(stop); })
            - stops.begin();
    };
    const auto indexOf = [](const std::vector<QWidget*>& stops, QWidget* widget) {
        return std::find(stops.begin(), stops.end(), widget) - stops.begin();
    };
    auto stops = tabStopsAfter(p->sendButton());
    EXPECT_LT(indexOf(stops, p->suggestedQuestionButtons().back()), firstOutside(stops));

    runtime->sendMessage(QStringLiteral("第一段对话"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime->isTurnInFlight(); }, 10000));
    QApplication::processEvents();
    // The message's retry, above the composer, before anything outside the panel.
    ASSERT_EQ(p->messageRows().size(), 1u);
    QToolButton* history = p->headerButton(QStringLiteral("对话历史"));
    ASSERT_NE(history, nullptr);
    stops = tabStopsAfter(history);
    EXPECT_LT(indexOf(stops, p->messageRows()[0]->retryButton()), firstOutside(stops));
    QTest::mouseClick(history, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(p->historyRows().size(), 1);
    stops = tabStopsAfter(history);
    EXPECT_LT(indexOf(stops, p->historyRows().back()), firstOutside(stops));
}

// Without a service the daily bubble says at once, in its unavailable words, that no report
// can be had, and offers no button; with one, its button asks and its text follows the phase.
TEST_F(IvraShellTest, TheDailyBubbleAsksForTheReportOnlyWhereAServiceCanAnswer)
{
    open();
    f.store->setSelectedSection(ShellSection::dailyShutdown);
    f.store->dailyClose().beginDailyHandoff(f.now, f.calendar);
    QApplication::processEvents();
    ASSERT_EQ(f.store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    ASSERT_TRUE(f.store->dailyClose().dailyHandoffDraft().has_value()) << "beginning the daily close made no draft";
    const auto reenter = [&] {
        f.store->setSelectedSection(ShellSection::records);
        f.store->setSelectedSection(ShellSection::dailyShutdown);
        QApplication::processEvents();
    };
    reenter();
    ASSERT_EQ(shownKey(), QStringLiteral("daily-review:") + f.store->dailyClose().dailyHandoffDraft()->localDateKey);
    ASSERT_FALSE(f.store->dailyClose().canRequestDailyHandoffReport()) << "the fixture has no service";
    auto* daily = qobject_cast<DailyReviewIvraInvitation*>(overlay()->content());
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->messageLabel()->text(), QStringLiteral("AI 梳理当前不可用，本地事实仍可正常使用。"));
    EXPECT_FALSE(daily->actionButton()->isVisibleTo(daily)) << "nothing could answer it";
    ASSERT_NE(daily->privacyLabel(), nullptr);
    EXPECT_FALSE(daily->privacyLabel()->isVisibleTo(daily)) << "nothing is sent";
    EXPECT_EQ(f.store->dailyClose().dailyHandoffReportPhase(), ReportPhase::idle) << "nothing was asked";

    HeldReports held;
    f.store->dailyClose().setDailyHandoffReportRunner(held.runner());
    // A report needs a block of the day to speak about.
    f.addBlock(f.local(2025, 3, 5, 9, 0), f.local(2025, 3, 5, 9, 40), TimeBlockState::confirmed);
    f.store->timeline().refreshSummary();
    reenter();
    daily = qobject_cast<DailyReviewIvraInvitation*>(overlay()->content());
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->messageLabel()->text(), QStringLiteral("要不要一起理一理今天？"));
    ASSERT_TRUE(daily->actionButton()->isVisibleTo(daily));
    EXPECT_EQ(daily->actionButton()->text(), QStringLiteral("AI 梳理"));
    // A plain text button is its label alone: the keyboard's ring lies outside it.
    const auto* action = qobject_cast<ShellButton*>(daily->actionButton());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->sizeHint().height(), QFontMetrics(action->look().font).height());
    EXPECT_TRUE(daily->privacyLabel()->isVisibleTo(daily)) << "what the button sends";
    QTest::mouseClick(daily->actionButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f.store->dailyClose().dailyHandoffReportPhase(), ReportPhase::loading) << "the report was asked for";
    EXPECT_FALSE(held.calls.empty());
    EXPECT_EQ(runtime->reducer().receipts.value(shownKey()), IvraInvitationReceiptDisposition::invoked);
    auto* again = qobject_cast<DailyReviewIvraInvitation*>(overlay()->content());
    ASSERT_NE(again, nullptr) << "an invoked invitation stays";
    EXPECT_EQ(again, daily) << "the same bubble: its text follows the phase, no new entrance";
    EXPECT_EQ(overlay()->leaving(), nullptr);
    EXPECT_EQ(again->messageLabel()->text(), QStringLiteral("正在根据今天可见的事实梳理。"));
    ASSERT_NE(overlay()->windowOverlay(), nullptr);
    EXPECT_EQ(overlay()->windowOverlay()->bubble()->accessibleName(), QStringLiteral("正在根据今天可见的事实梳理。"))
        << "the bubble is named by the message it shows now";
    EXPECT_FALSE(again->actionButton()->isEnabled());
    while (!held.calls.empty())
        held.answer(*held.calls.back().request.component, ReportClientError::http(503));
    QApplication::processEvents();
    EXPECT_EQ(f.store->dailyClose().dailyHandoffReportPhase(), ReportPhase::failed);
    EXPECT_EQ(again->actionButton()->text(), QStringLiteral("重试"));
    EXPECT_TRUE(again->actionButton()->isEnabled());
    // The longer message wraps anew; the bubble grows, so nothing below it is cut off.
    IvraSpeechBubble* card = overlay()->windowOverlay()->bubble();
    const QRect shownCard = card->cardRect().translated(card->mapTo(overlay(), QPoint(0, 0)));
    for (QWidget* part : { static_cast<QWidget*>(again->privacyLabel()), static_cast<QWidget*>(again->actionButton()) }) {
        const QRect placed(part->mapTo(overlay(), QPoint(0, 0)), part->size());
        EXPECT_TRUE(shownCard.contains(placed)) << part->metaObject()->className();
        EXPECT_GE(part->height(), part->sizeHint().height()) << part->metaObject()->className();
    }
}

// The week's bubble on 周反馈: without a service it says the AI report is unavailable and
// offers no button that could not work.
TEST_F(IvraShellTest, WithoutAServiceTheWeeksBubbleOffersNoReport)
{
    open();
    f.store->setSelectedSection(ShellSection::weeklyFeedback);
    QApplication::processEvents();
    f.store->setSelectedSection(ShellSection::records);
    f.store->setSelectedSection(ShellSection::weeklyFeedback);
    QApplication::processEvents();
    ASSERT_TRUE(shownKey().startsWith(QStringLiteral("weekly-feedback:"))) << shownKey().toStdString();
    ASSERT_FALSE(f.store->weekPlan().canRequestWeeklyFeedbackReport());
    auto* weekly = qobject_cast<WeeklyFeedbackIvraInvitation*>(overlay()->content());
    ASSERT_NE(weekly, nullptr);
    EXPECT_EQ(weekly->messageLabel()->text(), QStringLiteral("AI 报告当前不可用，基础报告仍可正常使用。"));
    EXPECT_FALSE(weekly->actionButton()->isVisibleTo(weekly));
}

// What a screen reader is given: each element's role, name and place on screen.
struct AccessibleElement {
    QAccessible::Role role;
    QString name;
    QRect rect;
};

void collect(QAccessibleInterface* element, std::vector<AccessibleElement>& into)
{
    if (!element || element->state().invisible)
        return;
    into.push_back({ element->role(), element->text(QAccessible::Name), element->rect() });
    for (int i = 0; i < element->childCount(); ++i)
        collect(element->child(i), into);
}

std::vector<AccessibleElement> accessibleTree(QWidget* root)
{
    std::vector<AccessibleElement> elements;
    collect(QAccessible::queryAccessibleInterface(root), elements);
    return elements;
}

bool lists(const std::vector<AccessibleElement>& elements, QAccessible::Role role, const QString& name)
{
    return std::any_of(elements.begin(), elements.end(),
        [&](const AccessibleElement& e) { return e.role == role && e.name == name; });
}

bool listsAt(const std::vector<AccessibleElement>& elements, const QRect& rect)
{
    return std::any_of(elements.begin(), elements.end(), [&](const AccessibleElement& e) { return e.rect == rect; });
}

TEST_F(IvraShellTest, TheFigureIsNoElementForAScreenReaderWhileTextsAndButtonsAreNamed)
{
    open();
    waiting(3);
    IvraWindowOverlay* bubble = overlay()->windowOverlay();
    ASSERT_NE(bubble, nullptr);
    const QRect figure(bubble->mapToGlobal(bubble->figureRect().topLeft()), bubble->figureRect().size());
    auto elements = accessibleTree(shell.get());
    EXPECT_FALSE(listsAt(elements, figure));
    EXPECT_TRUE(lists(elements, QAccessible::StaticText, QStringLiteral("还有 3 个时间块待确认。")));
    EXPECT_TRUE(lists(elements, QAccessible::Button, QStringLiteral("收起 Ivra 的待确认提醒")));
    EXPECT_TRUE(lists(elements, QAccessible::Button, QStringLiteral("打开最早的待确认时间块")));

    runtime->openNewConversation();
    QApplication::processEvents();
    IvraConversationOverlay* conversation = overlay()->conversation();
    ASSERT_NE(conversation, nullptr);
    const QRect anchor(conversation->mapToGlobal(conversation->anchorRect().topLeft()), conversation->anchorRect().size());
    elements = accessibleTree(shell.get());
    EXPECT_FALSE(listsAt(elements, anchor));
    EXPECT_TRUE(lists(elements, QAccessible::Button, QStringLiteral("关闭 Ivra")));
    EXPECT_TRUE(lists(elements, QAccessible::Button, QStringLiteral("帮我总结一下今天")));
    // The header's figure is painted: no picture element beside the name "Ivra".
    QLabel* name = nullptr;
    for (QLabel* label : conversation->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Ivra") && label->isVisibleTo(conversation))
            name = label;
    }
    ASSERT_NE(name, nullptr);
    QWidget* identity = name->parentWidget();
    const QRect identityRect(identity->mapToGlobal(QPoint(0, 0)), identity->size());
    for (const AccessibleElement& element : elements) {
        if (element.role == QAccessible::Graphic)
            EXPECT_FALSE(identityRect.intersects(element.rect)) << element.name.toStdString();
    }
}

TEST_F(IvraShellTest, TheTranscriptsComposerIsCentredAtMost610WideAndTheTitleIsPlainText)
{
    shell.reset();
    open();
    shell->resize(1600, 900);
    adapter->outcomes = { IvraTurnOutcome::completed({ QStringLiteral("好"), {}, {}, {} }) };
    runtime->openNewConversation();
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("<b>粗体</b> & 标题")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime->isTurnInFlight(); }, 10000));
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->isExpanded());
    QWidget* frame = p->composer()->parentWidget()->parentWidget();
    ASSERT_NE(frame, nullptr);
    const QRect card = p->cardGeometry();
    ASSERT_GT(card.width(), 610 + 2 * 16) << "room to centre in";
    const QRect composer(frame->mapTo(p, QPoint(0, 0)), frame->size());
    EXPECT_EQ(composer.width(), 610);
    EXPECT_LE(std::abs((composer.center().x() - card.left()) - card.width() / 2), 1);
    // The messages stand in a column of the same 610, centred likewise.
    ASSERT_FALSE(p->messageRows().empty());
    QWidget* column = p->messageRows().front()->parentWidget();
    const QRect messages(column->mapTo(p, QPoint(0, 0)), column->size());
    EXPECT_EQ(messages.width(), 610);
    EXPECT_LE(std::abs((messages.center().x() - card.left()) - card.width() / 2), 1);
    // The title is shown as typed (a clamped label draws its text as plain text) and carries no tooltip.
    const QString title = runtime->conversations().front().title;
    ClampedTextLabel* titleLabel = p->titleLabel();
    ASSERT_NE(titleLabel, nullptr);
    EXPECT_EQ(titleLabel->text(), title);
    EXPECT_EQ(titleLabel->visibleLines(titleLabel->width()), QStringList { title });
    EXPECT_TRUE(titleLabel->toolTip().isEmpty());
}

TEST_F(IvraShellTest, TheTabAndTheBubbleCastShadowsTheOverlayPaintsBesideThem)
{
    open();
    auto* tab = qobject_cast<IvraEdgeRecallButton*>(overlay()->content());
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(overlay()->dropShadows().size(), 1u);
    const IvraDropShadow plain = overlay()->dropShadows()[0];
    const QRect box = tab->geometry();
    EXPECT_EQ(plain.blur, 10);
    EXPECT_EQ(plain.offset, QPointF(0, 4));
    EXPECT_EQ(plain.shape.boundingRect(), QRectF(box.x(), box.y(), 26, 78));
    // The shadow shows below the tab, painted by a layer that takes no clicks; the tab's own
    // click area stays its box, and a click in the shadow reaches the page.
    const QPoint inShadow(box.x() + 13, box.bottom() + 6);
    EXPECT_FALSE(overlay()->mask().contains(inShadow));
    ASSERT_NE(overlay()->shadowLayer(), nullptr);
    EXPECT_TRUE(overlay()->shadowLayer()->isVisible());
    EXPECT_TRUE(overlay()->shadowLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Whatever lies there takes the click (the page, or the workbench around it), not the companion.
    const auto reachesPage = [this](QPoint at) {
        QWidget* hit = shell->workbench()->childAt(at);
        return hit != overlay() && !(hit && overlay()->isAncestorOf(hit)) && hit != overlay()->shadowLayer();
    };
    EXPECT_TRUE(reachesPage(inShadow));
    EXPECT_EQ(tab->size(), QSize(42, 78));
    EXPECT_FALSE(overlay()->mask().contains(QPoint(300, 300)));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(tab, &enter);
    ASSERT_EQ(overlay()->dropShadows().size(), 1u);
    EXPECT_EQ(overlay()->dropShadows()[0].shape.boundingRect().width(), 42) << "the shadow follows the hover";

    // One blur per outline: painting it again hands back the image already made.
    const auto rendered = IvraDropShadows::rendered(plain);
    ASSERT_FALSE(rendered.image.isNull());
    EXPECT_EQ(IvraDropShadows::rendered(plain).image.cacheKey(), rendered.image.cacheKey());
    EXPECT_NE(IvraDropShadows::rendered(overlay()->dropShadows()[0]).image.cacheKey(), rendered.image.cacheKey());
    // Cast downwards: darker just below the outline than just above it, clear far out.
    const QPointF corner = plain.shape.boundingRect().topLeft() + rendered.origin;
    const auto alphaAt = [&](QPointF p) { return qAlpha(rendered.image.pixel((p - corner).toPoint())); };
    const QRectF outline = plain.shape.boundingRect();
    EXPECT_GT(alphaAt({ outline.center().x(), outline.bottom() + 4 }), alphaAt({ outline.center().x(), outline.top() - 4 }));
    EXPECT_EQ(qAlpha(rendered.image.pixel(0, 0)), 0);
    // While the tab fades, its shadow fades with it as one: none shows through the tab itself,
    // and the shadow below it stays.
    for (const qreal opacity : { 1.0, 0.5 }) {
        IvraDropShadow fading = plain;
        fading.opacity = opacity;
        const QRectF reach = fading.reach();
        QImage layer(int(reach.right()) + 2, int(reach.bottom()) + 2, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter painter(&layer);
            IvraDropShadows::paint(painter, { fading });
        }
        const QPoint inside = outline.center().toPoint();
        const QPoint below(int(outline.center().x()), int(outline.bottom()) + 4);
        EXPECT_EQ(qAlpha(layer.pixel(inside)) > 0, opacity == 1) << "under the tab at " << opacity;
        EXPECT_GT(qAlpha(layer.pixel(below)), 0) << "below the tab at " << opacity;
    }

    waiting(3);
    IvraWindowOverlay* bubble = overlay()->windowOverlay();
    ASSERT_NE(bubble, nullptr);
    ASSERT_EQ(overlay()->dropShadows().size(), 1u);
    const IvraDropShadow cast = overlay()->dropShadows()[0];
    EXPECT_EQ(cast.blur, 12);
    EXPECT_EQ(cast.offset, QPointF(0, 4));
    const QRect card = bubble->bubble()->cardRect().translated(bubble->bubble()->mapTo(overlay(), QPoint(0, 0)));
    EXPECT_TRUE(cast.shape.boundingRect().contains(QRectF(card).adjusted(1, 1, -1, -1)));
    EXPECT_LE(cast.shape.boundingRect().width(), 244 + 8) << "the card and its tail";
    EXPECT_FALSE(overlay()->mask().contains(QPoint(card.center().x(), card.bottom() + 8)));
    EXPECT_TRUE(reachesPage(QPoint(card.center().x(), card.bottom() + 8))) << "the 18 px band beside the card";
    EXPECT_TRUE(overlay()->mask().contains(card.center()));
}

TEST_F(IvraShellTest, AReplacedViewFadesAndSinksOutThenIsDeletedAndNeverStacks)
{
    ReducedMotion::setOverride(false);
    open();
    waiting(3);
    QPointer<QWidget> bubble = overlay()->content();
    ASSERT_NE(bubble, nullptr);
    // Let its entrance end, so its resting place is known.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->graphicsEffect() == nullptr; }, 5000));
    const QRect resting = bubble->geometry();
    QAbstractButton* close = buttonNamed(overlay()->windowOverlay(), QStringLiteral("收起 Ivra 的待确认提醒"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_EQ(overlay()->leaving(), bubble.data());
    QVariantAnimation* exit = overlay()->exitAnimation();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->duration(), 160);
    exit->pause();
    exit->setCurrentTime(80);
    auto* fading = qobject_cast<QGraphicsOpacityEffect*>(bubble->graphicsEffect());
    ASSERT_NE(fading, nullptr);
    EXPECT_GT(fading->opacity(), 0);
    EXPECT_LT(fading->opacity(), 1);
    EXPECT_GT(bubble->y(), resting.y()) << "towards the bottom";
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_TRUE(overlay()->mask().contains(bubble->geometry().center())) << "still drawn";
    EXPECT_FALSE(bubble->isEnabled()) << "no keyboard or clicks on the way out";
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* tab = qobject_cast<IvraEdgeRecallButton*>(overlay()->content());
    ASSERT_NE(tab, nullptr) << "the tab is there already";
    exit->setCurrentTime(exit->duration());
    EXPECT_EQ(overlay()->leaving(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bubble.isNull()) << "deleted once its exit ended";

    // The tab leaves in turn; a new publication while it fades takes its place at once.
    QTest::mouseClick(tab, Qt::LeftButton);
    QPointer<QWidget> leavingTab = overlay()->leaving();
    ASSERT_EQ(leavingTab.data(), tab);
    overlay()->exitAnimation()->pause();
    const int tabY = tab->y();
    overlay()->exitAnimation()->setCurrentTime(80);
    EXPECT_EQ(tab->y(), tabY) << "the tab only fades";
    QPointer<QWidget> recalled = overlay()->content();
    ASSERT_NE(recalled, nullptr);
    runtime->send({ IvraRuntimeEvent::DismissCurrent {} });
    EXPECT_EQ(overlay()->leaving(), recalled.data());
    EXPECT_FALSE(leavingTab && leavingTab->isVisible()) << "the older one went at once";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(leavingTab.isNull());
}

TEST_F(IvraShellTest, WithoutMotionAReplacedViewGoesAtOnce)
{
    open();
    waiting(3);
    QPointer<QWidget> bubble = overlay()->content();
    QTest::mouseClick(buttonNamed(overlay()->windowOverlay(), QStringLiteral("收起 Ivra 的待确认提醒")), Qt::LeftButton);
    EXPECT_EQ(overlay()->leaving(), nullptr);
    EXPECT_FALSE(bubble && bubble->isVisible());
}

TEST_F(IvraShellTest, AQuitDuringATurnIsReportedInterruptedAfterTheRestart)
{
    open();
    adapter->holds = true;
    runtime->openNewConversation();
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("没答完的问题")));
    const QUuid id = runtime->conversations().front().id;
    runtime->shutdown();
    adapter->release();
    shell.reset();
    runtime.reset();
    adapter = std::make_shared<ScriptedTurnAdapter>();
    open();
    runtime->activateConversation(id, Mode::expanded);
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->messageRows().size(), 1u);
    EXPECT_EQ(p->messageRows()[0]->unavailableText()->text(), QStringLiteral("上次回应被中断。你的消息已保存在本机。"));
    EXPECT_TRUE(p->messageRows()[0]->retryButton()->isEnabled());
}

// A bubble lies over the page, which keeps its height; a page that scrolls under it can bring
// its last rows clear of it; and a sheet's scrim lies over it.
TEST_F(IvraShellTest, TheBubbleLiesOverThePageWhoseLastRowsScrollClearOfItAndUnderASheetsScrim)
{
    open();
    shell->resize(1280, 720);
    waiting(3);
    ASSERT_NE(overlay()->windowOverlay(), nullptr);
    QApplication::processEvents();
    const auto pageReachesTheStatusBar = [&](const char* where) {
        QWidget* page = shell->currentPage();
        ASSERT_NE(page, nullptr) << where;
        const QRect onPage(page->mapTo(shell->workbench(), QPoint(0, 0)), page->size());
        EXPECT_EQ(onPage.bottom() + 1, shell->statusBar()->geometry().top()) << where;
    };
    const QRect bubble = overlay()->bubbleRect();
    ASSERT_FALSE(bubble.isEmpty());
    EXPECT_EQ(bubble.left(), 16);
    EXPECT_EQ(shell->workbench()->height() - bubble.bottom() - 1, 68);
    pageReachesTheStatusBar("time flow");
    // The day's lane sizes its own document; its last hour too scrolls clear of the bubble.
    auto* lane = shell->currentPage()->findChild<NativeTimelineScrollView*>();
    ASSERT_NE(lane, nullptr);
    ASSERT_TRUE(QRect(lane->viewport()->mapTo(shell->workbench(), QPoint(0, 0)), lane->viewport()->size())
            .intersects(bubble))
        << "the bubble reaches over the lane";
    const auto lastHourClearOf = [&](const QRect& over) {
        QScrollBar* bar = lane->verticalScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        const NativeTimelineDocumentView* document = lane->timelineDocument();
        const QRectF label = document->hourLabels().back().frame();
        return document->mapTo(shell->workbench(), label.bottomLeft().toPoint()).y() < over.top();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastHourClearOf(bubble); }, 5000)) << "the lane's last hour";

    // The week's page under its own bubble: full height, and its facts scroll clear of it.
    f.store->setSelectedSection(ShellSection::weeklyFeedback);
    QApplication::processEvents();
    f.store->setSelectedSection(ShellSection::records);
    f.store->setSelectedSection(ShellSection::weeklyFeedback);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay()->bubbleRect().isEmpty(); }, 10000));
    QTest::qWait(0);
    QApplication::processEvents();
    pageReachesTheStatusBar("weekly feedback");
    const QRect weekly = overlay()->bubbleRect();
    int under = 0;
    for (QScrollArea* area : shell->currentPage()->findChildren<QScrollArea*>()) {
        if (!area->isVisible() || !area->widget())
            continue;
        const QRect viewport(area->viewport()->mapTo(shell->workbench(), QPoint(0, 0)), area->viewport()->size());
        if (!viewport.intersects(weekly))
            continue;
        ++under;
        QScrollBar* bar = area->verticalScrollBar();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            QWidget* content = area->widget();
            const int last = content->mapTo(shell->workbench(), content->childrenRect().bottomLeft()).y();
            return last < weekly.top();
        }, 5000)) << "the last rows stay under the bubble in " << area->objectName().toStdString();
    }
    EXPECT_GT(under, 0) << "no scrolling area reaches under the bubble";

    // A sheet over the window takes the clicks meant for the bubble, and lies above it.
    auto* sheet = new QWidget;
    sheet->setFixedSize(200, 100);
    WindowSheetHost* host = WindowSheetHost::present(shell->currentPage(), sheet);
    ASSERT_NE(host, nullptr);
    QApplication::processEvents();
    const QPoint onBubble = shell->workbench()->mapTo(shell.get(), weekly.center());
    EXPECT_EQ(shell->childAt(onBubble), host);
    WindowSheetHost::dismiss(sheet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(IvraShellTest, AnotherCountShowsInTheSameBubbleWithoutAnEntrance)
{
    ReducedMotion::setOverride(false);
    open();
    waiting(3);
    ASSERT_NE(overlay()->windowOverlay(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay()->content()->graphicsEffect(); }, 5000)) << "entrance ended";
    const QRect resting = overlay()->content()->geometry();
    f.addBlock(f.local(2025, 3, 5, 12, 0), f.local(2025, 3, 5, 12, 30), TimeBlockState::needsConfirmation);
    f.store->timeline().refreshSummary();
    QApplication::processEvents();
    EXPECT_EQ(shownKey(), QStringLiteral("pending-review:2025-03-05:1"));
    ASSERT_NE(overlay()->windowOverlay(), nullptr);
    EXPECT_TRUE(shows(overlay()->windowOverlay(), QStringLiteral("还有 4 个时间块待确认。")));
    EXPECT_EQ(overlay()->leaving(), nullptr) << "nothing left";
    EXPECT_EQ(overlay()->content()->graphicsEffect(), nullptr) << "nothing entered";
    EXPECT_EQ(overlay()->content()->geometry().bottomLeft(), resting.bottomLeft());
    ReducedMotion::setOverride(true);
}

TEST_F(IvraShellTest, AFailedTurnFollowedByAnAnsweredOneOffersNoRetry)
{
    adapter->outcomes = { IvraTurnOutcome::unavailable(IvraTurnErrorCategory::unknown),
        IvraTurnOutcome::completed({ QStringLiteral("第二个的回答"), {}, {}, {} }) };
    open();
    runtime->openNewConversation();
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("第一个")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime->isTurnInFlight(); }, 10000));
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->messageRows().size(), 1u);
    EXPECT_TRUE(p->messageRows()[0]->retryButton()->isVisibleTo(p)) << "the failed question is the last message";
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("第二个")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime->isTurnInFlight(); }, 10000));
    QApplication::processEvents();
    ASSERT_EQ(p->messageRows().size(), 3u);
    EXPECT_TRUE(p->messageRows()[0]->unavailableRow()->isVisibleTo(p)) << "the failure is still told";
    for (IvraMessageRow* row : p->messageRows())
        EXPECT_FALSE(row->retryButton()->isVisibleTo(p));
}

TEST_F(IvraShellTest, ARouteThatCannotAuthenticateSaysIvraCannotAnswerUntilItCan)
{
    bool signedIn = false;
    IvraRuntime::Dependencies d;
    d.repository = std::make_shared<SQLiteZedeRiviRepository>(f.store->repository()->filePath());
    d.turnAdapter = adapter;
    d.hasRoute = true;
    d.routeAuthenticates = [&signedIn] { return signedIn; };
    runtime = std::make_unique<IvraRuntime>(std::move(d));
    shell = std::make_unique<AppShellView>(*f.store, ShellPages::standard(), runtime.get());
    shell->resize(1280, 800);
    shell->show();
    runtime->openNewConversation();
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->noRouteMessage()->isVisibleTo(p));
    EXPECT_EQ(p->noRouteMessage()->text(), IvraPanelPresentation::unauthenticatedMessage);
    signedIn = true;
    runtime->routeMayHaveChanged();
    QApplication::processEvents();
    EXPECT_FALSE(p->noRouteMessage()->isVisibleTo(p));
}

} // namespace

namespace {

TEST_F(IvraShellTest, ALongConversationOpensOnItsNewestMessagesAndBuildsOlderOnesOnTheWayUp)
{
    const QUuid id = QUuid::createUuid();
    auto storage = f.store->repository();
    for (int i = 0; i < 60; ++i) {
        IvraMessage m;
        m.id = QUuid::createUuid();
        m.conversationID = id;
        m.turnID = QUuid::createUuid();
        m.ordinal = i;
        m.body = QStringLiteral("问题 %1").arg(i);
        m.state = IvraMessageState::unavailable;
        m.errorCategory = IvraTurnErrorCategory::routeUnavailable;
        m.createdAt = f.now.addSecs(i);
        if (i == 0)
            storage->createIvraConversation({ id, IvraLens::free(), QStringLiteral("长对话"), f.now, f.now }, m);
        else
            storage->appendIvraUserMessage(m);
    }
    open();
    runtime->activateConversation(id, Mode::expanded);
    QApplication::processEvents();
    IvraConversationPanel* p = panel();
    ASSERT_NE(p, nullptr);
    QTest::qWait(20);
    const std::size_t first = p->messageRows().size();
    EXPECT_LT(first, 60u);
    EXPECT_EQ(heard(p->messageRows().back()->bodyLabel()), QStringLiteral("问题 59"));
    QScrollBar* bar = p->messageScroll()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the newest message in view";
    // Each scroll to the top brings older messages in.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        bar->setValue(0);
        return p->messageRows().size() >= 60u;
    }, 10000));
    EXPECT_EQ(p->messageRows().size(), 60u);
    EXPECT_EQ(heard(p->messageRows().front()->bodyLabel()), QStringLiteral("问题 0"));
}

} // namespace

// A message body is shown exactly as written, markup included, and an answer's lines lie
// further apart (5 px) than a question's (3 px).
TEST(IvraMessageRowTest, TheBodyIsShownAsWrittenWithItsRolesLineSpacing)
{
    const QString body = QStringLiteral("<b>粗</b> & <a href=\"x\">链接</a>\n第二行\n第三行");
    IvraMessage message;
    message.body = body;
    message.state = IvraMessageState::complete;
    const auto heightAs = [&](IvraMessageRole role) {
        IvraMessageRow row({});
        message.role = role;
        row.setMessage(message, false, false);
        EXPECT_EQ(heard(row.bodyLabel()), body);
        EXPECT_EQ(row.bodyText(), body);
        return row.bodyLabel()->heightForWidth(400);
    };
    const int answer = heightAs(IvraMessageRole::assistant);
    const int question = heightAs(IvraMessageRole::user);
    EXPECT_GE(answer - question, 2 * (5 - 3)) << "two gaps between three lines, each 2 px wider";
}
