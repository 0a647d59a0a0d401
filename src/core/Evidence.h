#pragma once

#include "core/Json.h"

#include <QString>
#include <QUuid>

#include <optional>

// What an evidence line is about; stored by case name.
enum class EvidenceKind {
    app,
    visualIdentity,
    visualTopic,
    windowTitle,
    url,
    browserTitle,
    idle,
    switchFrequency,
    userCorrection, // title is a correction title, see TimeBlockCorrectionKind
    declaredFocusContext,
    systemSuggestion,
};

template <>
struct Json::EnumNames<EvidenceKind> {
    static constexpr std::array entries {
        std::pair { EvidenceKind::app, "app" },
        std::pair { EvidenceKind::visualIdentity, "visualIdentity" },
        std::pair { EvidenceKind::visualTopic, "visualTopic" },
        std::pair { EvidenceKind::windowTitle, "windowTitle" },
        std::pair { EvidenceKind::url, "url" },
        std::pair { EvidenceKind::browserTitle, "browserTitle" },
        std::pair { EvidenceKind::idle, "idle" },
        std::pair { EvidenceKind::switchFrequency, "switchFrequency" },
        std::pair { EvidenceKind::userCorrection, "userCorrection" },
        std::pair { EvidenceKind::declaredFocusContext, "declaredFocusContext" },
        std::pair { EvidenceKind::systemSuggestion, "systemSuggestion" },
    };
};

// One evidence line of a block, in display order on the block.
struct Evidence {
    QUuid id;
    EvidenceKind kind = EvidenceKind::app;
    QString title;
    std::optional<QString> detail;
    std::optional<double> duration; // seconds

    friend bool operator==(const Evidence&, const Evidence&) = default;

    QJsonObject toJson() const;
    static Evidence fromJson(const Json::Reader& r);
};
