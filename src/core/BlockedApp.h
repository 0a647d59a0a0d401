#pragma once

#include "core/Json.h"

#include <QString>
#include <QUuid>

// One application a focus session keeps quiet.
struct BlockedApp {
    QUuid id;
    QString glyph; // one-character badge
    QString name;
    QString sub; // what of the application goes quiet
    bool isBlocked = false;

    friend bool operator==(const BlockedApp&, const BlockedApp&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("id", id)
            .set("glyph", glyph)
            .set("name", name)
            .set("sub", sub)
            .set("isBlocked", isBlocked);
    }
    static BlockedApp fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("id"), r.required<QString>("glyph"), r.required<QString>("name"),
            r.required<QString>("sub"), r.required<bool>("isBlocked") };
    }
};
