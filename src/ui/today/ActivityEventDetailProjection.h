#pragma once

#include "core/ActivityEvent.h"

#include <QString>

#include <optional>
#include <vector>

// What the activity sheet shows of one stretch: its applications and sites, longest first,
// each with its share of the known application time, and how much of the stretch that
// time covers.
struct ActivityEventDetailProjection {
    struct App {
        ActivityEventApp activity;
        std::optional<double> duration; // the entry's own duration, unchanged
        std::optional<double> share; // 0...1 of the known application time

        QString id() const { return activity.id(); }
        friend bool operator==(const App&, const App&) = default;
    };

    std::vector<App> apps;
    double totalDuration = 1; // at least one second
    double activeDuration = 1;
    double unrecordedDuration = 0;

    explicit ActivityEventDetailProjection(const ActivityEvent& event);

    friend bool operator==(const ActivityEventDetailProjection&, const ActivityEventDetailProjection&) = default;

    // "45s", "2m", "1h", "1h 1m": seconds rounded, then minutes rounded, halves away from zero.
    static QString durationText(double seconds);
    // "34%", or "—" without a share.
    static QString shareText(const std::optional<double>& share);
    // The entry's own duration text, else the formatted duration, else "—".
    static QString durationLabel(const App& app);
    // The first user-perceived character of the trimmed name, "?" for a blank one.
    static QString fallbackLetter(const QString& name);
};
