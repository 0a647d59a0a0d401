#pragma once

#include <QString>

#include <optional>

enum class WindowTitleSource {
    coreGraphics, // from the window list
    accessibility, // from the focused-window query
};

struct ResolvedWindowTitle {
    QString title; // trimmed, never empty
    WindowTitleSource source = WindowTitleSource::coreGraphics;

    friend bool operator==(const ResolvedWindowTitle&, const ResolvedWindowTitle&) = default;
};

// The window-list title wins over the focused-window title; blank texts count as none.
namespace WindowTitleResolver {

std::optional<ResolvedWindowTitle> resolve(
    const std::optional<QString>& coreGraphicsTitle, const std::optional<QString>& accessibilityTitle);

} // namespace WindowTitleResolver
