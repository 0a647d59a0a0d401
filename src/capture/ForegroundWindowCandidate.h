#pragma once

#include "capture/WindowListEntry.h"

#include <QtGlobal>

#include <optional>

// One usable entry of the window list.
struct ForegroundWindowCandidate {
    quint32 windowID = 0;
    qint64 ownerPID = 0;
    qint64 layer = 0;
    double width = 0;
    double height = 0;

    // None when any field is missing.
    static std::optional<ForegroundWindowCandidate> fromEntry(const WindowListEntry& entry);

    friend bool operator==(const ForegroundWindowCandidate&, const ForegroundWindowCandidate&) = default;
};
