#pragma once

#include "core/recognition/AppCategoryIdentity.h"

#include <map>
#include <optional>
#include <vector>

// The category an application has: a label, whether the user chose it, and whether the
// application is a broad container whose content decides instead.
struct AppCategoryAssignment {
    std::optional<TimeBlockLabel> label;
    bool isPersonal = false;
    bool isContextClassified = false;

    friend bool operator==(const AppCategoryAssignment&, const AppCategoryAssignment&) = default;
};

// Normalised application names and bundle identifiers to their category, built from the
// effective recognition rules. A personal rule always wins; among built-in rules the
// order of the list decides nothing.
struct AppCategoryCatalog {
    std::map<QString, AppCategoryAssignment> appAssignments;
    std::map<QString, AppCategoryAssignment> bundleAssignments;

    AppCategoryCatalog() = default;
    explicit AppCategoryCatalog(const std::vector<EventLabelRecognitionRule>& rules);

    AppCategoryAssignment assignment(
        const std::optional<QString>& appName, const std::optional<QString>& bundleID) const;

    friend bool operator==(const AppCategoryCatalog&, const AppCategoryCatalog&) = default;
};
