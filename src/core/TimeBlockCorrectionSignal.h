#pragma once

#include "core/TimeBlockLabel.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// What the user did to a block; stored by case name.
enum class TimeBlockCorrectionKind {
    rename,
    split,
    merge,
    keepSeparate,
    confirm,
    skip,
    idleFill,
    labelChange,
    directionChange,
};

template <>
struct Json::EnumNames<TimeBlockCorrectionKind> {
    static constexpr std::array entries {
        std::pair { TimeBlockCorrectionKind::rename, "rename" },
        std::pair { TimeBlockCorrectionKind::split, "split" },
        std::pair { TimeBlockCorrectionKind::merge, "merge" },
        std::pair { TimeBlockCorrectionKind::keepSeparate, "keepSeparate" },
        std::pair { TimeBlockCorrectionKind::confirm, "confirm" },
        std::pair { TimeBlockCorrectionKind::skip, "skip" },
        std::pair { TimeBlockCorrectionKind::idleFill, "idleFill" },
        std::pair { TimeBlockCorrectionKind::labelChange, "labelChange" },
        std::pair { TimeBlockCorrectionKind::directionChange, "directionChange" },
    };
};

// The title of the user-correction evidence line that records this kind ("改名", "补录 idle", ...).
QString correctionTitle(TimeBlockCorrectionKind kind);
// The kind whose correction title equals `title` exactly (no trimming, case-sensitive).
std::optional<TimeBlockCorrectionKind> correctionKindFromTitle(const QString& title);

// One correction the user made to a block, as read back from its user-correction evidence.
struct TimeBlockCorrectionSignal {
    QUuid id;
    QDateTime happenedAt;
    QUuid blockId;
    TimeBlockCorrectionKind kind = TimeBlockCorrectionKind::confirm;
    QString blockTitle;
    std::optional<QString> beforeValue;
    std::optional<QString> afterValue;
    std::optional<QString> themeName;
    std::optional<TimeBlockLabel> label;
    QDateTime startAt;
    std::optional<QDateTime> endAt;

    friend bool operator==(const TimeBlockCorrectionSignal&, const TimeBlockCorrectionSignal&) = default;

    QJsonObject toJson() const;
    static TimeBlockCorrectionSignal fromJson(const Json::Reader& r);
};
