#pragma once

#include "core/ShellSection.h"
#include "core/ivra/IvraInvitationReceipt.h"
#include "core/ivra/IvraSurfaceContext.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

// The companion runtime learns the application's situation only through these events,
// which the shell alone sends for its window.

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
        bool isLateHours = false;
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
        DailyReviewReportReady, WeeklyFeedbackAvailability, CurrentInvitationAction, DismissCurrent, Recall>
        value;
    friend bool operator==(const IvraRuntimeEvent&, const IvraRuntimeEvent&) = default;
};

// The window's companion runtime as the shell sees it: one event at a time, on the main
// thread, each reduced before the next.
class IvraRuntime {
public:
    virtual ~IvraRuntime() = default;
    virtual void send(const IvraRuntimeEvent& event) = 0;
};

// The runtime of a window without a companion: it hears every event and does nothing.
class InertIvraRuntime : public IvraRuntime {
public:
    void send(const IvraRuntimeEvent&) override { }
};

// What the shell decides to send. Pure.
namespace IvraHosting {

// The store's state the events are made from.
struct Situation {
    ShellSection section = ShellSection::zedeRivi;
    QString displayedDayKey; // of the time flow's displayed day
    int pendingReviewCount = 0;
    QString weekPlanWeekKey;
    bool weekPlanIsFeedback = false;
    bool weeklyFeedbackReportReady = false;
    bool dailyHandoffComposing = false;
    std::optional<QString> dailyHandoffDraftDayKey; // the close draft's day key, when a draft exists
    bool dailyHandoffReportReady = false;
};

IvraSurfaceContext surfaceContext(const Situation& situation);
// The synchronization events, in the order they are sent.
std::vector<IvraRuntimeEvent> synchronization(const Situation& situation);
// From 18:00 to 02:59 a finished review pass counts as late.
bool isLateHours(int hour);

// Whether a change of the daily report phase from `wasLoading` to `isReady` announces a
// ready report.
bool announcesReportReady(bool wasLoading, bool isReady, bool hasReport, bool hasErrorCategory, bool hasDraft);

} // namespace IvraHosting
