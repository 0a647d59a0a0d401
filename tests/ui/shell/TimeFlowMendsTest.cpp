// The time flow as a new user meets it, through the real store over a database file and the
// real shell: the header before 03:00, an accepted block's title, the second project made in
// the sheet, the status bar while another day is shown, the online controls without a
// service and the zoom across reviews.
#include "app/preferences/PreferenceSuites.h"
#include "app/online/suggestions/SuggestionsStore.h"
#include "app/settings/SettingsStore.h"
#include "app/store/AppStore.h"
#include "capture/ActivitySnapshot.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/drawer/DrawerSearchField.h"
#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/BottomStatusBarView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SegmentedDateNavigator.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/TopToolbarView.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"
#include "ui/style/AppColor.h"
#include "ui/today/NativeBlockLayer.h"
#include "ui/today/NativeTimelineDocumentView.h"
#include "ui/today/NativeTimelineScrollView.h"
#include "ui/today/NativeTimelineSnapshot.h"
#include "ui/today/PendingReviewInbox.h"
#include "ui/today/TodayScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A store over a database file in a temporary folder, started at `now` (Shanghai), with no
// online description service; capture runs only when a sampler is given.
struct Program {
    QTemporaryDir folder;
    Calendar calendar { QStringLiteral("Asia/Shanghai") };
    QDateTime now;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<MainWindow> window;

    explicit Program(QDateTime startAt, ActivityCaptureService::SampleFunction sample = {})
        : now(std::move(startAt))
    {
        AppStore::Environment e;
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        e.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
        e.preferences = PreferenceSuites::inMemory();
        e.clock = [this] { return now; };
        e.calendar = [this] { return calendar; };
        e.onlineSuggestionClient = [] { return std::shared_ptr<OnlineTimeBlockDescriptionClient>(); };
        e.browserSocketPath.reset();
        e.projectLearningDirectory = folder.filePath(QStringLiteral("learning"));
        e.startsCapture = static_cast<bool>(sample);
        if (sample)
            e.sample = std::move(sample);
        store = std::make_unique<AppStore>(std::move(e));
        // The first shell's guide is behind this user, so its dim layer does not cover the day.
        store->userDefaults().setValue(QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), true);
    }

    ~Program()
    {
        window.reset();
        store.reset();
    }

    QDateTime local(int d, int h, int mi) const { return *calendar.date(2025, 3, d, h, mi); }

    void show()
    {
        window = std::make_unique<MainWindow>();
        window->setShell(new AppShellView(*store, ShellPages::standard(), nullptr, window.get()));
        window->resize(1280, 800);
        window->show();
        store->setSelectedSection(ShellSection::zedeRivi);
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Waits for the time flow's selection zoom to end, then settles what it posted.
    bool settleZoom() const
    {
        const bool ended = QTest::qWaitFor([&] {
            auto* timeline = window->findChild<NativeTimelineScrollView*>();
            return !timeline || !timeline->zoomDriver().isRunning();
        }, 10000);
        settle();
        return ended;
    }
    AppShellView* shell() const { return window->shell(); }
    QString header() const { return shell()->toolbar()->titleText(); }
    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // The visible button of that object name in the window.
    QAbstractButton* button(const QString& name) const
    {
        for (auto* b : window->findChildren<QAbstractButton*>(name)) {
            if (b->isVisible())
                return b;
        }
        return nullptr;
    }
    bool showsText(const QString& text) const
    {
        for (auto* label : window->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == text)
                return true;
        }
        return false;
    }

    void capture(const QString& app, const QDateTime& start, const QDateTime& end, const QString& title)
    {
        CapturedActivityEvent e;
        e.id = QUuid::createUuidV5(QUuid(), app + title + start.toString());
        e.startedAt = start;
        e.endedAt = end;
        e.appName = app;
        e.bundleId = app.toLower();
        e.windowTitle = title;
        store->repository()->appendActivityEvent(e);
    }
    const TimeBlock* block(const QUuid& id) const
    {
        for (const TimeBlock& b : store->timeline().todayFlow().blocks) {
            if (b.id == id)
                return &b;
        }
        return nullptr;
    }
    TimeBlock addBlock(const QString& title, const QDateTime& start, const QDateTime& end, TimeBlockState state,
        TimeBlockLabel label = TimeBlockLabel::unclear, std::vector<Evidence> evidence = {})
    {
        TimeBlock b;
        b.id = QUuid::createUuid();
        b.startAt = start;
        b.endAt = end;
        b.title = title;
        b.state = state;
        b.label = label;
        b.evidence = std::move(evidence);
        TodayZedeRiviViewState day = store->timeline().todayFlow();
        day.blocks.push_back(b);
        store->timeline().setTodayFlow(day);
        store->repository()->save(store->timeline().todayFlow());
        return b;
    }
};

// With PALLAMO_SCREENSHOT_DIR set (scripts/screenshot-time-flow), the window as a PNG.
void saveIfAsked(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(folder + QLatin1Char('/') + name);
}

Evidence appLine(const QString& app, double seconds)
{
    return Evidence { QUuid::createUuid(), EvidenceKind::app, app, std::nullopt, seconds };
}

TEST(TimeFlowMends, BeforeThreeTheHeaderAndItsButtonsNameTheDayShown)
{
    // 02:07 on the 6th: the day on screen is the 03:00 day of the 5th.
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 6, 2, 7));
    p.capture(QStringLiteral("Code"), p.local(5, 22, 0), p.local(6, 2, 6), QStringLiteral("parser.cpp"));
    p.store->timeline().reloadCapturedActivityEvents(p.now);
    p.show();
    EXPECT_TRUE(p.header().startsWith(QStringLiteral("3月5日"))) << p.header().toStdString();
    EXPECT_TRUE(p.store->timeline().todayFlow().summary.dateTitle.startsWith(QStringLiteral("今天 · 3月5日")))
        << p.store->timeline().todayFlow().summary.dateTitle.toStdString();
    saveIfAsked(*p.window, QStringLiteral("header-at-0207.png"));

    p.click(p.shell()->toolbar()->navigator()->yesterdayButton());
    EXPECT_TRUE(p.header().startsWith(QStringLiteral("3月4日"))) << p.header().toStdString();
    p.click(p.shell()->toolbar()->navigator()->todayButton());
    EXPECT_TRUE(p.header().startsWith(QStringLiteral("3月5日"))) << p.header().toStdString();
}

// A captured day with time away: the lane draws the idle blocks with their four choices, and
// the inspector of one offers them as its actions.
TEST(TimeFlowMends, TimeAwayShowsOnTheLaneWithItsChoices)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 11, 0));
    p.capture(QStringLiteral("Code"), p.local(5, 9, 0), p.local(5, 9, 40), QStringLiteral("parser.cpp"));
    CapturedActivityEvent lock;
    lock.id = QUuid::createUuidV5(QUuid(), QStringLiteral("lock"));
    lock.eventType = CapturedActivityEventType::lockScreen;
    lock.startedAt = p.local(5, 9, 40);
    lock.endedAt = p.local(5, 10, 10);
    lock.appName = QStringLiteral("屏幕锁定");
    p.store->repository()->appendActivityEvent(lock);
    p.capture(QStringLiteral("Slack"), p.local(5, 10, 10), p.local(5, 10, 59), QStringLiteral("#release"));
    p.store->timeline().reloadCapturedActivityEvents(p.now);
    p.show();
    const auto& blocks = p.store->timeline().todayFlow().blocks;
    const auto idle = std::find_if(
        blocks.begin(), blocks.end(), [](const TimeBlock& b) { return b.state == TimeBlockState::idle; });
    ASSERT_NE(idle, blocks.end());
    const QUuid id = idle->id;
    p.store->timeline().selectBlock(id);
    ASSERT_TRUE(p.settleZoom()) << "the zoom never ended";
    auto* timeline = p.window->findChild<NativeTimelineScrollView*>();
    ASSERT_NE(timeline, nullptr);
    const NativeBlockLayer* layer = timeline->timelineDocument()->blockLayer(id);
    ASSERT_NE(layer, nullptr);
    QStringList chips;
    for (const auto& [text, rect] : layer->optionRects())
        chips << text;
    EXPECT_EQ(chips, (QStringList { "吃饭", "健身", "休息", "跳过" }));
    EXPECT_EQ(layer->primary().text(), QStringLiteral("离开电脑"));
    for (const char* option : { "吃饭", "健身", "休息", "跳过" })
        EXPECT_NE(p.button(QStringLiteral("action:") + QString::fromUtf8(option)), nullptr) << option;
    saveIfAsked(*p.window, QStringLiteral("time-flow-idle-block.png"));
    p.click(p.button(QStringLiteral("action:健身")));
    ASSERT_NE(p.block(id), nullptr);
    EXPECT_EQ(p.block(id)->title, QStringLiteral("健身"));
    EXPECT_EQ(p.block(id)->state, TimeBlockState::confirmed);
    // The inspector follows the answer: no stale "离开电脑" left to save over it.
    p.settle();
    QTextEdit* editor = nullptr;
    for (auto* e : p.window->findChildren<QTextEdit*>(QStringLiteral("descriptionEditor"))) {
        if (e->isVisible())
            editor = e;
    }
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("健身"));
    EXPECT_EQ(p.button(QStringLiteral("saveDescription")), nullptr);
    EXPECT_EQ(p.button(QStringLiteral("revertDescription")), nullptr);
}

// 接受 on a block that still reads "待确认" names it: by its label, or for an unclear block by
// the application its evidence leads with; any other title stays.
TEST(TimeFlowMends, AnAcceptedBlockIsTitledByWhatItWas)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0));
    p.show();
    struct Case {
        const char* what;
        QString title;
        TimeBlockLabel label;
        std::vector<Evidence> evidence;
        QString accepted;
    };
    const std::vector<Case> cases {
        { "unclear: the leading application", QStringLiteral("待确认"), TimeBlockLabel::unclear,
            { appLine(QStringLiteral("Slack"), 1200), appLine(QStringLiteral("Code"), 300) }, QStringLiteral("Slack") },
        { "a label: its name", QStringLiteral("待确认"), TimeBlockLabel::meeting, {}, QStringLiteral("会议") },
        { "many switches", QStringLiteral("切换较多"), TimeBlockLabel::coding, {}, QStringLiteral("开发") },
        { "a title of its own stays", QStringLiteral("写周报"), TimeBlockLabel::writing, {}, QStringLiteral("写周报") },
        { "unclear without an application line: its first line",
            QStringLiteral("待确认"), TimeBlockLabel::unclear,
            { Evidence { QUuid::createUuid(), EvidenceKind::windowTitle, QStringLiteral("docs.qt.io"), std::nullopt, 600 } },
            QStringLiteral("docs.qt.io") },
        { "an empty title: its label's name", QString(), TimeBlockLabel::research, {}, QStringLiteral("调研") },
    };
    int hour = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimeBlock b = p.addBlock(c.title, p.local(5, hour, 0), p.local(5, hour, 50),
            TimeBlockState::needsConfirmation, c.label, c.evidence);
        ++hour;
        p.store->timeline().selectBlock(b.id);
        p.settle();
        p.click(p.button(QStringLiteral("action:接受")));
        ASSERT_NE(p.block(b.id), nullptr);
        EXPECT_EQ(p.block(b.id)->state, TimeBlockState::confirmed);
        EXPECT_EQ(p.block(b.id)->title, c.accepted);
    }
    saveIfAsked(*p.window, QStringLiteral("accepted-blocks-titled.png"));
    // As stored.
    const auto stored = p.store->repository()->loadTimeBlocks(p.local(5, 3, 0), p.local(6, 3, 0));
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
        [](const TimeBlock& b) { return b.title == QStringLiteral("Slack") && b.state == TimeBlockState::confirmed; }));
}

// "新建「X」" in the second project's slot makes the project, puts it in that slot and opens the
// split, as picking it from the list does.
TEST(TimeFlowMends, AProjectMadeInTheSecondSlotLandsThere)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0));
    p.show();
    const TimeBlock b = p.addBlock(QStringLiteral("写周报"), p.local(5, 9, 0), p.local(5, 10, 0), TimeBlockState::confirmed,
        TimeBlockLabel::writing, { appLine(QStringLiteral("Notes"), 3600) });
    const auto first = p.store->timeline().createProject(QStringLiteral("周报"), ThemeColorToken::lime);
    ASSERT_TRUE(first);
    p.store->timeline().updateBlockProjectAllocation(b.id, first->id, std::nullopt, 1.0);
    p.store->timeline().selectBlock(b.id);
    p.settle();

    auto* control = p.window->findChild<TimeBlockProjectAllocationButton*>(QStringLiteral("projectControl"));
    ASSERT_NE(control, nullptr);
    control->face()->click();
    p.settle();
    ASSERT_TRUE(control->isPresented());
    p.click(p.button(QStringLiteral("addButton")));
    ASSERT_NE(control->sheet()->searchField(), nullptr);
    control->sheet()->searchField()->lineEdit()->setText(QStringLiteral("评审"));
    p.settle();
    p.click(p.button(QStringLiteral("createChoice")));

    ASSERT_TRUE(control->isPresented()) << "the sheet stays open on the split";
    EXPECT_NE(control->sheet()->ratioBar(), nullptr);
    p.click(p.button(QStringLiteral("confirmButton")));
    const TimeBlock* shown = p.block(b.id);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->theme && shown->secondaryProjectAllocation);
    EXPECT_EQ(shown->theme->id, first->id);
    EXPECT_EQ(shown->secondaryProjectAllocation->theme.name, QStringLiteral("评审"));
}

// The creation row and the store fold names alike: a row that offers a name makes that project,
// and a name the row does not offer is the existing project's.
TEST(TimeFlowMends, TheCreationRowOffersExactlyTheNamesTheStoreCreates)
{
    struct Case {
        QString typed;
        std::optional<QString> offered; // the create row's name, none when no row shows
    };
    const std::vector<Case> cases {
        { QStringLiteral("ｗｒｉｔｉｎｇ"), QStringLiteral("ｗｒｉｔｉｎｇ") }, // full width is another name
        { QStringLiteral("  Wrïting \n"), std::nullopt }, // case and accents fold, the typed name is trimmed
        { QStringLiteral("writing"), std::nullopt },
        { QStringLiteral("ﬁling"), QStringLiteral("ﬁling") }, // a ligature is not "filing"
        { QStringLiteral("Filing"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0));
        p.show();
        const TimeBlock b = p.addBlock(QStringLiteral("写周报"), p.local(5, 9, 0), p.local(5, 10, 0),
            TimeBlockState::confirmed, TimeBlockLabel::writing, { appLine(QStringLiteral("Notes"), 3600) });
        const auto writing = p.store->timeline().createProject(QStringLiteral("writing"), ThemeColorToken::lime);
        const auto filing = p.store->timeline().createProject(QStringLiteral("filing"), ThemeColorToken::plum);
        ASSERT_TRUE(writing && filing);
        p.store->timeline().selectBlock(b.id);
        p.settle();

        auto* control = p.window->findChild<TimeBlockProjectAllocationButton*>(QStringLiteral("projectControl"));
        ASSERT_NE(control, nullptr);
        control->face()->click();
        p.settle();
        ASSERT_NE(control->sheet()->searchField(), nullptr);
        control->sheet()->searchField()->lineEdit()->setText(c.typed);
        p.settle();
        QAbstractButton* create = p.button(QStringLiteral("createChoice"));
        if (!c.offered) {
            EXPECT_TRUE(create == nullptr || create->isHidden()) << "no row for a name the store would reuse";
            const auto reused = p.store->timeline().createProject(c.typed, ThemeColorToken::focus);
            ASSERT_TRUE(reused);
            EXPECT_TRUE(reused->id == writing->id || reused->id == filing->id);
            continue;
        }
        ASSERT_NE(create, nullptr);
        EXPECT_EQ(create->text(), QStringLiteral("新建「") + *c.offered + QStringLiteral("」"));
        p.click(create);
        const TimeBlock* shown = p.block(b.id);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->theme);
        EXPECT_EQ(shown->theme->name, *c.offered);
        EXPECT_NE(shown->theme->id, writing->id);
        EXPECT_NE(shown->theme->id, filing->id);
        // As stored: the new project is a direction of its own beside the existing ones.
        const auto stored = p.store->repository()->loadTimeBlocks(p.local(5, 3, 0), p.local(6, 3, 0));
        const auto it = std::find_if(stored.begin(), stored.end(), [&](const TimeBlock& t) { return t.id == b.id; });
        ASSERT_NE(it, stored.end());
        ASSERT_TRUE(it->theme);
        EXPECT_EQ(it->theme->id, shown->theme->id);
    }
}

// A sampler that always finds the program's own window in front.
auto ownWindowSampler()
{
    const QString own = QCoreApplication::applicationName();
    return [own](const QDateTime& at, double, bool) -> ActivitySample {
        ActivitySnapshot s;
        s.identity = ActivityIdentity { CapturedActivityEventType::appActive, own, own.toLower(),
            QStringLiteral("Pallamo"), std::nullopt, std::nullopt };
        s.suggestedStartAt = at;
        s.appName = own;
        s.bundleId = own.toLower();
        s.windowTitle = QStringLiteral("Pallamo");
        s.access = ActivityCaptureAccess::available;
        return s;
    };
}

// Capture runs from the start with the program's own window in front; the status bar says so,
// also while yesterday is shown.
TEST(TimeFlowMends, TheStatusBarSaysRecordingWhateverDayIsShown)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0), ownWindowSampler());
    p.show();
    TimeBlock open = p.addBlock(QStringLiteral("Code"), p.local(5, 15, 0), p.now, TimeBlockState::recording);
    TodayZedeRiviViewState day = p.store->timeline().todayFlow();
    for (TimeBlock& b : day.blocks) {
        if (b.id == open.id)
            b.endAt.reset();
    }
    p.store->timeline().setTodayFlow(day);
    p.store->repository()->save(p.store->timeline().todayFlow());
    p.settle();
    EXPECT_TRUE(p.store->timeline().currentRecordingBlock().has_value());
    EXPECT_EQ(p.shell()->statusBar()->leadingText(), QStringLiteral("记录中"));
    p.now = p.now.addSecs(5);
    p.store->timeline().activityCaptureService()->captureNow();
    p.click(p.shell()->toolbar()->navigator()->yesterdayButton());
    ASSERT_TRUE(p.header().startsWith(QStringLiteral("3月4日")));
    EXPECT_EQ(p.shell()->statusBar()->leadingText(), QStringLiteral("记录中"));
    saveIfAsked(*p.window, QStringLiteral("status-recording-yesterday-shown.png"));
    // Paused capture says so instead.
    p.store->timeline().pauseTracking();
    p.settle();
    EXPECT_EQ(p.shell()->statusBar()->leadingText(), QStringLiteral("已暂停"));
}

// With only the program's own window sampled since start, today gets its recording block within
// the first samples and the status bar says so, also when yesterday is shown by then.
TEST(TimeFlowMends, TheFirstOwnWindowSamplesStartTheRecordingBlock)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0), ownWindowSampler());
    p.show();
    p.store->timeline().activityCaptureService()->captureNow();
    p.settle();
    p.click(p.shell()->toolbar()->navigator()->yesterdayButton());
    ASSERT_TRUE(p.header().startsWith(QStringLiteral("3月4日")));
    for (int sample = 0; sample < 2; ++sample) {
        p.now = p.now.addSecs(5);
        p.store->timeline().activityCaptureService()->captureNow();
        p.settle();
    }
    EXPECT_EQ(p.shell()->statusBar()->leadingText(), QStringLiteral("记录中"));
    p.click(p.shell()->toolbar()->navigator()->todayButton());
    ASSERT_TRUE(p.header().startsWith(QStringLiteral("3月5日")));
    const auto recording = p.store->timeline().currentRecordingBlock();
    ASSERT_TRUE(recording.has_value());
    EXPECT_EQ(recording->startAt, p.local(5, 16, 0));
    EXPECT_EQ(p.shell()->statusBar()->leadingText(), QStringLiteral("记录中"));
    // Stopping capture clears it at once.
    p.store->timeline().pauseTracking();
    p.settle();
    EXPECT_EQ(p.shell()->statusBar()->leadingText(), QStringLiteral("已暂停"));
}

// Without a description service every block that would offer a request shows the one
// unavailable state, with neither retry nor generate.
TEST(TimeFlowMends, WithoutAServiceEveryBlockShowsTheOneUnavailableState)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0));
    p.show();
    const TimeBlock plain = p.addBlock(QStringLiteral("写周报"), p.local(5, 9, 0), p.local(5, 10, 0),
        TimeBlockState::confirmed, TimeBlockLabel::writing, { appLine(QStringLiteral("Notes"), 3600) });
    const TimeBlock asked = p.addBlock(QStringLiteral("读文档"), p.local(5, 10, 0), p.local(5, 11, 0),
        TimeBlockState::confirmed, TimeBlockLabel::research, { appLine(QStringLiteral("Firefox"), 3600) });
    // A request made anyway (a batch, a shortcut) fails as unavailable.
    p.store->suggestions().requestManualSuggestion(asked.id, false, std::nullopt);
    for (const TimeBlock& b : { plain, asked }) {
        SCOPED_TRACE(b.title.toStdString());
        p.store->timeline().selectBlock(b.id);
        p.settle();
        EXPECT_TRUE(p.showsText(QStringLiteral("在线整理暂不可用")));
        EXPECT_EQ(p.button(QStringLiteral("action:重试")), nullptr);
        EXPECT_EQ(p.button(QStringLiteral("action:生成 Description")), nullptr);
    }
}

// The user's zoom stays across accept, reject and another day; the merge menu has the
// window's dark look and acts on its first click even when the day changes while it is open.
TEST(TimeFlowMends, TheZoomStaysAndTheMergeMenuActsAtOnce)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0));
    const TimeBlock a = p.addBlock(QStringLiteral("待确认"), p.local(5, 9, 0), p.local(5, 10, 0),
        TimeBlockState::needsConfirmation, TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 3600) });
    const TimeBlock b = p.addBlock(QStringLiteral("待确认"), p.local(5, 10, 0), p.local(5, 11, 0),
        TimeBlockState::needsConfirmation, TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 3600) });
    const TimeBlock c = p.addBlock(QStringLiteral("评审"), p.local(5, 11, 0), p.local(5, 12, 0),
        TimeBlockState::confirmed, TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 3600) });
    p.addBlock(QStringLiteral("修复"), p.local(5, 12, 0), p.local(5, 13, 0), TimeBlockState::confirmed,
        TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 3600) });
    p.show();
    auto* timeline = p.window->findChild<NativeTimelineScrollView*>();
    ASSERT_NE(timeline, nullptr);
    const auto zoomIn = [&] {
        const QPointF centre = timeline->viewport()->rect().center();
        QWheelEvent wheel(centre, timeline->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(timeline->viewport(), &wheel);
        p.settle();
    };
    const auto waitForZoom = [&] { ASSERT_TRUE(p.settleZoom()) << "the zoom never ended"; };
    waitForZoom();
    zoomIn();
    zoomIn();
    const double chosen = timeline->pixelsPerHour();
    ASSERT_GT(chosen, 96.5);
    ASSERT_LT(chosen, 239.5);

    p.store->timeline().selectBlock(a.id);
    waitForZoom();
    p.click(p.button(QStringLiteral("action:接受")));
    waitForZoom();
    EXPECT_DOUBLE_EQ(timeline->pixelsPerHour(), chosen) << "after accept";
    p.store->timeline().selectBlock(b.id);
    waitForZoom();
    p.click(p.button(QStringLiteral("action:拒绝")));
    waitForZoom();
    EXPECT_DOUBLE_EQ(timeline->pixelsPerHour(), chosen) << "after reject";

    // The merge menu of the accepted block: dark, and its first click merges.
    p.store->timeline().selectBlock(c.id);
    waitForZoom();
    QAbstractButton* merge = p.button(QStringLiteral("mergeMenu"));
    ASSERT_NE(merge, nullptr);
    p.click(merge);
    QMenu* menu = nullptr;
    for (auto* m : p.window->findChildren<QMenu*>(QStringLiteral("mergeItems"))) {
        if (m->isVisible())
            menu = m;
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->styleSheet().contains(AppColor::panel().name()));
    // The store republishes the day while the menu is open (a refresh, the split check).
    p.store->timeline().setTodayFlow(p.store->timeline().todayFlow());
    p.settle();
    EXPECT_TRUE(menu->isVisible()) << "the menu stays open";
    QAction* next = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QStringLiteral("mergeNext"))
            next = action;
    }
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->isEnabled());
    const auto visible = [&] {
        const auto& blocks = p.store->timeline().todayFlow().blocks;
        return std::count_if(blocks.begin(), blocks.end(), [](const TimeBlock& x) { return x.isVisibleInZedeRivi(); });
    };
    const auto before = visible();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(next).center());
    p.settle();
    EXPECT_EQ(visible(), before - 1) << "merged on the first click";

    p.click(p.shell()->toolbar()->navigator()->yesterdayButton());
    EXPECT_DOUBLE_EQ(timeline->pixelsPerHour(), chosen) << "after a change of day";
}

// A Ctrl+wheel zoom holds until the user picks a block: each click on another block zooms
// to it, and a review after a later Ctrl+wheel keeps that newer scale.
TEST(TimeFlowMends, AClickedBlockZoomsToItAfterACtrlWheelZoom)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0));
    const TimeBlock a = p.addBlock(QStringLiteral("写代码"), p.local(5, 9, 0), p.local(5, 10, 0),
        TimeBlockState::confirmed, TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 3600) });
    const TimeBlock b = p.addBlock(QStringLiteral("待确认"), p.local(5, 10, 0), p.local(5, 11, 0),
        TimeBlockState::needsConfirmation, TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 3600) });
    p.show();
    auto* timeline = p.window->findChild<NativeTimelineScrollView*>();
    ASSERT_NE(timeline, nullptr);
    NativeTimelineDocumentView* document = timeline->timelineDocument();
    ASSERT_TRUE(p.settleZoom()) << "the zoom never ended";
    const auto wheel = [&](int notches) {
        const QPointF centre = timeline->viewport()->rect().center();
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(centre, timeline->viewport()->mapToGlobal(centre), QPoint(),
                QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(timeline->viewport(), &event);
        }
        p.settle();
    };
    // A click on the block's middle, where it stands on the lane now.
    const auto clickBlock = [&](const QUuid& id) {
        const NativeBlockLayer* layer = document->blockLayer(id);
        ASSERT_NE(layer, nullptr);
        timeline->ensureVisible(0, static_cast<int>(layer->frame().center().y()), 0, 40);
        QTest::mouseClick(document, Qt::LeftButton, {}, layer->frame().center().toPoint());
        ASSERT_TRUE(p.settleZoom()) << "the zoom never ended";
    };

    wheel(2);
    ASSERT_GT(timeline->pixelsPerHour(), 96.5);
    ASSERT_LT(timeline->pixelsPerHour(), 239.5);
    clickBlock(a.id);
    ASSERT_EQ(p.store->timeline().todayFlow().selectedBlockId, a.id);
    EXPECT_DOUBLE_EQ(timeline->pixelsPerHour(), 240) << "the first click after a Ctrl+wheel zoom";

    wheel(-3);
    const double chosen = timeline->pixelsPerHour();
    ASSERT_LT(chosen, 239.5);
    clickBlock(b.id);
    ASSERT_EQ(p.store->timeline().todayFlow().selectedBlockId, b.id);
    EXPECT_DOUBLE_EQ(timeline->pixelsPerHour(), 240) << "a later click, after another Ctrl+wheel zoom";

    wheel(-2);
    const double later = timeline->pixelsPerHour();
    p.click(p.button(QStringLiteral("action:接受")));
    ASSERT_TRUE(p.settleZoom()) << "the zoom never ended";
    EXPECT_DOUBLE_EQ(timeline->pixelsPerHour(), later) << "a review keeps the scale chosen since";
}

} // namespace

namespace {

CapturedActivityEvent awayEvent(const QString& name, const QDateTime& start, const QDateTime& end)
{
    CapturedActivityEvent e;
    e.id = QUuid::createUuidV5(QUuid(), name);
    e.eventType = CapturedActivityEventType::idle;
    e.startedAt = start;
    e.endedAt = end;
    e.appName = QStringLiteral("离开");
    e.idleSeconds = static_cast<double>(start.secsTo(end));
    return e;
}

} // namespace

// Today's open away block is drawn up to now, as the recording block is: "14:05 – 现在".
TEST(TimeFlowMends, AnOpenAwayBlockEndsAtNowOnTheLane)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 14, 30));
    p.capture(QStringLiteral("Code"), p.local(5, 13, 0), p.local(5, 14, 5), QStringLiteral("parser.cpp"));
    p.store->repository()->appendActivityEvent(awayEvent(QStringLiteral("away"), p.local(5, 14, 5), p.now));
    p.store->timeline().reloadCapturedActivityEvents(p.now);
    p.show();
    const auto& blocks = p.store->timeline().todayFlow().blocks;
    const auto idle = std::find_if(
        blocks.begin(), blocks.end(), [](const TimeBlock& b) { return b.state == TimeBlockState::idle; });
    ASSERT_NE(idle, blocks.end());
    ASSERT_FALSE(idle->endAt);
    auto* timeline = p.window->findChild<NativeTimelineScrollView*>();
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(p.settleZoom()) << "the zoom never ended";
    const NativeBlockLayer* layer = timeline->timelineDocument()->blockLayer(idle->id);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->item());
    EXPECT_EQ(layer->item()->timeRangeText, QStringLiteral("14:05 – 现在"));
    EXPECT_EQ(layer->item()->endAt, p.now);
    EXPECT_EQ(layer->item()->durationText, QStringLiteral("25m"));
}

// What the widget paints, rectangle by rectangle.
struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// The minute's refresh of a day that did not change repaints the time flow only around the
// now line, where it moved.
TEST(TimeFlowMends, ARefreshOfAnUnchangedDayRepaintsOnlyTheNowLine)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 14, 30));
    const TimeBlock kept = p.addBlock(QStringLiteral("写周报"), p.local(5, 13, 0), p.local(5, 14, 0),
        TimeBlockState::confirmed);
    p.show();
    auto* timeline = p.window->findChild<NativeTimelineScrollView*>();
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(p.settleZoom()) << "the zoom never ended";
    NativeTimelineDocumentView* document = timeline->timelineDocument();
    ASSERT_NE(document->blockLayer(kept.id), nullptr);
    const QRectF before = document->nowLineFrame();
    PaintRecorder recorder;
    document->installEventFilter(&recorder);
    p.now = p.now.addSecs(60);
    p.store->timeline().reloadCapturedActivityEvents(p.now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->nowLineFrame() != before; }, 10000));
    p.settle();
    document->removeEventFilter(&recorder);
    ASSERT_NE(document->blockLayer(kept.id), nullptr);
    const QRectF after = document->nowLineFrame();
    const QRect band = before.united(after).adjusted(-20, -20, 20, 20).toAlignedRect();
    EXPECT_TRUE(recorder.painted.isEmpty() || band.contains(recorder.painted.boundingRect()))
        << "painted " << recorder.painted.boundingRect().y() << "+" << recorder.painted.boundingRect().height()
        << " outside the now line's band " << band.y() << "+" << band.height();
    // The line is in view, so its band was repainted.
    if (document->visibleRegion().intersects(band))
        EXPECT_FALSE(recorder.painted.isEmpty());
}

// From the window's first moment, while capture records, the status bar says so: before the
// first event is long enough to be drafted, after a switch to another window and a change of
// page, every sample; paused, it says that.
TEST(TimeFlowMends, TheStatusBarIsNeverBlankWhileCaptureRecords)
{
    QString front = QStringLiteral("Code");
    const auto sampler = [&front](const QDateTime& at, double, bool) -> ActivitySample {
        ActivitySnapshot s;
        s.identity = ActivityIdentity { CapturedActivityEventType::appActive, front, front.toLower(),
            front + QStringLiteral(" window"), std::nullopt, std::nullopt };
        s.suggestedStartAt = at;
        s.appName = front;
        s.bundleId = front.toLower();
        s.windowTitle = front + QStringLiteral(" window");
        s.access = ActivityCaptureAccess::available;
        return s;
    };
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0), sampler);
    p.show();
    const auto leading = [&] { return p.shell()->statusBar()->leadingText(); };
    EXPECT_EQ(leading(), QStringLiteral("记录中")) << "at the start";
    const auto sample = [&](int seconds) {
        p.now = p.now.addSecs(seconds);
        p.store->timeline().activityCaptureService()->captureNow();
        p.settle();
    };
    sample(2);
    EXPECT_EQ(leading(), QStringLiteral("记录中")) << "before the first event is drafted";
    sample(5);
    sample(5);
    EXPECT_EQ(leading(), QStringLiteral("记录中"));
    front = QStringLiteral("Slack");
    sample(5);
    EXPECT_EQ(leading(), QStringLiteral("记录中")) << "just after a switch";
    sample(5);
    sample(5);
    // Into this window to change its page.
    front = QCoreApplication::applicationName();
    sample(5);
    p.store->setSelectedSection(ShellSection::records);
    p.settle();
    EXPECT_EQ(leading(), QStringLiteral("记录中")) << "after a page switch";
    for (int i = 0; i < 3; ++i) {
        sample(5);
        EXPECT_EQ(leading(), QStringLiteral("记录中")) << "in this window, sample " << i;
    }
    p.store->timeline().pauseTracking();
    p.settle();
    EXPECT_EQ(leading(), QStringLiteral("已暂停"));
    p.store->timeline().resumeTracking();
    p.settle();
    EXPECT_EQ(leading(), QStringLiteral("记录中")) << "back from a pause";
}

// While yesterday is shown the status bar follows today's recording block as the background
// redraft of today makes it: it starts, and it stops when the user goes away.
TEST(TimeFlowMends, TheStatusBarFollowsTodayWhileAnotherDayIsShown)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0), ownWindowSampler());
    p.show();
    p.click(p.shell()->toolbar()->navigator()->yesterdayButton());
    ASSERT_TRUE(p.header().startsWith(QStringLiteral("3月4日")));
    p.capture(QStringLiteral("Code"), p.local(5, 15, 0), p.now, QStringLiteral("parser.cpp"));
    p.store->timeline().refreshCurrentDayPipelineInBackground(p.now);
    p.settle();
    EXPECT_EQ(p.shell()->statusBar()->leadingText(), QStringLiteral("记录中"));
    p.store->repository()->appendActivityEvent(awayEvent(QStringLiteral("away"), p.now, p.now.addSecs(600)));
    p.now = p.now.addSecs(600);
    p.store->timeline().refreshCurrentDayPipelineInBackground(p.now);
    p.settle();
    EXPECT_EQ(p.shell()->statusBar()->leadingText(), QString());
    ASSERT_TRUE(p.header().startsWith(QStringLiteral("3月4日")));
}

// Choosing a project for a block that reads "待确认" confirms it under a title that does not.
TEST(TimeFlowMends, AProjectChoiceTitlesTheBlockItConfirms)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0));
    p.show();
    const TimeBlock b = p.addBlock(QStringLiteral("待确认"), p.local(5, 9, 0), p.local(5, 10, 0),
        TimeBlockState::needsConfirmation, TimeBlockLabel::meeting, { appLine(QStringLiteral("Zoom"), 3600) });
    const auto project = p.store->timeline().createProject(QStringLiteral("发布"), ThemeColorToken::lime);
    ASSERT_TRUE(project);
    p.store->timeline().selectBlock(b.id);
    p.settle();
    p.store->timeline().updateBlockProjectAllocation(b.id, project->id, std::nullopt, 1.0);
    p.settle();
    ASSERT_NE(p.block(b.id), nullptr);
    EXPECT_EQ(p.block(b.id)->state, TimeBlockState::confirmed);
    EXPECT_EQ(p.block(b.id)->title, QStringLiteral("会议"));
    auto* timeline = p.window->findChild<NativeTimelineScrollView*>();
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(p.settleZoom()) << "the zoom never ended";
    const NativeBlockLayer* layer = timeline->timelineDocument()->blockLayer(b.id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->primary().text(), QStringLiteral("会议"));
    const auto stored = p.store->repository()->loadTimeBlocks(p.local(5, 3, 0), p.local(6, 3, 0));
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
        [&](const TimeBlock& s) { return s.id == b.id && s.title == QStringLiteral("会议"); }));
}

// Without a zoom of the user's, a selected block shows at 240 px/h; 接受 and 拒绝 keep it,
// also when the reviewed block leaves the lane.
TEST(TimeFlowMends, AReviewKeepsTheSelectionZoom)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0));
    const TimeBlock a = p.addBlock(QStringLiteral("待确认"), p.local(5, 9, 0), p.local(5, 10, 0),
        TimeBlockState::needsConfirmation, TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 3600) });
    const TimeBlock b = p.addBlock(QStringLiteral("待确认"), p.local(5, 11, 0), p.local(5, 12, 0),
        TimeBlockState::needsConfirmation, TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 3600) });
    p.show();
    auto* timeline = p.window->findChild<NativeTimelineScrollView*>();
    ASSERT_NE(timeline, nullptr);
    const auto waitForZoom = [&] { ASSERT_TRUE(p.settleZoom()) << "the zoom never ended"; };
    p.store->timeline().selectBlock(a.id);
    waitForZoom();
    ASSERT_DOUBLE_EQ(timeline->pixelsPerHour(), 240);
    p.click(p.button(QStringLiteral("action:接受")));
    waitForZoom();
    EXPECT_DOUBLE_EQ(timeline->pixelsPerHour(), 240) << "after accept";
    p.store->timeline().selectBlock(b.id);
    waitForZoom();
    p.click(p.button(QStringLiteral("action:拒绝")));
    waitForZoom();
    EXPECT_DOUBLE_EQ(timeline->pixelsPerHour(), 240) << "after reject";
}

// Between midnight and 03:00 a road that opens the time flow on the calendar's "today" (or on
// a moment of it) opens the day the time flow shows as today, not an empty one after it.
TEST(TimeFlowMends, AfterMidnightTodayOpensTheTimeFlowsToday)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 6, 0, 54));
    p.capture(QStringLiteral("Code"), p.local(5, 22, 0), p.local(6, 0, 50), QStringLiteral("parser.cpp"));
    p.store->timeline().reloadCapturedActivityEvents(p.now);
    p.show();
    struct Case {
        const char* what;
        QDateTime date;
    };
    const std::vector<Case> cases {
        { "the calendar's today", p.local(6, 0, 0) },
        { "a moment after midnight", p.local(6, 0, 30) },
        { "tomorrow's calendar day", p.local(7, 0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.store->timeline().selectZedeRiviDay(p.local(4, 12, 0), p.now, p.calendar);
        p.settle();
        ASSERT_TRUE(p.header().startsWith(QStringLiteral("3月4日")));
        p.store->timeline().selectZedeRiviDay(c.date, p.now, p.calendar);
        p.settle();
        EXPECT_TRUE(p.header().startsWith(QStringLiteral("3月5日"))) << p.header().toStdString();
        EXPECT_TRUE(p.store->timeline().todayFlow().summary.dateTitle.startsWith(QStringLiteral("今天")));
        EXPECT_FALSE(p.store->timeline().todayFlow().blocks.empty());
    }
}

// A drag in a four-minute gap between two blocks draws a new block there (not the
// neighbour's edge), and Return stores it in the day.
TEST(TimeFlowMends, DrawingInANarrowGapMakesABlockThere)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0));
    const TimeBlock a = p.addBlock(QStringLiteral("写代码"), p.local(5, 9, 0), p.local(5, 10, 0),
        TimeBlockState::confirmed, TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 3600) });
    const TimeBlock b = p.addBlock(QStringLiteral("开会"), p.local(5, 10, 4), p.local(5, 11, 0),
        TimeBlockState::confirmed, TimeBlockLabel::meeting, { appLine(QStringLiteral("Zoom"), 3360) });
    p.show();
    auto* timeline = p.window->findChild<NativeTimelineScrollView*>();
    ASSERT_NE(timeline, nullptr);
    NativeTimelineDocumentView* document = timeline->timelineDocument();
    ASSERT_TRUE(document->snapshot());
    const QDateTime dayStart = document->snapshot()->dayStart;
    const double scale = timeline->pixelsPerHour();
    const auto yOf = [&](const QDateTime& moment) { return NativeTimelineGeometry::y(moment, dayStart, scale); };
    ASSERT_LT(yOf(b.startAt) - yOf(*a.endAt), 24) << "the gap is narrower than two grips and room to draw";
    const double x = document->blockLayer(a.id)->frame().center().x();
    const auto send = [&](QEvent::Type type, double y, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), document->mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(document, &event);
    };
    const double from = yOf(*a.endAt) + 1;
    const double to = yOf(b.startAt) - 1;
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_TRUE(document->isAwaitingManualBlockConfirmation());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(document, &enter);
    p.settle();
    // The neighbours keep their edges; the new block lies in the gap, in the file too.
    EXPECT_EQ(p.block(a.id)->endAt, a.endAt);
    EXPECT_EQ(p.block(b.id)->startAt, b.startAt);
    const auto stored = p.store->repository()->loadTimeBlocks(p.local(5, 3, 0), p.local(6, 3, 0));
    const auto made = std::find_if(stored.begin(), stored.end(),
        [&](const TimeBlock& t) { return t.id != a.id && t.id != b.id && t.isVisibleInZedeRivi(); });
    ASSERT_NE(made, stored.end());
    EXPECT_GE(made->startAt, *a.endAt);
    EXPECT_LE(made->endAt.value_or(made->startAt), b.startAt);
    EXPECT_LT(made->startAt, made->endAt.value_or(made->startAt));
}

// With visual assistance on and the screen permission unavailable in this session, the visual
// tab of a block's evidence offers "打开系统设置" as for a permission not granted, and it opens
// the program's settings at 记录与隐私.
TEST(TimeFlowMends, TheVisualTabOpensTheRecordingSettingsWhenThePermissionIsUnavailable)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 16, 0));
    const TimeBlock a = p.addBlock(QStringLiteral("写代码"), p.local(5, 9, 0), p.local(5, 10, 0),
        TimeBlockState::confirmed, TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 3600) });
    SettingsViewState settings = p.store->settings().settings();
    settings.visualContext.enabled = true;
    PermissionItem screen;
    screen.kind = PermissionKind::screenRecording;
    screen.state = PermissionState::unavailable;
    screen.detail = QStringLiteral("Wayland 会话不向其他应用提供窗口画面");
    std::erase_if(settings.permissions, [](const PermissionItem& item) { return item.kind == PermissionKind::screenRecording; });
    settings.permissions.push_back(screen);
    p.store->settings().setSettings(settings);
    p.show();
    p.store->timeline().selectBlock(a.id);
    p.settle();
    TimeBlockEvidenceSurface* surface = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((surface = p.window->findChild<TimeBlockEvidenceSurface*>(QStringLiteral("evidenceSurface")))
            && surface->isVisible(),
        20000);
    QAbstractButton* tab = surface->tabBar()->button(QStringLiteral("视觉证据"));
    ASSERT_NE(tab, nullptr);
    p.click(tab);
    QAbstractButton* open = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((open = p.button(QStringLiteral("openSettings"))) != nullptr, 20000);
    EXPECT_EQ(open->text(), QStringLiteral("打开系统设置"));
    saveIfAsked(*p.window, QStringLiteral("visual-evidence-permission.png"));
    p.click(open);
    EXPECT_TRUE(p.store->isSettingsPresented());
    EXPECT_EQ(p.store->settings().requestedSettingsCategory(), SettingsCategory::recordingPrivacy);
}

// A day of short blocks that all wait: wherever the lane is scrolled, at the opening scale and
// zoomed to a block, the floating "待确认" row lies over no block's title.
TEST(TimeFlowMends, ThePendingRowLiesOverNoBlocksTitle)
{
    Program p(*Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 20, 0));
    for (int minutes = 9 * 60; minutes < 19 * 60; minutes += 20) {
        p.addBlock(QStringLiteral("整理笔记 %1").arg(minutes), p.local(5, minutes / 60, minutes % 60),
            p.local(5, (minutes + 15) / 60, (minutes + 15) % 60), TimeBlockState::needsConfirmation,
            TimeBlockLabel::coding, { appLine(QStringLiteral("Code"), 900) });
    }
    p.show();
    auto* screen = p.window->findChild<TodayScreen*>();
    ASSERT_NE(screen, nullptr);
    TimelinePendingReviewInbox* row = screen->inboxRow();
    ASSERT_NE(row, nullptr);
    QWidget* container = row->parentWidget();
    const QRect button = TimelinePendingReviewInbox::buttonRect().translated(row->pos());
    EXPECT_EQ(container->height() - button.bottom() - 1, 16) << "16 points of bottom padding";
    NativeTimelineScrollView* timeline = screen->timeline();
    NativeTimelineDocumentView* document = timeline->timelineDocument();
    const QRect viewport(timeline->viewport()->mapTo(container, QPoint(0, 0)), timeline->viewport()->size());

    const auto sweep = [&](const char* scale) {
        SCOPED_TRACE(scale);
        QScrollBar* bar = timeline->verticalScrollBar();
        int titlesSeen = 0;
        for (int value = 0;; value = std::min(value + 12, bar->maximum())) {
            bar->setValue(value);
            QApplication::processEvents();
            for (const auto& block : p.store->timeline().todayFlow().blocks) {
                const NativeBlockLayer* layer = document->blockLayer(block.id);
                if (!layer || !layer->primary().isVisible())
                    continue;
                const QRectF title = layer->primary().frame().translated(layer->frame().topLeft());
                const QRect shown = QRect(document->mapTo(container, title.topLeft().toPoint()), title.size().toSize())
                                        .intersected(viewport);
                if (shown.isEmpty())
                    continue;
                ++titlesSeen;
                EXPECT_FALSE(shown.intersects(button))
                    << layer->primary().text().toStdString() << " at scroll " << value;
            }
            if (value == bar->maximum())
                break;
        }
        EXPECT_GT(titlesSeen, 0);
    };
    ASSERT_DOUBLE_EQ(timeline->pixelsPerHour(), 96);
    saveIfAsked(*p.window, QStringLiteral("pending-row-under-a-full-day.png"));
    sweep("96 px/h");
    QTest::mouseClick(row, Qt::LeftButton, {}, TimelinePendingReviewInbox::buttonRect().center());
    QTRY_COMPARE_WITH_TIMEOUT(timeline->pixelsPerHour(), 240.0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!timeline->zoomDriver().isRunning(), 10000);
    sweep("240 px/h");
}
