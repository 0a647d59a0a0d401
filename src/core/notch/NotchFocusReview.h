#pragma once

#include "core/ActivityEvent.h"
#include "core/FocusSession.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"

#include <QString>

#include <optional>
#include <vector>

struct NotchFocusActivityItem {
    QString name;
    std::optional<QString> bundleID;
    double duration = 0;
    QString id() const { return bundleID ? *bundleID : name; }
    friend bool operator==(const NotchFocusActivityItem&, const NotchFocusActivityItem&) = default;
};

// The review of a finished focus session: effective time, the session's intention (else the
// dominant block's edited title), the dominant block's project, and the applications that
// filled it, largest first.
struct NotchFocusReviewProjection {
    double duration = 0;
    QString durationText;
    std::optional<QString> intention;
    std::optional<Theme> project;
    std::vector<NotchFocusActivityItem> activities;
    friend bool operator==(const NotchFocusReviewProjection&, const NotchFocusReviewProjection&) = default;

    static NotchFocusReviewProjection make(const FocusSession& session, const std::vector<TimeBlock>& blocks,
        const std::vector<ActivityEvent>& activityEvents, int limit);
    // "mm:ss" below an hour, else "h:mm:ss".
    static QString clockText(double seconds);
};
