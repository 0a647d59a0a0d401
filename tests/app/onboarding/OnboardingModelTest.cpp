#include "app/onboarding/FirstShellGuide.h"
#include "app/onboarding/GettingStartedGuideContent.h"
#include "app/onboarding/GettingStartedProgressStore.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/preferences/PreferenceStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(OnboardingModelTest, StepsAndStagesWalkInOrderAndRefuseOtherValues)
{
    using S = OnboardingStep;
    EXPECT_EQ(OnboardingModel::nextStep(S::accessibility), S::account);
    EXPECT_EQ(OnboardingModel::nextStep(S::account), std::nullopt);
    EXPECT_EQ(OnboardingModel::previousStep(S::welcome), std::nullopt);
    EXPECT_EQ(OnboardingModel::previousStep(S::story), S::welcome);
    EXPECT_EQ(OnboardingModel::step(4), std::nullopt);
    EXPECT_EQ(OnboardingModel::step(-1), std::nullopt);
    EXPECT_EQ(OnboardingModel::stage(3), std::nullopt);
    EXPECT_EQ(OnboardingModel::previousStage(OnboardingStoryStage::timeHappens), std::nullopt);
    EXPECT_EQ(OnboardingModel::previousStage(OnboardingStoryStage::nextChoice), OnboardingStoryStage::understandActual);
    EXPECT_EQ(OnboardingModel::movieName(OnboardingStoryStage::understandActual), QStringLiteral("onboarding-scene2"));
    EXPECT_EQ(OnboardingModel::storyAccessibleName(OnboardingStoryStage::understandActual),
        QStringLiteral("Pallamo 安装引导，2 / 3"));
    EXPECT_EQ(OnboardingModel::continueTitle(OnboardingStoryStage::understandActual), QStringLiteral("继续"));
    EXPECT_EQ(OnboardingModel::continueTitle(OnboardingStoryStage::nextChoice), QStringLiteral("继续设置"));
    EXPECT_EQ(OnboardingModel::progressLabel(S::story), std::nullopt);
    EXPECT_EQ(OnboardingModel::progressLabel(S::account), QStringLiteral("4 / 4"));
}

TEST(OnboardingModelTest, StoryAndWelcomeSizesFollowTheirAreas)
{
    const struct {
        QSizeF offered;
        qreal movie, column, stack;
    } stories[] = { { { 1180, 760 }, 828, 549.5, 1100 }, { { 1400, 600 }, 755.2, 504, 1027.2 } };
    for (const auto& c : stories) {
        const auto layout = OnboardingModel::storyLayout(c.offered);
        EXPECT_NEAR(layout.movieWidth, c.movie, 1e-9);
        EXPECT_NEAR(layout.columnHeight, c.column, 1e-9);
        EXPECT_NEAR(layout.stackWidth, c.stack, 1e-9);
    }
    EXPECT_EQ(OnboardingModel::welcomeSize({ 1440, 875 }), QSizeF(800, 520));
    EXPECT_EQ(OnboardingModel::welcomeSize({ 700, 500 }), QSizeF(668, 468));
    EXPECT_DOUBLE_EQ(OnboardingModel::welcomeScale({ 400, 520 }), 0.5);
    EXPECT_DOUBLE_EQ(OnboardingModel::welcomeScale({ 1600, 1040 }), 1.0);
}

TEST(WelcomeTimingTest, TheAxisCrossesTheTickRowsAndTheSceneComesToRest)
{
    const double crossings[] = { 1.5034, 1.8526, 2.1416 };
    for (int row = 0; row < 3; ++row) {
        const double t = WelcomeTiming::tickCrossingTime(row);
        EXPECT_NEAR(t, crossings[row], 1e-4);
        EXPECT_NEAR(WelcomeTiming::headY(t), WelcomeTiming::tickRows[std::size_t(row)], 1e-3);
    }
    const auto middle = WelcomeTiming::at(0.5, false);
    EXPECT_EQ(middle.formation, 0);
    EXPECT_EQ(middle.settle, 0);
    EXPECT_EQ(middle.copy, 0);
    for (const bool reduced : { false, true }) {
        const auto rest = WelcomeTiming::at(1, reduced);
        EXPECT_EQ(rest.portraitSize, 240);
        EXPECT_NEAR(rest.portraitCenter().x(), 160, 1e-9);
        EXPECT_NEAR(rest.portraitCenter().y(), 274, 1e-9);
        EXPECT_EQ(rest.copyTop(reduced), 200);
        EXPECT_EQ(rest.copy, 1);
    }
    // Reduced motion shows nothing of the copy until rest.
    EXPECT_EQ(WelcomeTiming::at(0.5, true).copy, 0);
}

TEST(GettingStartedGuideContentTest, NineTopicsInThreeSectionsWithTheSetUpTopicProposedLast)
{
    const auto& sections = GettingStartedGuideContent::sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].topics.size(), 1u);
    EXPECT_EQ(sections[1].topics.size(), 5u);
    EXPECT_EQ(sections[2].topics.size(), 3u);
    EXPECT_EQ(GettingStartedGuideContent::topicCount(), 9);
    const auto& order = GettingStartedGuideContent::guidedTopicOrder();
    ASSERT_EQ(order.size(), 9u);
    EXPECT_EQ(order.front().id, QStringLiteral("time-flow"));
    EXPECT_EQ(order.back().id, QStringLiteral("visual-assistance"));
    const auto partial = GettingStartedGuideContent::guidedOrder(
        sections, { QStringLiteral("project"), QStringLiteral("gone"), QStringLiteral("time-flow") });
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial[1].id, QStringLiteral("time-flow"));
}

QStringList stored(const PreferenceStore& defaults)
{
    const auto value = defaults.value(QString::fromLatin1(GettingStartedProgressStore::key));
    return value && std::holds_alternative<QStringList>(*value) ? std::get<QStringList>(*value) : QStringList {};
}

TEST(GettingStartedProgressStoreTest, KeepsOnlyValidTopicsSortedAndSaysWhatComesNext)
{
    PreferenceStore defaults;
    defaults.setValue(QString::fromLatin1(GettingStartedProgressStore::key),
        QStringList { "time-flow", "retired", "time-flow" });
    GettingStartedProgressStore progress(defaults, GettingStartedGuideContent::allTopicIDs());
    EXPECT_EQ(progress.completedCount(), 1);
    EXPECT_EQ(progress.nextTopic()->title, QStringLiteral("用 Day Plan 选出今天"));
    EXPECT_EQ(stored(defaults).size(), 3) << "nothing is written at creation";
    QSignalSpy changed(&progress, &GettingStartedProgressStore::changed);
    progress.setCompleted(true, QStringLiteral("not-a-topic"));
    EXPECT_EQ(changed.size(), 0);
    progress.setCompleted(true, QStringLiteral("weekly-feedback"));
    progress.setCompleted(true, QStringLiteral("day-plan"));
    EXPECT_EQ(stored(defaults), (QStringList { "day-plan", "time-flow", "weekly-feedback" }));
    progress.setCompleted(true, QStringLiteral("day-plan"));
    EXPECT_EQ(changed.size(), 3) << "a repeated tick still announces";
    EXPECT_NEAR(progress.progressFraction(), 3.0 / 9, 1e-12);
    progress.setCompleted(false, QStringLiteral("time-flow"));
    EXPECT_EQ(progress.nextTopic()->id, QStringLiteral("time-flow"));

    for (const QString& id : GettingStartedGuideContent::allTopicIDs())
        progress.setCompleted(true, id);
    EXPECT_EQ(progress.nextTopic(), std::nullopt);

    PreferenceStore wrongType;
    wrongType.setValue(QString::fromLatin1(GettingStartedProgressStore::key), QStringLiteral("time-flow"));
    EXPECT_EQ(GettingStartedProgressStore(wrongType, GettingStartedGuideContent::allTopicIDs()).completedCount(), 0);
    GettingStartedProgressStore none(wrongType, {});
    EXPECT_EQ(none.progressFraction(), 0);
}

TEST(FirstShellGuideTest, TwoStepsEndOnlyFromTheSecondAndAreRemembered)
{
    PreferenceStore defaults;
    FirstShellGuideStore guide(defaults);
    ASSERT_EQ(guide.step(), FirstShellGuideStep::zedeRivi);
    EXPECT_EQ(guide.presentation()->progressText, QStringLiteral("1 / 2"));
    guide.complete();
    EXPECT_EQ(guide.step(), FirstShellGuideStep::zedeRivi);
    EXPECT_FALSE(defaults.contains(QString::fromLatin1(FirstShellGuideStore::completedKey)));
    guide.advance();
    guide.advance();
    EXPECT_EQ(guide.step(), FirstShellGuideStep::gettingStarted);
    guide.complete();
    EXPECT_EQ(guide.step(), std::nullopt);
    EXPECT_EQ(FirstShellGuideStore(defaults).presentation(), std::nullopt);
}

TEST(FirstShellGuideTest, TheCardSitsByStepAndSizeAndTheSpotlightNeverMoves)
{
    using S = FirstShellGuideStep;
    const struct {
        S step;
        QSizeF size;
        QPointF centre;
    } cases[] = {
        { S::zedeRivi, { 1180, 760 }, { 684.4, 380 } },
        { S::gettingStarted, { 1180, 760 }, { 510, 372.4 } },
        { S::zedeRivi, { 700, 500 }, { 406, 250 } },
        { S::gettingStarted, { 700, 500 }, { 410, 260 } },
        { S::zedeRivi, { 1180, 300 }, { 684.4, 150 } },
        { S::gettingStarted, { 1180, 300 }, { 510, 160 } },
    };
    for (const auto& c : cases) {
        const QPointF centre = FirstShellGuideLayout::cardCenter(c.step, c.size);
        EXPECT_NEAR(centre.x(), c.centre.x(), 1e-9) << c.size.width() << "x" << c.size.height();
        EXPECT_NEAR(centre.y(), c.centre.y(), 1e-9) << c.size.width() << "x" << c.size.height();
    }
    EXPECT_EQ(FirstShellGuideLayout::spotlight(), QRectF(8, 84, 184, 56));
}

TEST(FirstShellGuideTest, StepOneNamesTheCaptureProblemInsteadOfClaimingToRecord)
{
    EXPECT_EQ(FirstShellGuideLayout::detail(FirstShellGuideStep::zedeRivi, std::nullopt),
        QStringLiteral("Pallamo 已经开始记录。第一段时间形成后，今天的时间流会出现在这里。"));
    EXPECT_EQ(FirstShellGuideLayout::detail(FirstShellGuideStep::zedeRivi, QStringLiteral("无法连接 X11 显示，暂时无法采集活动")),
        QStringLiteral("无法连接 X11 显示，暂时无法采集活动。第一段时间形成后，今天的时间流会出现在这里。"));
    EXPECT_EQ(FirstShellGuideLayout::accessibleName(FirstShellGuideLayout::presentation(FirstShellGuideStep::gettingStarted)),
        QStringLiteral("Pallamo 开始使用引导，2 / 2"));
}

} // namespace
