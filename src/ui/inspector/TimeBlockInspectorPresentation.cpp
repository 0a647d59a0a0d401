#include "ui/inspector/TimeBlockInspectorPresentation.h"

#include "timeline/TimeBlockOnlineSuggestionPolicy.h"
#include "timeline/TimeBlockSuggestionApplicator.h"
#include "ui/style/AppColor.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

QString minutesText(std::int64_t minutes, bool keepZeroMinutes)
{
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    const std::int64_t hours = minutes / 60;
    const std::int64_t rest = minutes % 60;
    if (rest == 0 && !keepZeroMinutes)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

} // namespace

namespace TimeBlockStatePresentation {

QString stateTag(TimeBlockState state)
{
    switch (state) {
    case TimeBlockState::confirmed:
        return QStringLiteral("已确认");
    case TimeBlockState::needsConfirmation:
        return QStringLiteral("待确认");
    case TimeBlockState::idle:
        return QStringLiteral("待补充");
    case TimeBlockState::recording:
        return QStringLiteral("记录中");
    case TimeBlockState::mergeSuggested:
        return QStringLiteral("待检查");
    case TimeBlockState::skipped:
        return QStringLiteral("暂不处理");
    case TimeBlockState::deviated:
        return QStringLiteral("有偏离");
    }
    return {};
}

QColor statusColor(TimeBlockState state)
{
    switch (state) {
    case TimeBlockState::confirmed:
        return AppColor::success();
    case TimeBlockState::deviated:
        return AppColor::warning();
    case TimeBlockState::idle:
    case TimeBlockState::mergeSuggested:
        return AppColor::textMuted();
    case TimeBlockState::needsConfirmation:
    case TimeBlockState::recording:
    case TimeBlockState::skipped:
        return AppColor::textFaint();
    }
    return AppColor::textFaint();
}

} // namespace TimeBlockStatePresentation

namespace TimeBlockReviewPresentation {

FailureFeedback suggestionFailureFeedback(TimeBlockSuggestionFailureCategory category, bool isRegeneration)
{
    switch (category) {
    case TimeBlockSuggestionFailureCategory::unavailable:
        if (isRegeneration)
            return { QStringLiteral("更新失败"), QStringLiteral("已保留原来的 Description。") };
        return { QStringLiteral("在线整理暂不可用"), QStringLiteral("没有生成替代内容，可以稍后重试。") };
    case TimeBlockSuggestionFailureCategory::insufficientEvidence:
        return { QStringLiteral("具体内容依据不足"), QStringLiteral("这段只有应用层级信息，可以直接补充 Description。") };
    case TimeBlockSuggestionFailureCategory::contentRejected:
        if (isRegeneration)
            return { QStringLiteral("未能生成可靠 Description"),
                QStringLiteral("已保留原来的 Description，可直接补充或再次生成。") };
        return { QStringLiteral("未能生成可靠 Description"), QStringLiteral("可直接补充 Description，或再次生成。") };
    }
    return {};
}

bool hasPendingSuggestion(const TimeBlock& block)
{
    const auto semantic = TimeBlockSuggestionApplicator::semanticSuggestion(block.suggestion);
    return semantic && semantic->status == TimeBlockSuggestionStatus::pending;
}

namespace {

bool isFailed(const std::optional<TimeBlockSuggestionRequestState>& request)
{
    return request && request->phase == TimeBlockSuggestionRequestState::Phase::failed;
}

std::optional<TimeBlockSuggestionFailureCategory> failedCategory(
    const std::optional<TimeBlockSuggestionRequestState>& request)
{
    if (!isFailed(request))
        return std::nullopt;
    return request->failureCategory.value_or(TimeBlockSuggestionFailureCategory::unavailable);
}

} // namespace

namespace {

// Whether the block's row would hold a description request: retry, generate or the recording's generate.
bool offersDescriptionRequest(const TimeBlock& block, const std::optional<TimeBlockSuggestionRequestState>& request)
{
    if (isFailed(request) || TimeBlockOnlineSuggestionPolicy::canManuallyGenerateDescription(block))
        return true;
    return block.state == TimeBlockState::recording && !hasPendingSuggestion(block) && !request;
}

} // namespace

StateFeedback stateFeedback(
    const TimeBlock& block, const std::optional<TimeBlockSuggestionRequestState>& request, bool onlineDescriptions)
{
    StateFeedback feedback;
    if (!onlineDescriptions && !hasPendingSuggestion(block) && offersDescriptionRequest(block, request)) {
        feedback.kind = StateFeedback::Kind::failure;
        feedback.failure = suggestionFailureFeedback(TimeBlockSuggestionFailureCategory::unavailable, false);
        return feedback;
    }
    if (request && request->phase == TimeBlockSuggestionRequestState::Phase::loading) {
        feedback.kind = StateFeedback::Kind::loading;
        feedback.text = request->isRegeneration ? QStringLiteral("正在更新 Description…") : QStringLiteral("正在整理这段活动…");
        return feedback;
    }
    if (const auto category = failedCategory(request)) {
        feedback.kind = StateFeedback::Kind::failure;
        feedback.failure = suggestionFailureFeedback(*category, request->isRegeneration);
        return feedback;
    }
    if (block.state == TimeBlockState::needsConfirmation && !hasPendingSuggestion(block)) {
        feedback.kind = StateFeedback::Kind::note;
        feedback.text = block.note.value_or(QStringLiteral("这段依据较少，可以直接补充或确认。"));
    }
    return feedback;
}

bool hasSettledActions(
    const TimeBlock& block, const std::optional<TimeBlockSuggestionRequestState>& request, bool onlineDescriptions)
{
    if (!onlineDescriptions) {
        if (block.state == TimeBlockState::recording)
            return false; // its one button asks for a description
        return !actionRow(block, request, false).empty();
    }
    if (isFailed(request))
        return true;
    if (TimeBlockOnlineSuggestionPolicy::canManuallyGenerateDescription(block))
        return true;
    switch (block.state) {
    case TimeBlockState::needsConfirmation:
    case TimeBlockState::mergeSuggested:
    case TimeBlockState::skipped:
        return true;
    case TimeBlockState::idle:
        return !block.confirmationOptions.empty();
    case TimeBlockState::recording:
        return !hasPendingSuggestion(block) && !request;
    case TimeBlockState::confirmed:
    case TimeBlockState::deviated:
        return false;
    }
    return false;
}

std::vector<ActionButton> actionRow(
    const TimeBlock& block, const std::optional<TimeBlockSuggestionRequestState>& request, bool onlineDescriptions)
{
    using Action = ActionButton::Action;
    std::vector<ActionButton> row;
    const auto category = failedCategory(request);
    if (!onlineDescriptions) {
        // No request can be made: neither retry nor generate.
    } else if (category && *category != TimeBlockSuggestionFailureCategory::insufficientEvidence) {
        row.push_back({ Action::regenerate,
            *category == TimeBlockSuggestionFailureCategory::contentRejected ? QStringLiteral("再次生成")
                                                                             : QStringLiteral("重试"),
            QStringLiteral("arrow.clockwise"), true, {} });
    } else if (TimeBlockOnlineSuggestionPolicy::canManuallyGenerateDescription(block)) {
        row.push_back({ Action::regenerate, QStringLiteral("生成 Description"), QStringLiteral("text.badge.plus"), true, {} });
    }
    switch (block.state) {
    case TimeBlockState::idle:
        for (const QString& option : block.confirmationOptions)
            row.push_back({ Action::classifyIdle, option, {}, option == QStringLiteral("吃饭"), option });
        break;
    case TimeBlockState::mergeSuggested:
        row.push_back({ Action::keepSeparate, QStringLiteral("保持分开"), {}, false, {} });
        break;
    case TimeBlockState::needsConfirmation:
        row.push_back({ Action::confirm, QStringLiteral("接受"), QStringLiteral("checkmark"), true, {} });
        row.push_back({ Action::reject, QStringLiteral("拒绝"), QStringLiteral("xmark"), false, {} });
        break;
    case TimeBlockState::recording:
        if (onlineDescriptions && !hasPendingSuggestion(block) && !request)
            row.push_back({ Action::requestDescription, QStringLiteral("生成 Description"),
                QStringLiteral("text.badge.plus"), true, {} });
        break;
    case TimeBlockState::skipped:
        row.push_back({ Action::confirm, QStringLiteral("确认"), {}, true, {} });
        break;
    case TimeBlockState::confirmed:
    case TimeBlockState::deviated:
        break;
    }
    return row;
}

bool showsRegenerationButton(const std::optional<TimeBlockSuggestionRequestState>& request)
{
    return failedCategory(request) != TimeBlockSuggestionFailureCategory::insufficientEvidence;
}

} // namespace TimeBlockReviewPresentation

namespace TimeBlockBatchActionEligibility {

bool canReject(const TimeBlock& block)
{
    return block.state == TimeBlockState::needsConfirmation || block.state == TimeBlockState::mergeSuggested;
}

bool canAccept(const TimeBlock& block)
{
    if (!canReject(block))
        return false;
    const auto semantic = TimeBlockSuggestionApplicator::semanticSuggestion(block.suggestion);
    if (!semantic || semantic->status != TimeBlockSuggestionStatus::pending)
        return true;
    if (std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), semantic->proposedLabel)
        != selectableTimeBlockLabels.end())
        return true;
    return semantic->routeVersion == QStringLiteral("time-block-descriptions-v2");
}

int acceptCount(const std::vector<TimeBlock>& blocks)
{
    return static_cast<int>(std::count_if(blocks.begin(), blocks.end(), canAccept));
}

int rejectCount(const std::vector<TimeBlock>& blocks)
{
    return static_cast<int>(std::count_if(blocks.begin(), blocks.end(), canReject));
}

} // namespace TimeBlockBatchActionEligibility

namespace TimeBlockStructurePresentation {

bool showsStructureRow(TimeBlockState state)
{
    return state != TimeBlockState::recording && state != TimeBlockState::idle && state != TimeBlockState::skipped;
}

QString mergeTooltip(bool canMergeWithPrevious, bool canMergeWithNext)
{
    return canMergeWithPrevious || canMergeWithNext ? QStringLiteral("选择要合并的相邻时间块")
                                                    : QStringLiteral("没有可合并的相邻时间块");
}

QString splitTooltip(bool isChecking, bool isAvailable)
{
    if (isChecking)
        return QStringLiteral("正在检查可恢复的时间边界");
    if (isAvailable)
        return QStringLiteral("按当前分块逻辑恢复支持的时间边界");
    return QStringLiteral("没有可恢复的时间边界");
}

} // namespace TimeBlockStructurePresentation

namespace EvidenceRowPresentation {

QString durationText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 60)
        return QStringLiteral("1m");
    const auto minutes = static_cast<std::int64_t>(seconds / 60.0);
    return minutesText(minutes, true);
}

double share(double duration, double totalDuration)
{
    if (!std::isfinite(duration) || !std::isfinite(totalDuration) || !(totalDuration > 0))
        return 0;
    const double ratio = duration / totalDuration;
    if (!(ratio > 0))
        return 0;
    return ratio > 1 ? 1 : ratio;
}

QString percentText(double share)
{
    if (!std::isfinite(share))
        return QStringLiteral("0%");
    return QStringLiteral("%1%").arg(static_cast<int>(std::round(std::clamp(share, 0.0, 1.0) * 100)));
}

QString roundedDurationText(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("1m");
    const auto minutes = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(seconds / 60.0)));
    return minutesText(minutes, false);
}

} // namespace EvidenceRowPresentation

TimeBlockVisualEvidenceEmptyState TimeBlockVisualEvidenceEmptyState::choose(const SettingsViewState& settings)
{
    if (!settings.visualContext.enabled)
        return { QStringLiteral("视觉辅助未开启"), std::nullopt };
    const auto entry = std::find_if(settings.permissions.begin(), settings.permissions.end(),
        [](const PermissionItem& item) { return item.kind == PermissionKind::screenRecording; });
    // A missing entry and the states off and unavailable alike count as not granted; the
    // action opens the program's own settings at 记录与隐私.
    const bool granted = entry != settings.permissions.end() && entry->state == PermissionState::on;
    if (!granted)
        return { QStringLiteral("需要打开屏幕与系统音频录制权限，才能从画面中提取视觉证据"), QStringLiteral("打开系统设置") };
    return { QStringLiteral("这段时间没有从画面中提取到可用证据"), std::nullopt };
}

namespace FocusSessionDetailPresentation {

QString percent(double share)
{
    // Checked before any conversion: a NaN or infinity cast to an integer is undefined.
    if (!std::isfinite(share))
        return QStringLiteral("0%");
    const double clamped = share <= 0 ? 0 : (share > 1 ? 1 : share);
    return QStringLiteral("%1%").arg(static_cast<int>(std::round(clamped * 100)));
}

QString focusDurationText(double seconds)
{
    return EvidenceRowPresentation::roundedDurationText(seconds);
}

} // namespace FocusSessionDetailPresentation
