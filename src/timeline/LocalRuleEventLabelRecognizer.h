#pragma once

#include "core/IdentifierSource.h"
#include "core/recognition/EventLabelRecognitionRule.h"
#include "timeline/EventLabelRecognizing.h"
#include "timeline/UnitPairTable.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

// Recognition by rules: every rule that matches the event adds its distribution, weighted
// by confidence, by how specific its kind of evidence is and by its support. Decided
// before any combination: a system state explains the event outright, a personal app or
// bundle rule overrides everything, an event in a time tracker stays unresolved, and app
// or bundle rules of broad containers (browsers, terminals) are reported but do not count.
//
// Immutable after construction; a change of rules builds a new recognizer. The identifier
// source only names the fallback project and label projects that have no fixed identifier.
class LocalRuleEventLabelRecognizer final : public EventLabelRecognizing {
public:
    // The normalised texts of one event that rules are matched against; empty when absent.
    struct ActivitySignal {
        QString application; // trimmed, lower case
        QString bundle; // trimmed, lower case
        QString windowTitle; // lower case only
        QString domain; // host of the URL, lower case
        QString browserTitle; // lower case only

        static ActivitySignal of(const CapturedActivityEvent& event);
        friend bool operator==(const ActivitySignal&, const ActivitySignal&) = default;
    };

    struct RuleMatch {
        const EventLabelRecognitionRule* rule = nullptr; // owned by the recognizer
        std::vector<EventLabelRecognitionEvidenceKind> matchedEvidence;
        bool isSuppressed = false;
    };

    // Keeps enabled rules with an id and a distribution, sorted by id (stable).
    explicit LocalRuleEventLabelRecognizer(
        std::vector<EventLabelRecognitionRule> rules, IdentifierSource newIdentifier = randomIdentifier);

    const std::vector<EventLabelRecognitionRule>& rules() const { return m_rules; }

    // Asks every rule in turn: the plain form, which recognizeAll is held to in the tests.
    EventLabelRecognition recognize(
        const CapturedActivityEvent& event, const std::vector<Theme>& themes) const override;
    // The same results as recognize() for each event in turn, the fresh identifiers drawn in
    // the same order; each distinct signal is matched once, and kept for later calls with the
    // same fallback project (a copy of the recognizer starts with none kept).
    std::vector<EventLabelRecognition> recognizeAll(const std::vector<const CapturedActivityEvent*>& events,
        const std::vector<Theme>& themes,
        RecognitionDiagnostics diagnostics = RecognitionDiagnostics::kept) const override;
    // The same, an event alike to an earlier one taking that one's result without a look-up.
    std::vector<EventLabelRecognition> recognizeAlike(const std::vector<const CapturedActivityEvent*>& events,
        const std::vector<std::uint32_t>& firstAlike, const std::vector<Theme>& themes,
        RecognitionDiagnostics diagnostics = RecognitionDiagnostics::kept) const override;
    // The same; a result is repeatable unless it draws a fresh identifier.
    std::vector<EventLabelRecognition> recognizeAlikeTellingRepeatable(
        const std::vector<const CapturedActivityEvent*>& events, const std::vector<std::uint32_t>& firstAlike,
        const std::vector<Theme>& themes, RecognitionDiagnostics diagnostics,
        std::vector<char>& repeatable) const override;

    static std::optional<EventLabelSystemFact> systemFact(const CapturedActivityEvent& event);
    // The same for an event whose application is known to be a login surface or not.
    static std::optional<EventLabelSystemFact> systemFact(CapturedActivityEventType type, bool loginSessionSurface);
    static bool isLoginSessionSurface(const CapturedActivityEvent& event);
    static std::optional<RuleMatch> match(
        const EventLabelRecognitionRule& rule, const ActivitySignal& signal);
    static bool matchesDomain(const QString& domain, const QStringList& patterns);
    static std::optional<RuleMatch> preferredPersonalOverride(const std::vector<RuleMatch>& matches);
    static EventLabelBelief combinedBelief(const std::vector<RuleMatch>& matches);
    // The first selectable label with the highest probability; unclear when none is positive.
    static TimeBlockLabel chosenLabel(const EventLabelBelief& belief);
    EventLabelRecognitionCompatibility compatibility(TimeBlockLabel label) const;

private:
    // What recognition reads of an event's application, worked out once per application name
    // and bundle identifier.
    struct ApplicationView {
        QString application; // as in ActivitySignal
        QString bundle;
        bool isTimeAwareness = false;
        bool isContextClassified = false;
        bool isLoginSessionSurface = false;

        static ApplicationView of(const CapturedActivityEvent& event);
    };
    struct Decision; // what the rules say about one signal, before any project is attached
    struct Seen; // a kept result
    // recognizeAll, or recognizeAlike when `firstAlike` is given.
    std::vector<EventLabelRecognition> recognizeEach(const std::vector<const CapturedActivityEvent*>& events,
        const std::vector<std::uint32_t>* firstAlike, const std::vector<Theme>& themes,
        RecognitionDiagnostics diagnostics, std::vector<char>* repeatable = nullptr) const;
    void append(std::vector<EventLabelRecognition>& result, const Seen& entry, RecognitionDiagnostics diagnostics) const;
    // Asks every rule in turn.
    Decision decide(const ActivitySignal& signal, const CapturedActivityEvent& event) const;
    // The rules that match, in rule order, as `match` finds them rule by rule; looked up in
    // tables built at construction instead.
    std::vector<RuleMatch> matchesOf(const ActivitySignal& signal, bool contextClassified) const;
    // What decide makes of the rules that match an event that is no system state.
    static Decision decideMatches(std::vector<RuleMatch> matches, bool isTimeAwareness);
    // Asks `newIdentifier` at most once, for a project that has no identifier of its own.
    static EventLabelRecognition finish(const Decision& decision, const CapturedActivityEvent& event,
        const std::optional<Theme>& givenFallback, const IdentifierSource& newIdentifier);
    static EventLabelRecognitionCompatibility compatibility(TimeBlockLabel label, const IdentifierSource& newIdentifier);
    // The first theme named "未归类", if the themes hold one.
    static std::optional<Theme> givenFallbackTheme(const std::vector<Theme>& themes);
    static Theme fallbackTheme(const std::optional<Theme>& given, const IdentifierSource& newIdentifier);

    std::vector<EventLabelRecognitionRule> m_rules;
    IdentifierSource m_newIdentifier;

    // Pattern to the indexes of the rules (ascending) of one matcher kind that list it; a
    // domain pattern without its "www.".
    QHash<QString, std::vector<int>> m_appRules;
    QHash<QString, std::vector<int>> m_bundleRules;
    QHash<QString, std::vector<int>> m_domainRules;
    // The distinct title patterns, each with the key of its first two code units, and per
    // title rule the patterns it lists.
    struct TitlePattern {
        QString text;
        int pairKey = -1; // -1 for a pattern shorter than two code units
    };
    std::vector<TitlePattern> m_titlePatterns;
    std::vector<std::pair<int, std::vector<int>>> m_titleRules;
    // Per distinct title pattern, the indexes of the rules (ascending) that list it.
    std::vector<std::vector<int>> m_titleRulesOfPattern;
    // The patterns by the key of their first pair (sorted by key), the keys present, and the
    // patterns shorter than two units, so a title is read once for all patterns.
    std::vector<std::pair<int, int>> m_titlePatternsByKey;
    // Where each key's patterns start in m_titlePatternsByKey, and one past the last key's end.
    std::vector<int> m_titleKeyStarts;
    UnitPairTable m_titlePatternKeys;
    std::vector<int> m_shortTitlePatterns;

    // The results recognizeAll keeps between calls; its own lock, so a shared recognizer
    // stays safe to call from any thread.
    struct Memo;
    class MemoHolder {
    public:
        MemoHolder();
        MemoHolder(const MemoHolder&);
        MemoHolder& operator=(const MemoHolder&);
        ~MemoHolder();
        Memo& operator*() const { return *m_memo; }

    private:
        std::unique_ptr<Memo> m_memo;
    };
    MemoHolder m_memo;
};
