#include "../shell/ShellStoreFixture.h"
#include "../../app/ivra/IvraTestSupport.h"

#include "app/ivra/AuthenticatedIvraDependencies.h"
#include "app/ivra/IvraPanelPresentation.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/ivra/IvraConversationPanel.h"
#include "ui/ivra/IvraGlobalOverlay.h"
#include "ui/ivra/IvraWindowOverlay.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// The companion's whole road as the product builds it: the window's runtime from the
// process's configuration (the local endpoint switched on, a static token) over the store's
// database file, a question typed into the panel, planned, read from that file, answered by
// a loopback server and stored.

namespace {

using namespace IvraTestSupport;

const QString plansPath = QStringLiteral("/v1/ivra/plans");
const QString turnsPath = QStringLiteral("/v1/ivra/turns");

// Asks for the blocks of 5 March 2025, whatever today is.
LoopbackHttpServer::Answer dayPlan(const LoopbackHttpServer::Request& request)
{
    const QJsonObject body = bodyOf(request);
    const QJsonObject plan { { "requestId", body.value("requestId") }, { "turnId", body.value("turnId") },
        { "outcome", "evidence" }, { "intent", "回顾这一天" },
        { "queries",
            QJsonArray { QJsonObject { { "id", "q1" }, { "capability", "timePlacement" },
                { "time",
                    QJsonObject { { "kind", "calendarDate" }, { "year", 2025 }, { "month", 3 }, { "day", 5 } } } } } },
        { "provenance", QJsonObject { { "routeVersion", "ivra-query-plan-v1" }, { "modelVersion", "planner-1" } } } };
    return LoopbackHttpServer::Answer::json(200, QJsonDocument(plan).toJson(QJsonDocument::Compact));
}

class IvraOnlineRoadTest : public ::testing::Test {
protected:
    ShellStoreFixture f;
    LoopbackHttpServer server;
    QObject mainThread;
    std::unique_ptr<IvraRuntime> runtime;
    std::unique_ptr<AppShellView> shell;

    void SetUp() override { ReducedMotion::setOverride(true); }
    void TearDown() override
    {
        if (runtime)
            runtime->shutdown();
        shell.reset();
        runtime.reset();
        ReducedMotion::setOverride(std::nullopt);
    }

    void open(std::optional<QString> endpoint = std::nullopt)
    {
        // What a user's environment holds to use a local endpoint; no files are read.
        const OnlineAIConfiguration::Environment environment { { QStringLiteral("PALLAMO_IVRA_DOGFOOD"), QStringLiteral("1") },
            { QStringLiteral("PALLAMO_AI_ENDPOINT"), endpoint.value_or(server.url(QStringLiteral("/")).toString()) },
            { QStringLiteral("PALLAMO_AI_TOKEN"), QStringLiteral("road-token") } };
        runtime = AuthenticatedIvraDependencies::runtime(
            nullptr, &mainThread, f.store->repository()->filePath(), environment, QString());
        ASSERT_NE(runtime, nullptr);
        shell = std::make_unique<AppShellView>(*f.store, ShellPages::standard(), runtime.get());
        shell->resize(1280, 800);
        shell->show();
        QApplication::processEvents();
    }

    IvraConversationPanel* openPanel()
    {
        auto* tab = qobject_cast<IvraEdgeRecallButton*>(shell->ivraOverlay()->content());
        if (!tab)
            return nullptr;
        QTest::mouseClick(tab, Qt::LeftButton);
        QApplication::processEvents();
        auto* conversation = shell->ivraOverlay()->conversation();
        return conversation ? conversation->panel() : nullptr;
    }

    bool turnEnded() { return QTest::qWaitFor([&] { return !runtime->isTurnInFlight(); }, 30000); }
};

// A configured address that is plain http to another machine gets no turn (the token would
// cross the network in the clear), and the panel says the address must use https rather than
// that this build has no online service.
TEST_F(IvraOnlineRoadTest, APlainHttpHostElsewhereIsSaidToNeedHttps)
{
    open(QStringLiteral("http://ai.example.org/"));
    EXPECT_FALSE(runtime->hasRoute());
    IvraConversationPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->noRouteMessage()->isVisibleTo(panel));
    EXPECT_EQ(panel->noRouteMessage()->text(), IvraPanelPresentation::httpsRouteMessage);
}

TEST_F(IvraOnlineRoadTest, ATypedQuestionIsAnsweredWithItsSourcesAndAServerFailureCanBeRetried)
{
    f.addBlock(f.local(2025, 3, 5, 12, 0), f.local(2025, 3, 5, 12, 45), TimeBlockState::confirmed);
    int turns = 0;
    server.setResponder("POST", plansPath, dayPlan);
    server.setResponder("POST", turnsPath, [&turns](const LoopbackHttpServer::Request& r) {
        // The first answer is the server's failure; the next ones cite the day's block.
        if (++turns == 1)
            return LoopbackHttpServer::Answer::json(503, QByteArrayLiteral("{\"error\":\"busy\"}"));
        return LoopbackHttpServer::Answer::json(200, answerTo(r, { QStringLiteral("b1") }, QStringLiteral("你中午在写周报。")));
    });
    open();
    IvraConversationPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->noRouteMessage()->isVisibleTo(panel)) << "a configured host";

    panel->composer()->setFocus();
    // Chinese arrives from the input method as committed text.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("那天中午做了什么？"));
    QApplication::sendEvent(panel->composer(), &typed);
    ASSERT_EQ(panel->composerText(), QStringLiteral("那天中午做了什么？"));
    QTest::keyClick(panel->composer(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(panel->composerText(), QString());
    ASSERT_TRUE(turnEnded());
    QApplication::processEvents();
    ASSERT_EQ(panel->messageRows().size(), 1u);
    IvraMessageRow* question = panel->messageRows()[0];
    EXPECT_EQ(question->bodyText(), QStringLiteral("那天中午做了什么？"));
    ASSERT_TRUE(question->unavailableRow()->isVisibleTo(panel));
    EXPECT_EQ(question->unavailableText()->text(), QStringLiteral("Ivra 对话目前不可用。你的消息已保存在本机。"));
    ASSERT_TRUE(question->retryButton()->isVisibleTo(panel));
    EXPECT_EQ(question->retryButton()->text(), QStringLiteral("重试"));

    QTest::mouseClick(question->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(turnEnded());
    QApplication::processEvents();
    ASSERT_EQ(panel->messageRows().size(), 2u);
    EXPECT_FALSE(panel->messageRows()[0]->unavailableRow()->isVisibleTo(panel));
    IvraMessageRow* answer = panel->messageRows()[1];
    EXPECT_EQ(answer->bodyText(), QStringLiteral("你中午在写周报。"));
    EXPECT_EQ(answer->sourceLine()->text(), QStringLiteral("依据 · 1 个时间块"));

    // Each turn planned, then asked, with the configured token; the day's block was read
    // from the database file and sent, its title included.
    ASSERT_EQ(server.requestsTo(plansPath).size(), 2u);
    ASSERT_EQ(server.requestsTo(turnsPath).size(), 2u);
    const auto last = server.requestsTo(turnsPath).back();
    EXPECT_EQ(last.header("authorization"), QByteArray("Bearer road-token"));
    EXPECT_TRUE(last.body.contains("写周报"));
    // Stored: a restart over the same file shows the same answer.
    const auto conversations = f.store->repository()->loadIvraConversations();
    ASSERT_EQ(conversations.size(), 1u);
    const auto stored = f.store->repository()->loadIvraMessages(conversations[0].id);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].body, QStringLiteral("你中午在写周报。"));
    EXPECT_EQ(stored[1].sources.size(), 1u);
}

// After a send the composer is disabled for the turn and the panel keeps the keyboard, in the
// compact form and in the expanded one; no header button takes it, and Escape there goes back
// to a new question.
TEST_F(IvraOnlineRoadTest, AfterASendThePanelKeepsTheKeyboard)
{
    f.addBlock(f.local(2025, 3, 5, 12, 0), f.local(2025, 3, 5, 12, 45), TimeBlockState::confirmed);
    server.setResponder("POST", plansPath, dayPlan);
    server.setResponder("POST", turnsPath, [](const LoopbackHttpServer::Request& r) {
        return LoopbackHttpServer::Answer::json(200, answerTo(r, { QStringLiteral("b1") }, QStringLiteral("你中午在写周报。")));
    });
    open();
    IvraConversationPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    const auto ask = [&](const QString& question) {
        panel->composer()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->composer()->hasFocus(); }));
        QInputMethodEvent typed;
        typed.setCommitString(question);
        QApplication::sendEvent(panel->composer(), &typed);
        QTest::keyClick(panel->composer(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == panel; }))
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "nothing");
        ASSERT_TRUE(turnEnded());
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), panel) << "the turn's end moved the keyboard";
    };
    ask(QStringLiteral("那天中午做了什么？")); // from the compact form
    ASSERT_TRUE(panel->isExpanded());
    ask(QStringLiteral("还有呢？")); // from the expanded form
    ASSERT_EQ(panel->messageRows().size(), 4u);
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isExpanded(); })) << "Escape on the panel returns to a question";
}

} // namespace
