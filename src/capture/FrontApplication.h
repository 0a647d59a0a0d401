#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The application in front, as the window system names it.
struct FrontApplication {
    std::optional<QString> localizedName;
    std::optional<QString> bundleIdentifier;
    std::optional<qint32> processIdentifier;
    std::optional<quint32> focusedWindow;

    friend bool operator==(const FrontApplication&, const FrontApplication&) = default;
};
