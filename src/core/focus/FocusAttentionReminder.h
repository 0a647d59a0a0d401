#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// A reminder for the top panel: entertainment has held the screen during a focus session.
struct FocusAttentionReminder {
    QUuid id;
    QUuid focusSessionID;
    QString itemKey; // "bundle:<id>" or "app:<name>", the unit the user can ignore
    QString itemName;
    std::optional<QString> detail;

    friend bool operator==(const FocusAttentionReminder&, const FocusAttentionReminder&) = default;
};

// The user's answer to a reminder.
struct FocusAttentionReminderResolution {
    enum class Action { endFocus, ignoreItem, thanked };
    FocusAttentionReminder reminder;
    Action action = Action::thanked;

    friend bool operator==(const FocusAttentionReminderResolution&, const FocusAttentionReminderResolution&)
        = default;
};
