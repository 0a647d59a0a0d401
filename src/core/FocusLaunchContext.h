#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// What a focus session is started for, handed over by screens that start one for a goal.
struct FocusLaunchContext {
    QString intention; // may be empty
    std::optional<QUuid> projectID;

    friend bool operator==(const FocusLaunchContext&, const FocusLaunchContext&) = default;
};
