#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// One application within a stretch of the activity lane.
struct ActivityEventApp {
    QString name;
    std::optional<QString> bundleId;
    std::optional<QString> durationText; // the application's time in the stretch, as a duration text
    std::optional<double> duration; // the same in seconds

    // Identity in lists: the bundle identifier when known, else the name.
    QString id() const { return bundleId ? *bundleId : name; }

    friend bool operator==(const ActivityEventApp&, const ActivityEventApp&) = default;
};

// One contiguous stretch of captured activity in the lane under the day's blocks. Its
// identifier is derived from the stretch, so rebuilding an unchanged day keeps it.
struct ActivityEvent {
    QUuid id;
    QString appName; // the top applications joined by " · "
    std::vector<ActivityEventApp> apps; // at most twelve, in the producer's order
    QDateTime startAt;
    QDateTime endAt;
    QString durationText;
    bool isIdle = false;

    friend bool operator==(const ActivityEvent&, const ActivityEvent&) = default;
};
