#include "core/recognition/EventLabelRecognitionVocabulary.h"

#include <algorithm>

using Evidence = EventLabelRecognitionEvidenceKind;
using Specificity = EventLabelRecognitionSpecificity;

Specificity specificityOf(EventLabelRecognitionRuleMatchKind kind)
{
    switch (kind) {
    case EventLabelRecognitionRuleMatchKind::app:
        return Specificity::app;
    case EventLabelRecognitionRuleMatchKind::bundle:
        return Specificity::bundle;
    case EventLabelRecognitionRuleMatchKind::domain:
        return Specificity::domain;
    case EventLabelRecognitionRuleMatchKind::title:
        break;
    }
    return Specificity::title;
}

Specificity specificityOf(EventLabelRecognitionSource source, const std::vector<Evidence>& evidence)
{
    if (source == EventLabelRecognitionSource::systemFact
        || std::find(evidence.begin(), evidence.end(), Evidence::systemFact) != evidence.end())
        return Specificity::systemFact;
    if (evidence.empty())
        return Specificity::unresolved;
    const bool oneKind
        = std::all_of(evidence.begin(), evidence.end(), [&](Evidence e) { return e == evidence.front(); });
    if (!oneKind)
        return Specificity::combined;
    switch (evidence.front()) {
    case Evidence::windowTitle:
    case Evidence::browserTitle:
        return Specificity::title;
    case Evidence::domain:
        return Specificity::domain;
    case Evidence::themeContext:
        return Specificity::themeContext;
    case Evidence::bundle:
        return Specificity::bundle;
    case Evidence::app:
        return Specificity::app;
    case Evidence::systemFact:
        break;
    }
    return Specificity::systemFact;
}
