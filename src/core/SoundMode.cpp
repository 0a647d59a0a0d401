#include "core/SoundMode.h"

namespace SoundModes {

QString title(SoundMode mode)
{
    switch (mode) {
    case SoundMode::focus:
        return QStringLiteral("Focus");
    case SoundMode::deep:
        return QStringLiteral("Deep");
    case SoundMode::calm:
        return QStringLiteral("Calm");
    case SoundMode::rest:
        return QStringLiteral("Rest");
    case SoundMode::flow:
        return QStringLiteral("Flow");
    case SoundMode::silent:
        return QStringLiteral("Silent");
    }
    return {};
}

QString line(SoundMode mode)
{
    switch (mode) {
    case SoundMode::focus:
        return QStringLiteral("低干扰专注");
    case SoundMode::deep:
        return QStringLiteral("更深的工作背景");
    case SoundMode::calm:
        return QStringLiteral("阅读 · 写作 · 整理");
    case SoundMode::rest:
        return QStringLiteral("休息和恢复");
    case SoundMode::flow:
        return QStringLiteral("进阶 · 深层专注");
    case SoundMode::silent:
        return QStringLiteral("无声 · 仅进入状态");
    }
    return {};
}

} // namespace SoundModes
