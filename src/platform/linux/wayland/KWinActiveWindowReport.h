#pragma once

#include "platform/linux/wayland/WaylandFrontWindow.h"

#include <QString>
#include <QVariantList>

#include <optional>

// The window script's text, with the bus name it calls back written in.
namespace KWinScriptText {

// A connection's unique bus name (":1.42"): only these characters may reach the script.
bool isUniqueBusName(const QString& name);

// The template with its service placeholder replaced; none when `service` is not a unique
// bus name or the template has no placeholder.
std::optional<QString> withService(const QString& scriptTemplate, const QString& service);

// The script that reports the active window, calling back `service`.
std::optional<QString> activeWindowScript(const QString& service);

} // namespace KWinScriptText

// What the window script last reported, from calls that only KWin may make. Every other
// caller is ignored, so no client on the bus can plant a window.
class KWinActiveWindowReceiver {
public:
    static const QString objectPath;
    static const QString interfaceName;

    enum class Outcome {
        accepted,
        ignoredSender, // not the current owner of org.kde.KWin
        malformed, // an unknown method or arguments of the wrong kind
    };

    // The unique name that owns org.kde.KWin now; empty while nobody does.
    void setTrustedSender(const QString& uniqueName);
    const QString& trustedSender() const { return m_trustedSender; }

    Outcome take(const QString& sender, const QString& member, const QVariantList& arguments);

    // The script is gone or was replaced: nothing is known until it reports again.
    void forget();
    bool hasReport() const { return m_hasReport; }
    // None: no window is active, or the active one is the shell's (panel, desktop, popup).
    const std::optional<WaylandFrontWindow>& frontWindow() const { return m_front; }

    // KWin tells windows of one caption apart with " <2>", " <3>"...; the title is without it.
    static QString withoutDuplicateSuffix(const QString& caption);

private:
    QString m_trustedSender;
    bool m_hasReport = false;
    std::optional<WaylandFrontWindow> m_front;
};
