#include "ui/settings/SettingsPresentation.h"

#include "core/StorageProblem.h"

#include "core/ZedeRiviDayBoundary.h"
#include "ui/style/AppColor.h"

#include <cmath>

namespace SettingsPresentation {

std::optional<SettingsCategory> selectedCategory(
    double h, const std::map<SettingsCategory, QRectF>& frames, double bottomInset)
{
    if (!(h > 0) || frames.empty())
        return std::nullopt;
    const auto first = frames.find(SettingsCategory::recordingPrivacy);
    if (first == frames.end())
        return std::nullopt;
    const auto last = frames.find(SettingsCategory::dataStorage);
    if (first->second.top() < -1 && last != frames.end() && last->second.bottom() + bottomInset <= h + 1)
        return SettingsCategory::dataStorage;
    SettingsCategory choice = SettingsCategory::recordingPrivacy;
    for (const SettingsCategory category : Json::allCases<SettingsCategory>()) {
        const auto frame = frames.find(category);
        if (frame != frames.end() && frame->second.top() <= 1)
            choice = category;
    }
    return choice;
}

QString launchAtLoginNote(LaunchAtLoginStatus status)
{
    switch (status) {
    case LaunchAtLoginStatus::enabled:
        return QStringLiteral("已开启");
    case LaunchAtLoginStatus::disabled:
        return QStringLiteral("未开启");
    case LaunchAtLoginStatus::requiresApproval:
        return QStringLiteral("需要确认");
    case LaunchAtLoginStatus::unavailable:
        return QStringLiteral("不可用");
    }
    return {};
}

bool showsLaunchAtLoginFooter(LaunchAtLoginStatus status, const std::optional<QString>& error)
{
    return error.has_value() || status == LaunchAtLoginStatus::requiresApproval;
}

CapturePresentation capture(bool paused, const ActivityCaptureStatus& status)
{
    const QString local = QStringLiteral("活动记录保存在本机，不记录键盘输入。");
    if (paused)
        return { QStringLiteral("已暂停"), QStringLiteral("暂停期间不保存活动。"), StatusTone::muted,
            QStringLiteral("恢复采集"), CaptureAction::resume };
    if (const auto cause = StorageProblems::causeOf(status))
        return { QStringLiteral("没有保存"), StorageProblems::sentenceWithNotice(*cause, status) + QStringLiteral("。"), StatusTone::warning,
            QStringLiteral("暂停采集"), CaptureAction::pause };
    // A replaced file whose records were kept: recording goes on, and the row says where they are.
    if (status.storageNotice)
        return { QStringLiteral("记录中"), *status.storageNotice + QStringLiteral("。"), StatusTone::warning,
            QStringLiteral("暂停采集"), CaptureAction::pause };
    if (status.sessionProblem && status.lastError)
        return { QStringLiteral("采集受限"), *status.lastError, StatusTone::warning,
            QStringLiteral("暂停采集"), CaptureAction::pause };
    if (status.access == ActivityCaptureAccess::limited)
        return { QStringLiteral("权限不完整"), local, StatusTone::warning, QStringLiteral("暂停采集"),
            CaptureAction::pause };
    return { QStringLiteral("记录中"), local, StatusTone::success, QStringLiteral("暂停采集"),
        CaptureAction::pause };
}

QColor toneColor(StatusTone tone)
{
    switch (tone) {
    case StatusTone::muted:
        return AppColor::textMuted();
    case StatusTone::warning:
        return AppColor::warning();
    case StatusTone::success:
        return AppColor::success();
    }
    return AppColor::textMuted();
}

std::vector<GranularityOption> granularityOptions()
{
    return {
        { TimeBlockGranularityProfile::finer, QStringLiteral("更细"),
            QStringLiteral("更愿意区分持续的活动变化") },
        { TimeBlockGranularityProfile::balanced, QStringLiteral("平衡"),
            QStringLiteral("在阶段变化与连续性之间保持平衡") },
        { TimeBlockGranularityProfile::moreContinuous, QStringLiteral("更连续"),
            QStringLiteral("优先保留完整情境，只在变化明确时分开") },
    };
}

QString visualAssistDetail(SettingsPermissions::Session session)
{
    if (session != SettingsPermissions::Session::x11)
        return SettingsPermissions::visualContextUnavailableDetail;
    return QStringLiteral(
        "不开启也能正常记录。证据不足时，Pallamo 会分析前台窗口单帧；Founder 测试画面只保存在本机，不会上传。");
}

bool visualAssistEnabled(SettingsPermissions::Session session)
{
    return session == SettingsPermissions::Session::x11;
}

std::vector<ReadonlyEntry> sessionRows(
    const std::vector<PermissionItem>& permissions, SettingsPermissions::Session session)
{
    std::vector<ReadonlyEntry> rows;
    for (const PermissionKind kind :
        { PermissionKind::accessibility, PermissionKind::screenRecording, PermissionKind::browserURL }) {
        for (const PermissionItem& item : permissions) {
            if (item.kind == kind) {
                // A refused browser host says why and what to do, as the README does.
                const bool refusedHost = item.kind == PermissionKind::browserURL
                    && item.detail == SettingsPermissions::browserHostOfAnotherInstallDetail;
                rows.push_back({ item.title, SettingsPermissions::readonlyValue(item.state, session),
                    refusedHost ? item.detail : QString() });
                break;
            }
        }
    }
    return rows;
}

std::vector<PresentationChoice> presentationChoices()
{
    return {
        { TopStatusPresentation::notch, QStringLiteral("灵动岛"),
            QStringLiteral("在屏幕顶部显示当前状态，可悬停展开。") },
        { TopStatusPresentation::menuBar, QStringLiteral("菜单栏"),
            QStringLiteral("在系统托盘显示当前状态。") },
        { TopStatusPresentation::hidden, QStringLiteral("不显示"),
            QStringLiteral("只在 Pallamo 主窗口中查看状态。") },
    };
}

QString presentationExplanation(TopStatusPresentation presentation)
{
    for (const auto& choice : presentationChoices()) {
        if (choice.presentation == presentation)
            return choice.explanation;
    }
    return {};
}

QString menuBarStyleTitle(MenuBarDisplayStyle style)
{
    return style == MenuBarDisplayStyle::iconOnly ? QStringLiteral("仅图标") : QStringLiteral("图标与状态");
}

QString hoverDelayText(double seconds, const QLocale& locale)
{
    return locale.toString(seconds, 'f', 2) + QStringLiteral(" 秒");
}

double steppedHoverDelay(double seconds, int steps)
{
    const double snapped = std::round(seconds / 0.05) + steps;
    return std::clamp(snapped * 0.05, 0.1, 1.0);
}

QString databaseNote(const PersistenceState& state, const ActivityCaptureStatus& capture)
{
    // A cause it cannot name adds nothing to "不可用", which already says it.
    if (state.isUnavailable())
        if (const auto cause = StorageProblems::causeOf(capture); cause && *cause != StorageProblemCause::unavailable)
            return QStringLiteral("不可用：") + StorageProblems::reason(*cause)
                + (capture.storageNotice ? QStringLiteral("；") + *capture.storageNotice : QString());
    if (capture.storageNotice)
        return databaseStatusText(state) + QStringLiteral("：") + *capture.storageNotice;
    return databaseStatusText(state);
}

QString databaseStatusText(const PersistenceState& state)
{
    if (state.isUnavailable())
        return QStringLiteral("不可用");
    if (state.isSaveFailed())
        return QStringLiteral("保存失败");
    return QStringLiteral("可用");
}

QString updateNotice(AppUpdateManualCheckResult result)
{
    switch (result) {
    case AppUpdateManualCheckResult::started:
        return QStringLiteral("正在检查更新。");
    case AppUpdateManualCheckResult::busy:
        return QStringLiteral("更新检查正在进行，请稍后再试。");
    case AppUpdateManualCheckResult::notConfigured:
        return QStringLiteral("更新服务尚未配置。");
    case AppUpdateManualCheckResult::notOpened:
        return QStringLiteral("无法打开更新页面，请稍后再试。");
    }
    return {};
}

QString skillPrompt()
{
    return QStringLiteral("请帮我安装 Pallamo Skill：") + skillRepositoryAddress
        + QStringLiteral(" ，按默认设置完成安装。");
}

QString copyButtonTitle(std::optional<bool> copied)
{
    return copied.value_or(false) ? QStringLiteral("已复制") : QStringLiteral("复制安装提示词");
}

QString copyButtonSymbol(std::optional<bool> copied)
{
    return copied.value_or(false) ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
}

ExportDay exportDay(const QDateTime& selectedDate, const Calendar& calendar)
{
    const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(selectedDate, calendar);
    return { range.start, range.end };
}

QString exportRangeText(const ExportDay& day, const Calendar& calendar)
{
    const QString pattern = QStringLiteral("M月d日 HH:mm");
    return calendar.format(day.start, pattern, "zh_CN") + QStringLiteral(" – ")
        + calendar.format(day.end, pattern, "zh_CN");
}

} // namespace SettingsPresentation
