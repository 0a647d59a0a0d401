#pragma once

#include "core/Json.h"
#include "core/SharedStringMap.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <map>
#include <optional>

// What a captured event records; stored by case name.
enum class CapturedActivityEventType { appActive, urlActive, idle, sleep, lockScreen };

template <>
struct Json::EnumNames<CapturedActivityEventType> {
    static constexpr std::array entries {
        std::pair { CapturedActivityEventType::appActive, "appActive" },
        std::pair { CapturedActivityEventType::urlActive, "urlActive" },
        std::pair { CapturedActivityEventType::idle, "idle" },
        std::pair { CapturedActivityEventType::sleep, "sleep" },
        std::pair { CapturedActivityEventType::lockScreen, "lockScreen" },
    };
};

// Metadata reads and writes as the map it holds.
template <>
struct Json::Codec<SharedStringMap> {
    static QJsonValue encode(const SharedStringMap& v) { return Codec<SharedStringMap::Map>::encode(v.map()); }
    static SharedStringMap decode(const QJsonValue& v, const QString& path)
    {
        return Codec<SharedStringMap::Map>::decode(v, path);
    }
};

// One captured stretch of activity: which application, window, browser domain or idle
// period held the user's attention. Identity in lists is `id`; equality is over every
// field, metadata included.
struct CapturedActivityEvent {
    QUuid id;
    CapturedActivityEventType eventType = CapturedActivityEventType::appActive;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt; // absent while the activity goes on
    std::optional<QString> appName; // for an idle event, capture's fixed label
    std::optional<QString> bundleId;
    std::optional<QString> windowTitle;
    std::optional<QUrl> url; // scheme and host only; capture never keeps a path or query
    std::optional<QString> browserTitle;
    std::optional<double> idleSeconds;
    // Provenance written by capture and pairs merged in later; never absent, maybe empty.
    // Copies of an event share it until one of them changes it.
    SharedStringMap metadata;

    friend bool operator==(const CapturedActivityEvent&, const CapturedActivityEvent&) = default;

    QJsonObject toJson() const;
    static CapturedActivityEvent fromJson(const Json::Reader& r);
};
