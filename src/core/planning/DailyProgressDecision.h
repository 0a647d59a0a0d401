#pragma once

#include "core/Json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// What moved on a closed day: an account in the user's words, an explicit "nothing clearly
// moved", or the question left open.
struct DailyProgressDecision {
    enum class Kind { text, noClearProgress, notProvided };

    Kind kind = Kind::notProvided;
    QString text; // only for `text`

    static DailyProgressDecision makeText(const QString& text) { return { Kind::text, text }; }
    static DailyProgressDecision noClearProgress() { return { Kind::noClearProgress, {} }; }
    static DailyProgressDecision notProvided() { return { Kind::notProvided, {} }; }

    // The three columns of a review row: kind "text" or "no_clear_progress", the trimmed
    // text, and whether the question was answered.
    struct StoredColumns {
        QString kind;
        std::optional<QString> text;
        bool provided = true;
        friend bool operator==(const StoredColumns&, const StoredColumns&) = default;
    };
    StoredColumns storedColumns() const;
    // None for a combination that names no decision (kind "text" without text, an unknown kind).
    static std::optional<DailyProgressDecision> fromStoredColumns(
        const QString& kind, const std::optional<QString>& text, bool provided);

    friend bool operator==(const DailyProgressDecision&, const DailyProgressDecision&) = default;

    // {"text": {"_0": "..."}}, {"noClearProgress": {}} or {"notProvided": {}}.
    QJsonObject toJson() const;
    static DailyProgressDecision fromJson(const Json::Reader& reader);
};
