#include "app/store/StoreTestSupport.h"
#include "app/online/suggestions/SuggestionsStore.h"

#include "core/suggestion/TimeBlockSuggestionPayloadHash.h"
#include "support/LoopbackHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTest>

#include <cmath>

namespace {

const QString descriptionPath = QStringLiteral("/v2/time-block-descriptions");

QByteArray answerFor(const QString& hash, const QString& description = QStringLiteral("整理周报"))
{
    const QJsonObject root { { QStringLiteral("descriptionId"), QStringLiteral("7D1C1E7A-9F4B-4B59-9E0B-6F1D2C3B4A59") },
        { QStringLiteral("payloadHash"), hash }, { QStringLiteral("createdAt"), QStringLiteral("2026-03-05T10:01:16Z") },
        { QStringLiteral("expiresAt"), QStringLiteral("2026-03-06T10:01:16Z") },
        { QStringLiteral("source"), QStringLiteral("onlineAI") }, { QStringLiteral("description"), description },
        { QStringLiteral("provenance"),
            QJsonObject { { QStringLiteral("routeVersion"), QStringLiteral("time-block-descriptions-v2") } } } };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The real store over its database file, its description client against the loopback fake
// (the client's own retry waits pass at once), its waits as timers the test fires after
// moving the clock.
class SuggestionStore : public StoreFixture {
public:
    void SetUp() override
    {
        StoreFixture::SetUp();
        clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0, 30), Qt::UTC);
    }

    std::unique_ptr<AppStore> open(bool configured = true)
    {
        AppStore::Environment e = environment();
        e.startsCapture = false;
        e.onlineSuggestionClient = [this, configured]() -> std::shared_ptr<OnlineTimeBlockDescriptionClient> {
            if (!configured)
                return nullptr;
            const OnlineClientConfiguration configuration {
                server.url(QStringLiteral("/v1/time-block-suggestions")), QStringLiteral("static-token"), 150, false
            };
            auto passAtOnce = [](double, std::function<void()> wake) -> std::function<void()> {
                QTimer::singleShot(0, wake);
                return [] { };
            };
            return std::make_shared<OnlineTimeBlockDescriptionClient>(configuration, &network,
                OnlineTimeBlockSuggestionRetryPolicy::standard(), nullptr, passAtOnce,
                OnlineTimeBlockDescriptionRequest::Client { QStringLiteral("zh-Hans"), QStringLiteral("UTC") });
        };
        e.suggestionTimerFactory = [this] {
            auto timer = std::make_unique<QTimer>();
            timers.push_back(timer.get());
            return timer;
        };
        return std::make_unique<AppStore>(std::move(e));
    }

    static TimeBlock finishedBlock(int n, QDateTime start, QDateTime end)
    {
        TimeBlock b;
        b.id = QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
        b.startAt = start;
        b.endAt = end;
        b.title = QStringLiteral("Editor");
        b.label = TimeBlockLabel::coding;
        b.state = TimeBlockState::confirmed;
        b.confidence = ConfidenceLevel::high;
        b.statusText = QStringLiteral("已确认");
        b.evidence = { Evidence { QUuid::createUuid(), EvidenceKind::app, QStringLiteral("Editor"), {}, 3000.0 } };
        return b;
    }

    static CapturedActivityEvent event(const char* app, QDateTime from, QDateTime to)
    {
        CapturedActivityEvent e;
        e.id = QUuid::createUuid();
        e.startedAt = from;
        e.endedAt = to;
        e.appName = QString::fromUtf8(app);
        e.bundleId = QString::fromUtf8(app).toLower();
        e.windowTitle = QStringLiteral("%1 window").arg(QString::fromUtf8(app));
        return e;
    }

    // Today on screen with these blocks and events, saved.
    void show(AppStore& store, std::vector<TimeBlock> blocks, std::vector<CapturedActivityEvent> events = {})
    {
        store.timeline().setCapturedActivityEvents(std::move(events));
        TodayZedeRiviViewState flow = store.timeline().todayFlow();
        flow.now = clock;
        flow.blocks = std::move(blocks);
        store.timeline().setTodayFlow(std::move(flow));
        ASSERT_TRUE(store.timeline().persistTodayFlow());
    }

    QString hashOf(const AppStore& store, const QUuid& id) const
    {
        for (const TimeBlock& b : store.timeline().todayFlow().blocks) {
            if (b.id == id)
                return TimeBlockSuggestionPayloadHash::make(store.suggestions().suggestionPayload(b, clock));
        }
        return {};
    }

    // Lets every waiting timer of the store run now (after the test moved the clock).
    void fireWaits()
    {
        for (const QPointer<QTimer>& timer : timers) {
            if (timer && timer->isActive())
                timer->start(0);
        }
    }

    static const TimeBlock& blockOf(const AppStore& store, const QUuid& id)
    {
        static const TimeBlock none;
        for (const TimeBlock& b : store.timeline().todayFlow().blocks) {
            if (b.id == id)
                return b;
        }
        return none;
    }

    std::vector<TimeBlock> storedBlocks()
    {
        SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
        return repository.loadTimeBlocks(clock.addDays(-1), clock.addDays(1));
    }

    LoopbackHttpServer server;
    QNetworkAccessManager network;
    std::vector<QPointer<QTimer>> timers;
};

const QDateTime nine(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);
const QDateTime ten(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);

TEST_F(SuggestionStore, AFinishedBlockGetsItsPendingDescription75SecondsAfterItsEndAndAcceptingWritesIt)
{
    auto store = open();
    SettingsViewState settings = store->settings().settings();
    settings.ignoreItems = { IgnoreItem { QUuid::createUuid(), QStringLiteral("Ledger"), IgnoreKind::doNotRecord, {} } };
    store->settings().setSettings(settings);
    const TimeBlock block = finishedBlock(1, nine, ten);
    show(*store, { block },
        { event("Editor", nine, nine.addSecs(2400)), event("Ledger", nine.addSecs(2400), ten) });

    store->suggestions().scheduleOnlineSuggestionsForCurrentBlocks();
    EXPECT_EQ(store->suggestions().scheduledOnlineSuggestionDelays(), (std::map<QUuid, int> { { block.id, 45000 } }));

    server.setAnswer("POST", descriptionPath, LoopbackHttpServer::Answer::json(200, answerFor(hashOf(*store, block.id))));
    clock = ten.addSecs(75);
    fireWaits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockOf(*store, block.id).suggestion.has_value(); }, 10000));

    const TimeBlock& answered = blockOf(*store, block.id);
    EXPECT_EQ(answered.suggestion->status, TimeBlockSuggestionStatus::pending);
    EXPECT_EQ(answered.suggestion->proposedDescription, QStringLiteral("整理周报"));
    EXPECT_EQ(answered.suggestion->payloadHash, hashOf(*store, block.id));
    EXPECT_EQ(answered.note, QStringLiteral("已生成整理摘要，可使用或忽略。"));
    EXPECT_EQ(answered.state, TimeBlockState::needsConfirmation);
    EXPECT_FALSE(store->suggestions().onlineSuggestionInFlight());
    EXPECT_TRUE(store->suggestions().suggestionRequestStates().empty());
    EXPECT_TRUE(store->suggestions().scheduledOnlineSuggestionDelays().empty()); // served: the next scan adds nothing
    ASSERT_EQ(server.requestsTo(descriptionPath).size(), 1U);
    const QByteArray sent = server.requestsTo(descriptionPath).front().body;
    EXPECT_TRUE(sent.contains("Editor"));
    EXPECT_FALSE(sent.contains("Ledger")) << sent.constData();

    const auto stored = storedBlocks();
    ASSERT_EQ(stored.size(), 1U);
    ASSERT_TRUE(stored.front().suggestion.has_value());
    EXPECT_EQ(stored.front().suggestion->status, TimeBlockSuggestionStatus::pending);

    ASSERT_TRUE(store->suggestions().acceptSuggestion(block.id, QStringLiteral("  写周报  "), std::nullopt, TimeBlockLabel::writing,
        false, std::nullopt, std::nullopt, 1.0, clock));
    const auto accepted = storedBlocks();
    ASSERT_EQ(accepted.size(), 1U);
    EXPECT_EQ(accepted.front().state, TimeBlockState::confirmed);
    EXPECT_EQ(accepted.front().label, TimeBlockLabel::writing);
    EXPECT_EQ(accepted.front().suggestion->status, TimeBlockSuggestionStatus::accepted);
    EXPECT_EQ(accepted.front().suggestion->proposedDescription, QStringLiteral("写周报"));
    SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
    std::vector<std::pair<TimeBlockCorrectionKind, std::optional<QString>>> signals;
    for (const TimeBlockCorrectionSignal& s : repository.loadCorrectionSignals(nine.addDays(-1), 50)) {
        if (s.blockId == block.id)
            signals.emplace_back(s.kind, s.afterValue);
    }
    EXPECT_EQ(signals.size(), 2U);
    EXPECT_NE(std::find(signals.begin(), signals.end(),
                  std::pair { TimeBlockCorrectionKind::labelChange, std::optional<QString>(QStringLiteral("Writing")) }),
        signals.end());
}

TEST_F(SuggestionStore, RetryableFailuresComeBackAfter300SecondsAndTerminalOnesWaitForAChange)
{
    struct Case {
        int status;
        std::optional<int> retryMs;
    };
    for (const Case& c : { Case { 503, 300000 }, Case { 400, std::nullopt } }) {
        SCOPED_TRACE(c.status);
        timers.clear();
        auto store = open();
        // A block of its own: the one of the case before is stored and scanned at the start.
        const TimeBlock block = finishedBlock(c.status, nine, ten);
        show(*store, { block }, { event("Editor", nine, ten) });
        server.setAnswer("POST", descriptionPath, LoopbackHttpServer::Answer::json(c.status, "{}"));
        const std::size_t before = server.requestsTo(descriptionPath).size();
        clock = ten.addSecs(600); // long finished: asked at once
        store->suggestions().scheduleOnlineSuggestionsForCurrentBlocks();
        const auto delayOf = [&]() -> std::optional<int> {
            const auto delays = store->suggestions().scheduledOnlineSuggestionDelays();
            return delays.contains(block.id) ? std::optional<int>(delays.at(block.id)) : std::nullopt;
        };
        EXPECT_EQ(delayOf(), 0);
        fireWaits();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto& states = store->suggestions().suggestionRequestStates();
            return states.contains(block.id) && states.at(block.id).phase == TimeBlockSuggestionRequestState::Phase::failed;
        }, 20000));
        const auto state = store->suggestions().suggestionRequestStates().at(block.id);
        EXPECT_EQ(state.failureCategory, TimeBlockSuggestionFailureCategory::unavailable);
        EXPECT_FALSE(state.isUserInitiated);
        EXPECT_EQ(state.payloadHash, hashOf(*store, block.id));
        EXPECT_EQ(delayOf(), c.retryMs);
        // The client's own attempts: three for a server error, one for a refusal.
        EXPECT_EQ(server.requestsTo(descriptionPath).size() - before, c.retryMs ? 3U : 1U);
        store->suggestions().scheduleOnlineSuggestionsForCurrentBlocks();
        EXPECT_EQ(delayOf(), c.retryMs);
        // Account access forgets the failure and asks again.
        store->suggestions().onlineAccountAccessDidBecomeAvailable();
        EXPECT_FALSE(store->suggestions().suggestionRequestStates().contains(block.id));
        EXPECT_TRUE(delayOf().has_value());
        clock = ten; // back to the start for the next case
    }
}

TEST_F(SuggestionStore, AChangeDuringTheWindowRestartsItAndConfirmBeforeSendStopsTheAutomaticPath)
{
    auto store = open();
    const TimeBlock block = finishedBlock(3, nine, ten);
    show(*store, { block }, { event("Editor", nine, ten) });
    store->suggestions().scheduleOnlineSuggestionsForCurrentBlocks();
    ASSERT_EQ(store->suggestions().scheduledOnlineSuggestionDelays().at(block.id), 45000);

    // A new project name changes the payload: the waiting task finds another hash.
    auto flow = store->timeline().todayFlow();
    flow.themes.push_back(Theme { QUuid::createUuid(), QStringLiteral("Gamma"), ThemeColorToken::focus, false });
    store->timeline().setTodayFlow(std::move(flow));
    clock = ten.addSecs(75);
    fireWaits();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto delays = store->suggestions().scheduledOnlineSuggestionDelays();
        return delays.contains(block.id) && delays.at(block.id) == 75000;
    }, 5000));
    EXPECT_TRUE(server.requestsTo(descriptionPath).empty());

    SettingsViewState settings = store->settings().settings();
    settings.ai.confirmBeforeSend = true;
    store->settings().setSettings(settings);
    store->suggestions().scheduleOnlineSuggestionsForCurrentBlocks();
    EXPECT_TRUE(store->suggestions().scheduledOnlineSuggestionDelays().empty());
}

TEST_F(SuggestionStore, ManualRequestsAndTheBatchOfOne)
{
    auto store = open();
    TimeBlock described = finishedBlock(4, nine, nine.addSecs(1200));
    TimeBlock skipped = finishedBlock(5, nine.addSecs(1200), nine.addSecs(2400));
    skipped.state = TimeBlockState::skipped;
    TimeBlock bare = finishedBlock(6, nine.addSecs(2400), ten);
    bare.evidence.clear();
    show(*store, { described, skipped, bare }, { event("Editor", nine, ten) });
    server.setAnswer("POST", descriptionPath, LoopbackHttpServer::Answer::json(200, answerFor(hashOf(*store, described.id))));

    store->timeline().setSelectedTimeBlockIDs({ described.id, skipped.id, bare.id });
    store->suggestions().regenerateSelectedTimeBlockDescriptions([] { return QUuid(QStringLiteral("{0000000B-0000-0000-0000-000000000000}")); });
    ASSERT_TRUE(store->suggestions().descriptionRegenerationBatchState().has_value());
    EXPECT_EQ(store->suggestions().descriptionRegenerationBatchState()->blockIDs, std::set<QUuid> { described.id });
    EXPECT_EQ(blockOf(*store, described.id).note, QStringLiteral("正在重新生成整理摘要。"));
    EXPECT_EQ(store->suggestions().manualOnlineSuggestionInFlightBlockIds(), std::set<QUuid> { described.id });
    ASSERT_TRUE(store->suggestions().suggestionRequestState(described.id).has_value());
    EXPECT_EQ(store->suggestions().suggestionRequestState(described.id)->phase, TimeBlockSuggestionRequestState::Phase::loading);

    // A second request while it runs is refused.
    store->suggestions().requestManualSuggestion(described.id, true, std::nullopt);
    EXPECT_EQ(server.requestsTo(descriptionPath).size() <= 1, true);

    ASSERT_TRUE(QTest::qWaitFor([&] { return store->suggestions().descriptionRegenerationBatchState()->successCount == 1; }, 10000));
    EXPECT_EQ(store->suggestions().descriptionRegenerationBatchState()->completedBlockIDs, std::set<QUuid> { described.id });
    EXPECT_EQ(blockOf(*store, described.id).note, QStringLiteral("已生成整理摘要，可使用或忽略。"));
    EXPECT_TRUE(store->suggestions().manualOnlineSuggestionInFlightBlockIds().empty());
    QTest::qWait(50);
    EXPECT_EQ(server.requestsTo(descriptionPath).size(), 1U);

    // With a usable suggestion a plain request does nothing; the three AI flags off leave it unavailable.
    store->suggestions().requestManualSuggestion(described.id, false, std::nullopt);
    EXPECT_TRUE(store->suggestions().manualOnlineSuggestionInFlightBlockIds().empty());
    SettingsViewState settings = store->settings().settings();
    settings.ai.naming = settings.ai.classify = settings.ai.insight = false;
    store->settings().setSettings(settings);
    store->suggestions().requestManualSuggestion(described.id, true, std::nullopt);
    ASSERT_TRUE(store->suggestions().suggestionRequestState(described.id).has_value());
    EXPECT_EQ(store->suggestions().suggestionRequestState(described.id)->failureCategory, TimeBlockSuggestionFailureCategory::unavailable);
    EXPECT_FALSE(blockOf(*store, described.id).note.has_value());
}

// The selection hands over the identifier of a block of the day the request then replaces:
// the answer must still find its block.
TEST_F(SuggestionStore, SelectingTheRecordingBlockAsksForItsDescriptionUnlessTheUserConfirmsFirst)
{
    auto store = open();
    TimeBlock recording = finishedBlock(8, nine, ten);
    recording.endAt.reset();
    recording.state = TimeBlockState::recording;
    show(*store, { recording }, { event("Editor", nine, ten) });
    server.setAnswer("POST", descriptionPath, LoopbackHttpServer::Answer::json(200, answerFor(hashOf(*store, recording.id))));

    SettingsViewState settings = store->settings().settings();
    settings.ai.confirmBeforeSend = true;
    store->settings().setSettings(settings);
    store->timeline().selectBlockAndGenerateSuggestionIfRecording(recording.id);
    EXPECT_TRUE(store->suggestions().manualOnlineSuggestionInFlightBlockIds().empty());

    settings.ai.confirmBeforeSend = false;
    store->settings().setSettings(settings);
    store->timeline().selectBlockAndGenerateSuggestionIfRecording(recording.id);
    EXPECT_EQ(blockOf(*store, recording.id).note, QStringLiteral("正在生成整理摘要。"));
    clock = clock.addSecs(20); // it keeps recording while the answer comes
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockOf(*store, recording.id).suggestion.has_value(); }, 10000))
        << blockOf(*store, recording.id).note.value_or(QStringLiteral("(no note)")).toStdString() << " "
        << server.requestsTo(descriptionPath).size() << " "
        << store->suggestions().suggestionRequestStates().size();
    EXPECT_EQ(blockOf(*store, recording.id).state, TimeBlockState::recording);
    EXPECT_EQ(blockOf(*store, recording.id).note, QStringLiteral("已生成整理摘要，可使用或忽略。"));
}

// With another day on screen the answer goes to storage; a write that fails is published and,
// the stored block still lacking its answer, the block is asked for again.
TEST_F(SuggestionStore, AnAnswerForTodayWhileAnotherDayIsShownIsStoredOrAskedForAgain)
{
    auto store = open();
    const TimeBlock block = finishedBlock(9, nine, ten);
    show(*store, { block });
    server.setAnswer("POST", descriptionPath, LoopbackHttpServer::Answer::json(200, answerFor(hashOf(*store, block.id))));
    const Calendar cal = store->calendar();
    store->timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(clock.addDays(-1), cal), clock, cal);
    ASSERT_FALSE(store->timeline().isCurrentEvidenceDay(clock, cal));
    rawSQL(QStringLiteral("CREATE TRIGGER refuse_blocks BEFORE UPDATE ON time_blocks BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                          "CREATE TRIGGER refuse_new_blocks BEFORE INSERT ON time_blocks BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                          "CREATE TRIGGER refuse_gone_blocks BEFORE DELETE ON time_blocks BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));

    clock = ten.addSecs(600);
    store->suggestions().scheduleOnlineSuggestionsForCurrentBlocks();
    ASSERT_EQ(store->suggestions().scheduledOnlineSuggestionDelays(), (std::map<QUuid, int> { { block.id, 0 } }));
    fireWaits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->persistenceState().isSaveFailed(); }, 10000));
    ASSERT_EQ(storedBlocks().size(), 1U);
    EXPECT_FALSE(storedBlocks().front().suggestion.has_value());
    // Asked for again: scheduled at once, so on a slow machine its request may already be out.
    const bool askedAgain = store->suggestions().onlineSuggestionInFlight();
    EXPECT_EQ(store->suggestions().suggestionRequestStates().contains(block.id), askedAgain);
    EXPECT_NE(store->suggestions().scheduledOnlineSuggestionDelays().contains(block.id), askedAgain);

    rawSQL(QStringLiteral("DROP TRIGGER refuse_blocks; DROP TRIGGER refuse_new_blocks; DROP TRIGGER refuse_gone_blocks;"));
    fireWaits();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto stored = storedBlocks();
        return stored.size() == 1 && stored.front().suggestion.has_value();
    }, 10000));
    EXPECT_EQ(storedBlocks().front().suggestion->status, TimeBlockSuggestionStatus::pending);
    EXPECT_EQ(storedBlocks().front().note, QStringLiteral("已生成整理摘要，可使用或忽略。"));
    EXPECT_TRUE(store->persistenceState().isActive());
    EXPECT_EQ(server.requestsTo(descriptionPath).size(), 2U);
}

// Acceptance over the real store: the share of a second project, and what project learning is
// told of the user's choice (a typed name that matches no project counts as no project chosen;
// a declined project that is the chosen one is not recorded as rejected).
class SuggestionAcceptance : public SuggestionStore {
public:
    const Theme alpha { QUuid(QStringLiteral("{A0000000-0000-0000-0000-000000000001}")), QStringLiteral("Alpha"),
        ThemeColorToken::focus, false };
    const Theme beta { QUuid(QStringLiteral("{B0000000-0000-0000-0000-000000000002}")), QStringLiteral("Beta"),
        ThemeColorToken::research, false };
    std::vector<std::string> learned;

    std::unique_ptr<AppStore> openWithProjects()
    {
        auto store = open(false);
        auto flow = store->timeline().todayFlow();
        flow.themes = { alpha, beta };
        store->timeline().setTodayFlow(std::move(flow));
        TimelineStore::ReviewObservers observers = store->timeline().reviewObservers();
        const auto name = [this](const QUuid& id) { return id == alpha.id ? "Alpha" : id == beta.id ? "Beta" : "?"; };
        observers.projectSelected = [this, name, next = observers.projectSelected](const QUuid& id, const TimeBlock& b) {
            learned.push_back(std::string("selected ") + name(id));
            next(id, b);
        };
        observers.projectCleared = [this, next = observers.projectCleared](const TimeBlock& b) {
            learned.push_back("cleared");
            next(b);
        };
        observers.projectRejected = [this, name, next = observers.projectRejected](const QUuid& id, const TimeBlock& b) {
            learned.push_back(std::string("rejected ") + name(id));
            next(id, b);
        };
        store->timeline().setReviewObservers(std::move(observers));
        return store;
    }

    // A waiting block of project Alpha with a pending online description.
    TimeBlock answeredBlock(int n) const
    {
        TimeBlock b = finishedBlock(n, nine, ten);
        b.state = TimeBlockState::needsConfirmation;
        b.theme = alpha;
        TimeBlockSuggestion s;
        s.id = QUuid::createUuid();
        s.createdAt = ten;
        s.expiresAt = ten.addDays(1);
        s.source = TimeBlockSuggestionSource::onlineAI;
        s.proposedDescription = QStringLiteral("整理周报");
        s.proposedLabel = TimeBlockLabel::writing;
        s.routeVersion = QStringLiteral("time-block-descriptions-v2");
        b.suggestion = s;
        return b;
    }

    std::optional<TimeBlock> storedBlock(const QUuid& id)
    {
        for (const TimeBlock& b : storedBlocks()) {
            if (b.id == id)
                return b;
        }
        return std::nullopt;
    }
};

TEST_F(SuggestionAcceptance, ASecondProjectTakesTheShareLeftByTheHeldPrimaryOne)
{
    struct Case {
        const char* name;
        const char* secondary;
        double primaryFraction;
        std::optional<double> secondaryShare;
    };
    const Case cases[] = {
        { "seven tenths", "Beta", 0.7, 0.3 },
        { "nothing", "Beta", 0.0, 0.99 },
        { "not a number", " Beta ", std::nan(""), 0.99 },
        { "the whole block", "Beta", 1.0, 1.0 - 0.99 },
        { "the block's own project", "Alpha", 0.5, std::nullopt },
        { "no such project", "Gamma", 0.5, std::nullopt },
    };
    auto store = openWithProjects();
    int n = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeBlock block = answeredBlock(++n);
        block.secondaryProjectAllocation = TimeBlockProjectAllocation { beta, 0.5 }; // an earlier split goes
        show(*store, { block });
        ASSERT_TRUE(store->suggestions().acceptSuggestion(block.id, QString(), QStringLiteral("Alpha"), TimeBlockLabel::writing, true,
            std::nullopt, QString::fromUtf8(c.secondary), c.primaryFraction, clock));
        const auto saved = storedBlock(block.id);
        ASSERT_TRUE(saved.has_value());
        ASSERT_EQ(saved->secondaryProjectAllocation.has_value(), c.secondaryShare.has_value());
        if (c.secondaryShare) {
            EXPECT_EQ(saved->secondaryProjectAllocation->theme.id, beta.id);
            EXPECT_NEAR(saved->secondaryProjectAllocation->fraction, *c.secondaryShare, 1e-9);
        }
    }
}

TEST_F(SuggestionAcceptance, ProjectLearningHearsOnlyWhatTheUserDecided)
{
    struct Case {
        const char* name;
        std::optional<QString> typed;
        bool explicitly;
        std::optional<QUuid> declined;
        std::vector<std::string> learned;
        const char* project; // the block's project afterwards, "" for none
    };
    const QUuid alphaID = alpha.id;
    const Case cases[] = {
        { "picked", QStringLiteral("Beta"), true, std::nullopt, { "selected Beta" }, "Beta" },
        { "cleared", QStringLiteral("  "), true, std::nullopt, { "cleared" }, "" },
        { "typed a name of nothing", QStringLiteral("Nomatch"), true, std::nullopt, { "cleared" }, "Alpha" },
        { "declined and replaced", QStringLiteral("Beta"), true, alphaID, { "selected Beta", "rejected Alpha" }, "Beta" },
        { "declined but kept", QStringLiteral("Alpha"), true, alphaID, { "selected Alpha" }, "Alpha" },
        { "declined, typed a name of nothing", QStringLiteral("Nomatch"), true, alphaID, { "cleared", "rejected Alpha" },
            "Alpha" },
        { "left as proposed", QStringLiteral("Beta"), false, alphaID, {}, "Beta" },
    };
    auto store = openWithProjects();
    int n = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        learned.clear();
        const TimeBlock block = answeredBlock(++n);
        show(*store, { block });
        ASSERT_TRUE(store->suggestions().acceptSuggestion(block.id, QStringLiteral("写周报"), c.typed, TimeBlockLabel::writing,
            c.explicitly, c.declined, std::nullopt, 1.0, clock));
        EXPECT_EQ(learned, c.learned);
        const auto saved = storedBlock(block.id);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->theme ? saved->theme->name : QString(), QString::fromUtf8(c.project));
        EXPECT_EQ(saved->suggestion->status, TimeBlockSuggestionStatus::accepted);
    }
}

TEST_F(SuggestionStore, WithoutAConfiguredServiceNothingIsScheduledAndAManualRequestSaysUnavailable)
{
    auto store = open(false);
    const TimeBlock block = finishedBlock(7, nine, ten);
    show(*store, { block }, { event("Editor", nine, ten) });
    store->suggestions().scheduleOnlineSuggestionsForCurrentBlocks();
    EXPECT_TRUE(store->suggestions().scheduledOnlineSuggestionDelays().empty());
    store->suggestions().requestManualSuggestion(block.id, false, std::nullopt);
    const auto state = store->suggestions().suggestionRequestState(block.id);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->phase, TimeBlockSuggestionRequestState::Phase::failed);
    EXPECT_EQ(state->failureCategory, TimeBlockSuggestionFailureCategory::unavailable);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace

// The store's own scheduling reaches the service through the feature store: while the request
// is out the block shows an automatic loading state, and the answer clears it and is written
// to the database file.
TEST_F(SuggestionStore, AScheduledDescriptionPublishesItsRequestStateAndWritesItsAnswer)
{
    auto store = open();
    const TimeBlock block = finishedBlock(7, nine, ten);
    show(*store, { block }, { event("Editor", nine, ten) });
    SuggestionsStore& suggestions = store->suggestions();
    std::vector<std::map<QUuid, TimeBlockSuggestionRequestState>> published;
    QObject::connect(&suggestions, &SuggestionsStore::suggestionRequestStatesChanged,
        [&] { published.push_back(suggestions.suggestionRequestStates()); });
    std::optional<TimeBlockSuggestionRequestState> whileOut;
    server.setResponder("POST", descriptionPath, [&](const LoopbackHttpServer::Request&) {
        if (suggestions.suggestionRequestStates().contains(block.id))
            whileOut = suggestions.suggestionRequestStates().at(block.id);
        return LoopbackHttpServer::Answer::json(200, answerFor(hashOf(*store, block.id)));
    });

    clock = ten.addSecs(600); // long finished: asked at once
    const QString askedHash = hashOf(*store, block.id);
    suggestions.scheduleOnlineSuggestionsForCurrentBlocks();
    fireWaits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockOf(*store, block.id).suggestion.has_value(); }, 10000));

    ASSERT_TRUE(whileOut.has_value());
    EXPECT_EQ(whileOut->phase, TimeBlockSuggestionRequestState::Phase::loading);
    EXPECT_FALSE(whileOut->isUserInitiated);
    EXPECT_EQ(whileOut->payloadHash, askedHash);
    ASSERT_FALSE(published.empty());
    EXPECT_TRUE(published.front().contains(block.id));
    EXPECT_TRUE(published.back().empty());
    EXPECT_FALSE(suggestions.onlineSuggestionInFlight());

    const auto stored = storedBlocks();
    ASSERT_EQ(stored.size(), 1U);
    ASSERT_TRUE(stored.front().suggestion.has_value());
    EXPECT_EQ(stored.front().suggestion->proposedDescription, QStringLiteral("整理周报"));
}
