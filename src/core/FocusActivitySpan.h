#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One normalised piece of the day's activity, as focus projection and break detection
// see it.
struct FocusActivitySpan {
    QUuid id;
    QUuid sourceEventID; // the captured activity event it comes from
    QDateTime startedAt;
    QDateTime endedAt;
    std::optional<QUuid> labelID; // direction label of the activity
    std::optional<QString> appName;
    std::optional<QString> domain;
    bool isIdle = false;
    bool isBreakEligibleIdle = false; // may count toward an automatic break

    friend bool operator==(const FocusActivitySpan&, const FocusActivitySpan&) = default;
};
