#pragma once

#include <QString>

// Which surface the window shows, as the companion sees it; carried in every turn.
struct IvraSurfaceContext {
    enum class Kind { zedeRivi, weekPlan, dailyReview, dayPlan, project, focus, records, settings, unsupported };
    Kind kind = Kind::unsupported;
    QString key; // the day key (zedeRivi, dailyReview) or week key (weekPlan)
    bool isFeedback = false; // weekPlan only
    friend bool operator==(const IvraSurfaceContext&, const IvraSurfaceContext&) = default;
};
