#pragma once

#include <QString>
#include <QUuid>

// A project detail that failed to load, with the failure's English description.
struct ProjectDetailLoadIssue {
    QUuid projectID;
    QString diagnosticMessage;

    friend bool operator==(const ProjectDetailLoadIssue&, const ProjectDetailLoadIssue&) = default;
};
