#pragma once

#include "core/ivra/IvraInvitationReceipt.h"
#include "core/ivra/IvraSurfaceContext.h"

#include <QString>
#include <QUuid>

#include <variant>

// What the companion learns of its window: the shell's situation and actions, and the
// runtime's own news of an answer waiting in a conversation that is not open.
struct IvraRuntimeEvent {
    struct SurfaceChanged {
        IvraSurfaceContext surface;
        friend bool operator==(const SurfaceChanged&, const SurfaceChanged&) = default;
    };
    struct PendingReviewSnapshot {
        QString dayKey;
        int count = 0;
        friend bool operator==(const PendingReviewSnapshot&, const PendingReviewSnapshot&) = default;
    };
    struct PendingReviewCompleted {
        QString dayKey;
        bool isLateHours = false; // 18:00 to 02:59
        friend bool operator==(const PendingReviewCompleted&, const PendingReviewCompleted&) = default;
    };
    struct DailyReviewAvailability {
        QString dayKey;
        bool isAvailable = false;
        friend bool operator==(const DailyReviewAvailability&, const DailyReviewAvailability&) = default;
    };
    struct DailyReviewReportReady {
        QString dayKey;
        friend bool operator==(const DailyReviewReportReady&, const DailyReviewReportReady&) = default;
    };
    struct WeeklyFeedbackAvailability {
        QString weekKey;
        bool isAvailable = false;
        friend bool operator==(const WeeklyFeedbackAvailability&, const WeeklyFeedbackAvailability&) = default;
    };
    struct ExplicitResultReady {
        QUuid sessionID; // the conversation
        QUuid turnID;
        friend bool operator==(const ExplicitResultReady&, const ExplicitResultReady&) = default;
    };
    struct ExplicitResultConsumed {
        QUuid sessionID;
        QUuid turnID;
        friend bool operator==(const ExplicitResultConsumed&, const ExplicitResultConsumed&) = default;
    };
    struct CurrentInvitationAction {
        IvraInvitationReceiptDisposition disposition = IvraInvitationReceiptDisposition::presented;
        friend bool operator==(const CurrentInvitationAction&, const CurrentInvitationAction&) = default;
    };
    struct DismissCurrent {
        friend bool operator==(const DismissCurrent&, const DismissCurrent&) = default;
    };
    struct Recall {
        friend bool operator==(const Recall&, const Recall&) = default;
    };

    std::variant<SurfaceChanged, PendingReviewSnapshot, PendingReviewCompleted, DailyReviewAvailability,
        DailyReviewReportReady, WeeklyFeedbackAvailability, ExplicitResultReady, ExplicitResultConsumed,
        CurrentInvitationAction, DismissCurrent, Recall>
        value;
    friend bool operator==(const IvraRuntimeEvent&, const IvraRuntimeEvent&) = default;
};
