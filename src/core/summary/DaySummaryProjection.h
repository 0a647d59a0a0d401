#pragma once

#include <QString>

#include <vector>

// The day overview at a moment: recorded and pending time, time per project and the top
// applications and sites.
struct DaySummaryProjection {
    struct Item {
        QString id;
        QString title;
        double seconds = 0;
        QString colorToken;

        friend bool operator==(const Item&, const Item&) = default;
    };

    double recordedSeconds = 0;
    double pendingSeconds = 0;
    int pendingCount = 0;
    std::vector<Item> projects; // with an unassigned bucket
    std::vector<Item> evidence;

    static DaySummaryProjection empty() { return {}; }

    friend bool operator==(const DaySummaryProjection&, const DaySummaryProjection&) = default;
};
