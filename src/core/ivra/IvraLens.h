#pragma once

#include "core/ivra/IvraObjectAnchor.h"
#include "core/ivra/IvraSurfaceAnchor.h"

#include <QString>
#include <QUuid>

#include <optional>

// What a conversation is about. Stored as a kind text and an optional anchor text; day
// and week keys are held as given and never checked here.
struct IvraLens {
    enum class Case { surface, today, project, dailyReview, weeklyFeedback, object, free };

    Case lensCase = Case::free;
    IvraSurfaceAnchor surfaceAnchor = IvraSurfaceAnchor::zedeRivi; // only for `surface`
    QString key; // only for `today`, `dailyReview`, `weeklyFeedback`
    QUuid projectID; // only for `project`
    IvraObjectAnchor objectAnchor; // only for `object`

    static IvraLens surface(IvraSurfaceAnchor anchor);
    static IvraLens today(const QString& dayKey);
    static IvraLens project(const QUuid& id);
    static IvraLens dailyReview(const QString& dayKey);
    static IvraLens weeklyFeedback(const QString& weekKey);
    static IvraLens object(const IvraObjectAnchor& anchor);
    static IvraLens free() { return {}; }

    // "surface", "today", "project", "dailyReview", "weeklyFeedback", "object" or "free".
    QString kind() const;
    // The anchor's name, the key as held, the project's UUID text, "<object kind>:<UUID>",
    // or none for `free`.
    std::optional<QString> anchorKey() const;
    // The lens a stored pair names, or none; texts are compared exactly.
    static std::optional<IvraLens> decode(const QString& kind, const std::optional<QString>& anchorKey);

    friend bool operator==(const IvraLens&, const IvraLens&) = default;
};
