#include "ui/shell/BottomStatusBarPresentation.h"
#include "ui/shell/SidebarPresentation.h"
#include "ui/shell/TopToolbarPresentation.h"

#include <gtest/gtest.h>

namespace {

namespace Bar = BottomStatusBarPresentation;

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

QDateTime at(int y, int m, int d, int h, int mi, int s = 0)
{
    return *shanghai.date(y, m, d, h, mi, s);
}

FocusSession session(FocusDuration duration, const QDateTime& start, std::optional<QDateTime> pausedAt = std::nullopt,
    bool muted = false, SoundMode sound = SoundMode::flow)
{
    return FocusSession(QUuid::createUuid(), start, std::nullopt, FocusScene::develop, sound, duration, pausedAt, 0,
        muted, std::nullopt, std::nullopt);
}

TEST(TopToolbarPresentationTest, TheTitleDropsTheRelativeWordAndJoinsWithTwoSpaces)
{
    struct Case {
        QString input;
        QString expected;
    };
    const std::vector<Case> cases {
        { QStringLiteral("今天 · 3月5日 · 周三"), QStringLiteral("3月5日  周三") },
        { QStringLiteral("昨天 · 3月4日 · 周二"), QStringLiteral("3月4日  周二") },
        { QStringLiteral("2月28日 · 周五"), QStringLiteral("2月28日  周五") },
        { QStringLiteral("3月5日"), QStringLiteral("3月5日") },
        { QStringLiteral("今天"), QString() },
        { QString(), QString() },
        { QStringLiteral("前天 · 3月3日 · 周一"), QStringLiteral("前天  3月3日  周一") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopToolbarPresentation::displayDateTitle(c.input), c.expected) << c.input.toStdString();
}

TEST(TopToolbarPresentationTest, ChoosingADayFollowsTheCurrentDayOnlyForTheTimeFlowToday)
{
    const QDateTime now = at(2025, 3, 5, 1, 0); // time-flow day: 4 March
    EXPECT_EQ(TopToolbarPresentation::choose(at(2025, 3, 4, 0, 0), now, shanghai),
        (TopToolbarPresentation::DateChoice { at(2025, 3, 4, 0, 0), true }));
    EXPECT_EQ(TopToolbarPresentation::choose(at(2025, 3, 5, 0, 0), now, shanghai),
        (TopToolbarPresentation::DateChoice { at(2025, 3, 5, 0, 0), false }));
    EXPECT_EQ(TopToolbarPresentation::choose(at(2025, 3, 2, 15, 40), now, shanghai).day, at(2025, 3, 2, 0, 0));
}

TEST(BottomStatusBarPresentationTest, TheFirstMatchingStateDecidesTheLeftZoneAndTheButtons)
{
    const QDateTime start = at(2025, 3, 5, 9, 0);
    const BreakSession rest { QUuid::createUuid(), start, start.addSecs(300), BreakSessionSource::manual, {}, {} };
    struct Case {
        const char* name;
        Bar::Input input;
        Bar::LeadingStatus leading;
        std::vector<Bar::Action> actions;
    };
    const std::vector<Case> cases {
        { "nothing", {}, {}, { Bar::Action::openFocus } },
        { "recording", { false, FocusPhase::ready, std::nullopt, false, true },
            { Bar::DotColor::temporalSignal, QStringLiteral("记录中") }, { Bar::Action::openFocus } },
        { "capturing before a block is drafted",
            { false, FocusPhase::ready, std::nullopt, false, false, std::nullopt, std::nullopt, std::nullopt, true },
            { Bar::DotColor::temporalSignal, QStringLiteral("记录中") }, { Bar::Action::openFocus } },
        { "tracking paused", { false, FocusPhase::ready, std::nullopt, true, true },
            { Bar::DotColor::textMuted, QStringLiteral("已暂停") }, { Bar::Action::resumeTracking } },
        { "focus while tracking is paused", { true, FocusPhase::active, session(FocusDuration::open, start), true, true },
            { Bar::DotColor::temporalSignal, QStringLiteral("专注中") }, { Bar::Action::pauseFocus, Bar::Action::endFocus } },
        { "paused focus", { true, FocusPhase::paused, session(FocusDuration::m25, start, start), false, false },
            { Bar::DotColor::temporalSignal, QStringLiteral("专注已暂停") },
            { Bar::Action::resumeFocus, Bar::Action::endFocus } },
        { "rest while recording and tracking is paused", { false, FocusPhase::ended, std::nullopt, true, true, rest },
            { Bar::DotColor::temporalSignal, QStringLiteral("休息中") }, { Bar::Action::endBreak, Bar::Action::openFocus } },
        { "focus wins over a rest", { true, FocusPhase::active, session(FocusDuration::open, start), false, false, rest },
            { Bar::DotColor::temporalSignal, QStringLiteral("专注中") }, { Bar::Action::pauseFocus, Bar::Action::endFocus } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bar::leadingStatus(c.input), c.leading) << c.name;
        std::vector<Bar::Action> actions;
        for (const auto& b : Bar::trailingButtons(c.input))
            actions.push_back(b.action);
        EXPECT_EQ(actions, c.actions) << c.name;
    }
    const auto open = Bar::trailingButtons({});
    EXPECT_EQ(open[0], (Bar::Button { Bar::Action::openFocus, QStringLiteral("开始专注"), QStringLiteral("scope"),
                           Bar::ButtonStyle::status }));
    const auto resume = Bar::trailingButtons({ false, FocusPhase::ready, std::nullopt, true, false });
    EXPECT_EQ(resume[0], (Bar::Button { Bar::Action::resumeTracking, QStringLiteral("恢复采集"),
                             QStringLiteral("play.fill"), Bar::ButtonStyle::status }));
    EXPECT_EQ(Bar::trailingButtons(cases[4].input)[1].style, Bar::ButtonStyle::endFocus);
}

TEST(BottomStatusBarPresentationTest, TheFocusClockCountsUpOrDownAndStandsStillWhenPaused)
{
    const QDateTime start = at(2025, 3, 5, 9, 0);
    struct Case {
        const char* name;
        FocusSession session;
        QDateTime now;
        QString expected;
    };
    const std::vector<Case> cases {
        { "open after 1:02:03", session(FocusDuration::open, start), start.addSecs(3723), QStringLiteral("1:02:03") },
        { "open after 59 s", session(FocusDuration::open, start), start.addSecs(59), QStringLiteral("00:59") },
        { "open at its start", session(FocusDuration::open, start), start, QStringLiteral("00:00") },
        { "start in the future", session(FocusDuration::open, start), start.addSecs(-30), QStringLiteral("00:00") },
        { "25 minutes after 10 s", session(FocusDuration::m25, start), start.addSecs(10), QStringLiteral("24:50") },
        { "25 minutes when over", session(FocusDuration::m25, start), start.addSecs(1500), QStringLiteral("0:00") },
        { "25 minutes long over", session(FocusDuration::m25, start), start.addSecs(4000), QStringLiteral("0:00") },
        { "60 minutes at its start", session(FocusDuration::m60, start), start, QStringLiteral("1:00:00") },
        { "60 minutes after 1 s", session(FocusDuration::m60, start), start.addSecs(1), QStringLiteral("59:59") },
        { "90 minutes at zero", session(FocusDuration::m90, start), start, QStringLiteral("1:30:00") },
        { "paused stands still", session(FocusDuration::m25, start, start.addSecs(60)), start.addSecs(900),
            QStringLiteral("24:00") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bar::focusClockText(c.session, c.now), c.expected) << c.name;

    Bar::Input input { true, FocusPhase::active, session(FocusDuration::open, start, std::nullopt, false), false, false };
    EXPECT_EQ(Bar::centerTexts(input, start.addSecs(59)),
        (QStringList { QStringLiteral("专注 00:59"), QStringLiteral("·"), QStringLiteral("声音 Flow") }));
    input.activeSession = session(FocusDuration::open, start, std::nullopt, true);
    EXPECT_EQ(Bar::centerTexts(input, start)->at(2), QStringLiteral("静音"));
    input.hasActiveFocus = false;
    EXPECT_FALSE(Bar::centerTexts(input, start));

    // A rest counts down alone in the middle, rounding up to the next whole second.
    input.manualBreak = BreakSession { QUuid::createUuid(), start, start.addSecs(300), BreakSessionSource::manual, {}, {} };
    EXPECT_EQ(Bar::centerTexts(input, start.addMSecs(200)), QStringList { QStringLiteral("休息 5:00") });
    EXPECT_EQ(Bar::centerTexts(input, start.addSecs(301)), QStringList { QStringLiteral("休息 0:00") });
    input.hasActiveFocus = true;
    EXPECT_EQ(Bar::centerTexts(input, start)->at(0), QStringLiteral("专注 00:00"));
}

TEST(SidebarPresentationTest, RowsHighlightsAndTheGuideLine)
{
    EXPECT_EQ(SidebarPresentation::highlightedRow(ShellSection::dailyShutdown), ShellSection::dayPlan);
    EXPECT_EQ(SidebarPresentation::highlightedRow(ShellSection::insights), std::nullopt);
    EXPECT_EQ(SidebarPresentation::highlightedRow(ShellSection::direction), std::nullopt);
    EXPECT_EQ(SidebarPresentation::highlightedRow(ShellSection::records), ShellSection::records);
    int dividers = 0;
    for (const ShellSection s : ShellSections::sidebar)
        dividers += SidebarPresentation::startsGroup(s) ? 1 : 0;
    EXPECT_EQ(dividers, 2);
    EXPECT_FALSE(SidebarPresentation::startsGroup(ShellSections::sidebar.front()));

    EXPECT_EQ(SidebarPresentation::gettingStartedSubtitle(std::nullopt), QStringLiteral("已经全部了解"));
    EXPECT_EQ(SidebarPresentation::gettingStartedSubtitle(QStringLiteral("看懂时间流")), QStringLiteral("下一步：看懂时间流"));
    EXPECT_EQ(SidebarPresentation::accountDetail(std::nullopt), QStringLiteral("Pallamo 账户"));
    EXPECT_EQ(SidebarPresentation::accountAccessibleValue(std::nullopt), QStringLiteral("已登录"));
    EXPECT_EQ(SidebarPresentation::accountAccessibleValue(QStringLiteral("a@b.cn")), QStringLiteral("a@b.cn"));
}

} // namespace
