#include "ui/drawer/DrawerStoreFixture.h"
#include "ui/OutlinePixels.h"

#include "app/shell/ShellStoreOperations.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "capture/ActivityCaptureUpdate.h"
#include "core/insights/InsightProjection.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "support/LoopbackHttpServer.h"
#include "support/TabChain.h"
#include "ui/insights/InsightControls.h"
#include "ui/insights/InsightsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/InsightsShortcut.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"
#include "ui/style/AppColor.h"

#include <QTextDocumentFragment>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

// The 洞察 page over the real store and a database file: reach, range controls, sources,
// the drawer and the delayed refresh.

namespace {

using namespace InsightControls;

QUuid blockID(int n) { return QUuid(QStringLiteral("40000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

// A service that takes every question and never answers: the drawer offers what a configured
// build offers.
class UnansweringClient final : public OnlineInsightAnswerClient {
public:
    void answer(const OnlineInsightAnswerRequest&, Callback) override { }
};

class InsightsPage : public ::testing::Test, protected DrawerStoreFixture {
protected:
    std::unique_ptr<AppStore> store;
    QWidget window;
    InsightsView* page = nullptr;
    InsightAskSession::ClientProvider clients = [] {
        return OnlineInsightAnswerClients::Made(std::shared_ptr<OnlineInsightAnswerClient>(std::make_shared<UnansweringClient>()));
    };

    void SetUp() override { ReducedMotion::setOverride(true); }
    void TearDown() override
    {
        delete page;
        ReducedMotion::setOverride(std::nullopt);
    }

    TimeBlock block(int n, const QDateTime& from, const QDateTime& to)
    {
        TimeBlock b;
        b.id = blockID(n);
        b.startAt = from;
        b.endAt = to;
        b.title = QStringLiteral("写作 %1").arg(n);
        b.label = TimeBlockLabel::writing;
        b.state = TimeBlockState::confirmed;
        return b;
    }

    // Two overlapping blocks and a third, on the day `daysBack` before today.
    void seedDay(int daysBack, int first = 1)
    {
        const QDateTime start = calendar().addingDays(-daysBack, at(0, 0));
        TodayZedeRiviViewState state;
        state.date = start;
        state.now = now;
        state.blocks = { block(first, start.addSecs(9 * 3600), start.addSecs(10 * 3600)),
            block(first + 1, start.addSecs(9 * 3600 + 1800), start.addSecs(11 * 3600)),
            block(first + 2, start.addSecs(13 * 3600), start.addSecs(14 * 3600)) };
        openRepository()->save(state);
    }

    void open()
    {
        if (!store)
            store = makeStore();
        delete page;
        window.resize(1180, 760);
        InsightsView::Options options;
        options.clients = clients;
        options.context = InsightAskSession::Context { QStringLiteral("0.1.0"), QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") };
        page = new InsightsView(*store, options, &window);
        page->resize(window.size());
        window.show();
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    template <typename T = QAbstractButton>
    T* named(const QString& name) const
    {
        return page->findChild<T*>(name);
    }

    std::vector<QAbstractButton*> all(const QString& name) const
    {
        std::vector<QAbstractButton*> found;
        for (auto* b : page->findChildren<QAbstractButton*>(name)) {
            if (b->isVisibleTo(page))
                found.push_back(b);
        }
        return found;
    }

    QString answerText() const
    {
        // What the label shows: its text is laid out with a line spacing.
        auto* label = page->findChild<QLabel*>(QStringLiteral("insightAnswer"));
        return label ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : QString();
    }

    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
    }

    void ask(const QString& text)
    {
        auto* field = named<QLineEdit>(QStringLiteral("insightAskText"));
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
};

} // namespace

TEST_F(InsightsPage, TheFirstCtrlIAfterStartShowsToday)
{
    store = makeStore();
    MainWindow main;
    auto* shell = new AppShellView(*store, ShellPages::standard(), nullptr, &main);
    main.setShell(shell);
    QAction* action = InsightsShortcut::install(main, *store);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_I, Qt::ControlModifier);
    settle();
    EXPECT_EQ(store->selectedSection(), ShellSection::insights);
    auto* insights = main.findChild<InsightsView*>();
    ASSERT_NE(insights, nullptr);
    auto* date = insights->findChild<SymbolButton*>(QStringLiteral("insightDate"));
    EXPECT_EQ(date->label(), QStringLiteral("3月5日 · 周四"));
    // Not while the settings page is up.
    ShellStoreOperations::selectShellSection(*store, ShellSection::settings, now, calendar());
    settle();
    EXPECT_FALSE(InsightsShortcut::isAvailable(main, *store));
    EXPECT_FALSE(action->isEnabled());
}

TEST_F(InsightsPage, AfterADayChangeThePageAndItsStepsFollowToday)
{
    store = makeStore();
    now = now.addDays(1);
    open();
    const auto selection = [&] { return store->insights().insightRangeSnapshot().selection; };
    EXPECT_EQ(selection().startDate, calendar().addingDays(1, at(0, 0)));
    EXPECT_EQ(named<SymbolButton>(QStringLiteral("insightDate"))->label(), QStringLiteral("3月6日 · 周五"));
    EXPECT_FALSE(named(QStringLiteral("insightNext"))->isEnabled());

    // A page left open across the next day change: its steps reach the new day.
    click(named(QStringLiteral("insightPrevious")));
    now = now.addDays(1);
    click(named(QStringLiteral("insightNext")));
    ASSERT_TRUE(named(QStringLiteral("insightNext"))->isEnabled());
    click(named(QStringLiteral("insightNext")));
    EXPECT_EQ(selection().startDate, calendar().addingDays(2, at(0, 0)));
    EXPECT_EQ(selection().now, now);
    click(named(QStringLiteral("insightWeek")));
    EXPECT_EQ(named<SymbolButton>(QStringLiteral("insightDate"))->label(), QStringLiteral("3月2日 - 3月8日"));
}

TEST_F(InsightsPage, CtrlIDoesNothingWhileTheFirstRunIsOnScreen)
{
    store = makeStore();
    MainWindow main;
    auto* shell = new AppShellView(*store, ShellPages::standard(), nullptr, &main);
    main.setShell(shell);
    InsightsShortcut::install(main, *store);
    main.setOnboarding(new QWidget);
    main.showOnboarding(true);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_FALSE(InsightsShortcut::isAvailable(main, *store));
    QTest::keyClick(&main, Qt::Key_I, Qt::ControlModifier);
    settle();
    EXPECT_NE(store->selectedSection(), ShellSection::insights);
    EXPECT_EQ(main.findChild<InsightsView*>(), nullptr);
}

TEST_F(InsightsPage, AFindingOpensItsDayInTheTimeFlowWithItsBlockSelected)
{
    seedDay(1);
    open();
    click(named(QStringLiteral("insightPrevious")));
    EXPECT_EQ(store->insights().insightRangeSnapshot().selection.startDate, calendar().addingDays(-1, at(0, 0)));
    const auto findings = all(QStringLiteral("insightFinding"));
    ASSERT_FALSE(findings.empty());
    click(findings.front()); // the overlap: every block of the day
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_EQ(store->timeline().todayFlow().date, calendar().addingDays(-1, at(0, 0)));
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, blockID(1));
}

TEST_F(InsightsPage, WeekThenPreviousWeekReloads)
{
    seedDay(7, 10);
    open();
    EXPECT_FALSE(named(QStringLiteral("insightNext"))->isEnabled());
    click(named(QStringLiteral("insightWeek")));
    EXPECT_EQ(store->insights().insightRangeSnapshot().selection.kind, InsightRange::week);
    EXPECT_EQ(named<SymbolButton>(QStringLiteral("insightDate"))->label(), QStringLiteral("3月2日 - 3月8日"));
    EXPECT_EQ(named(QStringLiteral("insightPrevious"))->toolTip(), QStringLiteral("上一周"));
    click(named(QStringLiteral("insightPrevious")));
    EXPECT_EQ(store->insights().insightRangeSnapshot().selection.startDate, calendar().addingDays(-10, at(0, 0)));
    EXPECT_EQ(store->insights().insightRangeSnapshot().blocks.size(), 3u);
    EXPECT_TRUE(named(QStringLiteral("insightNext"))->isEnabled());
    click(named(QStringLiteral("insightNext")));
    EXPECT_EQ(store->insights().insightRangeSnapshot().selection.startDate, calendar().addingDays(-3, at(0, 0)));
    click(named(QStringLiteral("insightDay")));
    EXPECT_EQ(store->insights().insightRangeSnapshot().selection.kind, InsightRange::day);
}

TEST_F(InsightsPage, ABurstOfBlockChangesOnTodayReloadsOnceAfterTheLast)
{
    open();
    int loads = 0;
    QObject::connect(&store->insights(), &InsightsStore::insightRangeSnapshotChanged, page, [&] { ++loads; });
    for (int i = 0; i < 3; ++i) {
        now = now.addSecs(10);
        TodayZedeRiviViewState flow = store->timeline().todayFlow();
        flow.blocks.push_back(block(30 + i, at(8, i), at(8, i + 1)));
        store->timeline().setTodayFlow(flow);
        EXPECT_TRUE(page->isRefreshPending());
    }
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return loads > 0; }, 10000)) << "the burst never reloaded";
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(page->isRefreshPending());
    EXPECT_EQ(store->insights().insightRangeSnapshot().selection.now, now);
    // A past range is not reloaded, and hiding the page drops a pending reload.
    click(named(QStringLiteral("insightPrevious")));
    TodayZedeRiviViewState flow = store->timeline().todayFlow();
    flow.blocks.clear();
    store->timeline().setTodayFlow(flow);
    EXPECT_FALSE(page->isRefreshPending());
}

TEST_F(InsightsPage, TodayFollowsTheTimeFlowsPresentMomentWhileThisPageIsInFront)
{
    // Today's open recording block from 09:00, read at 09:20.
    TodayZedeRiviViewState state;
    state.date = at(0, 0);
    state.now = at(9, 20);
    TimeBlock recording = block(50, at(9, 0), at(9, 0));
    recording.endAt.reset();
    recording.state = TimeBlockState::recording;
    state.blocks = { recording };
    openRepository()->save(state);
    now = at(9, 20);
    store = makeStore();
    loadToday(*store);
    open();
    const auto recorded = [&] {
        return InsightProjection::make(store->insights().insightRangeSnapshot(), store->projects().direction(), calendar())
            .analysis.totalRecordedSeconds;
    };
    EXPECT_EQ(recorded(), 20 * 60);

    // Seventeen minutes of the user on this page: every sample is of this program's own
    // window, so the day is not redrafted and only the present moment moves on.
    const auto blocks = store->timeline().todayFlow().blocks;
    CapturedActivityEvent own;
    own.id = QUuid(QStringLiteral("60000000-0000-4000-8000-000000000001"));
    own.startedAt = at(9, 20);
    own.bundleId = QCoreApplication::applicationName();
    for (int minute = 21; minute <= 37; ++minute) {
        now = at(9, minute);
        own.endedAt = now;
        store->timeline().handleActivityCaptureUpdate({ own, ActivityCaptureRefreshReason::sampleUpdated, now });
    }
    ASSERT_EQ(store->timeline().todayFlow().blocks, blocks);
    ASSERT_EQ(store->timeline().zedeRiviPresentationClock().now(), at(9, 37));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->insights().insightRangeSnapshot().selection.now == at(9, 37); }));
    EXPECT_EQ(recorded(), 37 * 60);
    EXPECT_DOUBLE_EQ(store->timeline().zedeRiviPresentationClock().daySummaryProjection().recordedSeconds, 37 * 60);
}

TEST_F(InsightsPage, HidingThePageCancelsTheReload)
{
    open();
    TodayZedeRiviViewState flow = store->timeline().todayFlow();
    flow.blocks.push_back(block(40, at(8, 0), at(8, 30)));
    store->timeline().setTodayFlow(flow);
    EXPECT_TRUE(page->isRefreshPending());
    page->hide();
    EXPECT_FALSE(page->isRefreshPending());
}

TEST_F(InsightsPage, TheDrawerOpensClosesAndKeepsItsText)
{
    open();
    click(named(QStringLiteral("insightAIToggle")));
    EXPECT_TRUE(page->isDrawerPresented());
    EXPECT_EQ(named(QStringLiteral("insightAIToggle"))->toolTip(), QStringLiteral("关闭 AI 洞察"));
    const auto chips = all(QStringLiteral("insightChip"));
    ASSERT_FALSE(chips.empty());
    click(chips.front());
    EXPECT_EQ(page->askText(), QStringLiteral("总结今天"));
    EXPECT_EQ(page->selectedQuestion(), InsightQuestion::summary);
    EXPECT_TRUE(static_cast<TextButton*>(all(QStringLiteral("insightChip")).front())->isSelected());
    click(named(QStringLiteral("insightDrawerClose")));
    EXPECT_FALSE(page->isDrawerPresented());
    click(named(QStringLiteral("insightAIToggle")));
    EXPECT_EQ(page->askText(), QStringLiteral("总结今天"));
    // The leading rule lies over the drawer's edge: the header's inset counts from the edge itself.
    auto* drawer = named<QWidget>(QStringLiteral("insightDrawer"));
    EXPECT_EQ(named<QWidget>(QStringLiteral("insightDrawerTitle"))->mapTo(drawer, QPoint()).x(), 18);
}

TEST_F(InsightsPage, TheKeyboardStaysOnTheToggleAsTheDrawerOpensAndComesBackToItWhenItCloses)
{
    open();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* toggle = named(QStringLiteral("insightAIToggle"));
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    settle();
    ASSERT_TRUE(page->isDrawerPresented());
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    auto* close = named(QStringLiteral("insightDrawerClose"));
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Space);
    settle();
    EXPECT_FALSE(page->isDrawerPresented());
    EXPECT_EQ(QApplication::focusWidget(), toggle);
}

TEST_F(InsightsPage, LongQuestionChipsWrapAndShowTheirWholePrompt)
{
    seedDay(1);
    open();
    click(named(QStringLiteral("insightPrevious")));
    click(named(QStringLiteral("insightAIToggle")));
    const auto chips = all(QStringLiteral("insightChip"));
    ASSERT_FALSE(chips.empty());
    const int column = chips.front()->parentWidget()->width();
    bool wrapped = false;
    for (QAbstractButton* chip : chips) {
        SCOPED_TRACE(chip->text().toStdString());
        EXPECT_LE(chip->width(), column);
        EXPECT_GE(chip->height(), chip->heightForWidth(chip->width()));
        const int oneLine = QFontMetrics(chip->font()).horizontalAdvance(chip->text()) + 16;
        if (oneLine > chip->width()) {
            wrapped = true;
            EXPECT_GT(chip->height(), QFontMetrics(chip->font()).height() + 10);
        }
    }
    // The fixture's range has a prompt longer than a chip's column.
    EXPECT_TRUE(wrapped);
}

TEST_F(InsightsPage, TheSectionsLieOnThePanelWithTopAlignedPanelsAndExactBars)
{
    // Three hours of writing and one minute of another label: a sliver of a bar.
    TimeBlock sliver = block(9, at(9, 0), at(9, 1));
    sliver.label = TimeBlockLabel::communication;
    TodayZedeRiviViewState state;
    state.date = at(0, 0);
    state.now = now;
    state.blocks = { block(1, at(6, 0), at(9, 0)), sliver };
    openRepository()->save(state);
    open();
    const QImage shot = page->grab().toImage();
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("insightScroll"));
    ASSERT_NE(scroll, nullptr);
    const QPoint margin = scroll->mapTo(page, QPoint(6, 6)); // inside the column's 28 px padding
    EXPECT_EQ(QColor(shot.pixel(margin)).name(), AppColor::panel().name());
    // The metric grid's 14 above it hold the separating line on their first point.
    auto* grid = named<QWidget>(QStringLiteral("insightMetricGrid"));
    ASSERT_NE(grid, nullptr);
    const QPoint lineAt = grid->mapTo(page, QPoint(1, -14));
    EXPECT_NE(shot.pixel(lineAt), shot.pixel(lineAt + QPoint(0, -1)));
    EXPECT_NE(shot.pixel(lineAt), shot.pixel(lineAt + QPoint(0, 1)));
    // A panel's outline is centred on its edge: at a scale of 2 its outer half lies on the
    // column beside it.
    {
        auto* panel = named<QWidget>(QStringLiteral("insightDistributionPanel"));
        ASSERT_NE(panel, nullptr);
        const QImage again = renderedAt(page, 2);
        const QPoint edge = panel->mapTo(page, QPoint(0, panel->height() / 2)) * 2;
        EXPECT_NE(again.pixel(edge + QPoint(-1, 0)), again.pixel(edge + QPoint(-3, 0)));
    }

    const auto panels = page->findChildren<QWidget*>(QStringLiteral("insightDistributionPanel"));
    ASSERT_FALSE(panels.empty());
    QWidget* label = panels.back();
    QWidget* project = page->findChild<QWidget*>(QStringLiteral("insightProjectAllocation"));
    if (!project)
        project = panels.front();
    ASSERT_NE(project, label);
    EXPECT_EQ(project->y(), label->y());
    EXPECT_NE(project->height(), label->height());

    bool sliverSeen = false;
    // ProgressBar has no meta-object of its own: findChildren<ProgressBar*> would hand back every widget.
    for (auto* child : label->findChildren<QWidget*>()) {
        auto* bar = dynamic_cast<ProgressBar*>(child);
        if (!bar)
            continue;
        EXPECT_DOUBLE_EQ(bar->fillWidth(), bar->width() * bar->progress());
        sliverSeen = sliverSeen || (bar->progress() > 0 && bar->fillWidth() < bar->height());
    }
    EXPECT_TRUE(sliverSeen);
}

TEST_F(InsightsPage, ADestinationQuestionLeadsOut)
{
    open();
    click(named(QStringLiteral("insightAIToggle")));
    EXPECT_FALSE(named(QStringLiteral("insightSend"))->isEnabled());
    ask(QStringLiteral("原始窗口"));
    EXPECT_EQ(answerText(), QStringLiteral("原始活动和判断依据要到记录里查看。"));
    auto* link = named<TextButton>(QStringLiteral("insightResponseLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("去记录"));
    click(link);
    EXPECT_EQ(store->selectedSection(), ShellSection::records);

    // The link names the section itself, settings too: the shell opens the settings page over it.
    store->setSelectedSection(ShellSection::insights);
    page->chooseQuestion(InsightQuestion::openSettings);
    link = named<TextButton>(QStringLiteral("insightResponseLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("去设置"));
    click(link);
    EXPECT_EQ(store->selectedSection(), ShellSection::settings);
}

TEST_F(InsightsPage, WithoutAHostOrWithTheSwitchOffTheDrawerSaysWhichWithoutRetry)
{
    seedDay(0);
    const QString noHost = QStringLiteral("此版本未配置在线服务，无法在线回答；本页的时间事实照常可用。");
    const QString off = QStringLiteral("在线洞察已关闭，不会在线回答；本页的时间事实照常可用。");
    struct Case {
        const char* what;
        // A host the standard clients find in the environment; none: the build's own (none here).
        const char* host;
        bool switchedOff;
        QString line;
    };
    const std::vector<Case> cases {
        { "no host", nullptr, false, noHost },
        { "no host and the switch off", nullptr, true, noHost },
        { "a host and the switch off", "https://ai.example.org/v1/time-block-suggestions", true, off },
        { "a plain http host on another machine", "http://ai.example.org/v1/time-block-suggestions", false,
            QStringLiteral("配置的在线服务地址必须使用 https（只有本机地址可以用 http），无法在线回答；本页的时间事实照常可用。") },
    };
    const QByteArray savedHost = qgetenv("PALLAMO_AI_SUGGESTION_URL");
    const auto restore = qScopeGuard([&] {
        savedHost.isNull() ? qunsetenv("PALLAMO_AI_SUGGESTION_URL") : qputenv("PALLAMO_AI_SUGGESTION_URL", savedHost);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete page;
        page = nullptr;
        store.reset();
        store = makeStore();
        c.host ? qputenv("PALLAMO_AI_SUGGESTION_URL", c.host) : qunsetenv("PALLAMO_AI_SUGGESTION_URL");
        // The page's own clients, which follow the store's online insight switch.
        clients = nullptr;
        auto settings = store->settings().settings();
        settings.ai.insight = !c.switchedOff;
        store->settings().setSettings(settings);
        open();
        click(named(QStringLiteral("insightAIToggle")));
        // Nothing offered that could not answer: no chips, the line in their place.
        EXPECT_TRUE(all(QStringLiteral("insightChip")).empty());
        auto* offline = page->findChild<QLabel*>(QStringLiteral("insightOfflineLine"));
        ASSERT_NE(offline, nullptr);
        EXPECT_TRUE(offline->isVisibleTo(page));
        EXPECT_EQ(offline->text(), c.line);
        ask(QStringLiteral("总结今天"));
        EXPECT_EQ(answerText(), c.line);
        EXPECT_EQ(named(QStringLiteral("insightRetry")), nullptr);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("insightOfflineLine")), nullptr) << "said once";
        // A question only the local rules can take: refused without pointing at online prompts.
        ask(QStringLiteral("为什么我今天这么忙"));
        EXPECT_EQ(answerText(), QStringLiteral("我只能解释当前时间数据，不能回答这个问题。"));
        // A navigation question still has its local answer and its way out.
        ask(QStringLiteral("怎么修改时间块"));
        EXPECT_EQ(answerText(), QStringLiteral("时间数据的修正要回到时间流完成，我不会在洞察里直接改写来源。"));
        EXPECT_NE(named(QStringLiteral("insightResponseLink")), nullptr);
    }
}

TEST_F(InsightsPage, AnOnlineAnswerShowsItsFactsAndSourceAndAFailureRetries)
{
    seedDay(0);
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    int status = 500;
    server.setResponder("POST", QStringLiteral("/v1/insights/answers"), [&](const LoopbackHttpServer::Request& r) {
        const QString id = QJsonDocument::fromJson(r.body).object().value("requestId").toString();
        return LoopbackHttpServer::Answer::json(status,
            QJsonDocument(QJsonObject { { "requestId", id }, { "source", "onlineAI" }, { "answer", "主要在 Alpha。" },
                              { "facts", QJsonArray { "Alpha 2h" } }, { "sourceFactId", "direction:0" },
                              { "provenance", QJsonObject { { "routeVersion", "insights-answers-v3" }, { "modelVersion", "m" } } } })
                .toJson(QJsonDocument::Compact));
    });
    QTemporaryDir home;
    clients = [&]() {
        return OnlineInsightAnswerClients::make(true,
            { { QStringLiteral("HOME"), home.path() },
                { QStringLiteral("PALLAMO_AI_SUGGESTION_URL"), server.url(QStringLiteral("/v1/time-block-suggestions")).toString() } },
            QString(), &network);
    };
    open();
    click(named(QStringLiteral("insightAIToggle")));
    ask(QStringLiteral("总结今天"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->askSession().isLoading(); }, 20000));
    settle();
    EXPECT_EQ(answerText(), QStringLiteral("暂时无法获得在线回答。"));
    status = 200;
    click(named(QStringLiteral("insightRetry")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->askSession().isLoading(); }, 20000));
    settle();
    EXPECT_EQ(answerText(), QStringLiteral("主要在 Alpha。"));
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("insightAnswerFact")), nullptr);
    auto* source = named<TextButton>(QStringLiteral("insightResponseLink"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->text(), QStringLiteral("查看来源"));
    click(source);
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, blockID(1));
}

TEST_F(InsightsPage, TheCalendarPicksAPastDayAndNothingAfterNow)
{
    open();
    click(named(QStringLiteral("insightDate")));
    ASSERT_NE(page->calendarPopup(), nullptr);
    EXPECT_TRUE(page->calendarPopup()->isVisible());
    auto* picker = page->calendarPopup()->findChild<QCalendarWidget*>();
    EXPECT_EQ(picker->maximumDate(), QDate(2026, 3, 5));
    Q_EMIT picker->clicked(QDate(2026, 2, 20));
    settle();
    EXPECT_FALSE(page->calendarPopup()->isVisible());
    EXPECT_EQ(store->insights().insightRangeSnapshot().selection.startDate, *calendar().date(2026, 2, 20));
}

TEST_F(InsightsPage, TheCalendarOpensAboveTheDateButtonAndBelowItWithoutRoomAbove)
{
    open();
    auto* date = named(QStringLiteral("insightDate"));
    ASSERT_NE(date, nullptr);
    const QRect area = date->screen()->availableGeometry();
    const auto buttonRect = [date] { return QRect(date->mapToGlobal(QPoint(0, 0)), date->size()); };
    const auto popupRect = [this] { return page->calendarPopup()->frameGeometry(); };

    window.move(area.left(), area.top());
    settle();
    click(date);
    ASSERT_NE(page->calendarPopup(), nullptr);
    ASSERT_TRUE(page->calendarPopup()->isVisible());
    EXPECT_GT(popupRect().top(), buttonRect().bottom()) << "no room above the bar: the calendar opens below";
    page->calendarPopup()->hide();

    window.move(area.left(), area.top() + popupRect().height() + 40);
    QTRY_VERIFY(buttonRect().top() > area.top() + popupRect().height() + 20);
    click(date);
    ASSERT_TRUE(page->calendarPopup()->isVisible());
    EXPECT_LT(popupRect().bottom(), buttonRect().top());
    const int popupCentre = popupRect().center().x();
    const int buttonCentre = buttonRect().center().x();
    if (popupRect().left() > area.left() && popupRect().right() < area.right())
        EXPECT_LE(std::abs(popupCentre - buttonCentre), 1);
}

TEST_F(InsightsPage, AFailedLoadShowsTheErrorRowAndItsRetryReloads)
{
    open();
    store->insights().setInsightRangeLoadError(QStringLiteral("disk"));
    settle();
    auto* retry = named(QStringLiteral("insightLoadRetry"));
    ASSERT_NE(retry, nullptr);
    {
        // The row's fill and line are the row's alone: its text lies on the same fill, with no
        // box or underline of its own.
        QWidget* fill = retry->parentWidget();
        auto* label = fill->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        const QImage image = fill->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const auto pixel = [&](int x, int y) { return image.pixelColor(QPoint(int(x * ratio), int(y * ratio))); };
        const QRect text = label->geometry();
        const int clearX = text.right() + 20;
        ASSERT_LT(clearX, retry->geometry().left());
        EXPECT_EQ(pixel(text.left() + 1, text.top()), pixel(clearX, text.top())) << "the text's own fill";
        EXPECT_EQ(pixel(text.left() + 1, text.bottom()), pixel(clearX, text.bottom())) << "the text's own line";
    }
    click(retry);
    EXPECT_FALSE(store->insights().insightRangeLoadError());
    EXPECT_EQ(named(QStringLiteral("insightLoadRetry")), nullptr);
}

TEST_F(InsightsPage, ThePendingLinkAndDayRowsOpenTheirSources)
{
    seedDay(0);
    {
        TodayZedeRiviViewState state;
        state.date = at(0, 0);
        state.now = now;
        auto pending = block(1, at(9, 0), at(10, 0));
        pending.state = TimeBlockState::needsConfirmation;
        state.blocks = { pending, block(2, at(10, 0), at(11, 0)), block(3, at(13, 0), at(14, 0)) };
        openRepository()->save(state);
    }
    open();
    click(named(QStringLiteral("insightPendingLink")));
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, blockID(1));
    ShellStoreOperations::selectShellSection(*store, ShellSection::insights, now, calendar());
    click(all(QStringLiteral("insightDayRow")).front());
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, blockID(1));
    click(all(QStringLiteral("insightDistributionRow")).front());
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, blockID(1));
}

TEST_F(InsightsPage, TabGoesFromTheTopBarThroughTheRebuiltSectionsThenTheDrawer)
{
    seedDay(1);
    open();
    click(named(QStringLiteral("insightPrevious"))); // a render builds the sections anew
    click(named(QStringLiteral("insightAIToggle")));
    ASSERT_TRUE(page->isDrawerPresented());
    ASSERT_FALSE(all(QStringLiteral("insightFinding")).empty());
    auto* toggle = named(QStringLiteral("insightAIToggle"));
    auto* scroll = named<QWidget>(QStringLiteral("insightScroll"));
    auto* content = named<QWidget>(QStringLiteral("insightDrawerContent"));
    auto* drawerScroll = content->parentWidget()->parentWidget();
    const auto owners = tabOwnersAfter(toggle, [&](QWidget* stop) -> std::string {
        return holds(scroll, stop)                                     ? "sections"
            : stop == named(QStringLiteral("insightDrawerClose"))      ? "close"
            : holds(drawerScroll, stop)                                ? "questions"
            : stop == named<QWidget>(QStringLiteral("insightAskText")) ? "ask"
            : holds(toggle->parentWidget(), stop)                      ? "top bar"
                                                                       : "other";
    });
    EXPECT_EQ(owners, (std::vector<std::string> { "sections", "close", "questions", "ask", "top bar" }));
}
