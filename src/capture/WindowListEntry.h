#pragma once

#include <QtGlobal>

#include <optional>

// One entry of the window system's list of on-screen client windows, front to back, as
// far as it could be read: a window that vanished mid-read leaves fields absent.
struct WindowListEntry {
    std::optional<quint32> windowID;
    std::optional<qint64> ownerPID;
    std::optional<qint64> layer; // 0 for ordinary application windows
    std::optional<double> width;
    std::optional<double> height;

    friend bool operator==(const WindowListEntry&, const WindowListEntry&) = default;
};
