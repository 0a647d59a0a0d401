#include "app/preferences/PreferenceSuites.h"
#include "ui/OutlinePixels.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/DailyHandoffReturnProjection.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/dailyclose/DailyHandoffControls.h"
#include "ui/dailyclose/DailyHandoffReceiptView.h"
#include "ui/dailyclose/DailyHandoffReportSections.h"
#include "ui/dailyclose/DailyReviewFactsView.h"
#include "ui/dailyclose/DailyHandoffSourceLocatorView.h"
#include "ui/dailyclose/DailyHandoffView.h"
#include "ui/dailyclose/DailyHandoffSourceReturnBar.h"
#include "ui/drawer/DetailDrawerStoreActions.h"
#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"
#include "ui/style/AppColor.h"

#include "support/FinishAnimations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Grabs the window as it shows on screen, checks that it is painted and shows each of the texts,
// and writes it as `name` when PALLAMO_SCREENSHOT_DIR names a folder.
void expectGrab(QWidget& window, const QString& name, const QStringList& texts)
{
    SCOPED_TRACE(name.toStdString());
    QApplication::processEvents();
    // Pages the shell replaced are deleted once control returns to an event loop, which a test
    // never runs: until then they would lie over the page in the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DrawerScreenshotSupport::Shot shot;
    shot.image = window.grab().toImage();
    shot.image.setDevicePixelRatio(1);
    shot.colours = DrawerScreenshotSupport::colours(shot.image);
    DrawerScreenshotSupport::collectTexts(&window, shot);
    DrawerScreenshotSupport::expectShows(shot, window.size(), texts);
    const QString out = DrawerScreenshotSupport::outputFolder();
    if (!out.isEmpty()) {
        QDir().mkpath(out);
        EXPECT_TRUE(shot.image.save(out + QLatin1Char('/') + name));
    }
}

// A store over a database file in a temporary folder, on a clock the test moves; a second
// store over the same file stands for a restart.
class DailyCloseViewsTest : public ::testing::Test {
protected:
    std::unique_ptr<AppStore> open()
    {
        AppStore::Environment e;
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        e.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
        e.preferences = preferences;
        e.clock = [this] { return clock; };
        e.calendar = [this] { return calendar; };
        e.startsCapture = false;
        return std::make_unique<AppStore>(e);
    }

    QDateTime at(int day, int hour, int minute = 0) const { return *calendar.date(2026, 3, day, hour, minute); }
    QString key(int day) const { return ActionFeedbackCalendar::dayKey(at(day, 12), calendar); }

    ActionTodo todo(AppStore& store, const QString& title, int day)
    {
        ActionTodo t;
        t.id = QUuid::createUuid();
        t.title = title;
        t.address = ActionTodoAddress::day(key(day));
        t.createdAt = t.updatedAt = t.stateChangedAt = at(1, 9);
        store.actionFeedbackRepository()->saveActionTodo(t);
        store.dayPlan().setActionTodos(store.actionFeedbackRepository()->loadActionTodos());
        return t;
    }

    // Closes the shown day with a progress text and the given todo as tomorrow's core.
    void close(AppStore& store, const QString& progress, const std::optional<QUuid>& core = {})
    {
        store.dailyClose().beginDailyHandoff(clock, calendar);
        ASSERT_TRUE(store.dailyClose().dailyHandoffDraft());
        auto draft = *store.dailyClose().dailyHandoffDraft();
        draft.progressDecision = DailyProgressDecision::makeText(progress);
        if (core)
            draft.tomorrowDecision = DailyCloseTomorrowDecision::todo(*core);
        store.dailyClose().setDailyHandoffDraft(draft);
        ASSERT_TRUE(store.dailyClose().completeDailyHandoff(clock, calendar));
    }

    template <typename T> static T* find(QWidget& root, const QString& name)
    {
        return root.findChild<T*>(name);
    }

    QTemporaryDir folder;
    Calendar calendar { QStringLiteral("Asia/Shanghai") };
    QDateTime clock = *calendar.date(2026, 3, 5, 21, 30);
    std::shared_ptr<PreferenceSuites> preferences = PreferenceSuites::inMemory();
};

TEST_F(DailyCloseViewsTest, TheShellShowsTheReceiptAndItsControlsAct)
{
    auto store = open();
    const auto core = todo(*store, QStringLiteral("<b>写周报</b>"), 6);
    AppShellView shell(*store, ShellPages::standard());
    shell.resize(1280, 800);
    shell.show();
    close(*store, QStringLiteral("<i>推进了</i>"), core.id);
    QApplication::processEvents();

    auto* receipt = shell.findChild<DailyHandoffReceiptView*>();
    ASSERT_TRUE(receipt);
    // Outside text stays plain.
    bool sawProgress = false;
    bool sawTitle = false;
    for (auto* label : receipt->findChildren<QLabel*>()) {
        sawProgress |= label->text() == QStringLiteral("<i>推进了</i>");
        sawTitle |= label->text() == QStringLiteral("<b>写周报</b>");
        if (label->text().contains(QLatin1Char('<'))) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(sawTitle);
    EXPECT_TRUE(find<QWidget>(*receipt, QStringLiteral("coreTodoCard")));
    // The saved texts are plain lines: no tooltip, no selection, the card's title on one line.
    auto* cardTitle = find<QLabel>(*receipt, QStringLiteral("savedTodoTitle"));
    ASSERT_TRUE(cardTitle);
    EXPECT_TRUE(cardTitle->toolTip().isEmpty());
    EXPECT_EQ(cardTitle->height(), cardTitle->fontMetrics().height());
    // The core card: 84 high (its shadow is read from the window's pixels with the other cards').
    auto* coreCard = find<QWidget>(*receipt, QStringLiteral("coreTodoCard"));
    EXPECT_EQ(coreCard->height(), 84);
    auto* value = find<QLabel>(*receipt, QStringLiteral("savedTextValue"));
    ASSERT_TRUE(value);
    EXPECT_FALSE(value->textInteractionFlags() & Qt::TextSelectableByMouse);

    auto* reopen = find<DailyHandoffGhostButton>(*receipt, QStringLiteral("reopenDailyHandoff"));
    ASSERT_TRUE(reopen);
    reopen->click();
    QApplication::processEvents();
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->tomorrowDecision, DailyCloseTomorrowDecision::todo(core.id));
    EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);

    ASSERT_TRUE(store->dailyClose().completeDailyHandoff(clock, calendar));
    QApplication::processEvents();
    receipt = shell.findChild<DailyHandoffReceiptView*>();
    ASSERT_TRUE(receipt);
    auto* back = find<QToolButton>(*receipt, QStringLiteral("dailyReviewBack"));
    ASSERT_TRUE(back);
    back->click();
    QApplication::processEvents();
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::hidden);
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
}

TEST_F(DailyCloseViewsTest, ReceiptWithAGivenReopenActionAndLaterActivity)
{
    auto store = open();
    close(*store, QStringLiteral("kept"));
    auto flow = store->timeline().todayFlow();
    ActivitySegment later;
    later.startAt = clock;
    later.endAt = clock.addSecs(60);
    flow.activitySegments = { later };
    store->timeline().setTodayFlow(flow);
    int reopened = 0;
    DailyHandoffReceiptView view(*store, [&] { ++reopened; });
    view.resize(1000, 800);
    EXPECT_TRUE(find<QWidget>(view, QStringLiteral("newActivityNotice")));
    find<DailyHandoffGhostButton>(view, QStringLiteral("reopenDailyHandoff"))->click();
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::savedReceipt);
    auto* footnote = find<QWidget>(view, QStringLiteral("tomorrowFootnote"));
    ASSERT_TRUE(footnote);
    bool emptyPlan = false;
    for (auto* label : footnote->findChildren<QLabel*>())
        emptyPlan |= label->text() == QStringLiteral("明天的 Day Plan 保持为空。");
    EXPECT_TRUE(emptyPlan);
}

// The receipt's measures as its page draws them, at a narrow and a wide page: the day report takes
// its area's whole width up to 700, a card's title ends the row's spacing before the card's inset,
// the tomorrow block starts 8 under its rule, and the symbols take their lines' font sizes.
TEST_F(DailyCloseViewsTest, TheReceiptLaysItsPartsOutAsDrawn)
{
    auto store = open();
    const auto core = todo(*store, QStringLiteral("完成接口文档的错误码部分，并且把所有的边界情况都写清楚，再留一段给评审"), 6);
    close(*store, QStringLiteral("kept"), core.id);
    auto flow = store->timeline().todayFlow();
    ActivitySegment later;
    later.startAt = clock;
    later.endAt = clock.addSecs(60);
    flow.activitySegments = { later };
    store->timeline().setTodayFlow(flow);

    struct Case {
        int width;
        int facts; // the day report's width
    };
    for (const Case& c : { Case { 900, 900 - 99 - 1 - 430 - 2 * 24 }, Case { 1600, 700 } }) {
        SCOPED_TRACE(c.width);
        DailyHandoffReceiptView view(*store, {});
        view.resize(c.width, 800);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
        auto* facts = view.findChild<DailyReviewFactsView*>();
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->width(), c.facts);

        auto* card = find<QWidget>(view, QStringLiteral("coreTodoCard"));
        auto* title = find<QLabel>(view, QStringLiteral("savedTodoTitle"));
        ASSERT_TRUE(card && title);
        EXPECT_EQ(title->mapTo(card, QPoint(title->width(), 0)).x(), card->width() - 14 - 14);

        auto* footnote = find<QWidget>(view, QStringLiteral("tomorrowFootnote"));
        ASSERT_TRUE(footnote);
        QWidget* tomorrow = footnote->parentWidget();
        int top = tomorrow->height();
        for (auto* child : tomorrow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            top = std::min(top, child->y());
        EXPECT_EQ(top, 8);

        // Each symbol is the one label that holds a picture; its side is its line's font size.
        const auto symbolSide = [](QWidget* host) {
            for (auto* label : host->findChildren<QLabel*>()) {
                if (!label->pixmap().isNull())
                    return label->width();
            }
            return 0;
        };
        EXPECT_EQ(symbolSide(footnote), 10);
        EXPECT_EQ(symbolSide(find<QWidget>(view, QStringLiteral("newActivityNotice"))), 12);

        // A footnote's symbol stands on its one-line text, as the picture shows them: the middles
        // of their inked rows meet (the row may give the text more height than its line).
        for (const char* name : { "tomorrowFootnote", "newActivityNotice" }) {
            SCOPED_TRACE(name);
            QWidget* row = find<QWidget>(view, QString::fromLatin1(name));
            QLabel* mark = nullptr;
            QLabel* words = nullptr;
            for (auto* label : row->findChildren<QLabel*>())
                (label->pixmap().isNull() ? words : mark) = label;
            ASSERT_TRUE(mark && words);
            const QImage picture = view.grab(QRect(row->mapTo(&view, QPoint(0, 0)), row->size())).toImage()
                .convertToFormat(QImage::Format_RGB32);
            const QRgb ground = picture.pixel(words->mapTo(row, QPoint(words->width() - 1, words->height() - 1)));
            const auto inkMiddle = [&](QWidget* part) {
                const QRect area(part->mapTo(row, QPoint(0, 0)), part->size());
                int top = -1, bottom = -1;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x)
                        if (qGray(picture.pixel(x, y)) > qGray(ground) + 24) {
                            top = top < 0 ? y : top;
                            bottom = y;
                        }
                EXPECT_GE(top, 0) << "nothing drawn";
                return (top + bottom) / 2.0;
            };
            EXPECT_NEAR(inkMiddle(mark), inkMiddle(words), 2.0);
        }
        DailyHandoffDot* badge = nullptr;
        for (auto* dot : view.findChildren<DailyHandoffDot*>())
            badge = dot->width() == 30 ? dot : badge;
        ASSERT_TRUE(badge);
        EXPECT_EQ(symbolSide(badge), 13);
    }
}

TEST_F(DailyCloseViewsTest, TheReturnBarLeadsBackFromTheFullTimeFlow)
{
    auto store = open();
    AppShellView shell(*store, ShellPages::standard());
    shell.resize(1280, 800);
    shell.show();
    auto* bar = shell.findChild<DailyHandoffSourceReturnBar*>();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisible());
    store->dailyClose().beginDailyHandoff(clock, calendar);
    DailyHandoffSourceState trip;
    trip.sourceLabel = QStringLiteral("连续专注");
    trip.phase = DailyHandoffSourceState::Phase::fullZedeRivi;
    store->dailyClose().setDailyHandoffSource(trip);
    store->selectShellSection(ShellSection::zedeRivi, clock, calendar);
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    bar->findChild<DailyHandoffPrimaryButton*>(QStringLiteral("returnToDailyHandoff"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->phase, DailyHandoffSourceState::Phase::overlay);
    EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);
}

// A composed close of the 5th with a source trip over three ids, the middle one merged away.
struct LocatorScene {
    std::vector<TimeBlock> blocks;
    DailyHandoffSourceState trip;
};

LocatorScene locatorScene(AppStore& store, const Calendar& calendar, const QDateTime& clock, bool markup = true)
{
    const auto at = [&](int hour, int minute) { return *calendar.date(2026, 3, 5, hour, minute); };
    LocatorScene scene;
    const auto add = [&](const QString& title, QDateTime start, QDateTime end, TimeBlockState state = TimeBlockState::confirmed) {
        TimeBlock b;
        b.id = QUuid::createUuid();
        b.title = title;
        b.startAt = start;
        b.endAt = end;
        b.state = state;
        scene.blocks.push_back(b);
        return b.id;
    };
    add(QStringLiteral("晨间整理"), at(8, 30), at(9, 0));
    const QUuid design = add(markup ? QStringLiteral("<b>评审设计稿</b>") : QStringLiteral("评审设计稿"), at(11, 0), at(12, 10), TimeBlockState::needsConfirmation);
    const QUuid docs = add(QStringLiteral("写接口文档"), at(14, 0), at(15, 35));
    scene.blocks.back().theme = Theme { QUuid::createUuid(), QStringLiteral("接口项目"), ThemeColorToken::research };
    add(QStringLiteral("切换窗口"), at(15, 40), at(15, 44));
    add(QStringLiteral("阅读论文"), at(19, 30), at(20, 45));
    auto flow = store.timeline().todayFlow();
    flow.date = at(12, 0);
    flow.now = clock;
    flow.blocks = scene.blocks;
    flow.summary.dateTitle = QStringLiteral("3月5日 周四");
    store.timeline().setTodayFlow(flow);
    store.dailyClose().beginDailyHandoff(clock, calendar);
    scene.trip.selectionID = QStringLiteral("cue-stretch");
    scene.trip.sourceLabel = QStringLiteral("连续专注 1h 35m");
    scene.trip.sourceText = QStringLiteral("下午 14:00 起连续写了 1 小时 35 分钟接口文档");
    scene.trip.sourceBlockIDs = { docs, QUuid::createUuid(), design };
    scene.trip.localDateKey = ActionFeedbackCalendar::dayKey(at(12, 0), calendar);
    store.dailyClose().setDailyHandoffSource(scene.trip);
    return scene;
}

TEST_F(DailyCloseViewsTest, TheLocatorShowsTheSourcesAndItsControlsAct)
{
    auto store = open();
    const auto scene = locatorScene(*store, calendar, clock);
    ASSERT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    DailyHandoffSourceLocatorView view(*store);
    view.resize(900, 620);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto* canvas = find<QWidget>(view, QStringLiteral("dailyHandoffSourceTimeline"));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->height(), 992);
    EXPECT_EQ(canvas->width(), 190);
    EXPECT_EQ(find<QLabel>(view, QStringLiteral("dailyHandoffSourceSummary"))->text(),
        QStringLiteral("连续专注 1h 35m · 2 个来源 · 1 段已不可用"));
    EXPECT_EQ(find<QLabel>(view, QStringLiteral("dailyHandoffSourceMissing"))->text(), QStringLiteral("1 段来源已不可用"));
    EXPECT_EQ(find<QLabel>(view, QStringLiteral("dailyHandoffSourceRange"))->text(), QStringLiteral("11:00 – 15:35"));
    EXPECT_EQ(find<QLabel>(view, QStringLiteral("dailyHandoffSourceDateLine"))->text(),
        QStringLiteral("3月5日 周四 · 判断保持在背后，不离开收好今天"));
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("dailyHandoffSourceRow")).size(), 2);
    for (auto* label : view.findChildren<QLabel*>()) {
        if (label->text().contains(QLatin1Char('<'))) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    // Centred on the first source that still exists: 14:00 to 15:35.
    auto* scroll = find<QScrollArea>(view, QStringLiteral("dailyHandoffSourceTimelineScroll"));
    const double centre = 16 + (14 + 95.0 / 60 / 2) * 40;
    EXPECT_NEAR(scroll->verticalScrollBar()->value() + scroll->viewport()->height() / 2.0, centre, 1.5);
    // Its scroller lies over the canvas: the block lane keeps the column's whole width.
    EXPECT_EQ(scroll->viewport()->width(), 190);
    EXPECT_TRUE(scroll->findChild<QScrollBar*>(QStringLiteral("overlayScrollBar")));
    EXPECT_EQ(find<QToolButton>(view, QStringLiteral("dailyHandoffSourceClose"))->iconSize(), QSize(13, 13));

    // New source ids scroll to their first source; the same ids again do not.
    auto trip = scene.trip;
    trip.sourceBlockIDs = { scene.blocks[0].id };
    store->dailyClose().setDailyHandoffSource(trip);
    const int morning = scroll->verticalScrollBar()->value();
    EXPECT_LT(morning, 16 + 8 * 40);
    scroll->verticalScrollBar()->setValue(300);
    trip.sourceLabel = QStringLiteral("另一条");
    store->dailyClose().setDailyHandoffSource(trip);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 300);

    auto* openFull = find<DailyHandoffGhostButton>(view, QStringLiteral("dailyHandoffSourceOpenFull"));
    ASSERT_TRUE(openFull);
    EXPECT_TRUE(openFull->isEnabled());
    openFull->click();
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->phase, DailyHandoffSourceState::Phase::fullZedeRivi);
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, scene.blocks[0].id);

    // Back over the close: Escape ends the trip, as the close button does.
    store->dailyClose().returnToDailyHandoffFromSource();
    view.activateWindow();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(store->dailyClose().dailyHandoffSource());
    store->dailyClose().setDailyHandoffSource(trip);
    find<QToolButton>(view, QStringLiteral("dailyHandoffSourceClose"))->click();
    EXPECT_FALSE(store->dailyClose().dailyHandoffSource());
    EXPECT_EQ(find<QLabel>(view, QStringLiteral("dailyHandoffSourceHeading"))->text(), QStringLiteral("来源"));
    EXPECT_EQ(find<QLabel>(view, QStringLiteral("dailyHandoffSourceSummary"))->text(), QStringLiteral("来源 · 0 个来源"));

    // A detail column too short for its texts scrolls under an overlay scroller: they keep its width.
    store->dailyClose().setDailyHandoffSource(scene.trip);
    view.resize(900, 260);
    QApplication::processEvents();
    auto* detail = find<QScrollArea>(view, QStringLiteral("dailyHandoffSourceDetail"));
    ASSERT_GT(detail->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(detail->viewport()->width(), detail->width());
}

TEST_F(DailyCloseViewsTest, TheComposingPageLaysTheLocatorOverItselfWhileATripIsOpen)
{
    auto store = open();
    AppShellView shell(*store, ShellPages::standard());
    shell.resize(1440, 900);
    shell.show();
    locatorScene(*store, calendar, clock);
    store->selectShellSection(ShellSection::dailyShutdown, clock, calendar);
    QApplication::processEvents();
    auto* page = qobject_cast<DailyHandoffView*>(shell.currentPage());
    ASSERT_TRUE(page);
    auto* locator = qobject_cast<DailyHandoffSourceLocatorView*>(page->sourceLocator());
    ASSERT_TRUE(locator);
    EXPECT_TRUE(locator->isVisible());
    find<QToolButton>(*locator, QStringLiteral("dailyHandoffSourceClose"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(store->dailyClose().dailyHandoffSource());
    EXPECT_FALSE(page->sourceLocator());
}

TEST_F(DailyCloseViewsTest, TheLocatorOfVanishedSourcesSaysSoAndCannotLeave)
{
    auto store = open();
    auto scene = locatorScene(*store, calendar, clock);
    scene.trip.sourceBlockIDs = { QUuid::createUuid() };
    store->dailyClose().setDailyHandoffSource(scene.trip);
    DailyHandoffSourceLocatorView view(*store);
    view.resize(900, 620);
    view.show();
    EXPECT_TRUE(find<QWidget>(view, QStringLiteral("dailyHandoffSourceUnavailable")));
    EXPECT_FALSE(find<QLabel>(view, QStringLiteral("dailyHandoffSourceMissing")));
    auto* openFull = find<DailyHandoffGhostButton>(view, QStringLiteral("dailyHandoffSourceOpenFull"));
    EXPECT_FALSE(openFull->isEnabled());
    QTest::mouseClick(openFull, Qt::LeftButton);
    EXPECT_EQ(store->dailyClose().dailyHandoffSource(), scene.trip);
    EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);
}

TEST_F(DailyCloseViewsTest, YesterdayClosedAfterMidnightSurvivesARestart)
{
    QUuid coreID;
    {
        // 00:20 on the 6th: the time flow still shows the 5th.
        auto store = open();
        const auto core = todo(*store, QStringLiteral("写周报"), 5);
        coreID = core.id;
        clock = at(6, 0, 20);
        auto flow = store->timeline().todayFlow();
        flow.date = at(5, 12);
        store->timeline().setTodayFlow(flow);
        EXPECT_FALSE(DetailDrawerStoreActions::hasDailyHandoffReviewForDisplayedDay(store->dailyClose(), clock, calendar));
        DetailDrawerStoreActions::beginDailyHandoff(store->dailyClose(), clock, calendar);
        ASSERT_TRUE(store->dailyClose().dailyHandoffDraft());
        EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->localDateKey, key(5));
        auto draft = *store->dailyClose().dailyHandoffDraft();
        draft.todoResolutions = { { core.id, DailyCloseTodoResolution::tomorrow } };
        draft.tomorrowDecision = DailyCloseTomorrowDecision::todo(core.id);
        draft.progressDecision = DailyProgressDecision::makeText(QStringLiteral("写完一半"));
        store->dailyClose().setDailyHandoffDraft(draft);
        ASSERT_TRUE(store->dailyClose().completeDailyHandoff(clock, calendar));
    }
    clock = at(6, 8, 30);
    auto store = open();
    store->timeline().selectZedeRiviDay(at(5, 12), clock, calendar);
    ASSERT_TRUE(store->dailyClose().selectedDateDailyReview());
    store->selectShellSection(ShellSection::dailyShutdown, clock, calendar);
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::savedReceipt);
    DailyHandoffReceiptView receipt(*store);
    EXPECT_TRUE(find<QWidget>(receipt, QStringLiteral("coreTodoCard")));

    // This morning's return card: yesterday's review, its core todo open today.
    ASSERT_TRUE(store->dailyClose().previousDailyReview());
    const auto projection = DailyHandoffReturnProjection::make(*store->dailyClose().previousDailyReview(), store->dayPlan().actionTodos(), key(6));
    ASSERT_TRUE(projection.primaryLine);
    EXPECT_EQ(projection.primaryLine->id, coreID);
    EXPECT_EQ(projection.primaryLine->state.kind, DailyHandoffReturnProjection::TodoLine::CanonicalState::Kind::open);
}

// A cue of the close leads to its sources inside the running handoff page, from there into
// the full time flow and back by the return bar.
TEST_F(DailyCloseViewsTest, ACueLeadsToItsSourcesTheFullTimeFlowAndBack)
{
    auto store = open();
    clock = at(5, 21, 30);
    auto flow = store->timeline().todayFlow();
    TimeBlock block;
    block.id = QUuid::createUuid();
    block.title = QStringLiteral("写接口文档");
    block.startAt = at(5, 14, 0);
    block.endAt = at(5, 15, 35);
    block.state = TimeBlockState::confirmed;
    flow.blocks.push_back(block);
    store->timeline().setTodayFlow(flow);

    AppShellView shell(*store, ShellPages::standard());
    shell.resize(1440, 900);
    shell.show();
    store->selectShellSection(ShellSection::dailyShutdown, clock, calendar);
    ASSERT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    ASSERT_FALSE(store->dailyClose().dailyHandoffDraft()->cues.empty());
    QApplication::processEvents();
    auto* page = shell.findChild<DailyHandoffView*>();
    ASSERT_TRUE(page);
    DailyHandoffCueList* cues = page->facts()->cues();
    ASSERT_TRUE(cues);
    ASSERT_FALSE(cues->isHidden());
    ASSERT_EQ(cues->locateButtons().size(), store->dailyClose().dailyHandoffDraft()->cues.size());

    QTest::mouseClick(cues->locateButtons().front(), Qt::LeftButton);
    const DailyHandoffCue& cue = store->dailyClose().dailyHandoffDraft()->cues.front();
    ASSERT_TRUE(store->dailyClose().dailyHandoffSource());
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->phase, DailyHandoffSourceState::Phase::overlay);
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->sourceBlockIDs, cue.sourceBlockIDs);
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->sourceText, cue.text);
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->localDateKey, store->dailyClose().dailyHandoffDraft()->localDateKey);
    QApplication::processEvents();
    auto* locator = qobject_cast<DailyHandoffSourceLocatorView*>(page->sourceLocator());
    ASSERT_TRUE(locator);
    const auto button = [](QWidget* root, const QString& text) -> QAbstractButton* {
        for (auto* b : root->findChildren<QAbstractButton*>())
            if (b->text() == text || b->accessibleName() == text)
                return b;
        return nullptr;
    };
    QAbstractButton* openFull = button(locator, QStringLiteral("打开完整时间流"));
    ASSERT_TRUE(openFull);
    ASSERT_TRUE(openFull->isEnabled());
    EXPECT_TRUE(finishAnimations(&shell)) << "the locator's entrance";
    expectGrab(shell, QStringLiteral("dailyclose-locator-from-cue.png"), { QStringLiteral("打开完整时间流") });
    {
        // The ghost outline is stroked on the button's edge: at a scale of 2 its outer half
        // lies beside it.
        const QImage shot = renderedAt(&shell, 2);
        const QPoint left = openFull->mapTo(&shell, QPoint(0, openFull->height() / 2)) * 2;
        EXPECT_NE(shot.pixelColor(left + QPoint(-1, 0)), shot.pixelColor(left + QPoint(-4, 0)))
            << "no outer half of the outline beside the left edge";
    }

    QTest::mouseClick(openFull, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->phase, DailyHandoffSourceState::Phase::fullZedeRivi);
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, cue.sourceBlockIDs.front());
    auto* bar = shell.findChild<DailyHandoffSourceReturnBar*>();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    QAbstractButton* back = button(bar, QStringLiteral("返回收好今天"));
    ASSERT_TRUE(back);

    QTest::mouseClick(back, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);
    ASSERT_TRUE(store->dailyClose().dailyHandoffSource());
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->phase, DailyHandoffSourceState::Phase::overlay);
    EXPECT_FALSE(bar->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page = shell.findChild<DailyHandoffView*>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->sourceLocator()) << "the locator is open again over the close";
}

// A project's overlapping blocks each count whole in its cue, as stored in the file and read at a
// start: 09:00-11:00 and 10:00-12:00 make 3 visible hours and 4 of the project.
TEST_F(DailyCloseViewsTest, AProjectsOverlappingBlocksCountWholeInItsCue)
{
    clock = at(5, 21, 30);
    {
        auto first = open();
        const auto writing = first->timeline().createProject(QStringLiteral("写作"), ThemeColorToken::lime);
        ASSERT_TRUE(writing);
        auto flow = first->timeline().todayFlow();
        for (const auto& [hour, title] : { std::pair { 9, QStringLiteral("初稿") }, std::pair { 10, QStringLiteral("改稿") } }) {
            TimeBlock block;
            block.id = QUuid::createUuid();
            block.title = title;
            block.startAt = at(5, hour, 0);
            block.endAt = at(5, hour + 2, 0);
            block.state = TimeBlockState::confirmed;
            block.theme = *writing;
            flow.blocks.push_back(block);
        }
        first->timeline().setTodayFlow(flow);
        first->repository()->save(first->timeline().todayFlow());
    }
    auto store = open();
    store->timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(clock, calendar), clock, calendar);
    AppShellView shell(*store, ShellPages::standard());
    shell.resize(1440, 900);
    shell.show();
    store->selectShellSection(ShellSection::dailyShutdown, clock, calendar);
    ASSERT_TRUE(store->dailyClose().dailyHandoffDraft());
    QApplication::processEvents();
    auto* page = shell.findChild<DailyHandoffView*>();
    ASSERT_TRUE(page);
    DailyHandoffCueList* cues = page->facts()->cues();
    ASSERT_TRUE(cues);
    const QString expected = QStringLiteral("「写作」占今天可见时间的 4h（133%）");
    const auto labels = cues->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text() == expected; }))
        << "the cue list shows the project's summed time and its share above 100 %";
}

// Leaving the handoff page for the full time flow brings the flow to the source block once
// per visit: the shell asks for the focus when the trip begins, not again while it lasts.
TEST_F(DailyCloseViewsTest, TheFullTimeFlowOpensOnTheSourceBlockEachVisit)
{
    auto store = open();
    clock = at(5, 21, 30);
    auto flow = store->timeline().todayFlow();
    for (int hour : { 9, 14 }) {
        TimeBlock block;
        block.id = QUuid::createUuid();
        block.title = QStringLiteral("写接口文档 %1").arg(hour);
        block.startAt = at(5, hour, 0);
        block.endAt = at(5, hour + 1, 35);
        block.state = TimeBlockState::confirmed;
        flow.blocks.push_back(block);
    }
    store->timeline().setTodayFlow(flow);

    AppShellView shell(*store, ShellPages::standard());
    shell.resize(1440, 900);
    shell.show();
    store->selectShellSection(ShellSection::dailyShutdown, clock, calendar);
    ASSERT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    ASSERT_FALSE(store->dailyClose().dailyHandoffDraft()->cues.empty());
    QApplication::processEvents();

    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        auto* page = shell.findChild<DailyHandoffView*>();
        ASSERT_TRUE(page);
        if (!page->sourceLocator()) {
            DailyHandoffCueList* cues = page->facts()->cues();
            ASSERT_TRUE(cues);
            QTest::mouseClick(cues->locateButtons().front(), Qt::LeftButton);
            QApplication::processEvents();
        }
        auto* locator = qobject_cast<DailyHandoffSourceLocatorView*>(page->sourceLocator());
        ASSERT_TRUE(locator);
        QAbstractButton* openFull = nullptr;
        for (auto* b : locator->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("打开完整时间流"))
                openFull = b;
        ASSERT_TRUE(openFull);
        const auto revision = store->timeline().timelineSelectionFocusRevision();
        const QUuid source = store->dailyClose().dailyHandoffSource()->sourceBlockIDs.front();

        QTest::mouseClick(openFull, Qt::LeftButton);
        EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
        QTRY_VERIFY(store->dailyClose().dailyHandoffSource() && store->dailyClose().dailyHandoffSource()->didFocusFullZedeRivi);
        EXPECT_EQ(store->timeline().timelineSelectionFocusRevision(), revision + 1);
        EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, source);
        EXPECT_EQ(store->timeline().selectedTimeBlockIDs(), std::set<QUuid> { source });

        // Later changes during the same visit ask for nothing more.
        store->timeline().setTodayFlow(store->timeline().todayFlow());
        QApplication::processEvents();
        EXPECT_EQ(store->timeline().timelineSelectionFocusRevision(), revision + 1);

        auto* bar = shell.findChild<DailyHandoffSourceReturnBar*>();
        ASSERT_TRUE(bar);
        QAbstractButton* back = nullptr;
        for (auto* b : bar->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("返回收好今天"))
                back = b;
        ASSERT_TRUE(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(store->selectedSection(), ShellSection::dailyShutdown);
    }
}

// Renders the receipt, the return bar and the locator and checks what each picture shows;
// writes them when PALLAMO_SCREENSHOT_DIR names the folder (scripts/screenshot-dailyclose sets it).
TEST_F(DailyCloseViewsTest, Screenshots)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);

    auto store = open();
    clock = at(5, 21, 30);
    std::vector<TimeBlock> blocks;
    const auto add = [&](const QString& title, int h, int m, int eh, int em) {
        TimeBlock b;
        b.id = QUuid::createUuid();
        b.title = title;
        b.startAt = at(5, h, m);
        b.endAt = at(5, eh, em);
        b.state = TimeBlockState::confirmed;
        blocks.push_back(b);
    };
    add(QStringLiteral("梳理季度目标与指标"), 9, 5, 10, 50);
    add(QStringLiteral("评审设计稿"), 11, 0, 12, 10);
    add(QStringLiteral("写接口文档"), 14, 0, 15, 35);
    add(QStringLiteral("回复邮件"), 16, 0, 16, 40);
    add(QStringLiteral("阅读论文"), 19, 30, 20, 45);
    auto flow = store->timeline().todayFlow();
    flow.blocks = blocks;
    store->timeline().setTodayFlow(flow);
    const auto core = todo(*store, QStringLiteral("完成接口文档的错误码部分"), 6);
    const auto task = todo(*store, QStringLiteral("约设计评审"), 6);
    store->dailyClose().beginDailyHandoff(clock, calendar);
    auto draft = *store->dailyClose().dailyHandoffDraft();
    draft.progressDecision = DailyProgressDecision::makeText(QStringLiteral("接口文档写完了主体部分，设计稿的两个问题已经确认。"));
    draft.signalText = QStringLiteral("下午连续的两小时最顺，明天也留一段给它。");
    draft.tomorrowDecision = DailyCloseTomorrowDecision::todo(core.id);
    draft.additionalTodos = { DailyCloseExtraTodo::existing(task.id) };
    store->dailyClose().setDailyHandoffDraft(draft);

    // The first shell's guide is behind this user, so its dim layer does not cover the page.
    store->userDefaults().setValue(QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), true);
    AppShellView shell(*store, ShellPages::standard());
    shell.resize(1440, 900);
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    ASSERT_TRUE(store->dailyClose().completeDailyHandoff(clock, calendar));
    EXPECT_TRUE(finishAnimations(&shell));
    expectGrab(shell, QStringLiteral("dailyclose-receipt.png"), { QStringLiteral("完成接口文档的错误码部分") });

    store->dailyClose().reopenDailyHandoff(clock, calendar);
    DailyHandoffSourceState trip;
    trip.sourceLabel = QStringLiteral("连续专注 1h 35m");
    trip.phase = DailyHandoffSourceState::Phase::fullZedeRivi;
    store->dailyClose().setDailyHandoffSource(trip);
    store->selectShellSection(ShellSection::zedeRivi, clock, calendar);
    EXPECT_TRUE(finishAnimations(&shell));
    expectGrab(shell, QStringLiteral("dailyclose-return-bar.png"), { QStringLiteral("返回收好今天"), QStringLiteral("连续专注 1h 35m") });

    auto locatorStore = open();
    locatorScene(*locatorStore, calendar, clock, false);
    DailyHandoffSourceLocatorView locator(*locatorStore);
    locator.resize(860, 620);
    locator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&locator));
    EXPECT_TRUE(finishAnimations(&locator));
    expectGrab(locator, QStringLiteral("dailyclose-locator.png"), { QStringLiteral("打开完整时间流") });
}

} // namespace
