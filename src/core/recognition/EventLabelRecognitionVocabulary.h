#pragma once

#include "core/Json.h"

#include <vector>

// The small vocabularies of event recognition, each stored by its case name.

// What a rule's patterns are compared with.
enum class EventLabelRecognitionRuleMatchKind { app, bundle, domain, title };

// Who asserted a rule. Nothing creates boundedAI rules; stored ones still load and rank
// between the other two.
enum class EventLabelRecognitionRuleSource { systemDefault, personalMemory, boundedAI };

// Where one contribution to a belief came from.
enum class EventLabelRecognitionSource { localRule, themeContext, systemFact, selfObservation, unresolved };

// How specific the evidence behind a contribution or a rule is.
enum class EventLabelRecognitionSpecificity {
    unresolved,
    app,
    bundle,
    themeContext,
    domain,
    title,
    combined,
    systemFact
};

// Which part of an event supported a match.
enum class EventLabelRecognitionEvidenceKind {
    app,
    bundle,
    windowTitle,
    browserTitle,
    domain,
    themeContext,
    systemFact
};

enum class EventLabelRecognitionRuleDecision { contributed, suppressed };

// A broad container (a browser, a terminal) says nothing by itself; its content decides.
enum class EventLabelRecognitionRuleSuppressionReason { broadContainerAppOrBundle };

// A system state that explains an event instead of user activity.
enum class EventLabelSystemFact { idle, sleep, lockScreen, loginWindow };

template <> struct Json::EnumNames<EventLabelRecognitionRuleMatchKind> {
    static constexpr std::array entries {
        std::pair { EventLabelRecognitionRuleMatchKind::app, "app" },
        std::pair { EventLabelRecognitionRuleMatchKind::bundle, "bundle" },
        std::pair { EventLabelRecognitionRuleMatchKind::domain, "domain" },
        std::pair { EventLabelRecognitionRuleMatchKind::title, "title" },
    };
};

template <> struct Json::EnumNames<EventLabelRecognitionRuleSource> {
    static constexpr std::array entries {
        std::pair { EventLabelRecognitionRuleSource::systemDefault, "systemDefault" },
        std::pair { EventLabelRecognitionRuleSource::personalMemory, "personalMemory" },
        std::pair { EventLabelRecognitionRuleSource::boundedAI, "boundedAI" },
    };
};

template <> struct Json::EnumNames<EventLabelRecognitionSource> {
    static constexpr std::array entries {
        std::pair { EventLabelRecognitionSource::localRule, "localRule" },
        std::pair { EventLabelRecognitionSource::themeContext, "themeContext" },
        std::pair { EventLabelRecognitionSource::systemFact, "systemFact" },
        std::pair { EventLabelRecognitionSource::selfObservation, "selfObservation" },
        std::pair { EventLabelRecognitionSource::unresolved, "unresolved" },
    };
};

template <> struct Json::EnumNames<EventLabelRecognitionSpecificity> {
    static constexpr std::array entries {
        std::pair { EventLabelRecognitionSpecificity::unresolved, "unresolved" },
        std::pair { EventLabelRecognitionSpecificity::app, "app" },
        std::pair { EventLabelRecognitionSpecificity::bundle, "bundle" },
        std::pair { EventLabelRecognitionSpecificity::themeContext, "themeContext" },
        std::pair { EventLabelRecognitionSpecificity::domain, "domain" },
        std::pair { EventLabelRecognitionSpecificity::title, "title" },
        std::pair { EventLabelRecognitionSpecificity::combined, "combined" },
        std::pair { EventLabelRecognitionSpecificity::systemFact, "systemFact" },
    };
};

template <> struct Json::EnumNames<EventLabelRecognitionEvidenceKind> {
    static constexpr std::array entries {
        std::pair { EventLabelRecognitionEvidenceKind::app, "app" },
        std::pair { EventLabelRecognitionEvidenceKind::bundle, "bundle" },
        std::pair { EventLabelRecognitionEvidenceKind::windowTitle, "windowTitle" },
        std::pair { EventLabelRecognitionEvidenceKind::browserTitle, "browserTitle" },
        std::pair { EventLabelRecognitionEvidenceKind::domain, "domain" },
        std::pair { EventLabelRecognitionEvidenceKind::themeContext, "themeContext" },
        std::pair { EventLabelRecognitionEvidenceKind::systemFact, "systemFact" },
    };
};

template <> struct Json::EnumNames<EventLabelRecognitionRuleDecision> {
    static constexpr std::array entries {
        std::pair { EventLabelRecognitionRuleDecision::contributed, "contributed" },
        std::pair { EventLabelRecognitionRuleDecision::suppressed, "suppressed" },
    };
};

template <> struct Json::EnumNames<EventLabelRecognitionRuleSuppressionReason> {
    static constexpr std::array entries {
        std::pair { EventLabelRecognitionRuleSuppressionReason::broadContainerAppOrBundle,
            "broadContainerAppOrBundle" },
    };
};

template <> struct Json::EnumNames<EventLabelSystemFact> {
    static constexpr std::array entries {
        std::pair { EventLabelSystemFact::idle, "idle" },
        std::pair { EventLabelSystemFact::sleep, "sleep" },
        std::pair { EventLabelSystemFact::lockScreen, "lockScreen" },
        std::pair { EventLabelSystemFact::loginWindow, "loginWindow" },
    };
};

// The specificity a rule of this kind has.
EventLabelRecognitionSpecificity specificityOf(EventLabelRecognitionRuleMatchKind kind);

// The specificity of a contribution: system facts first, then several kinds of evidence
// count as combined, one kind as itself, none as unresolved.
EventLabelRecognitionSpecificity specificityOf(
    EventLabelRecognitionSource source, const std::vector<EventLabelRecognitionEvidenceKind>& evidence);
