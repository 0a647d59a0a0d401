#pragma once

#include "core/Theme.h"
#include "core/planning/ProjectLifecycleStatus.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// A project of the catalog: a project row that belongs to a direction.
struct ProjectCatalogRecord {
    QUuid id;
    QString name;
    ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
    ProjectLifecycleStatus status = ProjectLifecycleStatus::ongoing;
    // The latest end (else update, else start) of a non-skipped block carrying the project
    // as primary or secondary project.
    std::optional<QDateTime> lastActivityAt;

    // A stored token that names no colour reads as unconfirmed.
    static ThemeColorToken storedColorToken(const QString& stored);

    friend bool operator==(const ProjectCatalogRecord&, const ProjectCatalogRecord&) = default;
};

inline ThemeColorToken ProjectCatalogRecord::storedColorToken(const QString& stored)
{
    return Json::enumFromName<ThemeColorToken>(stored).value_or(ThemeColorToken::unconfirmed);
}
