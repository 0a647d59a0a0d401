#include "IvraRuntimeTestSupport.h"

#include "support/LogCapture.h"

#include "app/ivra/IvraPanelPresentation.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace IvraRuntimeTestSupport;
using Mode = IvraConversationPresentationMode;
using State = IvraMessageState;
using Category = IvraTurnErrorCategory;
using E = IvraRuntimeEvent;

const QDateTime start = QDateTime::fromMSecsSinceEpoch(1741140000123, Qt::UTC);

IvraTurnOutcome answered(QString body, std::vector<IvraMessageSource> sources = {})
{
    return IvraTurnOutcome::completed({ std::move(body), std::move(sources), QStringLiteral("route-1"), QStringLiteral("model-1") });
}

// A runtime over a real database file, its clock and identifiers under the test's hand.
class IvraRuntimeTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
    std::shared_ptr<FailingRepository> repository
        = std::make_shared<FailingRepository>(std::make_shared<SQLiteZedeRiviRepository>(path));
    std::shared_ptr<ScriptedTurnAdapter> adapter = std::make_shared<ScriptedTurnAdapter>();
    QDateTime now = start;
    int nextID = 1;

    std::unique_ptr<IvraRuntime> make(std::shared_ptr<IvraSessionRepository> storage, bool suppress = false)
    {
        IvraRuntime::Dependencies d;
        d.repository = std::move(storage);
        d.turnAdapter = adapter;
        d.suppressNextDailyReviewInvitation = suppress;
        d.hasRoute = true;
        d.now = [this] { return now; };
        d.makeID = [this] { return numbered(nextID++); };
        return std::make_unique<IvraRuntime>(std::move(d));
    }
    std::unique_ptr<IvraRuntime> make() { return make(repository); }

    static const IvraConversationProjection& panel(const IvraRuntime& runtime)
    {
        static const IvraConversationProjection none;
        const auto& p = runtime.projection().presentation;
        return p.conversation ? *p.conversation : none;
    }
    static bool waitIdle(const IvraRuntime& runtime)
    {
        return QTest::qWaitFor([&] { return !runtime.isTurnInFlight(); }, 10000);
    }
};

TEST_F(IvraRuntimeTest, AFirstSendStartsAConversationAndItsAnswerIsStored)
{
    auto runtime = make();
    runtime->send({ E::SurfaceChanged { { IvraSurfaceContext::Kind::zedeRivi, QStringLiteral("2025-03-05"), false } } });
    adapter->outcomes = { answered(QStringLiteral("你今天主要在写作。"), { { IvraSourceKind::timeBlock, QStringLiteral("b") } }) };
    adapter->holds = true;
    QSignalSpy published(runtime.get(), &IvraRuntime::projectionChanged);
    EXPECT_TRUE(runtime->sendMessage(QStringLiteral("  今天 做了\n什么  ")));
    EXPECT_EQ(published.count(), 1);

    // Turn A, conversation B, message C.
    const auto& p = panel(*runtime);
    ASSERT_TRUE(p.conversation);
    EXPECT_EQ(p.conversation->id, numbered(2));
    EXPECT_EQ(p.conversation->lens, IvraLens::free());
    EXPECT_EQ(p.conversation->title, QStringLiteral("今天 做了 什么"));
    EXPECT_EQ(p.conversation->createdAt, start);
    EXPECT_EQ(p.conversation->updatedAt, start);
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].turnID, numbered(1));
    EXPECT_EQ(p.messages[0].id, numbered(3));
    EXPECT_EQ(p.messages[0].body, QStringLiteral("今天 做了\n什么"));
    EXPECT_EQ(p.messages[0].state, State::pending);
    EXPECT_EQ(p.presentationMode, Mode::expanded);
    EXPECT_FALSE(p.draft);
    EXPECT_TRUE(p.isTurnInFlight);
    ASSERT_EQ(p.history.size(), 1u);

    // One turn at a time: a second send is dropped without a trace.
    EXPECT_FALSE(runtime->sendMessage(QStringLiteral("再问一次")));
    EXPECT_EQ(published.count(), 1);

    now = start.addSecs(5);
    adapter->release();
    ASSERT_TRUE(waitIdle(*runtime));
    const auto requests = adapter->seen();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].turnID, numbered(1));
    EXPECT_EQ(requests[0].surface.kind, IvraSurfaceContext::Kind::zedeRivi);
    ASSERT_EQ(requests[0].messages.size(), 1u);
    EXPECT_EQ(requests[0].messages.back().state, State::pending);

    const auto& done = panel(*runtime);
    ASSERT_EQ(done.messages.size(), 2u);
    EXPECT_EQ(done.messages[0].state, State::complete);
    EXPECT_EQ(done.messages[1].role, IvraMessageRole::assistant);
    EXPECT_EQ(done.messages[1].ordinal, 1);
    EXPECT_EQ(done.messages[1].createdAt, start.addSecs(5));
    EXPECT_EQ(done.messages[1].sources.size(), 1u);
    EXPECT_EQ(done.history.front().updatedAt, start.addSecs(5)) << "the list is reloaded";
    EXPECT_EQ(published.count(), 2);

    // A second runtime on the file reads the same conversation back.
    auto later = make();
    ASSERT_EQ(later->conversations().size(), 1u);
    later->activateConversation(numbered(2), Mode::expanded);
    EXPECT_EQ(panel(*later).messages, done.messages);
}

TEST_F(IvraRuntimeTest, BlankTextsAndSendsWithoutStorageStartNothing)
{
    auto runtime = make();
    QSignalSpy published(runtime.get(), &IvraRuntime::projectionChanged);
    EXPECT_FALSE(runtime->sendMessage(QStringLiteral(" \n\t ")));
    EXPECT_EQ(published.count(), 0);

    auto without = make(nullptr);
    EXPECT_TRUE(without->conversations().empty());
    EXPECT_EQ(without->projection().presentation.presentationCase, IvraPresentation::Case::hidden);
    without->openNewConversation();
    EXPECT_EQ(panel(*without).lastErrorCategory, Category::persistence);
    EXPECT_FALSE(without->sendMessage(QStringLiteral("问题")));
    // Retry, rename, delete and clearing have nothing to act on.
    without->retryUnavailableTurn();
    without->clearAllIvraData();
    EXPECT_EQ(panel(*without).lastErrorCategory, Category::persistence);
}

TEST_F(IvraRuntimeTest, AnUnavailableTurnShowsItsCategoryAndARetryRunsTheSameTurn)
{
    auto runtime = make();
    adapter->outcomes = { IvraTurnOutcome::unavailable(Category::routeUnavailable), answered(QStringLiteral("好了")) };
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("问题")));
    ASSERT_TRUE(waitIdle(*runtime));
    EXPECT_EQ(panel(*runtime).lastErrorCategory, Category::routeUnavailable);
    ASSERT_EQ(panel(*runtime).messages.size(), 1u);
    EXPECT_EQ(panel(*runtime).messages[0].state, State::unavailable);
    EXPECT_EQ(panel(*runtime).messages[0].errorCategory, Category::routeUnavailable);

    adapter->holds = true;
    runtime->returnToQuestion();
    runtime->retryUnavailableTurn(); // no active conversation: nothing
    EXPECT_FALSE(runtime->isTurnInFlight());
    runtime->activateConversation(numbered(2), Mode::question);
    runtime->retryUnavailableTurn();
    EXPECT_TRUE(runtime->isTurnInFlight());
    EXPECT_EQ(panel(*runtime).messages[0].state, State::pending);
    EXPECT_EQ(panel(*runtime).lastErrorCategory, std::nullopt);
    EXPECT_EQ(panel(*runtime).presentationMode, Mode::expanded);
    adapter->release();
    ASSERT_TRUE(waitIdle(*runtime));
    EXPECT_EQ(adapter->seen().back().turnID, numbered(1));
    ASSERT_EQ(panel(*runtime).messages.size(), 2u);
    EXPECT_EQ(panel(*runtime).messages[1].turnID, numbered(1));
    runtime->retryUnavailableTurn(); // nothing unavailable is left
    EXPECT_FALSE(runtime->isTurnInFlight());
}

TEST_F(IvraRuntimeTest, AnAnswerForAConversationNotOpenComesBackAsAnInvitation)
{
    auto runtime = make();
    runtime->send({ E::SurfaceChanged { { IvraSurfaceContext::Kind::project, {}, false } } });
    adapter->outcomes = { answered(QStringLiteral("一")), answered(QStringLiteral("二")) };
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("第一个")));
    ASSERT_TRUE(waitIdle(*runtime));
    runtime->openNewConversation();
    adapter->holds = true;
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("第二个")));
    const QUuid second = panel(*runtime).conversation->id;
    const QUuid turn = panel(*runtime).messages.back().turnID;
    runtime->activateConversation(numbered(2), Mode::question);
    runtime->closeConversation();
    adapter->release();
    ASSERT_TRUE(waitIdle(*runtime));

    const auto& p = runtime->projection().presentation;
    ASSERT_EQ(p.presentationCase, IvraPresentation::Case::invitation);
    EXPECT_EQ(p.invitation->kind.kindCase, IvraInvitationKind::Case::explicitResult);
    EXPECT_EQ(p.invitation->kind.sessionID, second);
    EXPECT_EQ(p.invitation->kind.turnID, turn);
    const QString key = p.invitation->key.rawValue;
    runtime->openExplicitResult(*p.invitation);
    EXPECT_EQ(panel(*runtime).conversation->id, second);
    EXPECT_EQ(panel(*runtime).presentationMode, Mode::expanded);
    const auto stored = repository->inner->loadIvraInvitationReceipts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].eventKey.rawValue, key);
    EXPECT_EQ(stored[0].kind, QStringLiteral("turn-ready"));
    EXPECT_EQ(stored[0].disposition, IvraInvitationReceiptDisposition::consumed);
}

TEST_F(IvraRuntimeTest, DeletingOrClearingEndsTheTurnAndItsLateAnswerChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(IvraRuntime&)> act;
        bool keepsReceipts;
    };
    const std::vector<Case> cases {
        { "delete", [](IvraRuntime& r) { r.deleteConversation(numbered(2)); }, true },
        { "clear", [](IvraRuntime& r) { r.clearConversations(); }, true },
        { "clear all", [](IvraRuntime& r) { r.clearAllIvraData(); }, false },
    };
    for (const Case& c : cases) {
        repository->inner->clearAllIvraData();
        nextID = 1;
        adapter = std::make_shared<ScriptedTurnAdapter>();
        auto runtime = make();
        runtime->send({ E::SurfaceChanged { { IvraSurfaceContext::Kind::zedeRivi, QStringLiteral("2025-03-05"), false } } });
        runtime->send({ E::PendingReviewSnapshot { QStringLiteral("2025-03-05"), 3 } });
        adapter->holds = true;
        adapter->outcomes = { answered(QStringLiteral("迟到的回答")) };
        ASSERT_TRUE(runtime->sendMessage(QStringLiteral("问题"))) << c.name;
        c.act(*runtime);
        EXPECT_FALSE(runtime->isTurnInFlight()) << c.name;
        EXPECT_TRUE(panel(*runtime).history.empty()) << c.name;
        EXPECT_TRUE(panel(*runtime).draft) << c.name;
        EXPECT_EQ(panel(*runtime).presentationMode, Mode::question) << c.name;
        adapter->release();
        QTest::qWait(50);
        QCoreApplication::processEvents();
        EXPECT_TRUE(repository->inner->loadIvraConversations().empty()) << c.name;
        EXPECT_EQ(repository->inner->loadIvraInvitationReceipts().empty(), !c.keepsReceipts) << c.name;
        EXPECT_EQ(runtime->persistedReceiptDispositions().isEmpty(), !c.keepsReceipts) << c.name;
        EXPECT_EQ(runtime->reducer().receipts.isEmpty(), !c.keepsReceipts) << c.name;
    }
}

TEST_F(IvraRuntimeTest, StorageFailuresLeaveNoTurnPendingForever)
{
    // A delete that fails after cancelling: the turn says cancelled, the error persistence.
    {
        auto runtime = make();
        adapter->holds = true;
        ASSERT_TRUE(runtime->sendMessage(QStringLiteral("问题")));
        repository->failWrites = true;
        runtime->deleteConversation(numbered(2));
        EXPECT_FALSE(runtime->isTurnInFlight());
        EXPECT_EQ(panel(*runtime).lastErrorCategory, Category::persistence);
        ASSERT_EQ(panel(*runtime).messages.size(), 1u);
        EXPECT_EQ(panel(*runtime).messages[0].state, State::unavailable);
        EXPECT_EQ(panel(*runtime).messages[0].errorCategory, Category::cancelled);
        repository->failWrites = false;
        adapter->release();
        QTest::qWait(50);
    }
    // A failed write of the answer: unavailable (persistence), so "重试" shows.
    {
        repository->inner->clearAllIvraData();
        adapter = std::make_shared<ScriptedTurnAdapter>();
        adapter->holds = true;
        adapter->outcomes = { answered(QStringLiteral("回答")) };
        auto runtime = make();
        ASSERT_TRUE(runtime->sendMessage(QStringLiteral("问题")));
        repository->failWrites = true;
        adapter->release();
        ASSERT_TRUE(waitIdle(*runtime));
        EXPECT_EQ(panel(*runtime).lastErrorCategory, Category::persistence);
        EXPECT_EQ(panel(*runtime).messages.back().state, State::unavailable);
        EXPECT_EQ(panel(*runtime).messages.back().errorCategory, Category::persistence);
        repository->failWrites = false;
    }
}

TEST_F(IvraRuntimeTest, AFailedMessageLoadIsTriedAgainBeforeANumberIsGiven)
{
    adapter->outcomes = { answered(QStringLiteral("一")), answered(QStringLiteral("二")) };
    {
        auto first = make();
        ASSERT_TRUE(first->sendMessage(QStringLiteral("第一个")));
        ASSERT_TRUE(waitIdle(*first));
    }
    auto runtime = make();
    repository->failLoads = true;
    runtime->activateConversation(numbered(2), Mode::expanded);
    EXPECT_TRUE(panel(*runtime).messages.empty());
    EXPECT_EQ(panel(*runtime).lastErrorCategory, Category::persistence) << "not shown as an empty conversation";
    EXPECT_FALSE(runtime->sendMessage(QStringLiteral("第二个")));
    EXPECT_EQ(panel(*runtime).lastErrorCategory, Category::persistence);
    repository->failLoads = false;
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("第二个")));
    ASSERT_TRUE(waitIdle(*runtime));
    const auto stored = repository->inner->loadIvraMessages(numbered(2));
    ASSERT_EQ(stored.size(), 4u);
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].ordinal, std::int64_t(i));
}

TEST_F(IvraRuntimeTest, AnUnreadableHistoryStartsEmptyAndTheComposerStillWorks)
{
    adapter->outcomes = { answered(QStringLiteral("一")), answered(QStringLiteral("二")) };
    {
        auto first = make();
        ASSERT_TRUE(first->sendMessage(QStringLiteral("第一个")));
        ASSERT_TRUE(waitIdle(*first));
    }
    repository->failLoads = true;
    auto runtime = make();
    EXPECT_TRUE(runtime->conversations().empty());
    EXPECT_EQ(runtime->conversationError(), std::nullopt) << "a failed list load uses the empty list";
    runtime->openNewConversation();
    EXPECT_TRUE(IvraPanelPresentation::canSend(QStringLiteral("新问题"), panel(*runtime)));
    repository->failLoads = false;
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("新问题")));
    ASSERT_TRUE(waitIdle(*runtime));
    EXPECT_EQ(panel(*runtime).messages.back().body, QStringLiteral("二"));
    EXPECT_EQ(repository->inner->loadIvraConversations().size(), 2u) << "the old history is still stored";
}

TEST_F(IvraRuntimeTest, OnlyAFailedLastQuestionIsRetried)
{
    adapter->outcomes = { IvraTurnOutcome::unavailable(Category::unknown), answered(QStringLiteral("答了第二个")) };
    auto runtime = make();
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("第一个")));
    ASSERT_TRUE(waitIdle(*runtime));
    EXPECT_EQ(IvraPanelPresentation::retryableMessage(panel(*runtime).messages), panel(*runtime).messages[0].id);
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("第二个")));
    ASSERT_TRUE(waitIdle(*runtime));
    ASSERT_EQ(panel(*runtime).messages.size(), 3u);
    EXPECT_EQ(panel(*runtime).messages[0].state, State::unavailable) << "the old failure stays shown";
    EXPECT_EQ(IvraPanelPresentation::retryableMessage(panel(*runtime).messages), std::nullopt);
    runtime->retryUnavailableTurn();
    EXPECT_FALSE(runtime->isTurnInFlight()) << "an answered turn follows the failure";
    EXPECT_EQ(adapter->seen().size(), 2u);
    EXPECT_EQ(repository->inner->loadIvraMessages(panel(*runtime).conversation->id)[0].state, State::unavailable);
}

TEST_F(IvraRuntimeTest, WhetherTurnsCanBeAnsweredFollowsTheRoutesCredential)
{
    bool signedIn = false;
    IvraRuntime::Dependencies d;
    d.repository = repository;
    d.turnAdapter = adapter;
    d.hasRoute = true;
    d.routeAuthenticates = [&signedIn] { return signedIn; };
    IvraRuntime runtime(std::move(d));
    EXPECT_TRUE(runtime.hasRoute());
    EXPECT_FALSE(runtime.canAnswer());
    QSignalSpy published(&runtime, &IvraRuntime::projectionChanged);
    runtime.routeMayHaveChanged();
    EXPECT_EQ(published.count(), 0) << "nothing changed";
    signedIn = true;
    runtime.routeMayHaveChanged();
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(runtime.canAnswer());
    runtime.routeMayHaveChanged();
    EXPECT_EQ(published.count(), 1);
}

TEST_F(IvraRuntimeTest, ARestartReportsAnInterruptedTurnAndReadOnlyStorageSaysSo)
{
    {
        auto runtime = make();
        adapter->holds = true;
        ASSERT_TRUE(runtime->sendMessage(QStringLiteral("问题")));
        // Released with the turn running: its outcome is dropped, nothing is written.
        runtime.reset();
        adapter->release();
    }
    EXPECT_EQ(repository->inner->loadIvraMessages(numbered(2)).front().state, State::pending);
    auto restarted = make();
    EXPECT_EQ(restarted->projection().presentation.presentationCase, IvraPresentation::Case::hidden);
    restarted->activateConversation(numbered(2), Mode::expanded);
    ASSERT_EQ(panel(*restarted).messages.size(), 1u);
    EXPECT_EQ(panel(*restarted).messages[0].state, State::unavailable);
    EXPECT_EQ(panel(*restarted).messages[0].errorCategory, Category::interrupted);
    EXPECT_EQ(panel(*restarted).lastErrorCategory, std::nullopt);

    repository->inner->markIvraTurnPending(numbered(2), numbered(1));
    auto readOnly = make(std::make_shared<SQLiteZedeRiviRepository>(SQLiteZedeRiviRepository::ReadOnly { path }));
    EXPECT_EQ(readOnly->conversationError(), Category::persistence) << "recovery failed";
    EXPECT_EQ(readOnly->conversations().size(), 1u);
    readOnly->activateConversation(numbered(2), Mode::expanded);
    EXPECT_FALSE(readOnly->sendMessage(QStringLiteral("再问")));
    EXPECT_EQ(panel(*readOnly).lastErrorCategory, Category::persistence);
    EXPECT_EQ(panel(*readOnly).messages.size(), 1u) << "nothing half written";
}

TEST_F(IvraRuntimeTest, ReceiptsAreWrittenOnlyWhenTheyChange)
{
    auto runtime = make();
    const std::vector<IvraRuntimeEvent> synchronization {
        { E::SurfaceChanged { { IvraSurfaceContext::Kind::zedeRivi, QStringLiteral("2025-03-05"), false } } },
        { E::PendingReviewSnapshot { QStringLiteral("2025-03-05"), 4 } },
        { E::WeeklyFeedbackAvailability { QStringLiteral("2025-03-03"), false } },
    };
    for (const auto& event : synchronization)
        runtime->send(event);
    EXPECT_EQ(repository->receiptWrites, 1);
    for (const auto& event : synchronization)
        runtime->send(event);
    EXPECT_EQ(repository->receiptWrites, 1) << "nothing changed, nothing written";

    repository->failReceipts = true;
    runtime->send({ E::DismissCurrent {} });
    EXPECT_EQ(repository->inner->loadIvraInvitationReceipts().front().disposition, IvraInvitationReceiptDisposition::presented);
    repository->failReceipts = false;
    runtime->send(synchronization[2]);
    const auto stored = repository->inner->loadIvraInvitationReceipts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].disposition, IvraInvitationReceiptDisposition::dismissed) << "a failed save is written next time";
    EXPECT_EQ(stored[0].kind, QStringLiteral("pending-review"));

    // A restart starts from the same map, and a recall with nothing relevant opens a draft.
    auto restarted = make();
    EXPECT_EQ(restarted->persistedReceiptDispositions().value(QStringLiteral("pending-review:2025-03-05:1")),
        IvraInvitationReceiptDisposition::dismissed);
    restarted->send({ E::SurfaceChanged { { IvraSurfaceContext::Kind::records, {}, false } } });
    restarted->send({ E::Recall {} });
    EXPECT_TRUE(panel(*restarted).draft);
}

TEST_F(IvraRuntimeTest, RenameTrimsAndMovesTheConversationToTheFront)
{
    adapter->outcomes = { answered(QStringLiteral("一")), answered(QStringLiteral("二")) };
    auto runtime = make();
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("甲")));
    ASSERT_TRUE(waitIdle(*runtime));
    runtime->openNewConversation();
    now = start.addSecs(60);
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("乙")));
    ASSERT_TRUE(waitIdle(*runtime));
    const QUuid first = runtime->conversations().back().id;
    runtime->renameConversation(first, QStringLiteral("   "));
    EXPECT_EQ(runtime->conversations().back().id, first);
    now = start.addSecs(120);
    runtime->renameConversation(first, QStringLiteral("  甲  "));
    EXPECT_EQ(runtime->conversations().front().id, first);
    EXPECT_EQ(runtime->conversations().front().title, QStringLiteral("甲"));
    EXPECT_EQ(repository->inner->loadIvraConversations().front().id, first);
}

TEST_F(IvraRuntimeTest, NoLogLineCarriesWhatTheUserWrote)
{
    LogCapture logs;
    adapter->outcomes = { answered(QStringLiteral("秘密回答内容")) };
    auto runtime = make();
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("秘密问题内容")));
    ASSERT_TRUE(waitIdle(*runtime));
    runtime->renameConversation(numbered(2), QStringLiteral("秘密标题内容"));
    for (const QString& secret : { QStringLiteral("秘密问题内容"), QStringLiteral("秘密回答内容"), QStringLiteral("秘密标题内容") })
        EXPECT_FALSE(logs.contains(secret)) << secret.toStdString();
}

} // namespace

#include "app/account/AccountServices.h"
#include "app/ivra/AuthenticatedIvraDependencies.h"

namespace {

TEST(AuthenticatedIvraDependenciesTest, AWindowGetsItsOwnConnectionOrNoneAndSaysWhenTurnsHaveNowhereToGo)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
    auto runtime = AuthenticatedIvraDependencies::runtime(nullptr, nullptr, path, {}, QString());
    EXPECT_TRUE(runtime->hasRepository());
    EXPECT_FALSE(runtime->hasRoute()) << "no configured host";
    // A path under a plain file cannot be opened: the runtime has no storage and says so.
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto without = AuthenticatedIvraDependencies::runtime(
        nullptr, nullptr, folder.filePath(QStringLiteral("blocker/pallamo.sqlite")), {}, QString());
    EXPECT_FALSE(without->hasRepository());
    without->openNewConversation();
    EXPECT_EQ(without->conversationError(), IvraTurnErrorCategory::persistence);
    // A loopback endpoint from the local configuration gives the turns a route.
    const OnlineAIConfiguration::Environment local { { QStringLiteral("PALLAMO_IVRA_DOGFOOD"), QStringLiteral("1") },
        { QStringLiteral("PALLAMO_AI_ENDPOINT"), QStringLiteral("http://127.0.0.1:9") } };
    auto routed = AuthenticatedIvraDependencies::runtime(nullptr, nullptr, path, local, QString());
    ASSERT_TRUE(IvraDogfoodConfiguration::localConfiguration(local).has_value());
    EXPECT_TRUE(routed->hasRoute());
    EXPECT_FALSE(routed->canAnswer()) << "an override endpoint without its token cannot authenticate";
    auto withToken = AuthenticatedIvraDependencies::runtime(nullptr, nullptr, path,
        { { QStringLiteral("PALLAMO_IVRA_DOGFOOD"), QStringLiteral("1") },
            { QStringLiteral("PALLAMO_AI_ENDPOINT"), QStringLiteral("http://127.0.0.1:9") },
            { QStringLiteral("PALLAMO_AI_TOKEN"), QStringLiteral("local-token") } },
        QString());
    EXPECT_TRUE(withToken->canAnswer());

    // The public host answers only while the account has a session.
    class Account final : public AccountAccessTokenProviding {
    public:
        void accessToken(AccountCallback<QString> done) override { done(QStringLiteral("token")); }
    } account;
    QObject mainThread;
    bool signedIn = false;
    auto publicRoute = AuthenticatedIvraDependencies::runtime(&account, &mainThread, path, {},
        QStringLiteral("ai.pallamo.example"), [&signedIn] { return signedIn; });
    EXPECT_TRUE(publicRoute->hasRoute());
    EXPECT_FALSE(publicRoute->canAnswer()) << "signed out";
    signedIn = true;
    EXPECT_TRUE(publicRoute->canAnswer());
}

} // namespace
