#pragma once

#include "core/visual/VisualIdentityEvidence.h"

#include <QDateTime>
#include <QtGlobal>

#include <map>
#include <optional>

// At most one analysis of a window within a minimum interval.
struct VisualContextCooldown {
    double interval = 30; // seconds, when a claim names none
    std::map<quint32, QDateTime> lastClaimedAt; // at most 128 windows

    bool claim(quint32 windowID, const QDateTime& at, std::optional<double> minimumInterval = std::nullopt);
};

// A reading becomes a confirmed identity only when the same window shows it again at least
// 30 s after it was first read; a confirmed identity is then taken at once for 600 s.
//
//   t=0 A (pending)   t=20 A (still pending since 0)   t=30 A (confirmed)   t=300 A (reused)
struct VisualContextAgreement {
    struct Pending {
        VisualIdentityEvidence evidence;
        quint32 windowID = 0;
        QDateTime firstObservedAt;
    };
    struct Confirmed {
        VisualIdentityEvidence evidence;
        QDateTime confirmedAt;
    };

    double requiredInterval = 30;
    double confirmedReuseInterval = 600;
    std::optional<Pending> pending;
    std::map<quint32, Confirmed> confirmedByWindow;

    std::optional<VisualIdentityEvidence> confirm(
        const std::optional<VisualIdentityEvidence>& candidate, quint32 windowID, const QDateTime& at);
};
