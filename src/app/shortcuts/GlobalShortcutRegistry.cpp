#include "app/shortcuts/GlobalShortcutRegistry.h"

namespace {
GlobalShortcutRegistry* g_shared = nullptr;
}

GlobalShortcutRegistry::~GlobalShortcutRegistry()
{
    if (g_shared == this)
        g_shared = nullptr;
}

GlobalShortcutRegistry* GlobalShortcutRegistry::shared() { return g_shared; }

void GlobalShortcutRegistry::setShared(GlobalShortcutRegistry* registry) { g_shared = registry; }

QStringList GlobalShortcutRegistry::names()
{
    return { QLatin1String(newTodo), QLatin1String(quickTimeBlockNote) };
}

QKeySequence GlobalShortcutRegistry::defaultShortcut(const QString& name)
{
    // Ctrl+T, Ctrl+M and Ctrl+Alt+T already belong to browsers, windows and terminals.
    if (name == QLatin1String(newTodo))
        return QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T);
    if (name == QLatin1String(quickTimeBlockNote))
        return QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_M);
    return {};
}

QString GlobalShortcutRegistry::statusText(Status status)
{
    switch (status) {
    case Status::active:
        return {};
    case Status::taken:
        return QStringLiteral("已被其他程序占用。");
    case Status::unsupported:
        return QStringLiteral("此桌面不提供全局快捷键。");
    }
    return {};
}

std::optional<QString> GlobalShortcutRegistry::recordingRefusal(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return std::nullopt; // removing a shortcut is always allowed
    const QString refusal = QStringLiteral("请使用包含 Ctrl、Alt 或 Super 的组合，且不要只用 Ctrl 加字母。");
    if (sequence.count() != 1)
        return refusal;
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & ~Qt::KeypadModifier;
    const Qt::Key key = combination.key();
    const bool modifierKeyAlone = key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift
        || key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr
        || key == Qt::Key_unknown || key == 0;
    if (modifierKeyAlone)
        return refusal;
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return refusal;
    if (modifiers == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z)
        return refusal;
    return std::nullopt;
}
