#include "core/visual/VisualContextAgreement.h"
#include "core/visual/VisualContextTriggerPolicy.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

namespace {

VisualContextCaptureInput browser(std::optional<QString> title, std::optional<QString> host)
{
    VisualContextCaptureInput input;
    input.appName = QStringLiteral("Google Chrome");
    input.bundleId = QStringLiteral("google-chrome");
    input.processIdentifier = 42;
    input.windowID = 7;
    input.windowTitle = std::move(title);
    input.urlHost = std::move(host);
    input.stableFor = 45;
    return input;
}

// A window of a Linux application known only by its window class, with a generic title.
VisualContextCaptureInput linuxApp(const QString& windowClass)
{
    VisualContextCaptureInput input = browser(QStringLiteral("New Tab"), std::nullopt);
    input.appName = QStringLiteral("Some App");
    input.bundleId = windowClass;
    return input;
}

struct TriggerCase {
    const char* name;
    VisualContextCaptureInput input;
    std::vector<QString> ignored;
    bool expected;
    friend void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerPolicy : public testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerPolicy, AnalysesOnlyUninformativeWorkWindows)
{
    EXPECT_EQ(VisualContextTriggerPolicy::shouldAnalyze(GetParam().input, true, GetParam().ignored), GetParam().expected);
}

VisualContextCaptureInput with(VisualContextCaptureInput input, auto change)
{
    change(input);
    return input;
}

INSTANTIATE_TEST_SUITE_P(Table, TriggerPolicy,
    testing::Values(TriggerCase{"newTabAnyCase", browser(QStringLiteral("  New TAB "), QString()), {}, true},
        TriggerCase{"searchEngine", browser(QStringLiteral("New Tab"), QStringLiteral("www.google.com")), {}, true},
        TriggerCase{"usefulHost", browser(QStringLiteral("New Tab"), QStringLiteral("figma.com")), {}, false},
        TriggerCase{"usefulTitle", browser(QStringLiteral("Roadmap"), std::nullopt), {}, false},
        TriggerCase{"twoCharacterTitle", browser(QStringLiteral("ab"), std::nullopt), {}, true},
        TriggerCase{"titleIsAppName", browser(QStringLiteral("google chrome"), std::nullopt), {}, true},
        TriggerCase{"notStableYet",
            with(browser(QStringLiteral("New Tab"), std::nullopt), [](auto& i) { i.stableFor = 29.9; }), {}, false},
        TriggerCase{"stableEnough",
            with(browser(QStringLiteral("New Tab"), std::nullopt), [](auto& i) { i.stableFor = 30.0; }), {}, true},
        TriggerCase{"noWindow",
            with(browser(QStringLiteral("New Tab"), std::nullopt), [](auto& i) { i.windowID.reset(); }), {}, false},
        TriggerCase{"incognito", browser(QStringLiteral("New Incognito Tab"), std::nullopt), {}, false},
        TriggerCase{"ssoLabel", browser(QStringLiteral("New Tab"), QStringLiteral("sso.example.org")), {}, false},
        TriggerCase{"ssoInsideLabel", browser(QStringLiteral("New Tab"), QStringLiteral("lasso.newtab")), {}, true},
        TriggerCase{"mailHost", browser(QStringLiteral("New Tab"), QStringLiteral("mail.example")), {}, false},
        TriggerCase{"ignoredTarget", browser(QStringLiteral("New Tab"), std::nullopt), {QStringLiteral("  CHROME ")},
            false},
        TriggerCase{"blankIgnoredTarget", browser(QStringLiteral("New Tab"), std::nullopt), {QStringLiteral("   ")},
            true},
        TriggerCase{"terminalByName",
            with(browser(QStringLiteral("终端"), std::nullopt),
                [](auto& i) {
                    i.appName = QStringLiteral("终端");
                    i.bundleId.reset();
                }),
            {}, true},
        // Linux applications count by their whole class or desktop entry id, never by a part of one.
        TriggerCase{"codeByWindowClass", linuxApp(QStringLiteral("Code")), {}, true},
        TriggerCase{"terminalByAppID", linuxApp(QStringLiteral("org.gnome.Terminal")), {}, true},
        TriggerCase{"filesByDesktopEntry", linuxApp(QStringLiteral("org.kde.dolphin.desktop")), {}, true},
        TriggerCase{"classHoldingCode", linuxApp(QStringLiteral("barcode-studio")), {}, false},
        TriggerCase{"classHoldingFileManager", linuxApp(QStringLiteral("dolphin-emu")), {}, false},
        TriggerCase{"classHoldingBrowser", linuxApp(QStringLiteral("FirefoxPWA-site")), {}, false},
        TriggerCase{"notEligible",
            with(browser(QStringLiteral("New Tab"), std::nullopt),
                [](auto& i) {
                    i.appName = QStringLiteral("GIMP");
                    i.bundleId = QStringLiteral("gimp");
                }),
            {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VisualContextConsent, OnlyAStoredBooleanTrueEnables)
{
    EXPECT_FALSE(VisualContextConsent::isEnabled(std::nullopt));
    EXPECT_FALSE(VisualContextConsent::isEnabled(QVariant(QStringLiteral("true"))));
    EXPECT_FALSE(VisualContextConsent::isEnabled(QVariant(1)));
    EXPECT_FALSE(VisualContextConsent::isEnabled(QVariant(false)));
    EXPECT_TRUE(VisualContextConsent::isEnabled(QVariant(true)));
}

TEST(VisualContextContainer, AssistantsAreConversational)
{
    EXPECT_EQ(VisualContextContainerRule::resolve(QStringLiteral("Google Chrome"), std::nullopt, std::nullopt,
                  QStringLiteral("chat.openai.com")),
        VisualContextContainer::conversational);
    EXPECT_EQ(VisualContextContainerRule::resolve(
                  QStringLiteral("Code"), std::nullopt, QStringLiteral("Ask CLAUDE"), std::nullopt),
        VisualContextContainer::conversational);
    EXPECT_EQ(VisualContextContainerRule::resolve(QStringLiteral("Code"), std::nullopt, std::nullopt, std::nullopt),
        VisualContextContainer::general);
}

QDateTime at(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + static_cast<qint64>(seconds * 1000), Qt::UTC);
}

TEST(VisualContextCooldown, OneClaimPerWindowAndInterval)
{
    VisualContextCooldown cooldown;
    EXPECT_TRUE(cooldown.claim(1, at(0), 30));
    EXPECT_FALSE(cooldown.claim(1, at(29.9), 30));
    EXPECT_EQ(cooldown.lastClaimedAt.at(1), at(0));
    EXPECT_TRUE(cooldown.claim(1, at(30), 30));
    EXPECT_FALSE(cooldown.claim(1, at(100), 120));
    EXPECT_FALSE(cooldown.claim(1, at(10), 0)); // earlier than the last claim

    VisualContextCooldown many;
    for (quint32 window = 1; window <= 129; ++window)
        ASSERT_TRUE(many.claim(window, at(window), 30));
    EXPECT_EQ(many.lastClaimedAt.size(), 128u);
    EXPECT_TRUE(many.claim(1, at(130), 30)); // the oldest entry was dropped
}

TEST(VisualContextAgreement, ConfirmsOnASecondReadingThirtySecondsLater)
{
    const VisualIdentityEvidence a{QStringLiteral("Figma"), VisualContextEvidenceRole::productIdentity,
        VisualContextEvidenceProvenance::validatedGeometry};
    VisualContextAgreement agreement;
    EXPECT_FALSE(agreement.confirm(a, 1, at(0)));
    EXPECT_FALSE(agreement.confirm(a, 1, at(20)));
    EXPECT_EQ(agreement.pending->firstObservedAt, at(0));
    EXPECT_EQ(agreement.confirm(a, 1, at(30)), a);
    EXPECT_EQ(agreement.confirm(a, 1, at(300)), a);
    EXPECT_FALSE(agreement.confirm(a, 1, at(901))); // 601 s since the last confirmation
    EXPECT_TRUE(agreement.pending);
}

TEST(VisualContextAgreement, AnotherReadingOrWindowStartsTheWaitAgain)
{
    const VisualIdentityEvidence a{QStringLiteral("Figma"), VisualContextEvidenceRole::productIdentity, std::nullopt};
    const VisualIdentityEvidence b{QStringLiteral("Linear"), VisualContextEvidenceRole::productIdentity, std::nullopt};
    VisualContextAgreement agreement;
    EXPECT_FALSE(agreement.confirm(a, 1, at(0)));
    EXPECT_FALSE(agreement.confirm(b, 1, at(30)));
    EXPECT_FALSE(agreement.confirm(a, 1, at(60)));
    EXPECT_FALSE(agreement.confirm(a, 2, at(90)));
    EXPECT_FALSE(agreement.confirm(std::nullopt, 2, at(120)));
    EXPECT_FALSE(agreement.pending);

    const VisualIdentityEvidence spaced{QStringLiteral("  Road  Map "), VisualContextEvidenceRole::workTopic, std::nullopt};
    const VisualIdentityEvidence single{QStringLiteral("Road Map"), VisualContextEvidenceRole::workTopic, std::nullopt};
    EXPECT_FALSE(agreement.confirm(spaced, 3, at(200)));
    EXPECT_EQ(agreement.confirm(single, 3, at(230)), single);
}

} // namespace
