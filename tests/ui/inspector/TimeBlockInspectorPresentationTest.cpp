#include "app/inspector/FakeInspectorStore.h"

#include "app/inspector/TimeBlockDetailPresentation.h"
#include "core/focus/FocusSessionProjection.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/TimeBlockInspectorPresentation.h"
#include "ui/style/AppColor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <limits>

namespace {

using Category = TimeBlockSuggestionFailureCategory;
using Phase = TimeBlockSuggestionRequestState::Phase;

TimeBlockSuggestion suggestion(TimeBlockSuggestionStatus status, const QString& description,
    TimeBlockSuggestionSource source = TimeBlockSuggestionSource::onlineAI)
{
    TimeBlockSuggestion s;
    s.id = QUuid::createUuid();
    s.status = status;
    s.source = source;
    s.proposedDescription = description;
    return s;
}

TimeBlockSuggestionRequestState failed(Category category, bool regeneration = false)
{
    return { Phase::failed, QStringLiteral("sha256:x"), regeneration, true, category };
}

TEST(TimeBlockDetailPresentation, DescriptionFollowsTheSuggestionThenTheTitle)
{
    using TimeBlockDetailPresentation::description;
    const QString title = QStringLiteral("  写  解析器\n测试 ");
    EXPECT_EQ(description(title, TimeBlockState::confirmed, std::nullopt), QStringLiteral("写 解析器 测试"));
    EXPECT_EQ(description(QStringLiteral("good title"), TimeBlockState::needsConfirmation,
                  suggestion(TimeBlockSuggestionStatus::pending, QStringLiteral(" \n "))),
        std::nullopt)
        << "a blank pending description gives none, no fallback to the title";
    EXPECT_EQ(description(QStringLiteral("good title"), TimeBlockState::confirmed,
                  suggestion(TimeBlockSuggestionStatus::rejected, QStringLiteral("ignored"))),
        QStringLiteral("good title"));
    EXPECT_EQ(description(QStringLiteral("good title"), TimeBlockState::recording, std::nullopt), std::nullopt);
    for (const QString& standIn : { QString(), QStringLiteral("记录中"), QStringLiteral("切换较多") })
        EXPECT_EQ(description(standIn, TimeBlockState::needsConfirmation, std::nullopt), std::nullopt) << standIn.toStdString();
    EXPECT_EQ(description(QString(), TimeBlockState::confirmed, std::nullopt), std::nullopt);
    // A pending local fallback is no suggestion: the title rules apply.
    EXPECT_EQ(description(QStringLiteral("title"), TimeBlockState::needsConfirmation,
                  suggestion(TimeBlockSuggestionStatus::pending, QStringLiteral("local"), TimeBlockSuggestionSource::localRule)),
        QStringLiteral("title"));
}

TEST(TimeBlockDetailPresentation, EditableProjectsDropArchivedBlankUnsortedAndRepeatedNames)
{
    const Theme first { QUuid::createUuid(), QStringLiteral(" Pallamo "), ThemeColorToken::focus, false };
    const Theme repeated { QUuid::createUuid(), QStringLiteral("Pallamo"), ThemeColorToken::lime, false };
    const Theme archived { QUuid::createUuid(), QStringLiteral("Old"), ThemeColorToken::plum, true };
    const Theme blank { QUuid::createUuid(), QStringLiteral("  "), ThemeColorToken::plum, false };
    const Theme unsorted { QUuid::createUuid(), QStringLiteral("未归类"), ThemeColorToken::unconfirmed, false };
    const Theme other { QUuid::createUuid(), QStringLiteral("写作"), ThemeColorToken::orange, false };
    const auto editable = TimeBlockDetailPresentation::editableThemes({ first, repeated, archived, blank, unsorted, other });
    ASSERT_EQ(editable.size(), 2u);
    EXPECT_EQ(editable[0], first) << "kept unchanged, with its untrimmed name";
    EXPECT_EQ(editable[1], other);
}

TEST(TimeBlockDetailPresentation, HeaderTextsOfOpenAndShortBlocks)
{
    TimeBlock block = makeBlock(1);
    block.endAt = block.startAt.addSecs(59);
    EXPECT_EQ(TimeBlockDetailPresentation::durationText(block, block.startAt), QStringLiteral("0m"));
    block.endAt.reset();
    const Calendar utc(QStringLiteral("UTC"));
    EXPECT_EQ(TimeBlockDetailPresentation::timeSpanText(block, utc), QStringLiteral("10:00 – 现在"));
    EXPECT_EQ(TimeBlockDetailPresentation::durationText(block, block.startAt.addSecs(3900)), QStringLiteral("1h 5m"));
}

TEST(TimeBlockStatePresentation, EveryStateHasItsTagAndDot)
{
    struct Row {
        TimeBlockState state;
        const char* tag;
        QColor dot;
    };
    const std::vector<Row> rows {
        { TimeBlockState::confirmed, "已确认", AppColor::success() },
        { TimeBlockState::needsConfirmation, "待确认", AppColor::textFaint() },
        { TimeBlockState::idle, "待补充", AppColor::textMuted() },
        { TimeBlockState::recording, "记录中", AppColor::textFaint() },
        { TimeBlockState::mergeSuggested, "待检查", AppColor::textMuted() },
        { TimeBlockState::skipped, "暂不处理", AppColor::textFaint() },
        { TimeBlockState::deviated, "有偏离", AppColor::warning() },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TimeBlockStatePresentation::stateTag(row.state), QString::fromUtf8(row.tag));
        EXPECT_EQ(TimeBlockStatePresentation::statusColor(row.state), row.dot) << row.tag;
    }
}

TEST(TimeBlockReviewPresentation, FailureTextsByCategoryAndRegeneration)
{
    struct Row {
        Category category;
        bool regeneration;
        const char* title;
        const char* detail;
    };
    const std::vector<Row> rows {
        { Category::unavailable, false, "在线整理暂不可用", "没有生成替代内容，可以稍后重试。" },
        { Category::unavailable, true, "更新失败", "已保留原来的 Description。" },
        { Category::insufficientEvidence, false, "具体内容依据不足", "这段只有应用层级信息，可以直接补充 Description。" },
        { Category::insufficientEvidence, true, "具体内容依据不足", "这段只有应用层级信息，可以直接补充 Description。" },
        { Category::contentRejected, false, "未能生成可靠 Description", "可直接补充 Description，或再次生成。" },
        { Category::contentRejected, true, "未能生成可靠 Description", "已保留原来的 Description，可直接补充或再次生成。" },
    };
    for (const Row& row : rows) {
        const auto feedback = TimeBlockReviewPresentation::suggestionFailureFeedback(row.category, row.regeneration);
        EXPECT_EQ(feedback.title, QString::fromUtf8(row.title));
        EXPECT_EQ(feedback.detail, QString::fromUtf8(row.detail));
    }
}

TEST(TimeBlockReviewPresentation, StateLineOfLoadingFailureAndWaitingBlocks)
{
    using Kind = TimeBlockReviewPresentation::StateFeedback::Kind;
    TimeBlock waiting = makeBlock(1);
    const TimeBlockSuggestionRequestState loading { Phase::loading, QString(), true, true, std::nullopt };
    EXPECT_EQ(TimeBlockReviewPresentation::stateFeedback(waiting, loading).text, QStringLiteral("正在更新 Description…"));
    auto first = loading;
    first.isRegeneration = false;
    EXPECT_EQ(TimeBlockReviewPresentation::stateFeedback(waiting, first).text, QStringLiteral("正在整理这段活动…"));
    EXPECT_EQ(TimeBlockReviewPresentation::stateFeedback(waiting, failed(Category::unavailable, true)).failure.title,
        QStringLiteral("更新失败"));

    EXPECT_EQ(TimeBlockReviewPresentation::stateFeedback(waiting, std::nullopt).text,
        QStringLiteral("这段依据较少，可以直接补充或确认。"));
    waiting.note = QStringLiteral("切换较多，需要确认");
    EXPECT_EQ(TimeBlockReviewPresentation::stateFeedback(waiting, std::nullopt).text, QStringLiteral("切换较多，需要确认"));
    waiting.suggestion = suggestion(TimeBlockSuggestionStatus::accepted, QStringLiteral("x"));
    EXPECT_EQ(TimeBlockReviewPresentation::stateFeedback(waiting, std::nullopt).kind, Kind::note);
    waiting.suggestion = suggestion(TimeBlockSuggestionStatus::pending, QStringLiteral("x"));
    EXPECT_EQ(TimeBlockReviewPresentation::stateFeedback(waiting, std::nullopt).kind, Kind::none);
    EXPECT_EQ(TimeBlockReviewPresentation::stateFeedback(makeBlock(1, TimeBlockState::confirmed), std::nullopt).kind,
        Kind::none);
}

QStringList titles(const std::vector<TimeBlockReviewPresentation::ActionButton>& row)
{
    QStringList result;
    for (const auto& button : row)
        result << button.title + (button.isPrimary ? QStringLiteral("*") : QString());
    return result;
}

TEST(TimeBlockReviewPresentation, ActionRowsByStateAndRequest)
{
    TimeBlock finished = makeBlock(1, TimeBlockState::confirmed);
    finished.evidence = { { QUuid::createUuid(), EvidenceKind::app, QStringLiteral("Code"), std::nullopt, 60.0 } };
    TimeBlock idle = makeBlock(2, TimeBlockState::idle);
    idle.confirmationOptions = { QStringLiteral("吃饭"), QStringLiteral("跳过") };
    TimeBlock recording = makeBlock(3, TimeBlockState::recording);
    recording.endAt.reset();

    struct Case {
        const char* name;
        TimeBlock block;
        std::optional<TimeBlockSuggestionRequestState> request;
        bool placed;
        QStringList buttons;
    };
    const std::vector<Case> cases {
        { "waiting", makeBlock(4), std::nullopt, true, { QStringLiteral("接受*"), QStringLiteral("拒绝") } },
        { "idle with options", idle, std::nullopt, true, { QStringLiteral("吃饭*"), QStringLiteral("跳过") } },
        { "idle without options", makeBlock(5, TimeBlockState::idle), std::nullopt, false, {} },
        { "merge suggested", makeBlock(6, TimeBlockState::mergeSuggested), std::nullopt, true, { QStringLiteral("保持分开") } },
        { "skipped", makeBlock(7, TimeBlockState::skipped), std::nullopt, true, { QStringLiteral("确认*") } },
        { "recording", recording, std::nullopt, true, { QStringLiteral("生成 Description*") } },
        { "recording while loading", recording,
            TimeBlockSuggestionRequestState { Phase::loading, QString(), false, true, std::nullopt }, false, {} },
        { "confirmed with evidence", finished, std::nullopt, true, { QStringLiteral("生成 Description*") } },
        { "confirmed without evidence", makeBlock(8, TimeBlockState::confirmed), std::nullopt, false, {} },
        { "failed unavailable", makeBlock(9, TimeBlockState::deviated), failed(Category::unavailable), true,
            { QStringLiteral("重试*") } },
        { "failed rejected content", makeBlock(10, TimeBlockState::confirmed), failed(Category::contentRejected), true,
            { QStringLiteral("再次生成*") } },
        { "insufficient evidence, generation possible", finished, failed(Category::insufficientEvidence), true,
            { QStringLiteral("生成 Description*") } },
        { "insufficient evidence, nothing possible", makeBlock(11, TimeBlockState::confirmed),
            failed(Category::insufficientEvidence), true, {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeBlockReviewPresentation::hasSettledActions(c.block, c.request), c.placed) << c.name;
        if (c.placed) {
            EXPECT_EQ(titles(TimeBlockReviewPresentation::actionRow(c.block, c.request)), c.buttons) << c.name;
        }
    }
    EXPECT_FALSE(TimeBlockReviewPresentation::showsRegenerationButton(failed(Category::insufficientEvidence)));
    EXPECT_TRUE(TimeBlockReviewPresentation::showsRegenerationButton(failed(Category::unavailable)));
    EXPECT_TRUE(TimeBlockReviewPresentation::showsRegenerationButton(std::nullopt));
}

// The row offers "生成 Description" exactly where the shared rule allows a request by hand.
TEST(TimeBlockReviewPresentation, GenerationIsRefusedForBlocksTheUserDescribed)
{
    const auto offersGenerate = [](const TimeBlock& b) {
        const auto row = TimeBlockReviewPresentation::actionRow(b, std::nullopt);
        return std::any_of(row.begin(), row.end(),
            [](const auto& button) { return button.title == QStringLiteral("生成 Description"); });
    };
    TimeBlock block = makeBlock(1, TimeBlockState::confirmed);
    block.evidence = { { QUuid::createUuid(), EvidenceKind::app, QStringLiteral("Code"), std::nullopt, 60.0 } };
    EXPECT_TRUE(offersGenerate(block));
    block.suggestion = suggestion(TimeBlockSuggestionStatus::rejected, QStringLiteral("x"));
    EXPECT_TRUE(offersGenerate(block));
    block.suggestion = suggestion(TimeBlockSuggestionStatus::autoAccepted, QStringLiteral("x"));
    EXPECT_FALSE(offersGenerate(block));
    block.suggestion.reset();
    block.evidence.push_back({ QUuid::createUuid(), EvidenceKind::userCorrection, QStringLiteral("编辑描述"),
        QStringLiteral("已更新"), std::nullopt });
    EXPECT_FALSE(offersGenerate(block));
}

TEST(TimeBlockBatchActionEligibility, WhichBlocksCountForAcceptAndReject)
{
    auto withPending = [](TimeBlockState state, TimeBlockLabel label, TimeBlockSuggestionSource source,
                           std::optional<QString> route) {
        TimeBlock block = makeBlock(1, state);
        auto s = suggestion(TimeBlockSuggestionStatus::pending, QStringLiteral("x"), source);
        s.proposedLabel = label;
        s.routeVersion = route;
        block.suggestion = s;
        return block;
    };
    struct Case {
        const char* name;
        TimeBlock block;
        bool accept;
        bool reject;
    };
    const std::vector<Case> cases {
        { "confirmed", makeBlock(1, TimeBlockState::confirmed), false, false },
        { "waiting", makeBlock(1), true, true },
        { "merge suggested", makeBlock(1, TimeBlockState::mergeSuggested), true, true },
        { "local fallback", withPending(TimeBlockState::needsConfirmation, TimeBlockLabel::unclear,
                                TimeBlockSuggestionSource::localRule, std::nullopt),
            true, true },
        { "online unclear, old route", withPending(TimeBlockState::needsConfirmation, TimeBlockLabel::unclear,
                                           TimeBlockSuggestionSource::onlineAI, QStringLiteral("v1")),
            false, true },
        { "online break, v2 route", withPending(TimeBlockState::needsConfirmation, TimeBlockLabel::breakTime,
                                        TimeBlockSuggestionSource::onlineAI, QStringLiteral("time-block-descriptions-v2")),
            true, true },
        { "online selectable label", withPending(TimeBlockState::needsConfirmation, TimeBlockLabel::coding,
                                         TimeBlockSuggestionSource::onlineAI, std::nullopt),
            true, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeBlockBatchActionEligibility::canAccept(c.block), c.accept) << c.name;
        EXPECT_EQ(TimeBlockBatchActionEligibility::canReject(c.block), c.reject) << c.name;
    }
    EXPECT_EQ(TimeBlockBatchActionEligibility::acceptCount(
                  { makeBlock(1, TimeBlockState::confirmed), makeBlock(2, TimeBlockState::confirmed) }),
        0);
}

TEST(EvidenceRowPresentation, DurationsSharesAndPercentages)
{
    const std::vector<std::pair<double, QString>> durations { { 0, QStringLiteral("1m") }, { 59, QStringLiteral("1m") },
        { 119, QStringLiteral("1m") }, { -30, QStringLiteral("1m") }, { 120, QStringLiteral("2m") },
        { 3599, QStringLiteral("59m") }, { 3600, QStringLiteral("1h 0m") }, { 3660, QStringLiteral("1h 1m") },
        { 7199, QStringLiteral("1h 59m") } };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(EvidenceRowPresentation::durationText(seconds), text) << seconds;
    EXPECT_EQ(EvidenceRowPresentation::share(5, 0), 0);
    EXPECT_EQ(EvidenceRowPresentation::share(9, 3), 1);
    EXPECT_EQ(EvidenceRowPresentation::percentText(EvidenceRowPresentation::share(1, 3)), QStringLiteral("33%"));
    EXPECT_EQ(EvidenceRowPresentation::percentText(EvidenceRowPresentation::share(2, 3)), QStringLiteral("67%"));
    EXPECT_EQ(EvidenceRowPresentation::percentText(EvidenceRowPresentation::share(9, 3)), QStringLiteral("100%"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(EvidenceRowPresentation::percentText(EvidenceRowPresentation::share(nan, 3)), QStringLiteral("0%"));
}

TEST(FocusSessionDetailPresentation, PercentagesScoresAndDurations)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, QString>> percents { { 0.125, QStringLiteral("13%") }, { 0.5, QStringLiteral("50%") },
        { 1.7, QStringLiteral("100%") }, { -0.2, QStringLiteral("0%") }, { nan, QStringLiteral("0%") },
        { inf, QStringLiteral("0%") }, { -inf, QStringLiteral("0%") } };
    for (const auto& [share, text] : percents)
        EXPECT_EQ(FocusSessionDetailPresentation::percent(share), text) << share;
    EXPECT_EQ(FocusSessionProjection::score(0.875), 88);
    EXPECT_EQ(FocusSessionProjection::score(1.2), 100);
    EXPECT_EQ(FocusSessionProjection::score(nan), 0);
    const std::vector<std::pair<double, QString>> durations { { 10, QStringLiteral("1m") }, { 20, QStringLiteral("1m") },
        { 30, QStringLiteral("1m") }, { 90, QStringLiteral("2m") }, { 3570, QStringLiteral("1h") },
        { 3660, QStringLiteral("1h 1m") }, { 7200, QStringLiteral("2h") } };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(FocusSessionDetailPresentation::focusDurationText(seconds), text) << seconds;
}

TEST(TimeBlockVisualEvidenceEmptyState, ConsentThenPermissionThenNothingFound)
{
    SettingsViewState settings;
    settings.permissions = { { QUuid::createUuid(), PermissionKind::screenRecording, QStringLiteral("屏幕"),
        PermissionState::on, QString() } };
    EXPECT_EQ(TimeBlockVisualEvidenceEmptyState::choose(settings).message, QStringLiteral("视觉辅助未开启"));
    EXPECT_FALSE(TimeBlockVisualEvidenceEmptyState::choose(settings).actionTitle);
    settings.visualContext.enabled = true;
    EXPECT_EQ(TimeBlockVisualEvidenceEmptyState::choose(settings).message, QStringLiteral("这段时间没有从画面中提取到可用证据"));
    settings.permissions.front().state = PermissionState::off;
    const auto needsPermission = TimeBlockVisualEvidenceEmptyState::choose(settings);
    EXPECT_EQ(needsPermission.message, QStringLiteral("需要打开屏幕与系统音频录制权限，才能从画面中提取视觉证据"));
    EXPECT_EQ(needsPermission.actionTitle, QStringLiteral("打开系统设置"));
    // Unavailable and missing count as not granted: the same message and action.
    settings.permissions.front().state = PermissionState::unavailable;
    settings.permissions.front().detail = QStringLiteral("Wayland 会话不向其他应用提供窗口画面");
    EXPECT_EQ(TimeBlockVisualEvidenceEmptyState::choose(settings), needsPermission);
    settings.permissions.clear();
    EXPECT_EQ(TimeBlockVisualEvidenceEmptyState::choose(settings), needsPermission);
}

TEST(TimeBlockStructurePresentation, RowVisibilityAndTooltips)
{
    EXPECT_FALSE(TimeBlockStructurePresentation::showsStructureRow(TimeBlockState::idle));
    EXPECT_FALSE(TimeBlockStructurePresentation::showsStructureRow(TimeBlockState::recording));
    EXPECT_FALSE(TimeBlockStructurePresentation::showsStructureRow(TimeBlockState::skipped));
    EXPECT_TRUE(TimeBlockStructurePresentation::showsStructureRow(TimeBlockState::mergeSuggested));
    EXPECT_TRUE(TimeBlockStructurePresentation::showsStructureRow(TimeBlockState::deviated));
    EXPECT_EQ(TimeBlockStructurePresentation::mergeTooltip(true, false), QStringLiteral("选择要合并的相邻时间块"));
    EXPECT_EQ(TimeBlockStructurePresentation::mergeTooltip(false, false), QStringLiteral("没有可合并的相邻时间块"));
    EXPECT_EQ(TimeBlockStructurePresentation::splitTooltip(true, false), QStringLiteral("正在检查可恢复的时间边界"));
    EXPECT_EQ(TimeBlockStructurePresentation::splitTooltip(false, true), QStringLiteral("按当前分块逻辑恢复支持的时间边界"));
    EXPECT_EQ(TimeBlockStructurePresentation::splitTooltip(false, false), QStringLiteral("没有可恢复的时间边界"));
}

TEST(InspectorButtonLook, EnabledDisabledAndPressedLooks)
{
    const auto primaryDisabled = inspectorButtonLook(InspectorButtonKind::detailAction, true, false, false);
    EXPECT_EQ(primaryDisabled.fill, AppColor::tint2());
    EXPECT_EQ(primaryDisabled.stroke, AppColor::border());
    EXPECT_EQ(primaryDisabled.foreground, AppColor::textFaint());
    EXPECT_EQ(inspectorButtonLook(InspectorButtonKind::detailAction, true, true, true).fill, AppColor::actionActive());
    EXPECT_EQ(inspectorButtonLook(InspectorButtonKind::detailAction, true, true, false).stroke, AppColor::actionHover());
    for (bool pressed : { false, true }) {
        const auto secondary = inspectorButtonLook(InspectorButtonKind::detailAction, false, true, pressed);
        EXPECT_FALSE(secondary.fill.has_value());
        EXPECT_FALSE(secondary.stroke.has_value());
    }
    const auto structuralDisabled = inspectorButtonLook(InspectorButtonKind::structuralIcon, false, false, false);
    EXPECT_NEAR(structuralDisabled.fill->alphaF(), AppColor::controlTrack().alphaF() * 0.6, 0.01);
    EXPECT_EQ(structuralDisabled.stroke, AppColor::borderSoft());
    EXPECT_EQ(structuralDisabled.foreground, AppColor::textFaint());
    EXPECT_EQ(inspectorButtonLook(InspectorButtonKind::structuralControl, false, true, true).fill, AppColor::controlPressed());
    EXPECT_EQ(inspectorButtonLook(InspectorButtonKind::detailTab, true, false, false),
        inspectorButtonLook(InspectorButtonKind::detailTab, true, true, true))
        << "a tab looks the same in a disabled container";
}

} // namespace
