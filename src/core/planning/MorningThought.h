#pragma once

#include <QDateTime>
#include <QString>

// The morning clear-thoughts note of one day.
struct MorningThought {
    QString localDateKey;
    QString text; // saved trimmed; a blank save deletes it
    QDateTime updatedAt;

    friend bool operator==(const MorningThought&, const MorningThought&) = default;
};
