#include "app/ivra/IvraPanelPresentation.h"

#include <gtest/gtest.h>

namespace {

using namespace IvraPanelPresentation;
using Kind = IvraSurfaceContext::Kind;

TEST(IvraPanelPresentationTest, TheCardTakesItsSizeFromTheArea)
{
    struct Case {
        QSize area;
        QSize compact;
        QSize expanded;
    };
    const std::vector<Case> cases {
        { { 380, 500 }, { 400, 260 }, { 520, 420 } },
        { { 1000, 1000 }, { 460, 260 }, { 724, 620 } },
        { { 600, 700 }, { 460, 260 }, { 600, 546 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cardSize(c.area, false), c.compact) << c.area.width();
        EXPECT_EQ(cardSize(c.area, true), c.expanded) << c.area.width();
    }
}

TEST(IvraPanelPresentationTest, SurfacesShareQuestionListsAndSendingNeedsTextAndStorage)
{
    EXPECT_EQ(suggestedQuestions({ Kind::dayPlan }), suggestedQuestions({ Kind::dailyReview, QStringLiteral("d") }));
    for (const Kind kind : { Kind::records, Kind::settings, Kind::unsupported })
        EXPECT_EQ(suggestedQuestions({ kind }), suggestedQuestions({ Kind::focus }));
    EXPECT_EQ(suggestedQuestions({ Kind::weekPlan, QStringLiteral("w"), true }).front(), QStringLiteral("这周的时间主要放在哪里？"));
    EXPECT_EQ(suggestedQuestions({ Kind::project }).size(), 3);

    IvraConversationProjection p;
    EXPECT_FALSE(canSend(QStringLiteral(" \n "), p));
    EXPECT_TRUE(canSend(QStringLiteral(" 问 "), p));
    p.lastErrorCategory = IvraTurnErrorCategory::routeUnavailable;
    EXPECT_TRUE(canSend(QStringLiteral("问"), p));
    p.lastErrorCategory = IvraTurnErrorCategory::persistence;
    EXPECT_FALSE(canSend(QStringLiteral("问"), p));
    p.lastErrorCategory.reset();
    p.isTurnInFlight = true;
    EXPECT_FALSE(canSend(QStringLiteral("问"), p));
    EXPECT_TRUE(isExpanded(true, p));
    EXPECT_FALSE(isExpanded(false, p));
}

TEST(IvraPanelPresentationTest, BubbleTextsFollowTheReportPhase)
{
    EXPECT_EQ(dailyReview(ReportPhase::loading), (BubbleTexts { QStringLiteral("正在根据今天可见的事实梳理。"), QStringLiteral("正在梳理"), false }));
    EXPECT_EQ(dailyReview(ReportPhase::failed).button, QStringLiteral("重试"));
    EXPECT_TRUE(dailyReview(ReportPhase::failed).enabled);
    EXPECT_EQ(dailyReview(ReportPhase::ready), dailyReview(ReportPhase::idle));
    EXPECT_EQ(weeklyFeedback(ReportPhase::ready), weeklyFeedback(ReportPhase::idle));
    EXPECT_FALSE(weeklyFeedback(ReportPhase::loading).enabled);
    EXPECT_EQ(weeklyFeedback(ReportPhase::unavailable).message, QStringLiteral("AI 报告当前不可用，基础报告仍可正常使用。"));
    // Once the report is known unavailable, neither bubble offers a button that cannot work.
    EXPECT_FALSE(weeklyFeedback(ReportPhase::unavailable).offered);
    EXPECT_FALSE(dailyReview(ReportPhase::unavailable).offered);
    EXPECT_TRUE(dailyReview(ReportPhase::failed).offered);
    // Without a service nothing can be asked: the unavailable words from the start, no button.
    for (const ReportPhase phase : { ReportPhase::idle, ReportPhase::failed, ReportPhase::unavailable }) {
        EXPECT_EQ(weeklyFeedback(phase, false), weeklyFeedback(ReportPhase::unavailable));
        EXPECT_EQ(dailyReview(phase, false), dailyReview(ReportPhase::unavailable));
        EXPECT_FALSE(dailyReview(phase, false).offered);
    }
}

} // namespace

namespace {

TEST(IvraPanelPresentationTest, TheRouteLineSaysWhyIvraCannotAnswer)
{
    struct Case {
        bool hasRoute;
        bool canAnswer;
        std::optional<QString> line;
    };
    const std::vector<Case> cases {
        { false, false, IvraPanelPresentation::noRouteMessage },
        { true, false, IvraPanelPresentation::unauthenticatedMessage },
        { true, true, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IvraPanelPresentation::routeMessage(c.hasRoute, c.canAnswer), c.line) << c.hasRoute << c.canAnswer;
}

} // namespace
