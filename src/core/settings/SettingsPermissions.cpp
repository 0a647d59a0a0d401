#include "core/settings/SettingsPermissions.h"

namespace SettingsPermissions {

PermissionState windowTitleState(const Probe& probe)
{
    if (probe.session == Session::none)
        return PermissionState::unavailable;
    if (!probe.problem)
        return PermissionState::on;
    switch (*probe.problem) {
    case CaptureSessionProblem::kwinScriptUnavailable:
    case CaptureSessionProblem::gnomeExtensionNotEnabled:
    case CaptureSessionProblem::gnomeExtensionUnreachable:
        return PermissionState::off;
    case CaptureSessionProblem::waylandWindowSourceStarting:
    case CaptureSessionProblem::idleTimeUnreadable:
        // The window source is there; what is missing is not the titles.
        return PermissionState::on;
    case CaptureSessionProblem::noDisplay:
    case CaptureSessionProblem::displayUnreachable:
    case CaptureSessionProblem::waylandWindowUnreadable:
    case CaptureSessionProblem::waylandCompositorUnreachable:
        return PermissionState::unavailable;
    }
    return PermissionState::unavailable;
}

namespace {

PermissionItem row(PermissionKind kind, const QString& title)
{
    PermissionItem item;
    item.kind = kind;
    item.title = title;
    return item;
}

void derive(PermissionItem& item, const Probe& probe)
{
    switch (item.kind) {
    case PermissionKind::accessibility:
        item.state = windowTitleState(probe);
        item.detail = item.state == PermissionState::on || probe.problemText.isEmpty()
            ? QStringLiteral("用于识别前台 App 与活动切换。")
            : probe.problemText;
        break;
    case PermissionKind::screenRecording:
        if (probe.session != Session::x11) {
            item.state = PermissionState::unavailable;
            item.detail = visualContextUnavailableDetail;
        } else {
            item.state = probe.visualContextConsent ? PermissionState::on : PermissionState::off;
            item.detail = visualContextDetail;
        }
        break;
    case PermissionKind::browserURL:
        item.state = probe.browserExtensionConnected ? PermissionState::on : PermissionState::off;
        item.detail = probe.browserExtensionConnected ? QStringLiteral("用于读取当前标签页域名，可关闭。")
            : probe.browserHostOfAnotherInstall       ? browserHostOfAnotherInstallDetail
                                                      : QStringLiteral("浏览器扩展未连接，暂不读取标签页域名。");
        break;
    case PermissionKind::notification:
        item.state = probe.notificationServiceAvailable ? PermissionState::on : PermissionState::unavailable;
        item.detail = QStringLiteral("用于日终少量未确认提醒。");
        break;
    case PermissionKind::launchAtLogin:
        item.state = !probe.launchAtLoginAvailable ? PermissionState::unavailable
            : probe.launchAtLoginEnabled           ? PermissionState::on
                                                   : PermissionState::off;
        item.detail = QStringLiteral("登录后自动开始记录。");
        break;
    }
}

} // namespace

std::vector<PermissionItem> rows(const Probe& probe, const IdentifierSource& makeIdentifier)
{
    std::vector<PermissionItem> items {
        row(PermissionKind::accessibility, QStringLiteral("窗口标题")),
        row(PermissionKind::screenRecording, QStringLiteral("视觉上下文")),
        row(PermissionKind::browserURL, QStringLiteral("浏览器 URL")),
        row(PermissionKind::notification, QStringLiteral("通知")),
        row(PermissionKind::launchAtLogin, QStringLiteral("开机启动")),
    };
    for (PermissionItem& item : items)
        item.id = makeIdentifier();
    apply(items, probe);
    return items;
}

void apply(std::vector<PermissionItem>& items, const Probe& probe)
{
    for (PermissionItem& item : items)
        derive(item, probe);
}

QString sessionName(Session session)
{
    switch (session) {
    case Session::x11:
        return QStringLiteral("X11 会话");
    case Session::wayland:
        return QStringLiteral("Wayland 会话");
    case Session::none:
        return QStringLiteral("无图形会话");
    }
    return {};
}

QString readonlyValue(PermissionState state, Session session)
{
    switch (state) {
    case PermissionState::on:
        return QStringLiteral("可用");
    case PermissionState::off:
        return QStringLiteral("需要处理");
    case PermissionState::unavailable:
        return QStringLiteral("不可用 · ") + sessionName(session);
    }
    return {};
}

} // namespace SettingsPermissions
