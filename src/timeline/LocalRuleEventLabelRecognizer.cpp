#include "timeline/LocalRuleEventLabelRecognizer.h"

#include "core/recognition/EventLabelAppCatalog.h"
#include "timeline/EventTextKey.h"
#include "timeline/TextLowering.h"
#include "timeline/UnitPairTable.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <unordered_map>

using Evidence = EventLabelRecognitionEvidenceKind;
using Kind = EventLabelRecognitionRuleMatchKind;

namespace {

const QString fallbackThemeName = QStringLiteral("未归类");

double kindWeight(Kind kind)
{
    switch (kind) {
    case Kind::app:
        return 1;
    case Kind::bundle:
        return 2;
    case Kind::domain:
        return 3;
    case Kind::title:
        break;
    }
    return 4;
}

double supportFactor(std::int64_t supportCount)
{
    const double bonus = 0.05 * std::log2(static_cast<double>(std::max<std::int64_t>(supportCount, 0)) + 1.0);
    return bonus < 0.25 ? 1.0 + bonus : 1.25;
}

ThemeColorToken colorToken(TimeBlockLabel label)
{
    switch (label) {
    case TimeBlockLabel::coding:
        return ThemeColorToken::focus;
    case TimeBlockLabel::design:
    case TimeBlockLabel::research:
    case TimeBlockLabel::writing:
    case TimeBlockLabel::planning:
    case TimeBlockLabel::marketing:
        return ThemeColorToken::research;
    case TimeBlockLabel::communication:
    case TimeBlockLabel::meeting:
    case TimeBlockLabel::admin:
        return ThemeColorToken::communication;
    case TimeBlockLabel::entertainment:
        return ThemeColorToken::deviate;
    case TimeBlockLabel::personal:
    case TimeBlockLabel::breakTime:
        return ThemeColorToken::rest;
    case TimeBlockLabel::unclear:
        break;
    }
    return ThemeColorToken::unconfirmed;
}

bool containsAny(const QString& text, const QStringList& patterns)
{
    if (text.isEmpty())
        return false;
    return std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) { return text.contains(p); });
}

QString withoutWww(const QString& host)
{
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

EventLabelRecognitionRuleDiagnostic diagnostic(
    const LocalRuleEventLabelRecognizer::RuleMatch& match, bool suppressed)
{
    const auto& rule = *match.rule;
    return { rule.id,
        suppressed ? EventLabelRecognitionRuleDecision::suppressed
                   : EventLabelRecognitionRuleDecision::contributed,
        suppressed ? std::optional(EventLabelRecognitionRuleSuppressionReason::broadContainerAppOrBundle)
                   : std::nullopt,
        match.matchedEvidence, rule.specificity(), rule.source, rule.supportCount, rule.catalogVersion };
}

// Two events look alike to the recognizer when their type and texts are equal (the URL
// whole, so its host too).
struct SignalHash {
    size_t operator()(const CapturedActivityEvent* e) const
    {
        return qHashMulti(EventTextKey::hash(*e), static_cast<int>(e->eventType));
    }
};

struct SameSignal {
    bool operator()(const CapturedActivityEvent* a, const CapturedActivityEvent* b) const
    {
        return a->eventType == b->eventType && EventTextKey::equal(*a, *b);
    }
};

} // namespace

struct LocalRuleEventLabelRecognizer::Decision {
    enum class Outcome { systemFact, ruled, selfObservation, unresolved };
    Outcome outcome = Outcome::unresolved;
    std::optional<EventLabelSystemFact> fact;
    EventLabelBelief belief;
    TimeBlockLabel label = TimeBlockLabel::unclear;
    std::vector<EventLabelRecognitionRuleDiagnostic> diagnostics;
};

namespace {

QString identityOrEmpty(const std::optional<QString>& text) { return text ? normalizedIdentityText(*text) : QString(); }

QString lowerOrEmpty(const std::optional<QString>& text) { return text ? TextLowering::lowered(*text) : QString(); }

QString lowerRememberedOrEmpty(const std::optional<QString>& text)
{
    return text ? TextLowering::loweredRemembered(*text) : QString();
}

QString lowerHost(const CapturedActivityEvent& event)
{
    return event.url ? TextLowering::lowered(event.url->host()) : QString();
}

} // namespace

LocalRuleEventLabelRecognizer::ActivitySignal LocalRuleEventLabelRecognizer::ActivitySignal::of(
    const CapturedActivityEvent& event)
{
    return { identityOrEmpty(event.appName), identityOrEmpty(event.bundleId), lowerOrEmpty(event.windowTitle),
        lowerHost(event), lowerOrEmpty(event.browserTitle) };
}

LocalRuleEventLabelRecognizer::LocalRuleEventLabelRecognizer(
    std::vector<EventLabelRecognitionRule> rules, IdentifierSource newIdentifier)
    : m_newIdentifier(std::move(newIdentifier))
{
    for (auto& rule : rules) {
        if (!rule.id.isEmpty() && rule.isEnabled && !rule.distribution.probabilities.empty())
            m_rules.push_back(std::move(rule));
    }
    std::stable_sort(
        m_rules.begin(), m_rules.end(), [](const auto& a, const auto& b) { return a.id < b.id; });

    QHash<QString, int> titlePatternIndex;
    for (int i = 0; i < static_cast<int>(m_rules.size()); ++i) {
        const auto& matcher = m_rules[static_cast<size_t>(i)].matcher;
        const auto addTo = [i](QHash<QString, std::vector<int>>& table, const QString& pattern) {
            std::vector<int>& indexes = table[pattern];
            if (indexes.empty() || indexes.back() != i)
                indexes.push_back(i);
        };
        switch (matcher.kind) {
        case Kind::app:
            for (const QString& p : matcher.patterns)
                addTo(m_appRules, p);
            break;
        case Kind::bundle:
            for (const QString& p : matcher.patterns)
                addTo(m_bundleRules, p);
            break;
        case Kind::domain:
            for (const QString& p : matcher.patterns)
                addTo(m_domainRules, withoutWww(p));
            break;
        case Kind::title: {
            std::vector<int> patterns;
            for (const QString& p : matcher.patterns) {
                auto found = titlePatternIndex.constFind(p);
                if (found == titlePatternIndex.constEnd()) {
                    found = titlePatternIndex.insert(p, static_cast<int>(m_titlePatterns.size()));
                    m_titlePatterns.push_back({ p, UnitPairTable::keyOf(p) });
                }
                patterns.push_back(*found);
            }
            for (int p : patterns) {
                if (static_cast<size_t>(p) >= m_titleRulesOfPattern.size())
                    m_titleRulesOfPattern.resize(static_cast<size_t>(p) + 1);
                std::vector<int>& listing = m_titleRulesOfPattern[static_cast<size_t>(p)];
                if (listing.empty() || listing.back() != i)
                    listing.push_back(i);
            }
            m_titleRules.emplace_back(i, std::move(patterns));
            break;
        }
        }
    }
    for (int p = 0; p < static_cast<int>(m_titlePatterns.size()); ++p) {
        const int key = m_titlePatterns[static_cast<size_t>(p)].pairKey;
        if (key < 0) {
            m_shortTitlePatterns.push_back(p);
        } else {
            m_titlePatternsByKey.emplace_back(key, p);
            m_titlePatternKeys.add(key);
        }
    }
    std::sort(m_titlePatternsByKey.begin(), m_titlePatternsByKey.end());
    m_titleKeyStarts.assign(UnitPairTable::size + 1, 0);
    for (const auto& [key, pattern] : m_titlePatternsByKey)
        ++m_titleKeyStarts[static_cast<size_t>(key) + 1];
    for (size_t k = 1; k < m_titleKeyStarts.size(); ++k)
        m_titleKeyStarts[k] += m_titleKeyStarts[k - 1];
}

std::vector<LocalRuleEventLabelRecognizer::RuleMatch> LocalRuleEventLabelRecognizer::matchesOf(
    const ActivitySignal& signal, bool contextClassified) const
{
    // (rule index, evidence), gathered kind by kind, then put in rule order. A rule has one
    // kind, so its evidence comes from one place, in the order `match` gives it.
    std::vector<std::pair<int, Evidence>> hits;
    const auto collect = [&hits](const QHash<QString, std::vector<int>>& table, const QString& key, Evidence e) {
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            for (int i : *found)
                hits.emplace_back(i, e);
        }
    };
    if (!signal.application.isEmpty())
        collect(m_appRules, signal.application, Evidence::app);
    if (!signal.bundle.isEmpty())
        collect(m_bundleRules, signal.bundle, Evidence::bundle);
    if (!signal.domain.isEmpty() && !m_domainRules.isEmpty()) {
        // The host itself and every part of it after a dot: exactly the patterns it matches.
        const QString host = withoutWww(signal.domain);
        const size_t first = hits.size();
        collect(m_domainRules, host, Evidence::domain);
        for (qsizetype dot = host.indexOf(QLatin1Char('.')); dot >= 0; dot = host.indexOf(QLatin1Char('.'), dot + 1))
            collect(m_domainRules, host.mid(dot + 1), Evidence::domain);
        std::sort(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end());
        hits.erase(std::unique(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end()), hits.end());
    }
    if (!m_titleRules.empty() && (!signal.windowTitle.isEmpty() || !signal.browserTitle.isEmpty())) {
        // The distinct patterns a title holds, read in one pass; then the rules that list them,
        // each once per title. Hits are put in rule order below, a window title's before a
        // browser title's, as asking each rule in turn gives them.
        std::vector<int> found;
        std::vector<int> rules;
        const auto addHits = [&](const QString& title, Evidence evidence) {
            if (title.isEmpty())
                return; // no pattern is asked for an empty title
            found.clear();
            for (int p : m_shortTitlePatterns) {
                if (title.contains(m_titlePatterns[static_cast<size_t>(p)].text))
                    found.push_back(p);
            }
            // A longer pattern occurs where the title holds its first pair and goes on with it.
            const QStringView view(title);
            const char16_t* units = view.utf16();
            for (qsizetype i = 0; i + 1 < view.size(); ++i) {
                const int key = UnitPairTable::key(units[i], units[i + 1]);
                if (!m_titlePatternKeys.mayHold(key))
                    continue;
                const int from = m_titleKeyStarts[static_cast<size_t>(key)];
                const int to = m_titleKeyStarts[static_cast<size_t>(key) + 1];
                for (int k = from; k < to; ++k) {
                    const int p = m_titlePatternsByKey[static_cast<size_t>(k)].second;
                    // Unit by unit, as startsWith compares.
                    const QString& pattern = m_titlePatterns[static_cast<size_t>(p)].text;
                    if (pattern.size() <= view.size() - i
                        && std::equal(units + i, units + i + pattern.size(), QStringView(pattern).utf16()))
                        found.push_back(p);
                }
            }
            if (found.empty())
                return;
            rules.clear();
            for (int p : found) {
                const auto& listing = m_titleRulesOfPattern[static_cast<size_t>(p)];
                rules.insert(rules.end(), listing.begin(), listing.end());
            }
            std::sort(rules.begin(), rules.end());
            rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
            for (int rule : rules)
                hits.emplace_back(rule, evidence);
        };
        addHits(signal.windowTitle, Evidence::windowTitle);
        addHits(signal.browserTitle, Evidence::browserTitle);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<RuleMatch> matches;
    for (size_t h = 0; h < hits.size();) {
        const int index = hits[h].first;
        const EventLabelRecognitionRule& rule = m_rules[static_cast<size_t>(index)];
        RuleMatch m { &rule, {}, false };
        for (; h < hits.size() && hits[h].first == index; ++h)
            m.matchedEvidence.push_back(hits[h].second);
        if (rule.matcher.kind == Kind::app || rule.matcher.kind == Kind::bundle)
            m.isSuppressed = contextClassified;
        matches.push_back(std::move(m));
    }
    return matches;
}

std::optional<EventLabelSystemFact> LocalRuleEventLabelRecognizer::systemFact(
    const CapturedActivityEvent& event)
{
    return systemFact(event.eventType, isLoginSessionSurface(event));
}

std::optional<EventLabelSystemFact> LocalRuleEventLabelRecognizer::systemFact(
    CapturedActivityEventType type, bool loginSessionSurface)
{
    if (type == CapturedActivityEventType::sleep)
        return EventLabelSystemFact::sleep;
    if (type == CapturedActivityEventType::lockScreen)
        return EventLabelSystemFact::lockScreen;
    if (loginSessionSurface)
        return EventLabelSystemFact::loginWindow;
    if (type == CapturedActivityEventType::idle)
        return EventLabelSystemFact::idle;
    return std::nullopt;
}

bool LocalRuleEventLabelRecognizer::isLoginSessionSurface(const CapturedActivityEvent& event)
{
    if (event.bundleId
        && event.bundleId->compare(QLatin1String("com.apple.loginwindow"), Qt::CaseInsensitive) == 0)
        return true;
    // The screen lockers of Linux desktops, by the window class they show.
    static const QStringList linuxLockers { QStringLiteral("xscreensaver"), QStringLiteral("i3lock"),
        QStringLiteral("light-locker"), QStringLiteral("xsecurelock"), QStringLiteral("slock"),
        QStringLiteral("gnome-screensaver"), QStringLiteral("mate-screensaver"), QStringLiteral("cinnamon-screensaver"),
        QStringLiteral("xfce4-screensaver"), QStringLiteral("kscreenlocker_greet"), QStringLiteral("swaylock") };
    if (event.bundleId && linuxLockers.contains(*event.bundleId, Qt::CaseInsensitive))
        return true;
    return event.appName && event.appName->compare(QLatin1String("loginwindow"), Qt::CaseInsensitive) == 0;
}

std::optional<LocalRuleEventLabelRecognizer::RuleMatch> LocalRuleEventLabelRecognizer::match(
    const EventLabelRecognitionRule& rule, const ActivitySignal& signal)
{
    const QStringList& patterns = rule.matcher.patterns;
    std::vector<Evidence> evidence;
    switch (rule.matcher.kind) {
    case Kind::app:
        if (!signal.application.isEmpty() && patterns.contains(signal.application))
            evidence.push_back(Evidence::app);
        break;
    case Kind::bundle:
        if (!signal.bundle.isEmpty() && patterns.contains(signal.bundle))
            evidence.push_back(Evidence::bundle);
        break;
    case Kind::domain:
        if (matchesDomain(signal.domain, patterns))
            evidence.push_back(Evidence::domain);
        break;
    case Kind::title:
        if (containsAny(signal.windowTitle, patterns))
            evidence.push_back(Evidence::windowTitle);
        if (containsAny(signal.browserTitle, patterns))
            evidence.push_back(Evidence::browserTitle);
        break;
    }
    if (evidence.empty())
        return std::nullopt;
    const bool byApplication = rule.matcher.kind == Kind::app || rule.matcher.kind == Kind::bundle;
    const bool suppressed
        = byApplication && EventLabelAppCatalog::isContextClassified(signal.application, signal.bundle);
    return RuleMatch { &rule, std::move(evidence), suppressed };
}

bool LocalRuleEventLabelRecognizer::matchesDomain(const QString& domain, const QStringList& patterns)
{
    if (domain.isEmpty())
        return false;
    const QString host = withoutWww(domain);
    for (const QString& raw : patterns) {
        const QString pattern = withoutWww(raw);
        if (host == pattern
            || (host.size() > pattern.size() && host.endsWith(pattern)
                && host.at(host.size() - pattern.size() - 1) == QLatin1Char('.')))
            return true;
    }
    return false;
}

std::optional<LocalRuleEventLabelRecognizer::RuleMatch>
LocalRuleEventLabelRecognizer::preferredPersonalOverride(const std::vector<RuleMatch>& matches)
{
    std::optional<RuleMatch> choice;
    for (const RuleMatch& m : matches) {
        const auto kind = m.rule->matcher.kind;
        if (m.rule->source != EventLabelRecognitionRuleSource::personalMemory
            || (kind != Kind::app && kind != Kind::bundle))
            continue;
        if (!choice || (kind == Kind::bundle && choice->rule->matcher.kind == Kind::app)
            || (kind == choice->rule->matcher.kind && m.rule->id < choice->rule->id))
            choice = m;
    }
    return choice;
}

EventLabelBelief LocalRuleEventLabelRecognizer::combinedBelief(const std::vector<RuleMatch>& matches)
{
    LabelProbabilities masses;
    for (const RuleMatch& m : matches) {
        const auto& rule = *m.rule;
        const double weight
            = rule.confidence * kindWeight(rule.matcher.kind) * supportFactor(rule.supportCount);
        for (const auto& [label, p] : rule.distribution.probabilities)
            masses[label] += weight * p;
    }
    std::vector<const RuleMatch*> ordered;
    for (const RuleMatch& m : matches)
        ordered.push_back(&m);
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const auto* a, const auto* b) { return a->rule->id < b->rule->id; });
    std::vector<EventLabelRecognitionProvenance> provenance;
    for (const RuleMatch* m : ordered)
        provenance.push_back(
            EventLabelRecognitionProvenance::make(EventLabelRecognitionSource::localRule, m->rule->id,
                m->matchedEvidence, m->rule->source, m->rule->supportCount, m->rule->catalogVersion));
    return EventLabelBelief::make(masses, 0, std::move(provenance));
}

TimeBlockLabel LocalRuleEventLabelRecognizer::chosenLabel(const EventLabelBelief& belief)
{
    std::optional<TimeBlockLabel> chosen;
    double best = 0;
    for (TimeBlockLabel label : selectableTimeBlockLabels) {
        const double p = belief.probability(label);
        if (p > 0 && (!chosen || p > best)) {
            chosen = label;
            best = p;
        }
    }
    return chosen.value_or(TimeBlockLabel::unclear);
}

EventLabelRecognitionCompatibility LocalRuleEventLabelRecognizer::compatibility(TimeBlockLabel label) const
{
    return compatibility(label, m_newIdentifier);
}

// The source is only asked when the label has no identifier of its own.
EventLabelRecognitionCompatibility LocalRuleEventLabelRecognizer::compatibility(
    TimeBlockLabel label, const IdentifierSource& newIdentifier)
{
    // The label's identifier and name, worked out once per label.
    struct View {
        std::optional<QUuid> id;
        QString name;
    };
    static const std::vector<View> views = [] {
        std::vector<View> all;
        for (int l = 0; l <= static_cast<int>(TimeBlockLabel::unclear); ++l) {
            const auto each = static_cast<TimeBlockLabel>(l);
            all.push_back({ stableDirectionLabelID(each), directionDisplayName(each) });
        }
        return all;
    }();
    const View& view = views.at(static_cast<size_t>(label));
    const QUuid id = view.id ? *view.id : newIdentifier();
    return { Theme { id, view.name, colorToken(label), false }, view.name, label, ConfidenceLevel::medium, false };
}

std::optional<Theme> LocalRuleEventLabelRecognizer::givenFallbackTheme(const std::vector<Theme>& themes)
{
    const auto it = std::find_if(
        themes.begin(), themes.end(), [](const Theme& t) { return t.name == fallbackThemeName; });
    return it != themes.end() ? std::optional(*it) : std::nullopt;
}

Theme LocalRuleEventLabelRecognizer::fallbackTheme(
    const std::optional<Theme>& given, const IdentifierSource& newIdentifier)
{
    if (given)
        return *given;
    return Theme { newIdentifier(), fallbackThemeName, ThemeColorToken::unconfirmed, false };
}

LocalRuleEventLabelRecognizer::ApplicationView LocalRuleEventLabelRecognizer::ApplicationView::of(
    const CapturedActivityEvent& event)
{
    QString application = identityOrEmpty(event.appName);
    QString bundle = identityOrEmpty(event.bundleId);
    const bool contextClassified = EventLabelAppCatalog::isContextClassified(application, bundle);
    return { std::move(application), std::move(bundle),
        EventLabelAppCatalog::isTimeAwareness(event.appName, event.bundleId), contextClassified,
        LocalRuleEventLabelRecognizer::isLoginSessionSurface(event) };
}

LocalRuleEventLabelRecognizer::Decision LocalRuleEventLabelRecognizer::decide(
    const ActivitySignal& signal, const CapturedActivityEvent& event) const
{
    if (const std::optional<EventLabelSystemFact> fact = systemFact(event)) {
        Decision decision;
        decision.outcome = Decision::Outcome::systemFact;
        decision.fact = fact;
        return decision;
    }
    std::vector<RuleMatch> matches;
    for (const auto& rule : m_rules) {
        if (auto m = match(rule, signal))
            matches.push_back(std::move(*m));
    }
    return decideMatches(std::move(matches), EventLabelAppCatalog::isTimeAwareness(event.appName, event.bundleId));
}

LocalRuleEventLabelRecognizer::Decision LocalRuleEventLabelRecognizer::decideMatches(
    std::vector<RuleMatch> matches, bool isTimeAwareness)
{
    Decision decision;
    if (auto personal = preferredPersonalOverride(matches)) {
        personal->isSuppressed = false;
        decision.outcome = Decision::Outcome::ruled;
        decision.belief = combinedBelief({ *personal });
        decision.label = chosenLabel(decision.belief);
        decision.diagnostics = { diagnostic(*personal, false) };
        return decision;
    }
    if (isTimeAwareness) {
        decision.outcome = Decision::Outcome::selfObservation;
        return decision;
    }
    std::vector<RuleMatch> contributing;
    for (const RuleMatch& m : matches) {
        decision.diagnostics.push_back(diagnostic(m, m.isSuppressed));
        if (!m.isSuppressed)
            contributing.push_back(m);
    }
    if (contributing.empty())
        return decision;
    decision.outcome = Decision::Outcome::ruled;
    decision.belief = combinedBelief(contributing);
    decision.label = chosenLabel(decision.belief);
    return decision;
}

EventLabelRecognition LocalRuleEventLabelRecognizer::finish(const Decision& decision,
    const CapturedActivityEvent& event, const std::optional<Theme>& givenFallback,
    const IdentifierSource& newIdentifier)
{
    using Outcome = Decision::Outcome;
    using Source = EventLabelRecognitionSource;
    if (decision.outcome == Outcome::ruled)
        return { decision.belief, compatibility(decision.label, newIdentifier), std::nullopt, decision.diagnostics };

    const auto fixed = [&](const QString& title, bool isIdle) {
        return EventLabelRecognitionCompatibility { fallbackTheme(givenFallback, newIdentifier), title,
            TimeBlockLabel::unclear,
            ConfidenceLevel::low, isIdle };
    };
    switch (decision.outcome) {
    case Outcome::systemFact: {
        const auto provenance = EventLabelRecognitionProvenance::make(Source::systemFact,
            Json::enumName(*decision.fact), { Evidence::systemFact }, std::nullopt, 0, std::nullopt);
        return { EventLabelBelief::make({}, 1, { provenance }), fixed(QStringLiteral("离开电脑"), true),
            decision.fact, {} };
    }
    case Outcome::selfObservation: {
        std::vector<Evidence> evidence;
        if (event.appName)
            evidence.push_back(Evidence::app);
        if (event.bundleId)
            evidence.push_back(Evidence::bundle);
        const auto provenance = EventLabelRecognitionProvenance::make(Source::selfObservation,
            QStringLiteral("self-observation-surface"), std::move(evidence), std::nullopt, 0, std::nullopt);
        return { EventLabelBelief::make({}, 1, { provenance }), fixed(QStringLiteral("待确认"), false),
            std::nullopt, {} };
    }
    case Outcome::unresolved:
    case Outcome::ruled:
        break;
    }
    const auto provenance = EventLabelRecognitionProvenance::make(
        Source::unresolved, std::nullopt, {}, std::nullopt, 0, std::nullopt);
    return { EventLabelBelief::make({}, 1, { provenance }), fixed(QStringLiteral("待确认"), false),
        std::nullopt, decision.diagnostics };
}

EventLabelRecognition LocalRuleEventLabelRecognizer::recognize(
    const CapturedActivityEvent& event, const std::vector<Theme>& themes) const
{
    return finish(decide(ActivitySignal::of(event), event), event, givenFallbackTheme(themes), m_newIdentifier);
}

// What recognizeAll knows of one signal: the result with a placeholder where a fresh
// project identifier goes, and whether it has one.
struct LocalRuleEventLabelRecognizer::Seen {
    EventLabelRecognition result;
    bool drawsIdentifier = false;
};

namespace {

// A day's distinct signals number in the thousands; a store that grows past this many
// starts again rather than keep every signal ever seen.
constexpr size_t memoLimit = 20000;

} // namespace

// Applications by name and bundle identifier, as captured, of the kept texts of a signal.
struct ApplicationKeyHash {
    size_t operator()(const CapturedActivityEvent* key) const
    {
        return EventTextKey::hashApplication(key->appName, key->bundleId);
    }
};

struct SameApplication {
    bool operator()(const CapturedActivityEvent* a, const CapturedActivityEvent* b) const
    {
        return EventTextKey::sameText(a->appName, b->appName) && EventTextKey::sameText(a->bundleId, b->bundleId);
    }
};

// The rules that match a signal that is no system state, with what else the result depends
// on: whether the application is a time tracker and whether the event names an application
// and a bundle. Signals with equal keys get equal results.
using OutcomeKey = std::vector<int>;

struct OutcomeKeyHash {
    size_t operator()(const OutcomeKey& key) const { return qHashRange(key.begin(), key.end()); }
};

struct LocalRuleEventLabelRecognizer::Memo {
    std::mutex lock;
    std::optional<Theme> fallback; // the fallback project the kept results were made with
    std::deque<CapturedActivityEvent> keys; // the texts of each signal, nothing else
    // Each signal's result, kept once in `outcomes` or, for system states, in `facts`.
    std::unordered_map<const CapturedActivityEvent*, const Seen*, SignalHash, SameSignal> seen;
    std::unordered_map<const CapturedActivityEvent*, ApplicationView, ApplicationKeyHash, SameApplication> applications;
    std::unordered_map<OutcomeKey, Seen, OutcomeKeyHash> outcomes;
    std::deque<Seen> facts;

    void clear()
    {
        seen.clear();
        keys.clear();
        applications.clear();
        outcomes.clear();
        facts.clear();
    }

    // `key` is one of `keys`, which outlive the entry.
    const ApplicationView& application(const CapturedActivityEvent& key)
    {
        auto found = applications.find(&key);
        if (found == applications.end())
            found = applications.emplace(&key, ApplicationView::of(key)).first;
        return found->second;
    }
};

LocalRuleEventLabelRecognizer::MemoHolder::MemoHolder()
    : m_memo(std::make_unique<Memo>())
{
}

LocalRuleEventLabelRecognizer::MemoHolder::MemoHolder(const MemoHolder&)
    : m_memo(std::make_unique<Memo>())
{
}

LocalRuleEventLabelRecognizer::MemoHolder& LocalRuleEventLabelRecognizer::MemoHolder::operator=(const MemoHolder&)
{
    m_memo = std::make_unique<Memo>();
    return *this;
}

LocalRuleEventLabelRecognizer::MemoHolder::~MemoHolder() = default;

std::vector<EventLabelRecognition> LocalRuleEventLabelRecognizer::recognizeAll(
    const std::vector<const CapturedActivityEvent*>& events, const std::vector<Theme>& themes,
    RecognitionDiagnostics diagnostics) const
{
    return recognizeEach(events, nullptr, themes, diagnostics);
}

std::vector<EventLabelRecognition> LocalRuleEventLabelRecognizer::recognizeAlike(
    const std::vector<const CapturedActivityEvent*>& events, const std::vector<std::uint32_t>& firstAlike,
    const std::vector<Theme>& themes, RecognitionDiagnostics diagnostics) const
{
    return recognizeEach(events, firstAlike.size() == events.size() ? &firstAlike : nullptr, themes, diagnostics);
}

std::vector<EventLabelRecognition> LocalRuleEventLabelRecognizer::recognizeAlikeTellingRepeatable(
    const std::vector<const CapturedActivityEvent*>& events, const std::vector<std::uint32_t>& firstAlike,
    const std::vector<Theme>& themes, RecognitionDiagnostics diagnostics, std::vector<char>& repeatable) const
{
    return recognizeEach(
        events, firstAlike.size() == events.size() ? &firstAlike : nullptr, themes, diagnostics, &repeatable);
}

std::vector<EventLabelRecognition> LocalRuleEventLabelRecognizer::recognizeEach(
    const std::vector<const CapturedActivityEvent*>& events, const std::vector<std::uint32_t>* firstAlike,
    const std::vector<Theme>& themes, RecognitionDiagnostics diagnostics, std::vector<char>* repeatable) const
{
    // A day repeats the same few signals thousands of times, and everything recognize()
    // returns is a function of the signal, the rules and the fallback theme, except a
    // project identifier that is fresh for each call. So each distinct signal is recognized
    // once (its rules looked up in the tables, not asked one by one) and kept; later events
    // with it, in this call or a later one, get a copy of the kept result, with a fresh
    // identifier drawn in their turn where the result has one. Events see the same draws,
    // in the same order, as with recognize(). The rules never change in a recognizer, so
    // only another fallback theme empties the memo.
    Memo& memo = *m_memo;
    const std::lock_guard guard(memo.lock);
    const std::optional<Theme> givenFallback = givenFallbackTheme(themes);
    if (memo.fallback != givenFallback || memo.seen.size() > memoLimit) {
        memo.clear();
        memo.fallback = givenFallback;
    }
    std::vector<EventLabelRecognition> result;
    result.reserve(events.size());
    if (repeatable)
        repeatable->assign(events.size(), 0);
    // Consecutive events mostly show the same signal: the last one's entry is tried first,
    // which spares the hashing of its texts. An event alike to an earlier one takes its entry.
    std::vector<const Seen*> entries(firstAlike ? events.size() : 0);
    const CapturedActivityEvent* previous = nullptr;
    decltype(memo.seen)::iterator it;
    for (size_t i = 0; i < events.size(); ++i) {
        const CapturedActivityEvent* event = events[i];
        if (firstAlike && (*firstAlike)[i] < i) {
            const Seen* entry = entries[(*firstAlike)[i]];
            entries[i] = entry;
            append(result, *entry, diagnostics);
            if (repeatable)
                (*repeatable)[i] = !entry->drawsIdentifier;
            continue;
        }
        // With `firstAlike` the events looked up are the first of their kind: seldom like the last.
        if (firstAlike || !previous || !SameSignal()(previous, event))
            it = memo.seen.find(event);
        previous = event;
        if (it == memo.seen.end()) {
            bool draws = false;
            const IdentifierSource placeholder = [&draws] {
                draws = true;
                return QUuid();
            };
            CapturedActivityEvent& key = memo.keys.emplace_back();
            key.eventType = event->eventType;
            key.appName = event->appName;
            key.bundleId = event->bundleId;
            key.windowTitle = event->windowTitle;
            key.browserTitle = event->browserTitle;
            key.url = event->url;
            const ApplicationView& application = memo.application(key);
            const Seen* outcome = nullptr;
            if (auto systemState = systemFact(event->eventType, application.isLoginSessionSurface)) {
                Decision decision;
                decision.outcome = Decision::Outcome::systemFact;
                decision.fact = systemState;
                Seen& fact = memo.facts.emplace_back();
                fact.result = finish(decision, *event, givenFallback, placeholder);
                fact.drawsIdentifier = draws;
                outcome = &fact;
            } else {
                const ActivitySignal signal { application.application, application.bundle,
                    lowerRememberedOrEmpty(event->windowTitle), lowerHost(*event),
                    lowerRememberedOrEmpty(event->browserTitle) };
                // Many signals match the same rules; their result is worked out once.
                std::vector<RuleMatch> matches = matchesOf(signal, application.isContextClassified);
                OutcomeKey outcomeKey { application.isTimeAwareness, event->appName.has_value(),
                    event->bundleId.has_value() };
                for (const RuleMatch& m : matches) {
                    outcomeKey.push_back(static_cast<int>(m.rule - m_rules.data()));
                    outcomeKey.push_back(m.isSuppressed);
                    outcomeKey.push_back(static_cast<int>(m.matchedEvidence.size()));
                    for (Evidence e : m.matchedEvidence)
                        outcomeKey.push_back(static_cast<int>(e));
                }
                auto known = memo.outcomes.find(outcomeKey);
                if (known == memo.outcomes.end()) {
                    Seen computed { finish(decideMatches(std::move(matches), application.isTimeAwareness), *event,
                                        givenFallback, placeholder),
                        false };
                    computed.drawsIdentifier = draws;
                    known = memo.outcomes.emplace(std::move(outcomeKey), std::move(computed)).first;
                }
                outcome = &known->second;
            }
            it = memo.seen.emplace(&key, outcome).first;
        }
        if (firstAlike)
            entries[i] = it->second;
        append(result, *it->second, diagnostics);
        if (repeatable)
            (*repeatable)[i] = !it->second->drawsIdentifier;
    }
    return result;
}

// A copy of the kept result, with a fresh identifier drawn in its turn where it has one.
void LocalRuleEventLabelRecognizer::append(
    std::vector<EventLabelRecognition>& result, const Seen& entry, RecognitionDiagnostics diagnostics) const
{
    const EventLabelRecognition& kept = entry.result;
    if (diagnostics == RecognitionDiagnostics::kept)
        result.push_back(kept);
    else if (diagnostics == RecognitionDiagnostics::left)
        result.emplace_back(
            kept.belief, kept.compatibility, kept.systemFact, std::vector<EventLabelRecognitionRuleDiagnostic> {});
    else
        result.emplace_back(EventLabelBelief { kept.belief.probabilities, kept.belief.unresolvedProbability, {} },
            kept.compatibility, kept.systemFact, std::vector<EventLabelRecognitionRuleDiagnostic> {});
    if (entry.drawsIdentifier)
        result.back().compatibility.theme.id = m_newIdentifier();
}
