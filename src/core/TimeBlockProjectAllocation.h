#pragma once

#include "core/Theme.h"

// A project and its share of a block's time (1.0 is the whole block). Identity in lists is
// the project's id; equality is over the whole project and the fraction.
struct TimeBlockProjectAllocation {
    Theme theme;
    double fraction = 0.0;

    // The allocations of one block never share a project, so the project names one.
    QUuid id() const { return theme.id; }

    friend bool operator==(const TimeBlockProjectAllocation&, const TimeBlockProjectAllocation&) = default;

    QJsonObject toJson() const;
    static TimeBlockProjectAllocation fromJson(const Json::Reader& r);
};
