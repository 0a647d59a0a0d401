// The recognizer and the classification step share work between events that look alike.
// These tests hold the shared forms to the direct ones, one event at a time, on a day that
// mixes every kind of result and repeats its signals in a shuffled order.

#include "TimelineFixtures.h"
#include "core/DefaultThemes.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockDraftRecognition.h"
#include "timeline/WorkContextAnchor.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using Fixture::at;
using Fixture::Event;
using L = TimeBlockLabel;
using Kind = EventLabelRecognitionRuleMatchKind;
using Source = EventLabelRecognitionRuleSource;
using Type = CapturedActivityEventType;

EventLabelRecognitionRule rule(const QString& id, Kind kind, const QStringList& patterns, LabelProbabilities labels,
    Source source = Source::systemDefault, double confidence = 0.9)
{
    return EventLabelRecognitionRule::make(id, EventLabelRecognitionRuleMatcher::make(kind, patterns),
        EventLabelRecognitionRuleDistribution::make(labels), source, confidence, 3, 2, true);
}

// The built-in rules, a personal rule for an application the catalog does not know, a
// stored rule for a browser's bundle (suppressed: the page decides) and a title rule of no
// confidence, whose events end up ruled but unclear.
std::vector<EventLabelRecognitionRule> rules()
{
    auto all = EventLabelRecognitionRuleCatalog::rules();
    all.push_back(rule(QStringLiteral("personal-foo"), Kind::bundle, { QStringLiteral("org.example.foo") },
        { { L::writing, 1 } }, Source::personalMemory));
    all.push_back(rule(QStringLiteral("stored-chrome"), Kind::bundle, { QStringLiteral("com.google.chrome") },
        { { L::research, 1 } }));
    all.push_back(rule(QStringLiteral("pause-title"), Kind::title, { QStringLiteral("coffee") },
        { { L::personal, 1 } }, Source::systemDefault, 0));
    return all;
}

// One of each kind of result, and near-twins that differ in a single field the recognizer
// reads (presence against emptiness, case, blanks, scheme, event type).
std::vector<Event> shapes()
{
    const auto e = [](const char* name) { return Event(QString::fromUtf8(name), at(9, 0), at(9, 1)); };
    return {
        e("xcode").app("Xcode").bundle("com.apple.dt.Xcode").title("Parser.cpp"),
        e("xcode-blank").app(" Xcode ").bundle("com.apple.dt.Xcode").title("Parser.cpp"),
        e("slack").app("Slack").bundle("com.tinyspeck.slackmacgap").title("roadmap review"),
        e("slack-upper").app("Slack").bundle("com.tinyspeck.slackmacgap").title("ROADMAP review"),
        e("github").type(Type::urlActive).app("Google Chrome").bundle("com.google.Chrome").title("PR").host("github.com").browserTitle("PR"),
        e("github-http").type(Type::urlActive).app("Google Chrome").bundle("com.google.Chrome").title("PR"),
        e("youtube").type(Type::urlActive).app("Google Chrome").bundle("com.google.Chrome").host("www.youtube.com").browserTitle("Lecture"),
        e("chrome-app-type").app("Google Chrome").bundle("com.google.Chrome").host("www.youtube.com").browserTitle("Lecture"),
        e("sleep").type(Type::sleep).app("Xcode"),
        e("sleep-awake").app("Xcode"),
        e("lock").type(Type::lockScreen),
        e("idle").type(Type::idle).app("离开"),
        e("idle-foo").type(Type::idle).app("Foo"),
        e("login").app("loginwindow"),
        e("login-bundle").bundle("COM.APPLE.LOGINWINDOW"),
        e("login-blank").app(" loginwindow"),
        e("pallamo").app("Pallamo").bundle("com.rostelm.keltari"),
        e("pallamo-name").app("Pallamo"),
        e("pallamo-bundle").bundle("com.rostelm.keltari"),
        e("unknown").app("Foo"),
        e("unknown-empty").app("Foo").bundle(""),
        e("nothing"),
        e("empty-app").app(""),
        e("personal").app("Foo").bundle("org.example.foo"),
        e("pause").app("Foo").title("coffee break"),
        e("pause-browser").app("Foo").browserTitle("coffee"),
        e("meeting").app("zoom.us").bundle("us.zoom.xos").title("Weekly planning meeting"),
        e("feishu").type(Type::urlActive).app("Lark").title("写周报 - 飞书文档").host("feishu.cn"),
    };
}

// The shapes several times over in a shuffled order, one after the other in time.
std::vector<CapturedActivityEvent> day()
{
    std::vector<CapturedActivityEvent> events;
    const auto all = shapes();
    for (int round = 0; round < 6; ++round) {
        for (const Event& shape : all)
            events.push_back(shape);
    }
    std::mt19937 random(7);
    std::shuffle(events.begin(), events.end(), random);
    for (size_t i = 0; i < events.size(); ++i) {
        events[i].id = Fixture::id(QString::number(i));
        events[i].startedAt = at(9, 0).addSecs(static_cast<qint64>(i) * 30);
        events[i].endedAt = events[i].startedAt.addSecs(30);
    }
    return events;
}

std::vector<const CapturedActivityEvent*> pointers(const std::vector<CapturedActivityEvent>& events)
{
    std::vector<const CapturedActivityEvent*> result;
    for (const auto& e : events)
        result.push_back(&e);
    return result;
}

std::vector<Theme> twoFallbacks()
{
    return { Theme { Fixture::id("first"), QStringLiteral("未归类"), ThemeColorToken::unconfirmed, true },
        Theme { Fixture::id("second"), QStringLiteral("未归类"), ThemeColorToken::unconfirmed, false } };
}

TEST(SharedRecognitionWork, RecognizeAllGivesWhatRecognizeGivesEventByEvent)
{
    const auto events = day();
    const struct {
        const char* name;
        std::vector<Theme> themes;
    } cases[] = {
        { "default themes", DefaultTodayData::themes() },
        { "no fallback theme", {} },
        { "two fallback themes", twoFallbacks() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two recognizers with counters of their own, so fresh identifiers are comparable.
        const LocalRuleEventLabelRecognizer shared(rules(), Fixture::CountingIdentifiers {});
        const LocalRuleEventLabelRecognizer direct(rules(), Fixture::CountingIdentifiers {});
        const auto fast = shared.recognizeAll(pointers(events), c.themes);
        const auto oracle = direct.EventLabelRecognizing::recognizeAll(pointers(events), c.themes);
        ASSERT_EQ(fast.size(), oracle.size());
        for (size_t i = 0; i < fast.size(); ++i)
            EXPECT_EQ(fast[i], oracle[i]) << "event " << i << " " << events[i].appName.value_or("-").toStdString();
    }
}

// A draft leaves the rule diagnostics out; what is kept for later calls still has them.
TEST(SharedRecognitionWork, DiagnosticsLeftOutChangeNothingElseNorWhatIsKept)
{
    const auto events = day();
    const auto withoutDiagnostics = [](std::vector<EventLabelRecognition> results) {
        for (auto& r : results)
            r.diagnostics.clear();
        return results;
    };
    const LocalRuleEventLabelRecognizer shared(rules(), Fixture::CountingIdentifiers {});
    const LocalRuleEventLabelRecognizer direct(rules(), Fixture::CountingIdentifiers {});
    const LocalRuleEventLabelRecognizer plain(rules(), Fixture::CountingIdentifiers {});
    const auto themes = DefaultTodayData::themes();
    for (const RecognitionDiagnostics diagnostics :
        { RecognitionDiagnostics::left, RecognitionDiagnostics::kept, RecognitionDiagnostics::left }) {
        SCOPED_TRACE(diagnostics == RecognitionDiagnostics::kept ? "kept" : "left");
        const auto fast = shared.recognizeAll(pointers(events), themes, diagnostics);
        const auto oracle = direct.EventLabelRecognizing::recognizeAll(pointers(events), themes);
        const auto plainForm = plain.EventLabelRecognizing::recognizeAll(pointers(events), themes, diagnostics);
        EXPECT_TRUE(std::any_of(oracle.begin(), oracle.end(), [](const auto& r) { return !r.diagnostics.empty(); }));
        const auto expected = diagnostics == RecognitionDiagnostics::kept ? oracle : withoutDiagnostics(oracle);
        EXPECT_EQ(fast, expected);
        EXPECT_EQ(plainForm, expected);
    }
}

// A draft leaves the beliefs' provenance out too. Calls that keep or leave out more or less
// take turns: each gives the plain results with just that left out, so what is kept for
// later calls still has everything.
TEST(SharedRecognitionWork, ProvenanceLeftOutChangesNothingElseNorWhatIsKept)
{
    const auto events = day();
    const LocalRuleEventLabelRecognizer shared(rules(), Fixture::CountingIdentifiers {});
    const LocalRuleEventLabelRecognizer direct(rules(), Fixture::CountingIdentifiers {});
    const LocalRuleEventLabelRecognizer plain(rules(), Fixture::CountingIdentifiers {});
    const auto themes = DefaultTodayData::themes();
    const struct {
        const char* name;
        RecognitionDiagnostics diagnostics;
    } calls[] = {
        { "provenance left", RecognitionDiagnostics::leftWithProvenance },
        { "kept", RecognitionDiagnostics::kept },
        { "diagnostics left", RecognitionDiagnostics::left },
        { "provenance left again", RecognitionDiagnostics::leftWithProvenance },
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        auto expected = direct.EventLabelRecognizing::recognizeAll(pointers(events), themes);
        EXPECT_TRUE(std::any_of(
            expected.begin(), expected.end(), [](const auto& r) { return !r.belief.provenance.empty(); }));
        for (auto& r : expected) {
            if (call.diagnostics != RecognitionDiagnostics::kept)
                r.diagnostics.clear();
            if (call.diagnostics == RecognitionDiagnostics::leftWithProvenance)
                r.belief.provenance.clear();
        }
        EXPECT_EQ(shared.recognizeAll(pointers(events), themes, call.diagnostics), expected);
        EXPECT_EQ(plain.EventLabelRecognizing::recognizeAll(pointers(events), themes, call.diagnostics), expected);
    }
}

// The recognizer keeps what it worked out between calls: later calls, with other fallback
// themes and on other events, still give what asking each event alone gives, and never
// hand one fresh project identifier out twice. A copy starts over and agrees too.
TEST(SharedRecognitionWork, KeptResultsHoldAcrossCallsAndFallbackThemes)
{
    const auto events = day();
    std::vector<CapturedActivityEvent> renamed(events.begin(), events.begin() + 40);
    for (auto& e : renamed)
        e.windowTitle = e.windowTitle.value_or(QString()) + QStringLiteral(" · 2");
    const struct {
        const char* name;
        const std::vector<CapturedActivityEvent>* events;
        std::vector<Theme> themes;
    } calls[] = {
        { "default themes", &events, DefaultTodayData::themes() },
        { "the same again", &events, DefaultTodayData::themes() },
        { "no fallback theme", &events, {} },
        { "other titles", &renamed, {} },
        { "two fallback themes", &events, twoFallbacks() },
        { "default themes once more", &renamed, DefaultTodayData::themes() },
    };
    const LocalRuleEventLabelRecognizer kept(rules(), Fixture::CountingIdentifiers {});
    const LocalRuleEventLabelRecognizer direct(rules(), Fixture::CountingIdentifiers {});
    std::optional<LocalRuleEventLabelRecognizer> copy;
    std::optional<LocalRuleEventLabelRecognizer> copyOracle;
    std::set<QUuid> fresh;
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        const auto fast = kept.recognizeAll(pointers(*c.events), c.themes);
        const auto oracle = direct.EventLabelRecognizing::recognizeAll(pointers(*c.events), c.themes);
        ASSERT_EQ(fast.size(), oracle.size());
        for (size_t i = 0; i < fast.size(); ++i) {
            EXPECT_EQ(fast[i], oracle[i]) << "event " << i;
            const Theme& theme = fast[i].compatibility.theme;
            const bool given = std::any_of(c.themes.begin(), c.themes.end(), [&](const Theme& t) { return t.id == theme.id; });
            if (!given && !stableDirectionLabelID(fast[i].compatibility.label))
                EXPECT_TRUE(fresh.insert(theme.id).second) << "identifier handed out twice, event " << i;
        }
        if (!copy) {
            copy.emplace(kept);
            copyOracle.emplace(direct);
        }
        const auto fromCopy = copy->recognizeAll(pointers(*c.events), c.themes);
        const auto copyExpected = copyOracle->EventLabelRecognizing::recognizeAll(pointers(*c.events), c.themes);
        EXPECT_EQ(fromCopy, copyExpected);
    }
}

// For every pattern of every rule, events that show it the way its rule reads it, in
// other fields, nearly (a letter short, a longer name ending in it) and inside other text.
std::vector<CapturedActivityEvent> everyPattern()
{
    std::vector<CapturedActivityEvent> events;
    int n = 0;
    const auto add = [&](Event e) {
        e.value.id = Fixture::id(QString::number(n));
        e.value.startedAt = at(9, 0).addSecs(n * 10);
        e.value.endedAt = e.value.startedAt.addSecs(10);
        ++n;
        events.push_back(e);
    };
    for (const auto& r : rules()) {
        for (const QString& p : r.matcher.patterns) {
            const QString upper = p.toUpper();
            add(Event("", at(9, 0), {}).app(upper).title(QStringLiteral("on ") + p));
            add(Event("", at(9, 0), {}).app(QStringLiteral(" ") + p).bundle(p));
            add(Event("", at(9, 0), {}).bundle(upper).browserTitle(p + QStringLiteral(" · tab")));
            add(Event("", at(9, 0), {}).app(p.left(p.size() - 1)).title(p.mid(1)).browserTitle(upper));
            add(Event("", at(9, 0), {}).type(Type::urlActive).app("Google Chrome").host(p).title(p).browserTitle(p));
            add(Event("", at(9, 0), {}).type(Type::urlActive).host(QStringLiteral("www.") + p));
            add(Event("", at(9, 0), {}).type(Type::urlActive).host(QStringLiteral("docs.") + p).title(QStringLiteral("x")));
            add(Event("", at(9, 0), {}).type(Type::urlActive).host(QStringLiteral("x") + p).browserTitle(p.left(2)));
        }
    }
    return events;
}

TEST(SharedRecognitionWork, RuleTablesMatchWhatAskingEachRuleMatches)
{
    const auto events = everyPattern();
    const LocalRuleEventLabelRecognizer shared(rules(), Fixture::CountingIdentifiers {});
    const LocalRuleEventLabelRecognizer direct(rules(), Fixture::CountingIdentifiers {});
    const auto fast = shared.recognizeAll(pointers(events), {});
    const auto oracle = direct.EventLabelRecognizing::recognizeAll(pointers(events), {});
    ASSERT_EQ(fast.size(), oracle.size());
    size_t matched = 0;
    for (size_t i = 0; i < fast.size(); ++i) {
        EXPECT_EQ(fast[i], oracle[i]) << "event " << i << " " << events[i].appName.value_or("-").toStdString()
                                      << " " << (events[i].url ? events[i].url->host().toStdString() : "-");
        matched += oracle[i].diagnostics.empty() ? 0 : 1;
    }
    EXPECT_GT(matched, fast.size() / 4);
}

TEST(SharedRecognitionWork, TitlePatternsOfAwkwardShapesMatchAsAskingEachRule)
{
    // Patterns sharing a first pair, one inside another, of one unit, beyond the basic plane;
    // titles holding them at either end, overlapping, repeated or cut short.
    const QStringList patterns { QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("bc"), QStringLiteral("a"),
        QStringLiteral("aa"), QStringLiteral("aaa"), QStringLiteral("会议"), QStringLiteral("议程"),
        QString::fromUtf8("😀x"), QStringLiteral("x"), QStringLiteral("Ab") };
    std::vector<EventLabelRecognitionRule> titleRules;
    for (qsizetype i = 0; i < patterns.size(); ++i)
        titleRules.push_back(rule(QStringLiteral("t%1").arg(i), Kind::title, { patterns[i] }, { { L::writing, 1 } }));
    titleRules.push_back(rule(QStringLiteral("pair"), Kind::title, { QStringLiteral("zz"), QStringLiteral("bca") },
        { { L::coding, 1 } }));
    const char* titles[] = { "ab", "abc", "xabcx", "b", "cab", "aab", "aaaa", "a", "c", "bcab", "会议程", "议会",
        "😀x", "😀", "x😀", "AB", "zabca", "", "z" };
    std::vector<CapturedActivityEvent> events;
    for (const char* t : titles) {
        events.push_back(Event("w", at(9, 0), at(9, 1)).app("Foo").title(QString::fromUtf8(t)));
        events.push_back(Event("b", at(9, 0), at(9, 1)).app("Foo").browserTitle(QString::fromUtf8(t)).title("x"));
    }
    const LocalRuleEventLabelRecognizer shared(titleRules, Fixture::CountingIdentifiers {});
    const LocalRuleEventLabelRecognizer direct(titleRules, Fixture::CountingIdentifiers {});
    const auto fast = shared.recognizeAll(pointers(events), {});
    const auto oracle = direct.EventLabelRecognizing::recognizeAll(pointers(events), {});
    ASSERT_EQ(fast.size(), oracle.size());
    for (size_t i = 0; i < fast.size(); ++i)
        EXPECT_EQ(fast[i], oracle[i]) << "event " << i << ": " << events[i].windowTitle.value_or("-").toStdString()
                                      << " | " << events[i].browserTitle.value_or("-").toStdString();
    // "xabcx" holds ab, abc, bc, a and x, and "Ab" as the rule stores it (lower case).
    std::set<QString> ids;
    for (const auto& d : oracle[4].diagnostics)
        ids.insert(d.ruleID);
    EXPECT_EQ(ids, (std::set<QString> { "t0", "t1", "t10", "t2", "t3", "t9" }));
}

TEST(SharedRecognitionWork, FixtureReachesEveryKindOfResult)
{
    // Guards the comparison above against a fixture that stops exercising a branch.
    const auto events = day();
    const LocalRuleEventLabelRecognizer recognizer(rules(), Fixture::CountingIdentifiers {});
    const auto results = recognizer.recognizeAll(pointers(events), {});
    std::set<EventLabelRecognitionSource> sources;
    std::set<L> labels;
    std::set<QUuid> fallbackIds;
    bool suppressed = false;
    for (const auto& r : results) {
        for (const auto& p : r.belief.provenance)
            sources.insert(p.source);
        labels.insert(r.compatibility.label);
        if (r.compatibility.theme.name == QStringLiteral("未归类"))
            fallbackIds.insert(r.compatibility.theme.id);
        for (const auto& d : r.diagnostics)
            suppressed = suppressed || d.decision == EventLabelRecognitionRuleDecision::suppressed;
    }
    EXPECT_EQ(sources,
        (std::set { EventLabelRecognitionSource::systemFact, EventLabelRecognitionSource::localRule,
            EventLabelRecognitionSource::selfObservation, EventLabelRecognitionSource::unresolved }));
    EXPECT_TRUE(labels.contains(L::coding) && labels.contains(L::planning) && labels.contains(L::writing)
        && labels.contains(L::unclear));
    EXPECT_TRUE(suppressed);
    // Without a fallback theme in the list every such event names a theme of its own.
    size_t fixedResults = 0;
    for (const auto& r : results)
        fixedResults += r.compatibility.theme.name == QStringLiteral("未归类") ? 1 : 0;
    EXPECT_EQ(fallbackIds.size(), fixedResults);
    EXPECT_GT(fixedResults, 1u);
}

TEST(SharedRecognitionWork, UnclearRuleResultsDrawAFreshProjectEach)
{
    const auto events = day();
    const LocalRuleEventLabelRecognizer recognizer(rules(), Fixture::CountingIdentifiers {});
    const auto results = recognizer.recognizeAll(pointers(events), DefaultTodayData::themes());
    std::set<QUuid> ids;
    size_t unclearRuled = 0;
    for (const auto& r : results) {
        if (r.compatibility.label == L::unclear && r.compatibility.confidence == ConfidenceLevel::medium) {
            ++unclearRuled;
            ids.insert(r.compatibility.theme.id);
        }
    }
    EXPECT_GT(unclearRuled, 1u);
    EXPECT_EQ(ids.size(), unclearRuled);
}

void expectSameClassified(const ClassifiedEvent& a, const ClassifiedEvent& b)
{
    EXPECT_EQ(a.event, b.event);
    EXPECT_EQ(a.startAt, b.startAt);
    EXPECT_EQ(a.endAt, b.endAt);
    EXPECT_EQ(a.classification, b.classification);
    EXPECT_EQ(a.belief, b.belief);
    EXPECT_EQ(a.systemFact, b.systemFact);
    EXPECT_EQ(a.contextAnchor, b.contextAnchor);
    EXPECT_EQ(a.objectiveToolType, b.objectiveToolType);
    EXPECT_EQ(a.excludesFromSemanticEvidence, b.excludesFromSemanticEvidence);
    EXPECT_EQ(a.isMeetingEvidence, b.isMeetingEvidence);
}

TEST(SharedRecognitionWork, ClassifiedEventsGiveWhatClassifiedEventGivesEventByEvent)
{
    const auto events = day();
    const auto& themes = DefaultTodayData::themes();
    const LocalRuleEventLabelRecognizer recognizer(rules(), Fixture::CountingIdentifiers {});
    const Calendar utc(QStringLiteral("UTC"));
    const auto recognized = TimeBlockDraftGenerator::recognizeEvents(
        events, themes, recognizer, ClosedDateRange { at(0, 0), at(23, 59) }, at(23, 0), utc);
    ASSERT_EQ(recognized.size(), events.size());
    DisplayCorrectionProjection corrections;
    corrections.retitledTitles[QStringLiteral("编程")] = QStringLiteral("写解析器");

    const auto shared = TimeBlockDraftGenerator::classifiedEvents(recognized, corrections, themes);
    auto moved = recognized;
    const auto taken = TimeBlockDraftGenerator::classifiedEvents(std::move(moved), corrections, themes);
    ASSERT_EQ(shared.size(), recognized.size());
    ASSERT_EQ(taken.size(), recognized.size());
    for (size_t i = 0; i < recognized.size(); ++i) {
        SCOPED_TRACE(i);
        const auto direct = TimeBlockDraftGenerator::classifiedEvent(recognized[i], corrections, themes);
        expectSameClassified(shared[i], direct);
        expectSameClassified(taken[i], direct);
    }
}

// Events that follow one another with the same texts share one look-up; near-twins, which
// stand next to each other in the shapes, must not. Each shape comes twice in a row, then
// its twin, over a fresh recognizer and fresh classification facts, with and without
// corrections of titles.
TEST(SharedRecognitionWork, NeighboursWithTheSameTextsShareWorkAndNearTwinsDoNot)
{
    std::vector<CapturedActivityEvent> events;
    for (const Event& shape : shapes()) {
        events.push_back(shape);
        events.push_back(shape);
    }
    for (size_t i = 0; i < events.size(); ++i) {
        events[i].id = Fixture::id(QString::number(i));
        events[i].startedAt = at(9, 0).addSecs(static_cast<qint64>(i) * 30);
        events[i].endedAt = events[i].startedAt.addSecs(30);
    }
    const auto& themes = DefaultTodayData::themes();
    const Calendar utc(QStringLiteral("UTC"));
    DisplayCorrectionProjection retitled;
    retitled.retitledTitles[QStringLiteral("编程")] = QStringLiteral("写解析器");
    for (const DisplayCorrectionProjection& corrections : { DisplayCorrectionProjection {}, retitled }) {
        SCOPED_TRACE(corrections.retitledTitles.empty() ? "no corrections" : "a retitled title");
        TimeBlockDraftGenerator::forgetKeptClassificationFacts();
        const LocalRuleEventLabelRecognizer shared(rules(), Fixture::CountingIdentifiers {});
        const LocalRuleEventLabelRecognizer direct(rules(), Fixture::CountingIdentifiers {});
        const auto fast = shared.recognizeAll(pointers(events), themes);
        const auto oracle = direct.EventLabelRecognizing::recognizeAll(pointers(events), themes);
        ASSERT_EQ(fast.size(), events.size());
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_EQ(fast[i], oracle[i]) << "event " << i;

        const LocalRuleEventLabelRecognizer recognizer(rules(), Fixture::CountingIdentifiers {});
        auto recognized = TimeBlockDraftGenerator::recognizeEvents(
            events, themes, recognizer, ClosedDateRange { at(0, 0), at(23, 59) }, at(23, 0), utc);
        ASSERT_EQ(recognized.size(), events.size());
        const auto kept = recognized;
        const auto taken = TimeBlockDraftGenerator::classifiedEvents(std::move(recognized), corrections, themes);
        ASSERT_EQ(taken.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            SCOPED_TRACE(i);
            expectSameClassified(taken[i], TimeBlockDraftGenerator::classifiedEvent(kept[i], corrections, themes));
        }
    }
}

// Classification keeps its facts between drafts; a change of projects must not leave a
// project's anchor on titles that no longer name one, nor miss a new project's.
TEST(SharedRecognitionWork, KeptClassificationFactsFollowTheProjects)
{
    const auto events = day();
    const Calendar utc(QStringLiteral("UTC"));
    const LocalRuleEventLabelRecognizer recognizer(rules(), Fixture::CountingIdentifiers {});
    auto withRoadmap = DefaultTodayData::themes();
    withRoadmap.push_back(Theme { Fixture::id("roadmap"), QStringLiteral("Roadmap"), ThemeColorToken::focus, false });
    auto withParser = DefaultTodayData::themes();
    withParser.push_back(Theme { Fixture::id("parser"), QStringLiteral("Parser"), ThemeColorToken::focus, false });
    const std::vector<std::vector<Theme>> sequence { withRoadmap, withRoadmap, withParser, {}, withRoadmap };
    TimeBlockDraftGenerator::forgetKeptClassificationFacts();
    std::set<std::optional<QString>> anchors;
    for (size_t step = 0; step < sequence.size(); ++step) {
        SCOPED_TRACE(step);
        const auto& themes = sequence[step];
        const auto recognized = TimeBlockDraftGenerator::recognizeEvents(
            events, themes, recognizer, ClosedDateRange { at(0, 0), at(23, 59) }, at(23, 0), utc);
        const auto classified = TimeBlockDraftGenerator::classifiedEvents(recognized, {}, themes);
        ASSERT_EQ(classified.size(), recognized.size());
        for (size_t i = 0; i < recognized.size(); ++i) {
            expectSameClassified(classified[i], TimeBlockDraftGenerator::classifiedEvent(recognized[i], {}, themes));
            anchors.insert(classified[i].contextAnchor);
        }
    }
    // The fixture reaches both projects' anchors, so the comparison above saw them change.
    EXPECT_TRUE(anchors.contains(QStringLiteral("project:") + Fixture::id("roadmap").toString(QUuid::WithoutBraces).toLower()));
    EXPECT_TRUE(anchors.contains(QStringLiteral("project:") + Fixture::id("parser").toString(QUuid::WithoutBraces).toLower()));
}

} // namespace

namespace {

TEST(SharedRecognitionWork, TokensKeepCodePointsBeyondTheBasicPlane)
{
    // Tokens are built code point by code point; a character outside the basic plane is
    // two code units and must stay whole.
    const QString ext = QString::fromUtf8("\xF0\xA0\x80\x80\xF0\xA0\x80\x81"); // U+20000 U+20001
    EXPECT_EQ(TimeBlockDraftGenerator::materialTokens(ext + QStringLiteral(" Café-notes x1")),
        (QStringList { ext, QString::fromUtf8("café"), QStringLiteral("notes") }));
    const std::vector<Theme> themes { Theme { Fixture::id("cafe"), QStringLiteral("cafe"),
        ThemeColorToken::focus, false } };
    // Folding drops the accent, so the project's name is found in the title.
    EXPECT_EQ(TimeBlockDraftGenerator::workContextAnchor(Event("c", at(9, 0), at(9, 1)).app("Notes").title(
                                                             QString::fromUtf8("Plan du Café ") + ext),
                  themes),
        QStringLiteral("project:") + Fixture::id("cafe").toString(QUuid::WithoutBraces).toLower());
}

// Near-twins the recognizer reads alike but whose fields differ where a copy would show it: a
// null text against an empty one, local-file URLs written apart, invalid URLs that QUrl calls
// equal though parsed from different text, a URL differing in its path only.
std::vector<Event> storedTwins()
{
    const auto e = [](const char* name) { return Event(QString::fromUtf8(name), at(9, 0), at(9, 1)); };
    const auto withUrl = [](Event event, const QString& url) {
        event.value.url = QUrl(url);
        return event;
    };
    return {
        e("null-title").app("Foo").title(QString()),
        e("empty-title").app("Foo").title(QStringLiteral("")),
        e("no-title").app("Foo"),
        e("null-app").app(QString()).title("x"),
        e("empty-app-titled").app(QStringLiteral("")).title("x"),
        withUrl(e("file-three"), QStringLiteral("file:///tmp/notes.txt")),
        withUrl(e("file-one"), QStringLiteral("file:/tmp/notes.txt")),
        withUrl(e("file-host"), QStringLiteral("file://localhost/tmp/notes.txt")),
        withUrl(e("path-a").app("Google Chrome").browserTitle("PR"), QStringLiteral("https://github.com/a")),
        withUrl(e("path-b").app("Google Chrome").browserTitle("PR"), QStringLiteral("https://github.com/b")),
        withUrl(e("empty-url").app("Google Chrome"), QString()),
        withUrl(e("invalid-a").app("Google Chrome"), QStringLiteral("http://[::1")),
        withUrl(e("invalid-b").app("Google Chrome"), QStringLiteral("http://[::2")),
        e("urlActive").type(Type::urlActive).app("Google Chrome").host("github.com"),
        e("appActive").app("Google Chrome").host("github.com"),
    };
}

// Sequences of shapes by index: twins in a row, near-twins taking turns, a shuffled day.
std::vector<CapturedActivityEvent> sequence(const std::vector<Event>& all, const std::vector<size_t>& order)
{
    std::vector<CapturedActivityEvent> events;
    for (size_t i = 0; i < order.size(); ++i) {
        CapturedActivityEvent event = all[order[i]];
        event.id = Fixture::id(QString::number(i));
        event.startedAt = at(9, 0).addSecs(static_cast<qint64>(i) * 30);
        event.endedAt = event.startedAt.addSecs(30);
        event.metadata[QStringLiteral("n")] = QString::number(i);
        events.push_back(std::move(event));
    }
    return events;
}

void expectSameStoredTexts(const CapturedActivityEvent& a, const CapturedActivityEvent& b)
{
    for (const auto field : { &CapturedActivityEvent::appName, &CapturedActivityEvent::bundleId,
             &CapturedActivityEvent::windowTitle, &CapturedActivityEvent::browserTitle }) {
        ASSERT_EQ((a.*field).has_value(), (b.*field).has_value());
        if ((a.*field).has_value()) {
            EXPECT_EQ(*(a.*field), *(b.*field));
            EXPECT_EQ((a.*field)->isNull(), (b.*field)->isNull());
        }
    }
    ASSERT_EQ(a.url.has_value(), b.url.has_value());
    if (a.url) {
        EXPECT_EQ(a.url->toString(), b.url->toString());
        EXPECT_EQ(a.url->errorString(), b.url->errorString());
    }
}

// A draft recognises an event alike to an earlier one through that one's result and hands
// on its stored texts; every event still gets what recognising and classifying it alone
// gives, and keeps its own fields as captured.
TEST(SharedRecognitionWork, AlikeEventsGiveWhatEachGivesAlone)
{
    std::vector<Event> all = shapes();
    const std::vector<Event> twins = storedTwins();
    all.insert(all.end(), twins.begin(), twins.end());
    std::vector<size_t> doubled;
    std::vector<size_t> turns;
    std::vector<size_t> shuffled;
    for (size_t i = 0; i < all.size(); ++i) {
        doubled.insert(doubled.end(), { i, i });
        if (i + 1 < all.size())
            turns.insert(turns.end(), { i, i + 1, i, i + 1 });
        shuffled.insert(shuffled.end(), { i, i, i });
    }
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    const struct {
        const char* name;
        std::vector<size_t> order;
    } sequences[] = { { "twins in a row", doubled }, { "near-twins taking turns", turns }, { "shuffled", shuffled } };
    const auto& themes = DefaultTodayData::themes();
    const Calendar utc(QStringLiteral("UTC"));
    for (const auto& sequenceCase : sequences) {
        for (const auto metadata : { TimeBlockDraftGenerator::CapturedMetadata::kept,
                 TimeBlockDraftGenerator::CapturedMetadata::left }) {
            SCOPED_TRACE(std::string(sequenceCase.name)
                + (metadata == TimeBlockDraftGenerator::CapturedMetadata::kept ? ", metadata kept" : ", metadata left"));
            const auto events = sequence(all, sequenceCase.order);
            TimeBlockDraftGenerator::forgetKeptClassificationFacts();
            const LocalRuleEventLabelRecognizer shared(rules(), Fixture::CountingIdentifiers {});
            const LocalRuleEventLabelRecognizer direct(rules(), Fixture::CountingIdentifiers {});
            const auto recognized = TimeBlockDraftGenerator::recognizeEvents(events, themes, shared,
                ClosedDateRange { at(0, 0), at(23, 59) }, at(23, 0), utc, RecognitionDiagnostics::kept, metadata);
            ASSERT_EQ(recognized.size(), events.size());
            const auto classified = TimeBlockDraftGenerator::classifiedEvents(recognized, {}, themes);
            ASSERT_EQ(classified.size(), events.size());
            for (size_t i = 0; i < events.size(); ++i) {
                SCOPED_TRACE(events[i].appName.value_or("-").toStdString() + " event " + std::to_string(i));
                EXPECT_EQ(recognized[i].recognition, direct.recognize(events[i], themes));
                CapturedActivityEvent expected = events[i];
                if (metadata == TimeBlockDraftGenerator::CapturedMetadata::left)
                    expected.metadata.clear();
                EXPECT_EQ(recognized[i].event, expected);
                expectSameStoredTexts(recognized[i].event, events[i]);
                RecognizedEvent alone = recognized[i];
                alone.event = expected;
                expectSameClassified(classified[i], TimeBlockDraftGenerator::classifiedEvent(alone, {}, themes));
                expectSameStoredTexts(classified[i].event, events[i]);
            }
        }
    }
}

} // namespace
