#pragma once

#include "core/recognition/AppToolType.h"
#include "core/recognition/EventLabelRecognitionRule.h"

#include <QStringList>

#include <optional>
#include <vector>

// Built-in knowledge about desktop applications: the label an application usually means,
// what kind of tool it is, which applications are broad containers whose content decides
// (browsers, terminals, viewers) and which are time trackers whose events say nothing
// about the work. Applications are known by the names and bundle identifiers of their
// macOS builds and, on Linux, by their process names, X11 WM_CLASS values and .desktop
// ids; the Linux identities are further patterns of the same entries, so the derived
// rules stay the same rules.
namespace EventLabelAppCatalog {

struct Entry {
    QString id;
    TimeBlockLabel label = TimeBlockLabel::unclear;
    QStringList appNames;
    QStringList bundleIDs;
    double confidence = 0;
    AppToolType toolType = AppToolType::unrecognized;
};

// In table order; the names and identifiers as written (macOS ones first).
const std::vector<Entry>& entries();

bool isContextClassified(const std::optional<QString>& appName, const std::optional<QString>& bundleID);
bool isTimeAwareness(const std::optional<QString>& appName, const std::optional<QString>& bundleID);
AppToolType toolType(const std::optional<QString>& appName, const std::optional<QString>& bundleID);

// A systemDefault rule pointing to `label` with probability 1; none without patterns.
std::optional<EventLabelRecognitionRule> makeRule(const QString& id, EventLabelRecognitionRuleMatchKind kind,
    const QStringList& patterns, TimeBlockLabel label, double confidence, std::int64_t catalogVersion);

// One application rule per entry and one bundle rule per entry that lists identifiers.
std::vector<EventLabelRecognitionRule> rules(std::int64_t catalogVersion);

} // namespace EventLabelAppCatalog
