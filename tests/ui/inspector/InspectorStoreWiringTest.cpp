#include "app/inspector/FakeInspectorStore.h"
#include "app/online/suggestions/SuggestionsStore.h"

#include "app/inspector/AppStoreInspectorSession.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/LaunchAtLoginService.h"
#include "timeline/TimeBlockAutomaticSplitPlanner.h"
#include "ui/inspector/TimeBlockBatchDetailView.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/inspector/TimeBlockEvidenceRows.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/shell/GlobalCapturePanelView.h"
#include "ui/shell/GlobalCaptureNoteEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The application's store over a temporary database, with a fixed clock, no capture and
// preferences in memory: the inspector's views driven through it as the drawer drives them.
class InspectorOverAppStore : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        AppStore::Environment environment;
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        environment.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
        environment.preferences = PreferenceSuites::inMemory();
        environment.clock = [this] { return now; };
        environment.calendar = [] { return Calendar(QStringLiteral("UTC")); };
        environment.launchAtLogin
            = std::make_shared<XdgAutostartLaunchAtLoginService>(folder.filePath(QStringLiteral("autostart")));
        environment.startsCapture = false;
        environment.projectLearningDirectory = folder.filePath(QStringLiteral("learning"));
        environment.runSplitCheck = splitCheck;
        environment.onlineSuggestionClient = onlineClient;
        // Window images are readable on X11 only.
        environment.session = [this] {
            return imagesReadable ? SettingsPermissions::Session::x11 : SettingsPermissions::Session::wayland;
        };
        store = std::make_unique<AppStore>(std::move(environment));
    }

    // Puts `blocks` on today's timeline with their events, `selected` selected.
    void showDay(std::vector<TimeBlock> blocks, const QUuid& selected, std::vector<CapturedActivityEvent> events = {})
    {
        store->timeline().setCapturedActivityEvents(std::move(events));
        TodayZedeRiviViewState flow = store->timeline().todayFlow();
        flow.now = now;
        flow.blocks = std::move(blocks);
        flow.selectedBlockId = selected;
        store->timeline().setSelectedTimeBlockIDs({ selected });
        store->timeline().setTodayFlow(std::move(flow));
    }

    // A new store over a new database file.
    void freshStore()
    {
        store.reset();
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(folder.filePath(QStringLiteral("pallamo.sqlite") + QLatin1String(suffix)));
        SetUp();
    }

    std::optional<TimeBlock> blockNamed(const QUuid& id) const
    {
        for (const TimeBlock& block : store->timeline().todayFlow().blocks) {
            if (block.id == id)
                return block;
        }
        return std::nullopt;
    }

    QTemporaryDir folder;
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(16, 0), Qt::UTC);
    decltype(AppStore::Environment::runSplitCheck) splitCheck;
    // No description service unless a test gives one.
    decltype(AppStore::Environment::onlineSuggestionClient) onlineClient
        = []() -> std::shared_ptr<OnlineTimeBlockDescriptionClient> { return nullptr; };
    bool imagesReadable = true;
    std::unique_ptr<AppStore> store;
};

class InspectorOverFailingSplitCheck : public InspectorOverAppStore {
protected:
    void SetUp() override
    {
        splitCheck = [](const DetachedAutomaticSplitAvailabilityRequest&, const std::function<bool()>&) -> bool {
            throw std::runtime_error("planner failed");
        };
        InspectorOverAppStore::SetUp();
    }
};

// A check that fails settles as "cannot split" instead of checking for ever.
TEST_F(InspectorOverFailingSplitCheck, AFailedSplitCheckSettlesAsNotSplittable)
{
    TimeBlock block = makeBlock(5, TimeBlockState::confirmed);
    showDay({ block }, block.id);
    TimeBlockDetailView view(*store, block);
    const auto& state = AppStoreInspectorSession::of(*store).state();
    ASSERT_TRUE(waitUntil(
        [&] { return state.automaticSplitAvailability() == TimeBlockAutomaticSplitAvailability::loaded(block.id, false); },
        3000));
    auto* split = view.findChild<QAbstractButton*>(QStringLiteral("splitButton"));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->toolTip(), QStringLiteral("没有可恢复的时间边界"));
    EXPECT_FALSE(split->isEnabled());
}

TEST_F(InspectorOverAppStore, AcceptingConfirmsTheBlockInTheStore)
{
    TimeBlock block = makeBlock(5);
    showDay({ block }, block.id);
    TimeBlockDetailView view(*store, block);
    auto* accept = view.findChild<QAbstractButton*>(QStringLiteral("action:接受"));
    ASSERT_NE(accept, nullptr);
    accept->click();
    ASSERT_TRUE(blockNamed(block.id).has_value());
    EXPECT_EQ(blockNamed(block.id)->state, TimeBlockState::confirmed);
}

TEST_F(InspectorOverAppStore, EvidenceIsProjectedFromTheStoresEventsAndSurvivesARebuiltView)
{
    TimeBlock block = makeBlock(5, TimeBlockState::confirmed);
    CapturedActivityEvent event;
    event.id = QUuid::createUuid();
    event.eventType = CapturedActivityEventType::appActive;
    event.startedAt = block.startAt.addSecs(60);
    event.endedAt = block.startAt.addSecs(600);
    event.appName = QStringLiteral("Code");
    event.bundleId = QStringLiteral("code");
    event.windowTitle = QStringLiteral("parser.cpp — Pallamo");
    showDay({ block }, block.id, { event });

    auto view = std::make_unique<TimeBlockDetailView>(*store, block);
    ASSERT_TRUE(waitUntil([&] { return view->findChild<TitleEvidenceRow*>() != nullptr; }, 5000));
    auto& state = AppStoreInspectorSession::of(*store).state();
    ASSERT_NE(state.evidenceLoadState().projection(block.id), nullptr);
    EXPECT_EQ(state.evidenceLoadState().projection(block.id)->apps.front().name, QStringLiteral("Code"));

    // The drawer rebuilds its content on an edit of the block: the evidence stays.
    view = std::make_unique<TimeBlockDetailView>(*store, block);
    EXPECT_NE(view->findChild<TimeBlockEvidenceSurface*>(QStringLiteral("evidenceSurface")), nullptr);
}

// A window title and an app name with a newline, other controls and bidirectional overrides are
// shown on one line in every evidence tab (titles, apps, event log); the store keeps the bytes.
TEST_F(InspectorOverAppStore, EvidenceShowsTitlesWithoutControlsOrBidirectionalOverrides)
{
    TimeBlock block = makeBlock(5, TimeBlockState::confirmed);
    const QString title = QStringLiteral("第一行\n第二行\t\x01x\u202Egnp.exe\u202C \u2067a\u2069");
    const QString appName = QStringLiteral("Co\u202Ede\r");
    CapturedActivityEvent event;
    event.id = QUuid::createUuid();
    event.eventType = CapturedActivityEventType::appActive;
    event.startedAt = block.startAt.addSecs(60);
    event.endedAt = block.startAt.addSecs(600);
    event.appName = appName;
    event.bundleId = QStringLiteral("org.example.odd");
    event.windowTitle = title;
    showDay({ block }, block.id, { event });

    TimeBlockDetailView view(*store, block);
    // A replaced surface may linger until its deferred deletion: the one showing `tab` counts.
    const auto showing = [&](const QString& tab) -> TimeBlockEvidenceSurface* {
        for (auto* surface : view.findChildren<TimeBlockEvidenceSurface*>()) {
            if (surface->shownContent() == tab)
                return surface;
        }
        return nullptr;
    };
    const QString shownTitle = QStringLiteral("第一行 第二行  xgnp.exe a");
    const QStringList& names = TimeBlockDetailEvidenceTabs::all();
    const std::vector<std::pair<QString, QStringList>> tabs {
        { names[0], { shownTitle } },
        { names[1], {} },
        { names[2], { shownTitle } },
    };
    ASSERT_TRUE(waitUntil([&] { return showing(names[0]) != nullptr; }, 5000));
    QString previous = names[0];
    for (const auto& [tab, expected] : tabs) {
        SCOPED_TRACE(tab.toStdString());
        showing(previous)->tabBar()->button(tab)->click();
        ASSERT_TRUE(waitUntil([&] { return showing(tab) != nullptr; }, 5000));
        previous = tab;
        QStringList texts;
        for (const ClampedTextLabel* label : showing(tab)->findChildren<ClampedTextLabel*>())
            texts << label->text();
        for (const QString& text : expected)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " among " << texts.join(u'|').toStdString();
        EXPECT_FALSE(texts.isEmpty());
        for (const QString& text : texts) {
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                EXPECT_FALSE(u < 0x20 || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
                    << text.toStdString();
            }
        }
    }
    ASSERT_EQ(store->timeline().capturedActivityEvents().size(), 1u);
    EXPECT_EQ(store->timeline().capturedActivityEvents().front().windowTitle, title) << "the stored title keeps its bytes";
    EXPECT_EQ(store->timeline().capturedActivityEvents().front().appName, appName);
}

TEST_F(InspectorOverAppStore, ClosingClearsTheSelectionAndTheBatchRejectsThroughTheStore)
{
    TimeBlock first = makeBlock(1);
    TimeBlock second = makeBlock(2);
    showDay({ first, second }, first.id);
    store->timeline().setSelectedTimeBlockIDs({ first.id, second.id });
    TimeBlockBatchDetailView batch(*store, store->timeline().selectedTimeBlocks());
    auto* reject = batch.findChild<QAbstractButton*>(QStringLiteral("rejectBatch"));
    ASSERT_NE(reject, nullptr);
    EXPECT_EQ(reject->text(), QStringLiteral("拒绝 2"));
    reject->click();
    EXPECT_EQ(blockNamed(first.id)->state, TimeBlockState::skipped);
    EXPECT_EQ(blockNamed(second.id)->state, TimeBlockState::skipped);

    TimeBlock third = makeBlock(3);
    showDay({ third }, third.id);
    TimeBlockDetailView view(*store, third);
    view.findChild<QAbstractButton*>(QStringLiteral("closeDetail"))->click();
    EXPECT_FALSE(store->timeline().todayFlow().selectedBlockId.has_value());
    EXPECT_TRUE(store->timeline().selectedTimeBlockIDs().empty());
}

} // namespace

#include "ui/drawer/DetailDrawerView.h"

namespace {

TEST_F(InspectorOverAppStore, TheDrawerHostsTheInspectorsViews)
{
    TimeBlock first = makeBlock(1);
    TimeBlock second = makeBlock(2);
    showDay({ first, second }, first.id);
    {
        DetailDrawerView drawer(*store);
        EXPECT_NE(drawer.findChild<TimeBlockDetailView*>(), nullptr);
        store->timeline().setSelectedTimeBlockIDs({ first.id, second.id });
        ASSERT_TRUE(waitUntil([&] { return drawer.findChild<TimeBlockBatchDetailView*>() != nullptr; }));
    }
}

} // namespace

#include "app/store/GlobalCaptureRequest.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/InspectorTextEditor.h"
#include "ui/inspector/InspectorWidgets.h"

#include "core/suggestion/TimeBlockSuggestionPayloadHash.h"
#include "support/LoopbackHttpServer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenu>
#include <QNetworkAccessManager>

namespace {

std::optional<TimeBlock> stored(AppStore& store, const QUuid& id)
{
    for (const TimeBlock& block : store.repository()->loadTimeBlocks(
             QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC), QDateTime(QDate(2026, 3, 6), QTime(3, 0), Qt::UTC))) {
        if (block.id == id)
            return block;
    }
    return std::nullopt;
}

TimeBlock withEvidence(TimeBlock block)
{
    Evidence line;
    line.title = QStringLiteral("Code");
    line.detail = QStringLiteral("parser.cpp");
    block.evidence.push_back(line);
    return block;
}

// Each control of the block inspector, pressed over the application's store on a database
// file: the store operation it calls and what that leaves behind.
TEST_F(InspectorOverAppStore, EveryBlockControlActsThroughTheStore)
{
    struct Case {
        const char* control;
        const char* storeCall;
        std::vector<TimeBlock> day; // the first is selected
        std::function<void(TimeBlockDetailView&)> press;
        std::function<void(InspectorOverAppStore&, const TimeBlock&, TimeBlockDetailView&)> check;
    };
    const auto click = [](const QString& name) {
        return [name](TimeBlockDetailView& view) {
            auto* button = view.findChild<QAbstractButton*>(name);
            ASSERT_NE(button, nullptr) << name.toStdString();
            ASSERT_TRUE(button->isEnabled()) << name.toStdString();
            button->click();
        };
    };
    TimeBlock away = makeBlock(3, TimeBlockState::idle);
    away.confirmationOptions = { QStringLiteral("吃饭"), QStringLiteral("跳过") };
    TimeBlock restAway = makeBlock(3, TimeBlockState::idle);
    restAway.title = QStringLiteral("离开电脑");
    restAway.confirmationOptions = { QStringLiteral("休息"), QStringLiteral("吃饭"), QStringLiteral("跳过") };
    TimeBlock later = makeBlock(2, TimeBlockState::confirmed);
    later.startAt = makeBlock(1).endAt.value();
    const std::vector<Case> cases {
        { "拒绝", "settleHiddenBlock", { makeBlock(1) }, click(QStringLiteral("action:拒绝")),
            [](InspectorOverAppStore& t, const TimeBlock& b, TimeBlockDetailView&) {
                EXPECT_EQ(stored(*t.store, b.id)->state, TimeBlockState::skipped);
                EXPECT_FALSE(t.store->timeline().todayFlow().selectedBlockId.has_value());
            } },
        { "保持分开", "keepMergeSeparate", { makeBlock(1, TimeBlockState::mergeSuggested) },
            click(QStringLiteral("action:保持分开")),
            [](InspectorOverAppStore& t, const TimeBlock& b, TimeBlockDetailView&) {
                EXPECT_EQ(stored(*t.store, b.id)->state, TimeBlockState::confirmed);
            } },
        { "吃饭", "classifyIdleBlock", { away }, click(QStringLiteral("action:吃饭")),
            [](InspectorOverAppStore& t, const TimeBlock& b, TimeBlockDetailView&) {
                // Stored with the personal project, which the day did not hold yet.
                EXPECT_EQ(t.store->persistenceState(), PersistenceState::active()) << t.store->persistenceState().message.toStdString();
                EXPECT_EQ(stored(*t.store, b.id)->state, TimeBlockState::confirmed);
                EXPECT_EQ(stored(*t.store, b.id)->title, QStringLiteral("吃饭"));
            } },
        // The answer becomes the block's description at once: nothing is left to save, and
        // 保存 would write the old title over it.
        { "休息", "classifyIdleBlock", { restAway }, click(QStringLiteral("action:休息")),
            [](InspectorOverAppStore& t, const TimeBlock& b, TimeBlockDetailView& view) {
                EXPECT_EQ(stored(*t.store, b.id)->title, QStringLiteral("休息"));
                const auto* editor = view.findChild<QTextEdit*>(QStringLiteral("descriptionEditor"));
                ASSERT_TRUE(waitUntil([&] {
                    editor = view.findChild<QTextEdit*>(QStringLiteral("descriptionEditor"));
                    return editor && editor->toPlainText() == QStringLiteral("休息");
                }, 5000)) << (editor ? editor->toPlainText().toStdString() : "no description editor");
                const auto* buttons = view.findChild<QWidget*>(QStringLiteral("descriptionButtons"));
                ASSERT_NE(buttons, nullptr);
                EXPECT_FALSE(buttons->isVisibleTo(&view)) << "保存 and 还原 show although nothing was edited";
            } },
        { "跳过", "classifyIdleBlock", { away }, click(QStringLiteral("action:跳过")),
            [](InspectorOverAppStore& t, const TimeBlock& b, TimeBlockDetailView&) {
                EXPECT_EQ(stored(*t.store, b.id)->state, TimeBlockState::skipped);
            } },
        { "确认", "confirmBlock", { makeBlock(1, TimeBlockState::skipped) }, click(QStringLiteral("action:确认")),
            [](InspectorOverAppStore& t, const TimeBlock& b, TimeBlockDetailView&) {
                EXPECT_EQ(stored(*t.store, b.id)->state, TimeBlockState::confirmed);
            } },
        { "生成 Description", "none: with no online service the unavailable state shows at once, with no button",
            { withEvidence(makeBlock(1, TimeBlockState::confirmed)) }, [](TimeBlockDetailView&) {},
            [](InspectorOverAppStore& t, const TimeBlock& b, TimeBlockDetailView& view) {
                EXPECT_EQ(t.store->suggestions().suggestionRequestStates().count(b.id), 0U);
                ASSERT_TRUE(waitUntil([&] { return view.findChild<QLabel*>(QStringLiteral("feedbackTitle")) != nullptr; }));
                EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("feedbackTitle"))->text(), QStringLiteral("在线整理暂不可用"));
                EXPECT_EQ(view.findChild<QAbstractButton*>(QStringLiteral("action:生成 Description")), nullptr);
                EXPECT_EQ(view.findChild<QAbstractButton*>(QStringLiteral("action:重试")), nullptr);
            } },
        { "随手记", "requestTimeBlockNote", { makeBlock(1, TimeBlockState::confirmed) },
            [](TimeBlockDetailView& view) {
                for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
                    if (button->toolTip() == QStringLiteral("添加随手记"))
                        return button->click();
                }
                FAIL() << "no note row";
            },
            [](InspectorOverAppStore& t, const TimeBlock& b, TimeBlockDetailView&) {
                const auto request = t.store->globalCaptureRequest();
                ASSERT_EQ(request, GlobalCaptureRequest::timeBlockNote(b.id, std::nullopt));
                // The card the request opens saves the typed note on the block, in the file.
                GlobalCapturePanelView card(*t.store, *request);
                card.editor()->setFocus();
                for (const QChar c : QStringLiteral("查日志")) {
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(card.editor(), &press);
                }
                card.finishNote();
                EXPECT_FALSE(t.store->globalCaptureRequest().has_value());
                EXPECT_EQ(stored(*t.store, b.id)->userNote, QStringLiteral("查日志"));
                EXPECT_EQ(SQLiteZedeRiviRepository(t.folder.filePath(QStringLiteral("pallamo.sqlite")))
                              .loadTimeBlock(b.id)->userNote,
                    QStringLiteral("查日志"));
            } },
        { "保存 Description", "updateBlockDescription", { makeBlock(1, TimeBlockState::confirmed) },
            [](TimeBlockDetailView& view) {
                view.findChild<InspectorTextEditor*>(QStringLiteral("descriptionEditor"))->setPlainText(QStringLiteral("写测试"));
                view.findChild<QAbstractButton*>(QStringLiteral("saveDescription"))->click();
            },
            [](InspectorOverAppStore& t, const TimeBlock& b, TimeBlockDetailView&) {
                EXPECT_EQ(stored(*t.store, b.id)->title, QStringLiteral("写测试"));
            } },
        { "与上一个合并", "mergeBlockWithPrevious", { later, makeBlock(1, TimeBlockState::confirmed) },
            [](TimeBlockDetailView& view) {
                auto* menu = view.findChild<QMenu*>(QStringLiteral("mergeItems"));
                ASSERT_NE(menu, nullptr);
                QAction* previous = menu->findChild<QAction*>(QStringLiteral("mergePrevious"));
                ASSERT_TRUE(previous && previous->isEnabled());
                previous->trigger();
            },
            [](InspectorOverAppStore& t, const TimeBlock&, TimeBlockDetailView&) {
                EXPECT_EQ(t.store->timeline().todayFlow().blocks.size(), 1U);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " -> " + c.storeCall);
        freshStore();
        const TimeBlock block = c.day.front();
        showDay(c.day, block.id);
        store->timeline().persistTodayFlow();
        auto view = std::make_unique<TimeBlockDetailView>(*store, block);
        c.press(*view);
        c.check(*this, block, *view);
    }
}

// The multi-selection's controls over the same store.
TEST_F(InspectorOverAppStore, EveryBatchControlActsThroughTheStore)
{
    struct Case {
        const char* control;
        const char* storeCall;
        std::function<void(InspectorOverAppStore&, const TimeBlock&, const TimeBlock&)> check;
    };
    const std::vector<Case> cases {
        { "acceptBatch", "acceptSelectedTimeBlocks",
            [](InspectorOverAppStore& t, const TimeBlock& a, const TimeBlock& b) {
                EXPECT_EQ(stored(*t.store, a.id)->state, TimeBlockState::confirmed);
                EXPECT_EQ(stored(*t.store, b.id)->state, TimeBlockState::confirmed);
            } },
        { "mergeBatch", "mergeSelectedTimeBlocks",
            [](InspectorOverAppStore& t, const TimeBlock&, const TimeBlock&) {
                EXPECT_EQ(t.store->timeline().todayFlow().blocks.size(), 1U);
            } },
        { "regenerateBatch", "regenerateSelectedTimeBlockDescriptions: each unavailable at once",
            [](InspectorOverAppStore& t, const TimeBlock& a, const TimeBlock& b) {
                const auto batch = t.store->suggestions().descriptionRegenerationBatchState();
                ASSERT_TRUE(batch.has_value());
                EXPECT_EQ(batch->completedBlockIDs, (std::set<QUuid> { a.id, b.id }));
                EXPECT_EQ(batch->failureCount, 2);
                EXPECT_TRUE(t.store->timeline().selectedDescriptionRegenerationResultText().has_value());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " -> " + c.storeCall);
        freshStore();
        TimeBlock first = withEvidence(makeBlock(1));
        TimeBlock second = withEvidence(makeBlock(2));
        second.startAt = first.endAt.value();
        showDay({ first, second }, first.id);
        store->timeline().setSelectedTimeBlockIDs({ first.id, second.id });
        store->timeline().persistTodayFlow();
        TimeBlockBatchDetailView batch(*store, store->timeline().selectedTimeBlocks());
        auto* button = batch.findChild<QAbstractButton*>(QString::fromLatin1(c.control));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        c.check(*this, first, second);
    }
}

// The visual tab's settings button opens the settings over the shown section, and coming
// back to the program re-reads what can be captured.
TEST_F(InspectorOverAppStore, TheVisualTabOpensSettingsAndRechecksPermissionsOnReturn)
{
    auto settings = store->settings().settings();
    settings.visualContext.enabled = true;
    store->settings().setSettings(settings);
    TimeBlock block = makeBlock(5, TimeBlockState::confirmed);
    showDay({ block }, block.id);
    TimeBlockDetailView view(*store, block);
    auto surface = [&] { return view.findChild<TimeBlockEvidenceSurface*>(QStringLiteral("evidenceSurface")); };
    ASSERT_TRUE(waitUntil([&] { return surface() != nullptr; }));
    surface()->tabBar()->button(QStringLiteral("视觉证据"))->click();
    ASSERT_TRUE(waitUntil([&] { return surface()->findChild<QAbstractButton*>(QStringLiteral("openSettings")) != nullptr; }));
    surface()->findChild<QAbstractButton*>(QStringLiteral("openSettings"))->click();
    EXPECT_TRUE(store->isSettingsPresented());
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);

    imagesReadable = false;
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    bool found = false;
    for (const auto& item : store->settings().settings().permissions) {
        if (item.kind == PermissionKind::screenRecording) {
            found = true;
            EXPECT_EQ(item.state, PermissionState::unavailable);
        }
    }
    EXPECT_TRUE(found);
}

// The generate, wait and accept road with a description service (the loopback fake): the
// inspector shows the request running, then the attached description, and accepting it
// writes the block.
TEST_F(InspectorOverAppStore, GenerateShowsTheRequestThenTheDescriptionAndAcceptWritesIt)
{
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    onlineClient = [&]() -> std::shared_ptr<OnlineTimeBlockDescriptionClient> {
        return std::make_shared<OnlineTimeBlockDescriptionClient>(
            OnlineClientConfiguration { server.url(QStringLiteral("/v1/time-block-suggestions")), std::nullopt, 150, false },
            &network, OnlineTimeBlockSuggestionRetryPolicy { {} }, nullptr,
            OnlineTimeBlockDescriptionClient::defaultSleep(),
            OnlineTimeBlockDescriptionRequest::Client { QStringLiteral("zh-Hans"), QStringLiteral("UTC") });
    };
    freshStore();
    const TimeBlock block = withEvidence(makeBlock(1, TimeBlockState::confirmed));
    showDay({ block }, block.id);
    store->timeline().persistTodayFlow();
    const QString hash = TimeBlockSuggestionPayloadHash::make(store->suggestions().suggestionPayload(block, now));
    LoopbackHttpServer::Answer answer = LoopbackHttpServer::Answer::json(200,
        QStringLiteral(R"({"descriptionId":"7D1C1E7A-9F4B-4B59-9E0B-6F1D2C3B4A59","payloadHash":"%1",)"
                       R"("createdAt":"2026-03-05T16:00:00Z","expiresAt":"2026-03-06T16:00:00Z","source":"onlineAI",)"
                       R"("description":"整理解析器","provenance":{"routeVersion":"time-block-descriptions-v2"}})")
            .arg(hash)
            .toUtf8());
    answer.delayMilliseconds = 300;
    server.setAnswer("POST", QStringLiteral("/v2/time-block-descriptions"), answer);

    TimeBlockDetailView view(*store, block);
    auto* generate = view.findChild<QAbstractButton*>(QStringLiteral("action:生成 Description"));
    ASSERT_NE(generate, nullptr);
    generate->click();
    ASSERT_TRUE(store->suggestions().suggestionRequestState(block.id).has_value());
    EXPECT_EQ(store->suggestions().suggestionRequestState(block.id)->phase, TimeBlockSuggestionRequestState::Phase::loading);
    // The progress note of the request the button makes ("正在生成…" or "正在重新生成…").
    EXPECT_TRUE(stored(*store, block.id)->note.value_or(QString()).endsWith(QStringLiteral("生成整理摘要。")));

    ASSERT_TRUE(waitUntil([&] { return view.findChild<QAbstractButton*>(QStringLiteral("accept")) != nullptr; }, 10000));
    EXPECT_EQ(stored(*store, block.id)->note, QStringLiteral("已生成整理摘要，可使用或忽略。"));
    EXPECT_FALSE(store->suggestions().suggestionRequestState(block.id).has_value());
    view.findChild<QAbstractButton*>(QStringLiteral("accept"))->click();
    const auto accepted = stored(*store, block.id);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->state, TimeBlockState::confirmed);
    ASSERT_TRUE(accepted->suggestion.has_value());
    EXPECT_EQ(accepted->suggestion->status, TimeBlockSuggestionStatus::accepted);
    EXPECT_EQ(accepted->suggestion->proposedDescription, QStringLiteral("整理解析器"));
    EXPECT_EQ(accepted->evidence.back().title, QStringLiteral("确认"));
}

} // namespace

namespace {

// The block's notes as the store keeps them, markup and all, shown as typed: the user's note
// in every form, the system's note only while the block waits without a proposal (an answered
// block shows the proposal's editor instead).
TEST_F(InspectorOverAppStore, NotesShowAsPlainTextInTheSettledAndThePendingForm)
{
    const QString userNote = QStringLiteral("<b>午饭</b> & <a href=\"x\">链接</a>");
    const QString systemNote = QStringLiteral("<i>依据</i> &amp; 少");
    TimeBlockSuggestion answer;
    answer.id = QUuid::createUuid();
    answer.status = TimeBlockSuggestionStatus::pending;
    answer.source = TimeBlockSuggestionSource::onlineAI;
    answer.createdAt = now;
    answer.expiresAt = now.addDays(1);
    answer.proposedDescription = QStringLiteral("<b>整理</b>周报");
    answer.routeVersion = QStringLiteral("time-block-descriptions-v2");
    struct Case {
        const char* name;
        std::optional<TimeBlockSuggestion> suggestion;
        std::optional<QString> feedback; // the system note's line, when shown
    };
    // A service is configured, so the block waiting for a description shows its note there.
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    onlineClient = [&]() -> std::shared_ptr<OnlineTimeBlockDescriptionClient> {
        return std::make_shared<OnlineTimeBlockDescriptionClient>(
            OnlineClientConfiguration { server.url(QStringLiteral("/v1/time-block-suggestions")), std::nullopt, 150, false },
            &network, OnlineTimeBlockSuggestionRetryPolicy { {} }, nullptr,
            OnlineTimeBlockDescriptionClient::defaultSleep(),
            OnlineTimeBlockDescriptionRequest::Client { QStringLiteral("zh-Hans"), QStringLiteral("UTC") });
    };
    for (const Case& c : { Case { "waiting", std::nullopt, systemNote }, Case { "answered", answer, std::nullopt } }) {
        SCOPED_TRACE(c.name);
        freshStore();
        TimeBlock block = withEvidence(makeBlock(1, TimeBlockState::needsConfirmation));
        block.userNote = userNote;
        block.note = systemNote;
        block.suggestion = c.suggestion;
        showDay({ block }, block.id);
        ASSERT_TRUE(store->timeline().persistTodayFlow());
        TimeBlockDetailView view(*store, *stored(*store, block.id));

        auto* note = view.findChild<QAbstractButton*>(QStringLiteral("note"));
        ASSERT_NE(note, nullptr);
        auto* text = note->findChild<ClampedTextLabel*>(QStringLiteral("noteText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), userNote);
        EXPECT_EQ(text->visibleLines(400).join(QString()), userNote);

        auto* feedback = view.findChild<QLabel*>(QStringLiteral("feedbackText"));
        ASSERT_EQ(feedback != nullptr, c.feedback.has_value());
        if (feedback) {
            EXPECT_EQ(feedback->text(), *c.feedback);
            EXPECT_EQ(feedback->textFormat(), Qt::PlainText);
        }
        auto* editor = view.findChild<InspectorTextEditor*>(QStringLiteral("suggestionEditor"));
        ASSERT_EQ(editor != nullptr, c.suggestion.has_value());
        if (!editor)
            continue;
        EXPECT_EQ(editor->toPlainText(), answer.proposedDescription);
        // Accepting through the pending bar writes the block; the user's note stays as it was.
        auto* accept = view.findChild<QAbstractButton*>(QStringLiteral("accept"));
        ASSERT_NE(accept, nullptr);
        accept->click();
        const auto accepted = stored(*store, block.id);
        ASSERT_TRUE(accepted.has_value());
        EXPECT_EQ(accepted->suggestion->status, TimeBlockSuggestionStatus::accepted);
        EXPECT_EQ(accepted->userNote, userNote);
    }
}

// A flexible space keeps its stack's spacing on both sides (a Qt spacer gets none of its own):
// with texts long enough to fill their rows, each gap is the stack's spacing twice and the
// space's minimum, measured in the views as the drawer shows them.
TEST_F(InspectorOverAppStore, FlexibleGapsKeepTheStacksSpacingOnBothSides)
{
    const QString longText = QString(80, QChar(u'长'));
    TimeBlock noted = makeBlock(1, TimeBlockState::confirmed);
    noted.userNote = longText;
    TimeBlock other = makeBlock(2, TimeBlockState::confirmed);
    noted.title = other.title = longText;
    showDay({ noted, other }, noted.id);
    TimeBlockDetailView view(*store, noted);
    view.resize(360, 900);
    view.show();
    store->timeline().setSelectedTimeBlockIDs({ noted.id, other.id });
    TimeBlockBatchDetailView batch(*store, store->timeline().selectedTimeBlocks());
    batch.resize(360, 900);
    batch.show();
    QApplication::processEvents();

    // The widget that follows `widget` in its row's layout.
    const auto next = [](QWidget* widget) -> QWidget* {
        QLayout* row = widget->parentWidget()->layout();
        for (int i = 0; row && i + 1 < row->count(); ++i) {
            if (row->itemAt(i)->widget() != widget)
                continue;
            for (int j = i + 1; j < row->count(); ++j)
                if (QWidget* after = row->itemAt(j)->widget())
                    return after;
        }
        return nullptr;
    };
    QWidget* note = view.findChild<QWidget*>(QStringLiteral("noteText"));
    ASSERT_NE(note, nullptr);
    QWidget* batchTitle = batch.findChild<QWidget*>(QStringLiteral("title"));
    ASSERT_NE(batchTitle, nullptr);
    struct Case {
        const char* gap;
        QWidget* before;
        QWidget* after;
        int expected;
    };
    const std::vector<Case> cases {
        // 12 + at least 8 + 12.
        { "the note's text to its chevron", note->parentWidget(), next(note->parentWidget()), 32 },
        // 8 + at least 8 + 8.
        { "a selected block's title to its state", batchTitle->parentWidget(),
            batch.findChild<QWidget*>(QStringLiteral("stateTag")), 24 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        ASSERT_NE(c.after, nullptr);
        QWidget* row = c.before->parentWidget();
        const int end = c.before->mapTo(row, QPoint(c.before->width(), 0)).x();
        EXPECT_EQ(c.after->mapTo(row, QPoint(0, 0)).x() - end, c.expected);
    }
}

} // namespace
