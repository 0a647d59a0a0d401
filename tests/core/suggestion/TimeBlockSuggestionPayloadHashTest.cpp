#include "core/suggestion/TimeBlockSuggestionPayloadHash.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

using Payload = TimeBlockSuggestionPayload;
using Rule = Payload::OutboundPrivacyRule;

QDateTime utc(int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 3, 4), QTime(hour, minute, second, ms), QTimeZone::utc());
}

// The coding block of the worked example: Xcode, 01:00 to 01:30 UTC, one app line, one rule.
Payload example()
{
    Payload p;
    p.blockId = QUuid(QStringLiteral("5B0E9C4E-1D2A-4C3B-8E7F-0A1B2C3D4E5F"));
    p.startAt = utc(1, 0);
    p.endAt = utc(1, 30);
    p.localTitle = QStringLiteral("Xcode");
    p.localLabel = TimeBlockLabel::coding;
    p.duration = 1800.0;
    p.state = TimeBlockState::needsConfirmation;
    Payload::EvidenceSummary app;
    app.kind = EvidenceKind::app;
    app.title = QStringLiteral("Xcode");
    app.appBundleId = QStringLiteral("com.apple.dt.Xcode");
    app.duration = 1500.0;
    p.evidence = { app };
    p.availableThemeNames = { QStringLiteral("Writing"), QStringLiteral("Reading") };
    p.outboundPrivacyRules = { Rule { QStringLiteral("1Password"), Rule::Action::doNotRecord } };
    return p;
}

QString text(const Payload& p)
{
    return QString::fromUtf8(TimeBlockSuggestionPayloadHash::canonicalText(p).value_or("<none>"));
}

const QString emptyInputHash
    = QStringLiteral("sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

TEST(TimeBlockSuggestionPayloadHash, WorkedExampleGivesItsCanonicalTextAndHash)
{
    const QByteArray expected
        = R"({"availableLabels":["admin","coding","communication","design","entertainment","marketing","meeting","personal","planning","research","writing"],"availableThemeNames":["Reading","Writing"],"blockId":"5B0E9C4E-1D2A-4C3B-8E7F-0A1B2C3D4E5F","durationSeconds":1800,"endAt":"2025-03-04T01:30:00Z","evidence":[{"appBundleId":"com.apple.dt.Xcode","durationSeconds":1500,"kind":"app","title":"Xcode"}],"localLabel":"coding","localTitle":"Xcode","outboundPrivacyRules":[{"action":"doNotRecord","target":"1Password"}],"semanticContext":{"activities":[],"blockBelief":{"duration":0,"probabilities":[],"sources":[],"specificities":[],"unresolvedProbability":1}},"startAt":"2025-03-04T01:00:00Z","state":"needsConfirmation"})";
    ASSERT_EQ(expected.size(), 710);
    EXPECT_EQ(TimeBlockSuggestionPayloadHash::canonicalText(example()).value_or(QByteArray()), expected);
    EXPECT_EQ(TimeBlockSuggestionPayloadHash::make(example()),
        QStringLiteral("sha256:b57b8e3f210bdb0b6cc0998964ba4f0924406ee59993195b92e8632a98e48f35"));
}

TEST(TimeBlockSuggestionPayloadHash, NumbersWithoutJsonFormHashAsEmptyInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Payload probability = example();
    probability.semanticContext.blockBelief.probabilities = { { TimeBlockLabel::coding, nan } };
    Payload unresolved = example();
    unresolved.semanticContext.blockBelief.unresolvedProbability = std::numeric_limits<double>::infinity();
    Payload activity = example();
    activity.semanticContext.activities = { { QStringLiteral("Xcode"), std::nullopt, nan, {} } };
    Payload evidenceDuration = example();
    evidenceDuration.evidence[0].duration = nan;
    for (const Payload& p : { probability, unresolved, activity, evidenceDuration })
        EXPECT_EQ(TimeBlockSuggestionPayloadHash::make(p), emptyInputHash);
}

TEST(TimeBlockSuggestionPayloadHash, DurationsRoundHalfAwayFromZeroAndStayAtLeastOne)
{
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        { 1799.6, "\"durationSeconds\":1800," },
        { 1800.4, "\"durationSeconds\":1800," },
        { 1800.5, "\"durationSeconds\":1801," },
        { 0.4, "\"durationSeconds\":1," },
        { -30.0, "\"durationSeconds\":1," },
    };
    for (const auto& c : cases) {
        Payload p = example();
        p.duration = c.seconds;
        EXPECT_TRUE(text(p).contains(QLatin1String(c.expected))) << c.seconds << " " << text(p).toStdString();
    }
}

TEST(TimeBlockSuggestionPayloadHash, OrderFreeListsDoNotChangeTheHash)
{
    const QString base = TimeBlockSuggestionPayloadHash::make(example());
    Payload::EvidenceSummary second;
    second.kind = EvidenceKind::windowTitle;
    second.title = QStringLiteral("main.cpp");
    second.detail = QStringLiteral("Xcode");

    Payload withTwo = example();
    withTwo.evidence.push_back(second);
    withTwo.outboundPrivacyRules.push_back({ QStringLiteral("bank"), Rule::Action::noTitle });
    Payload reordered = withTwo;
    std::reverse(reordered.evidence.begin(), reordered.evidence.end());
    std::reverse(reordered.outboundPrivacyRules.begin(), reordered.outboundPrivacyRules.end());
    std::reverse(reordered.availableThemeNames.begin(), reordered.availableThemeNames.end());
    std::reverse(reordered.availableLabels.begin(), reordered.availableLabels.end());
    EXPECT_EQ(TimeBlockSuggestionPayloadHash::make(reordered), TimeBlockSuggestionPayloadHash::make(withTwo));

    Payload unselectable = example();
    unselectable.availableLabels.push_back(TimeBlockLabel::breakTime);
    unselectable.availableLabels.push_back(TimeBlockLabel::unclear);
    Payload subSecond = example();
    subSecond.startAt = utc(1, 0, 0, 300);
    Payload blankedTheme = example();
    blankedTheme.availableThemeNames
        = { QStringLiteral(" Writing "), QStringLiteral("Reading\n"), QStringLiteral("  ") };
    for (const Payload& p : { unselectable, subSecond, blankedTheme })
        EXPECT_EQ(TimeBlockSuggestionPayloadHash::make(p), base);
}

TEST(TimeBlockSuggestionPayloadHash, ChangesThatMatterChangeTheHash)
{
    const QString base = TimeBlockSuggestionPayloadHash::make(example());
    std::vector<Payload> changed(6, example());
    changed[0].localTitle += QLatin1Char(' ');
    changed[1].localThemeName = QStringLiteral(" Writing");
    changed[2].state = TimeBlockState::confirmed;
    changed[3].outboundPrivacyRules[0].action = Rule::Action::noTitle;
    changed[4].semanticContext.activities
        = { { QStringLiteral("A"), {}, 1, {} }, { QStringLiteral("B"), {}, 1, {} } };
    changed[5] = changed[4];
    std::swap(changed[5].semanticContext.activities[0], changed[5].semanticContext.activities[1]);
    for (std::size_t i = 0; i < changed.size(); ++i)
        EXPECT_NE(TimeBlockSuggestionPayloadHash::make(changed[i]), base) << i;
    EXPECT_NE(
        TimeBlockSuggestionPayloadHash::make(changed[4]), TimeBlockSuggestionPayloadHash::make(changed[5]));
}

TEST(TimeBlockSuggestionPayloadHash, RulesSortByLowercasedTargetThenActionInCodePointOrder)
{
    Payload p = example();
    p.outboundPrivacyRules = {
        { QStringLiteral("1password"), Rule::Action::noTitle },
        { QStringLiteral("1PASSWORD"), Rule::Action::domainOnly },
        { QStringLiteral("1password"), Rule::Action::doNotRecord },
        { QStringLiteral("1PASSWORD"), Rule::Action::doNotRecord },
    };
    EXPECT_TRUE(text(p).contains(QStringLiteral(
        R"("outboundPrivacyRules":[{"action":"doNotRecord","target":"1password"},{"action":"doNotRecord","target":"1PASSWORD"},)"
        R"({"action":"domainOnly","target":"1PASSWORD"},{"action":"noTitle","target":"1password"}])")))
        << text(p).toStdString();
}

TEST(TimeBlockSuggestionPayloadHash, EvidenceSortsByItsKeyTextsAndOpenBlocksHaveNoEnd)
{
    Payload p = example();
    p.endAt.reset();
    p.localTitle = QStringLiteral("a/b");
    Payload::EvidenceSummary sixty = p.evidence[0];
    sixty.duration = 60;
    Payload::EvidenceSummary longer = p.evidence[0];
    longer.duration = 120;
    p.evidence = { sixty, longer };
    const QString canonical = text(p);
    EXPECT_FALSE(canonical.contains(QLatin1String("endAt")));
    EXPECT_TRUE(canonical.contains(QLatin1String(R"("localTitle":"a\/b")")));
    // Compared as text, "120" comes before "60".
    EXPECT_LT(canonical.indexOf(QLatin1String("\"durationSeconds\":120")),
        canonical.indexOf(QLatin1String("\"durationSeconds\":60")));
}

} // namespace
