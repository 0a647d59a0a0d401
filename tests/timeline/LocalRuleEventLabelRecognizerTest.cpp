#include "timeline/LocalRuleEventLabelRecognizer.h"

#include "TimelineFixtures.h"
#include "core/recognition/AppCategoryIdentity.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"

#include <gtest/gtest.h>

namespace {

using Fixture::at;
using Fixture::Event;
using L = TimeBlockLabel;
using Evidence = EventLabelRecognitionEvidenceKind;
using Kind = EventLabelRecognitionRuleMatchKind;
using Source = EventLabelRecognitionRuleSource;

EventLabelRecognitionRule rule(const QString& id, Kind kind, const QStringList& patterns,
    LabelProbabilities labels, Source source = Source::systemDefault, double confidence = 0.9,
    std::int64_t support = 1, bool enabled = true)
{
    return EventLabelRecognitionRule::make(id, EventLabelRecognitionRuleMatcher::make(kind, patterns),
        EventLabelRecognitionRuleDistribution::make(labels), source, confidence, support, 2, enabled);
}

class Recognizer : public ::testing::Test {
protected:
    LocalRuleEventLabelRecognizer builtIn { EventLabelRecognitionRuleCatalog::rules(),
        Fixture::CountingIdentifiers {} };
    std::vector<Theme> themes;

    EventLabelRecognition recognize(const CapturedActivityEvent& event)
    {
        return builtIn.recognize(event, themes);
    }
};

TEST_F(Recognizer, SleepIsASystemFactWhateverTheApplication)
{
    const auto r
        = recognize(Event("s", at(9, 0), at(9, 30)).type(CapturedActivityEventType::sleep).app("Xcode"));
    EXPECT_EQ(r.systemFact, EventLabelSystemFact::sleep);
    EXPECT_EQ(r.compatibility.title, "离开电脑");
    EXPECT_TRUE(r.compatibility.isIdle);
    EXPECT_EQ(r.compatibility.label, L::unclear);
    EXPECT_EQ(r.compatibility.confidence, ConfidenceLevel::low);
    EXPECT_EQ(r.belief.unresolvedProbability, 1.0);
    ASSERT_EQ(r.belief.provenance.size(), 1u);
    EXPECT_EQ(r.belief.provenance[0].ruleID, "sleep");
    EXPECT_EQ(r.belief.provenance[0].specificity, EventLabelRecognitionSpecificity::systemFact);
    EXPECT_TRUE(r.diagnostics.empty());
}

TEST_F(Recognizer, LoginWindowIsRecognisedIgnoringCaseButNotPadding)
{
    EXPECT_EQ(recognize(Event("a", at(9, 0), at(9, 1)).bundle("COM.APPLE.LOGINWINDOW")).systemFact,
        EventLabelSystemFact::loginWindow);
    EXPECT_FALSE(recognize(Event("b", at(9, 0), at(9, 1)).app(" loginwindow")).systemFact);
    EXPECT_EQ(
        recognize(Event("c", at(9, 0), at(9, 1)).type(CapturedActivityEventType::idle).app("loginwindow"))
            .systemFact,
        EventLabelSystemFact::loginWindow);
}

TEST_F(Recognizer, LinuxScreenLockersAreTheLoginWindowToo)
{
    for (const char* locker : { "XScreenSaver", "i3lock", "light-locker", "kscreenlocker_greet", "xfce4-screensaver" })
        EXPECT_EQ(recognize(Event("l", at(9, 0), at(9, 1)).bundle(QString::fromLatin1(locker))).systemFact,
            EventLabelSystemFact::loginWindow)
            << locker;
    EXPECT_FALSE(recognize(Event("t", at(9, 0), at(9, 1)).bundle("xscreensaver-settings")).systemFact);
}

TEST_F(Recognizer, FallbackThemeIsTheFirstUnsortedProjectOrANewOne)
{
    const Event idle = Event("i", at(9, 0), at(9, 10)).type(CapturedActivityEventType::idle);
    const Theme first { Fixture::id("first"), "未归类", ThemeColorToken::lime, true };
    const Theme second { Fixture::id("second"), "未归类", ThemeColorToken::plum, false };
    themes = { first, second };
    EXPECT_EQ(recognize(idle).compatibility.theme, first);
    themes.clear();
    const Theme a = recognize(idle).compatibility.theme;
    const Theme b = recognize(idle).compatibility.theme;
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.name, "未归类");
    EXPECT_EQ(a.colorToken, ThemeColorToken::unconfirmed);
}

TEST_F(Recognizer, TimeTrackersObserveThemselves)
{
    const auto r = recognize(Event("p", at(9, 0), at(9, 1)).app("Pallamo").bundle("com.rostelm.keltari"));
    EXPECT_EQ(r.compatibility.title, "待确认");
    EXPECT_FALSE(r.compatibility.isIdle);
    ASSERT_EQ(r.belief.provenance.size(), 1u);
    EXPECT_EQ(r.belief.provenance[0].matchedEvidence, (std::vector { Evidence::app, Evidence::bundle }));
    EXPECT_EQ(r.belief.provenance[0].specificity, EventLabelRecognitionSpecificity::combined);
    EXPECT_TRUE(r.diagnostics.empty());

    // A personal rule still wins.
    auto rules = EventLabelRecognitionRuleCatalog::rules();
    rules.push_back(*AppCategoryIdentity { Kind::app, "pallamo" }.personalRule(L::planning));
    const LocalRuleEventLabelRecognizer personal(rules);
    EXPECT_EQ(personal.recognize(Event("p", at(9, 0), at(9, 1)).app("Pallamo"), {}).compatibility.label,
        L::planning);
}

TEST_F(Recognizer, RulesCombineByConfidenceKindAndSupport)
{
    const auto r = recognize(
        Event("s", at(9, 0), at(9, 5)).app("Slack").bundle("com.tinyspeck.slackmacgap").title("Q3 Roadmap"));
    // 0.98 x 1 x 1.05 + 1.0 x 2 x 1.05 against 0.9 x 4 x 1.05.
    EXPECT_NEAR(r.belief.probability(L::planning), 0.5471, 0.00005);
    EXPECT_NEAR(r.belief.probability(L::communication), 0.4529, 0.00005);
    EXPECT_EQ(r.compatibility.label, L::planning);
    EXPECT_EQ(r.compatibility.title, "规划");
    EXPECT_EQ(r.compatibility.confidence, ConfidenceLevel::medium);
    EXPECT_EQ(r.compatibility.theme.id, stableDirectionLabelID(L::planning));
    std::vector<QString> ids;
    for (const auto& p : r.belief.provenance)
        ids.push_back(*p.ruleID);
    EXPECT_EQ(ids,
        (std::vector<QString> { "system.app.communication.communication",
            "system.bundle.communication.communication", "system.title.planning-material.planning" }));
}

TEST_F(Recognizer, BroadContainerRulesAreReportedButDoNotCount)
{
    auto rules = EventLabelRecognitionRuleCatalog::rules();
    rules.push_back(
        rule("stored.bundle.chrome", Kind::bundle, { "google-chrome" }, { { L::entertainment, 1 } }));
    const LocalRuleEventLabelRecognizer recognizer(rules);
    const auto r = recognizer.recognize(
        Event("c", at(9, 0), at(9, 5)).app("chrome").bundle("google-chrome").host("docs.github.com"), {});
    EXPECT_NEAR(r.belief.probability(L::research),
        0.98 * 3 / (0.98 * 3 + 0.82 * 3) + 0.82 * 3 * 0.35 / (0.98 * 3 + 0.82 * 3), 1e-9);
    ASSERT_EQ(r.diagnostics.size(), 3u);
    for (const auto& d : r.diagnostics) {
        const bool suppressed = d.ruleID == "stored.bundle.chrome";
        EXPECT_EQ(d.decision == EventLabelRecognitionRuleDecision::suppressed, suppressed)
            << d.ruleID.toStdString();
        EXPECT_EQ(d.reason.has_value(), suppressed);
    }
    // The code host alone: coding 0.65, research 0.35.
    const auto github = recognizer.recognize(
        Event("g", at(9, 0), at(9, 5)).app("chrome").bundle("google-chrome").host("github.com"), {});
    EXPECT_NEAR(github.belief.probability(L::coding), 0.65, 1e-12);
    EXPECT_NEAR(github.belief.probability(L::research), 0.35, 1e-12);
}

struct DomainCase {
    const char* domain;
    bool matches;
};

TEST(LocalRuleEventLabelRecognizer, DomainsMatchThemselvesAndSubdomains)
{
    const DomainCase cases[] = {
        { "github.com", true },
        { "www.github.com", true },
        { "gist.github.com", true },
        { "notgithub.com", false },
        { "github.com.evil.org", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            LocalRuleEventLabelRecognizer::matchesDomain(QString::fromUtf8(c.domain), { "www.github.com" }),
            c.matches)
            << c.domain;
}

TEST_F(Recognizer, TitleOnBothTitlesIsCombinedInProvenanceOnly)
{
    const auto r = recognize(
        Event("t", at(9, 0), at(9, 5)).app("Unknown").title("Weekly Meeting").browserTitle("meeting notes"));
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].specificity, EventLabelRecognitionSpecificity::title);
    EXPECT_EQ(r.belief.provenance[0].specificity, EventLabelRecognitionSpecificity::combined);
}

TEST(LocalRuleEventLabelRecognizer, TiesGoToTheEarlierSelectableLabel)
{
    const auto belief = EventLabelBelief::make({ { L::writing, 1 }, { L::research, 1 } }, 0, {});
    EXPECT_EQ(LocalRuleEventLabelRecognizer::chosenLabel(belief), L::research);
    EXPECT_EQ(LocalRuleEventLabelRecognizer::chosenLabel(EventLabelBelief::unresolved()), L::unclear);
}

TEST(LocalRuleEventLabelRecognizer, PersonalBundleBeatsPersonalApp)
{
    const LocalRuleEventLabelRecognizer recognizer({
        rule("p.app", Kind::app, { "tool" }, { { L::design, 1 } }, Source::personalMemory),
        rule("p.bundle", Kind::bundle, { "x.tool" }, { { L::admin, 1 } }, Source::personalMemory),
        rule("s.title", Kind::title, { "report" }, { { L::writing, 1 } }),
    });
    const auto r = recognizer.recognize(
        Event("e", at(9, 0), at(9, 1)).app("Tool").bundle("X.Tool").title("report"), {});
    EXPECT_EQ(r.compatibility.label, L::admin);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].ruleID, "p.bundle");
    EXPECT_EQ(r.diagnostics[0].decision, EventLabelRecognitionRuleDecision::contributed);
}

struct SupportCase {
    std::int64_t support;
    double factor;
};

TEST(LocalRuleEventLabelRecognizer, SupportRaisesTheWeightUpToAQuarter)
{
    const SupportCase cases[] = { { -4, 1.0 }, { 0, 1.0 }, { 1, 1.05 }, { 31, 1.25 }, { 500, 1.25 } };
    for (const auto& c : cases) {
        // Two title rules, one with the support under test against one of weight 1.
        const LocalRuleEventLabelRecognizer recognizer({
            rule("a", Kind::title, { "x" }, { { L::coding, 1 } }, Source::systemDefault, 1.0, c.support),
            rule("b", Kind::app, { "y" }, { { L::design, 1 } }, Source::systemDefault, 1.0, 0),
        });
        const auto r = recognizer.recognize(Event("e", at(9, 0), at(9, 1)).app("y").title("x"), {});
        const double coding = 4 * c.factor;
        EXPECT_NEAR(r.belief.probability(L::coding), coding / (coding + 1), 1e-12) << c.support;
    }
}

TEST(LocalRuleEventLabelRecognizer, DisabledEmptyAndNamelessRulesNeverMatch)
{
    const LocalRuleEventLabelRecognizer recognizer({
        rule("off", Kind::app, { "tool" }, { { L::design, 1 } }, Source::systemDefault, 0.9, 1, false),
        rule("", Kind::app, { "tool" }, { { L::design, 1 } }),
        rule("empty", Kind::app, { "tool" }, { { L::breakTime, 1 } }),
    });
    EXPECT_TRUE(recognizer.rules().empty());
    const auto r = recognizer.recognize(Event("e", at(9, 0), at(9, 1)).app("tool"), {});
    EXPECT_TRUE(r.diagnostics.empty());
    EXPECT_EQ(r.belief.provenance[0].source, EventLabelRecognitionSource::unresolved);
}

// The process names and window classes a Linux desktop reports for the applications of
// the catalog.
struct LinuxIdentityCase {
    const char* process;
    const char* windowClass;
    const char* title;
    L label;
};

TEST_F(Recognizer, RecognisesLinuxDesktopApplications)
{
    const LinuxIdentityCase cases[] = {
        { "code", "code", "main.cpp - pallamo", L::coding },
        { "java", "jetbrains-idea", "Project", L::coding },
        { "slack", "slack", "general", L::communication },
        { "soffice.bin", "libreoffice-writer", "Untitled 1", L::writing },
        { "zoom", "zoom", "Zoom Workplace", L::meeting },
        { "spotify", "spotify", "Spotify Premium", L::entertainment },
        { "obsidian", "obsidian", "Vault", L::writing },
        { "thunderbird", "thunderbird", "Inbox", L::communication },
        { "gnome-calendar", "org.gnome.Calendar", "Week", L::planning },
        // Containers say nothing by themselves; their content decides.
        { "chrome", "google-chrome", "Sprint Planning board", L::planning },
        { "firefox", "firefox", "Project Roadmap", L::planning },
        { "gnome-terminal-", "org.gnome.Terminal", "~/src", L::unclear },
    };
    for (const auto& c : cases) {
        const auto r = recognize(Event(c.windowClass, at(9, 0), at(9, 1))
                                     .app(QString::fromUtf8(c.process))
                                     .bundle(QString::fromUtf8(c.windowClass))
                                     .title(QString::fromUtf8(c.title)));
        EXPECT_EQ(r.compatibility.label, c.label) << c.windowClass;
    }
}

TEST_F(Recognizer, BatchRecognitionEqualsOneByOne)
{
    const std::vector<CapturedActivityEvent> events {
        Event("a", at(9, 0), at(9, 1)).app("Slack").title("roadmap"),
        Event("b", at(9, 1), at(9, 2)).app("Slack").title("roadmap"),
        Event("c", at(9, 2), at(9, 3)).app("Slack"),
        Event("d", at(9, 3), at(9, 4)).app("Slack").type(CapturedActivityEventType::idle),
        Event("e", at(9, 4), at(9, 5)).app("slack "),
    };
    themes = { Theme { Fixture::id("u"), "未归类", ThemeColorToken::unconfirmed, false } };
    std::vector<const CapturedActivityEvent*> pointers;
    for (const auto& e : events)
        pointers.push_back(&e);
    const auto batch = builtIn.recognizeAll(pointers, themes);
    ASSERT_EQ(batch.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(batch[i], recognize(events[i])) << i;
}

} // namespace
