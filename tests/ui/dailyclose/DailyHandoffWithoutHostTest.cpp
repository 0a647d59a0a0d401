// A build without an online host and nothing configured locally: the report clients are not
// made, the handoff page says each part is unavailable, offers no retry and sends nothing.
#include "ui/drawer/DrawerStoreFixture.h"
#include "app/weekplan/WeekPlanStore.h"

#include "app/online/OnlineClients.h"
#include "app/online/suggestions/OnlineAIConfiguration.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/dailyclose/DailyHandoffReportSections.h"
#include "ui/dailyclose/DailyHandoffView.h"
#include "ui/dailyclose/DailyReviewFactsView.h"
#include "app/dailyclose/DailyCloseStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Environment = OnlineAIConfiguration::Environment;

TEST(ReportClientFactories, WithoutAHostThereIsNoClientAndALocalEndpointMakesOne)
{
    QTemporaryDir home;
    const Environment bare { { QStringLiteral("HOME"), home.path() } };
    EXPECT_FALSE(OnlineClients::makeDailyHandoffReportClient(bare, QString()));
    EXPECT_FALSE(OnlineClients::makeWeeklyFeedbackReportClient(bare, QString()));

    Environment local = bare;
    local[QStringLiteral("PALLAMO_AI_ENDPOINT")] = QStringLiteral("http://127.0.0.1:9/v1/time-block-suggestions");
    const auto daily = OnlineClients::makeDailyHandoffReportClient(local, QString());
    const auto weekly = OnlineClients::makeWeeklyFeedbackReportClient(local, QString());
    ASSERT_TRUE(daily);
    ASSERT_TRUE(weekly);
    EXPECT_EQ(daily->configuration().endpointURL, QUrl(QStringLiteral("http://127.0.0.1:9/v1/daily-handoff/reports")));
    EXPECT_EQ(weekly->configuration().endpointURL, QUrl(QStringLiteral("http://127.0.0.1:9/v1/weekly-feedback/reports")));

    const auto publicDaily = OnlineClients::makeDailyHandoffReportClient(bare, QStringLiteral("api.example.com"));
    ASSERT_TRUE(publicDaily);
    EXPECT_EQ(publicDaily->configuration().endpointURL.host(), QStringLiteral("api.example.com"));
}

// The process environment of the test, without any online configuration of the machine's user.
class WithoutOnlineConfiguration {
public:
    WithoutOnlineConfiguration()
    {
        for (const char* name : { "HOME", "XDG_DATA_HOME", "PALLAMO_AI_CONFIG_FILE", "PALLAMO_AI_ENDPOINT",
                 "PALLAMO_AI_SUGGESTION_URL", "PALLAMO_AI_TOKEN", "PALLAMO_AI_TOKEN_FILE" }) {
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qunsetenv(name);
        }
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }
    ~WithoutOnlineConfiguration()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    QTemporaryDir m_home;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

class DailyHandoffWithoutHostTest : public ::testing::Test, protected DrawerStoreFixture {
};

TEST_F(DailyHandoffWithoutHostTest, EveryPartSaysItIsUnavailableAndNothingIsSent)
{
    if (!OnlineAIConfiguration::builtInPublicHost().isEmpty())
        GTEST_SKIP() << "this build names a public host";
    WithoutOnlineConfiguration quiet;
    ReducedMotion::setOverride(true);
    now = at(21, 30);
    auto store = makeStore();
    loadToday(*store);
    ASSERT_FALSE(store->dailyClose().dailyHandoffReportClient());
    ASSERT_FALSE(store->weekPlan().weeklyFeedbackReportClient());
    auto flow = store->timeline().todayFlow();
    TimeBlock block;
    block.id = QUuid::createUuid();
    block.title = QStringLiteral("写接口文档");
    block.startAt = at(14, 0);
    block.endAt = at(15, 0);
    block.state = TimeBlockState::confirmed;
    flow.blocks.push_back(block);
    store->timeline().setTodayFlow(flow);
    store->dailyClose().beginDailyHandoff(now, calendar());
    ASSERT_TRUE(store->dailyClose().dailyHandoffDraft());

    DailyHandoffView page(*store, {});
    page.resize(1440, 900);
    page.show();
    store->dailyClose().retryDailyHandoffReport(now, calendar());
    QApplication::processEvents();

    EXPECT_EQ(store->dailyClose().dailyHandoffReportPhase(), ReportPhase::unavailable);
    EXPECT_EQ(store->dailyClose().dailyHandoffReportErrorCategory(), ReportErrorCategory::configuration);
    DailyHandoffAIReportView* ai = page.facts()->aiReport();
    ASSERT_TRUE(ai);
    ASSERT_FALSE(ai->isHidden());
    using C = DailyHandoffReportComponent;
    for (const auto component : { C::mainAdvance, C::reflections, C::tomorrowEntry }) {
        const ReportComponentState state = store->dailyClose().dailyHandoffReportComponentState(component);
        EXPECT_EQ(state.phase, ReportComponentPhase::unavailable);
        EXPECT_EQ(state.errorCategory, ReportErrorCategory::configuration);
        ASSERT_TRUE(ai->statusLabel(component));
        EXPECT_EQ(ai->statusLabel(component)->text(), QStringLiteral("这一部分暂时不可用。"));
        ASSERT_TRUE(ai->retryButton(component));
        EXPECT_FALSE(ai->retryButton(component)->isEnabled());
        store->dailyClose().retryDailyHandoffReportComponent(component, now, calendar());
    }
    QApplication::processEvents();
    // With no client there is nothing to send with: a retry keeps the part unavailable.
    EXPECT_EQ(store->dailyClose().dailyHandoffReportComponentState(C::reflections).phase, ReportComponentPhase::unavailable);
    ReducedMotion::setOverride(std::nullopt);
}

} // namespace
