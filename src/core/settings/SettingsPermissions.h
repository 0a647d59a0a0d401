#pragma once

#include "core/IdentifierSource.h"
#include "core/capture/CaptureSessionProblem.h"
#include "core/settings/SettingsViewState.h"

#include <QString>

#include <optional>
#include <vector>

// What this session lets the program read, as the permission rows say it. On this desktop
// nothing is granted by a system prompt: a road is open, closed for a reason the user can
// fix, or absent from the session.
namespace SettingsPermissions {

enum class Session { x11, wayland, none };

struct Probe {
    Session session = Session::none;
    // The capture status's problem, while the session cannot be sampled.
    std::optional<CaptureSessionProblem> problem;
    // The problem's own words (capture names them).
    QString problemText;
    bool visualContextConsent = false;
    bool browserExtensionConnected = false;
    // The extension's host was refused: it is another install's program, not this one's.
    bool browserHostOfAnotherInstall = false;
    bool notificationServiceAvailable = false;
    bool launchAtLoginEnabled = false;
    bool launchAtLoginAvailable = true;
};

inline const QString visualContextDetail = QStringLiteral("视觉辅助开启时，仅在本机瞬时分析前台窗口的一帧。");
inline const QString visualContextUnavailableDetail
    = QStringLiteral("Wayland 会话不向其他应用提供窗口画面，视觉上下文只能在 X11 会话中使用");

inline const QString browserHostOfAnotherInstallDetail = QStringLiteral(
    "浏览器扩展启动的 pallamo-browser-host 不是这次安装的，连接被拒绝。请让浏览器的主机清单"
    "（com.rostelm.pallamo.json）中的 path 指向已安装的 pallamo-browser-host，然后重启浏览器。");

// Whether window titles can be read: on while the window source answers, off while the
// user can open the road (extension, script), unavailable where the session has none.
PermissionState windowTitleState(const Probe& probe);

// The five rows, in their order, with fresh identifiers.
std::vector<PermissionItem> rows(const Probe& probe, const IdentifierSource& makeIdentifier);
// Re-derives state and detail of every row in place; identifiers and order stay.
void apply(std::vector<PermissionItem>& rows, const Probe& probe);

// The session's name in a row that is unavailable.
QString sessionName(Session session);
// "可用", "需要处理" or "不可用 · <会话>".
QString readonlyValue(PermissionState state, Session session);

} // namespace SettingsPermissions
