#pragma once

#include "core/recognition/EventLabelRecognitionRule.h"

#include <optional>

// The key under which an application's personal category is kept: its bundle identifier
// (on Linux its window class), else its name; normalised.
struct AppCategoryIdentity {
    EventLabelRecognitionRuleMatchKind kind = EventLabelRecognitionRuleMatchKind::app;
    QString value;

    friend bool operator==(const AppCategoryIdentity&, const AppCategoryIdentity&) = default;

    // Trimmed and lower case; none when absent or empty after that.
    static std::optional<QString> normalizedValue(const std::optional<QString>& text);
    static std::optional<AppCategoryIdentity> preferred(
        const std::optional<QString>& appName, const std::optional<QString>& bundleID);

    // "personal.app-category." + a name-based identifier of kind and value, the same on
    // every run and machine.
    QString personalRuleID() const;
    // The personal rule that gives this application `label`; none for a label the user
    // cannot pick.
    std::optional<EventLabelRecognitionRule> personalRule(TimeBlockLabel label) const;
};
