#include "core/notch/MenuBarStatusProjection.h"

MenuBarStatusProjection MenuBarStatusProjection::resolve(
    bool isTrackingPaused, FocusPhase focusPhase, const QString& focusTime, const std::optional<QString>& breakTime)
{
    if (focusPhase == FocusPhase::active)
        return { MenuBarStatusKind::focusActive, QStringLiteral("专注中"), QStringLiteral("专注 ") + focusTime,
            QStringLiteral("scope") };
    if (focusPhase == FocusPhase::paused)
        return { MenuBarStatusKind::focusPaused, QStringLiteral("专注已暂停"), QStringLiteral("暂停 ") + focusTime,
            QStringLiteral("pause.circle") };
    if (breakTime)
        return { MenuBarStatusKind::manualBreak, QStringLiteral("休息中"), QStringLiteral("休息 ") + *breakTime,
            QStringLiteral("cup.and.saucer") };
    if (isTrackingPaused)
        return { MenuBarStatusKind::trackingPaused, QStringLiteral("记录已暂停"), QStringLiteral("已暂停"),
            QStringLiteral("pause.circle") };
    return { MenuBarStatusKind::recording, QStringLiteral("记录中"), QStringLiteral("记录中"), QStringLiteral("clock") };
}
