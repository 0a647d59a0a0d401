#include "ui/settings/SettingsPresentation.h"

#include <gtest/gtest.h>

namespace {

using SettingsPresentation::selectedCategory;

std::map<SettingsCategory, QRectF> frames(
    double first, double second, double third, double fourth, double lastHeight = 400)
{
    return {
        { SettingsCategory::recordingPrivacy, QRectF(0, first, 600, 500) },
        { SettingsCategory::notch, QRectF(0, second, 600, 500) },
        { SettingsCategory::shortcuts, QRectF(0, third, 600, 200) },
        { SettingsCategory::dataStorage, QRectF(0, fourth, 600, lastHeight) },
    };
}

TEST(SettingsSelectionRule, ChaptersCountOnceTheirTopReachesTheViewport)
{
    const struct {
        const char* what;
        double height;
        std::map<SettingsCategory, QRectF> frames;
        std::optional<SettingsCategory> expected;
    } cases[] = {
        { "no height", 0, frames(0, 548, 1096, 1344), std::nullopt },
        { "no frames", 700, {}, std::nullopt },
        { "no first chapter", 700, { { SettingsCategory::notch, QRectF(0, 0, 10, 10) } }, std::nullopt },
        { "at the top, next chapter close", 700, frames(0, 2, 600, 900), SettingsCategory::recordingPrivacy },
        { "1 point below counts", 700, frames(-547, 1, 549, 797), SettingsCategory::notch },
        { "1.5 points below does not", 700, frames(-546.5, 1.5, 549.5, 797.5),
            SettingsCategory::recordingPrivacy },
        { "scrolled to the end", 700, frames(-900, -352, 196, 252, 400), SettingsCategory::dataStorage },
        { "end rule needs a scrolled document", 900, frames(0, 100, 200, 300, 400),
            SettingsCategory::recordingPrivacy },
        { "end not reached", 700, frames(-800, -252, 296, 352, 400), SettingsCategory::notch },
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectedCategory(c.height, c.frames), c.expected) << c.what;
}

TEST(SettingsHoverDelay, StepsSnapAndReadInTheLocale)
{
    EXPECT_EQ(
        SettingsPresentation::hoverDelayText(0.15, QLocale(QLocale::English)), QStringLiteral("0.15 秒"));
    EXPECT_EQ(
        SettingsPresentation::hoverDelayText(0.15, QLocale(QLocale::German)), QStringLiteral("0,15 秒"));
    double delay = 0.15;
    for (int i = 0; i < 3; ++i)
        delay = SettingsPresentation::steppedHoverDelay(delay, 1);
    EXPECT_EQ(
        SettingsPresentation::hoverDelayText(delay, QLocale(QLocale::English)), QStringLiteral("0.30 秒"));
    EXPECT_DOUBLE_EQ(SettingsPresentation::steppedHoverDelay(0.1, -1), 0.1);
    EXPECT_DOUBLE_EQ(SettingsPresentation::steppedHoverDelay(1.0, 1), 1.0);
    EXPECT_NEAR(SettingsPresentation::steppedHoverDelay(0.33, 0), 0.35, 1e-12);
}

TEST(SettingsCapturePresentation, PauseWinsThenTheSessionProblemThenAccess)
{
    ActivityCaptureStatus problem;
    problem.access = ActivityCaptureAccess::limited;
    problem.sessionProblem = CaptureSessionProblem::gnomeExtensionNotEnabled;
    problem.lastError = QStringLiteral("……注销并重新登录后生效");
    ActivityCaptureStatus limited;
    limited.access = ActivityCaptureAccess::limited;
    ActivityCaptureStatus unknown;
    using SettingsPresentation::StatusTone;
    const struct {
        bool paused;
        ActivityCaptureStatus status;
        const char* title;
        StatusTone tone;
        const char* button;
    } cases[] = {
        { true, problem, "已暂停", StatusTone::muted, "恢复采集" },
        { false, problem, "采集受限", StatusTone::warning, "暂停采集" },
        { false, limited, "权限不完整", StatusTone::warning, "暂停采集" },
        { false, unknown, "记录中", StatusTone::success, "暂停采集" },
    };
    for (const auto& c : cases) {
        const auto shown = SettingsPresentation::capture(c.paused, c.status);
        EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
        EXPECT_EQ(shown.tone, c.tone) << c.title;
        EXPECT_EQ(shown.buttonTitle, QString::fromUtf8(c.button));
    }
    EXPECT_EQ(SettingsPresentation::capture(false, problem).detail, *problem.lastError);
}

TEST(SettingsExportDay, RunsFromThreeToThreeOfTheChosenCalendarDay)
{
    const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    const auto noon = SettingsPresentation::exportDay(*shanghai.date(2026, 3, 5, 12), shanghai);
    EXPECT_EQ(
        SettingsPresentation::exportRangeText(noon, shanghai), QStringLiteral("3月5日 03:00 – 3月6日 03:00"));
    // Before 03:00 the chosen calendar day still starts at its own 03:00.
    const auto early = SettingsPresentation::exportDay(*shanghai.date(2026, 3, 5, 1), shanghai);
    EXPECT_EQ(early.start, noon.start);
    const Calendar berlin(QStringLiteral("Europe/Berlin"));
    const auto change = SettingsPresentation::exportDay(*berlin.date(2026, 3, 29, 12), berlin);
    EXPECT_EQ(SettingsPresentation::exportRangeText(change, berlin),
        QStringLiteral("3月29日 03:00 – 3月30日 03:00"));
}

TEST(SettingsDataTexts, NotesNoticesAndThePrompt)
{
    EXPECT_EQ(SettingsPresentation::databaseStatusText(PersistenceState::unavailable(QStringLiteral("x"))),
        QStringLiteral("不可用"));
    EXPECT_EQ(SettingsPresentation::databaseStatusText(PersistenceState::saveFailed(QStringLiteral("x"))),
        QStringLiteral("保存失败"));
    EXPECT_EQ(SettingsPresentation::databaseStatusText(PersistenceState {}), QStringLiteral("可用"));
    EXPECT_EQ(SettingsPresentation::updateNotice(AppUpdateManualCheckResult::busy),
        QStringLiteral("更新检查正在进行，请稍后再试。"));
    EXPECT_EQ(SettingsPresentation::updateNotice(AppUpdateManualCheckResult::notOpened),
        QStringLiteral("无法打开更新页面，请稍后再试。"));
    const QString prompt = SettingsPresentation::skillPrompt();
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("请帮我安装 Pallamo Skill：https://")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral(" ，按默认设置完成安装。")));
    EXPECT_EQ(SettingsPresentation::copyButtonTitle(false), QStringLiteral("复制安装提示词"));
    EXPECT_EQ(SettingsPresentation::copyButtonTitle(true), QStringLiteral("已复制"));
    EXPECT_EQ(
        SettingsPresentation::launchAtLoginNote(LaunchAtLoginStatus::unavailable), QStringLiteral("不可用"));
    EXPECT_FALSE(
        SettingsPresentation::showsLaunchAtLoginFooter(LaunchAtLoginStatus::unavailable, std::nullopt));
    EXPECT_TRUE(
        SettingsPresentation::showsLaunchAtLoginFooter(LaunchAtLoginStatus::disabled, QStringLiteral("e")));
}

} // namespace
