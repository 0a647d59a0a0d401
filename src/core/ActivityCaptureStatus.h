#pragma once

#include "core/Json.h"
#include "core/capture/CaptureSessionProblem.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Whether the last sample could read everything it tried to; stored by case name.
enum class ActivityCaptureAccess { unknown, available, limited };

template <>
struct Json::EnumNames<ActivityCaptureAccess> {
    static constexpr std::array entries {
        std::pair { ActivityCaptureAccess::unknown, "unknown" },
        std::pair { ActivityCaptureAccess::available, "available" },
        std::pair { ActivityCaptureAccess::limited, "limited" },
    };
};

// How capture is doing, as reported after every sample. No JSON form: it is never stored.
struct ActivityCaptureStatus {
    bool isRunning = false;
    ActivityCaptureAccess access = ActivityCaptureAccess::unknown;
    std::optional<QDateTime> lastCapturedAt; // moves backwards only with a clock set back
    std::optional<QString> lastError; // absent while storing events succeeds
    std::optional<QString> notice; // what the last sample could not see, though nothing needs granting
    std::optional<CaptureSessionProblem> sessionProblem; // why the session cannot be sampled, while it cannot
    // What became of the database file this run (replaced while open, its copy's name): said
    // until the next start, since it names a file the user may want to look at or delete. After
    // the clock was set back, also the stretch where new events land on stored ones.
    std::optional<QString> storageNotice;

    friend bool operator==(const ActivityCaptureStatus&, const ActivityCaptureStatus&) = default;

    // The one-line state of the records screen: a storage error wins over everything.
    QString displayText() const;
};
