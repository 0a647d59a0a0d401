#pragma once

#include "core/TimeBlockLabel.h"
#include "core/recognition/AppCategoryIdentity.h"
#include "core/recognition/EventLabelRecognitionRule.h"

#include <optional>
#include <vector>

// The recognition rules of the labeller: the built-in catalog and the user's own
// per-application categories.
class RecognitionRuleRepository {
public:
    virtual ~RecognitionRuleRepository() = default;
    // System and personal rules in identifier order; a writable store first brings the
    // built-in catalog in.
    virtual std::vector<EventLabelRecognitionRule> loadRecognitionRules() = 0;
    // Sets the application's category to `label`, or clears it when there is none.
    virtual void savePersonalAppCategory(const std::optional<TimeBlockLabel>& label, const AppCategoryIdentity& identity)
        = 0;
};
