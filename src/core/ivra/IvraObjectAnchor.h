#pragma once

#include "core/Json.h"

#include <QJsonObject>
#include <QUuid>

enum class IvraObjectKind { timeBlock, todo };

template <>
struct Json::EnumNames<IvraObjectKind> {
    static constexpr std::array entries { std::pair { IvraObjectKind::timeBlock, "timeBlock" },
        std::pair { IvraObjectKind::todo, "todo" } };
};

// One local object a conversation can be about.
struct IvraObjectAnchor {
    IvraObjectKind kind = IvraObjectKind::timeBlock;
    QUuid id;

    friend bool operator==(const IvraObjectAnchor&, const IvraObjectAnchor&) = default;

    QJsonObject toJson() const { return Json::Writer().set("kind", kind).set("id", id); }
    static IvraObjectAnchor fromJson(const Json::Reader& r)
    {
        return { r.required<IvraObjectKind>("kind"), r.required<QUuid>("id") };
    }
};
