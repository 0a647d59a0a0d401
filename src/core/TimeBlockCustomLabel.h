#pragma once

#include "core/Json.h"

#include <QString>
#include <QUuid>

// A label the user defined for a block; shown instead of the activity label's text when
// its trimmed name is not empty.
struct TimeBlockCustomLabel {
    QUuid id;
    QString name;

    friend bool operator==(const TimeBlockCustomLabel&, const TimeBlockCustomLabel&) = default;

    QJsonObject toJson() const;
    static TimeBlockCustomLabel fromJson(const Json::Reader& r);
};
