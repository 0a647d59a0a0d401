#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// A block spent on a project, as the project detail lists it.
struct ProjectRecentTimeBlock {
    QUuid id;
    QDateTime startAt; // or the start of its part inside the current week
    QDateTime endAt; // never later than the time of loading
    QString title;
    double allocationFraction = 1.0; // the project's share, 0...1

    friend bool operator==(const ProjectRecentTimeBlock&, const ProjectRecentTimeBlock&) = default;
};
