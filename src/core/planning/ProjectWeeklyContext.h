#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

// How a weekly goal's minutes are meant.
enum class WeeklyTimeReferenceKind { desired, maximum };

template <>
struct Json::EnumNames<WeeklyTimeReferenceKind> {
    static constexpr std::array entries { std::pair { WeeklyTimeReferenceKind::desired, "desired" },
        std::pair { WeeklyTimeReferenceKind::maximum, "maximum" } };
};

// The goal composer's label: "希望投入" or "最多投入" ("无" stands for no kind).
inline QString composerLabel(WeeklyTimeReferenceKind kind)
{
    return kind == WeeklyTimeReferenceKind::desired ? QStringLiteral("希望投入") : QStringLiteral("最多投入");
}

// One project's plan for one week; a week holds at most one per project.
struct ProjectWeeklyContext {
    QString localWeekStartKey;
    QUuid projectID;
    std::optional<QString> goalText;
    std::optional<WeeklyTimeReferenceKind> timeReferenceKind;
    std::optional<std::int64_t> durationMinutes; // present exactly when a kind is, once normalized
    std::int64_t order = 0;
    bool isInDirection = false;
    QDateTime updatedAt;

    static constexpr std::int64_t defaultDurationMinutes = 60;
    static constexpr std::int64_t minimumDurationMinutes = 30;
    static constexpr std::int64_t maximumDurationMinutes = 10080; // seven days

    const QUuid& id() const { return projectID; }

    // Goal trimmed (blank becomes absent), order at least 0, and minutes only with a kind:
    // 60 when missing, then limited to 30...10080. `updatedAt` is left alone.
    ProjectWeeklyContext normalized() const;
    static std::optional<QString> trimmedOrNil(const std::optional<QString>& text);

    friend bool operator==(const ProjectWeeklyContext&, const ProjectWeeklyContext&) = default;

    QJsonObject toJson() const;
    static ProjectWeeklyContext fromJson(const Json::Reader& reader);
};
