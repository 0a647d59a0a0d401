#include "core/recognition/AppToolType.h"
#include "core/recognition/EventLabelRecognition.h"
#include "core/recognition/EventLabelRecognitionRule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Kind = EventLabelRecognitionRuleMatchKind;
using Evidence = EventLabelRecognitionEvidenceKind;
using Specificity = EventLabelRecognitionSpecificity;
using L = TimeBlockLabel;

EventLabelRecognitionRule rule(
    double confidence, std::int64_t support, std::int64_t version, const QString& id = "r")
{
    return EventLabelRecognitionRule::make(id,
        EventLabelRecognitionRuleMatcher::make(Kind::domain, { "example.org" }),
        EventLabelRecognitionRuleDistribution::single(L::coding),
        EventLabelRecognitionRuleSource::systemDefault, confidence, support, version, true);
}

TEST(EventLabelRecognitionRuleMatcher, NormalisesPatterns)
{
    const auto matcher
        = EventLabelRecognitionRuleMatcher::make(Kind::title, { "  Roadmap \n", "roadmap", "", "BackLog" });
    EXPECT_EQ(matcher.patterns, QStringList({ "backlog", "roadmap" }));
    EXPECT_EQ(matcher.kind, Kind::title);
}

TEST(EventLabelRecognitionRuleDistribution, KeepsOnlyPositiveSelectableWeights)
{
    EXPECT_TRUE(EventLabelRecognitionRuleDistribution::make({ { L::breakTime, 1 } }).probabilities.empty());
    EXPECT_TRUE(EventLabelRecognitionRuleDistribution::make({ { L::coding, 0 }, { L::design, -1 } })
                    .probabilities.empty());
    EXPECT_TRUE(
        EventLabelRecognitionRuleDistribution::make({ { L::coding, std::nan("") } }).probabilities.empty());
    const auto d = EventLabelRecognitionRuleDistribution::make(
        { { L::coding, 3 }, { L::research, 1 }, { L::unclear, 5 } });
    EXPECT_EQ(d.probabilities, (LabelProbabilities { { L::coding, 0.75 }, { L::research, 0.25 } }));
    EXPECT_EQ(Json::encodeText(d),
        R"({"probabilities":[{"label":"Coding","probability":0.75},{"label":"Research","probability":0.25}]})");
    EXPECT_EQ(Json::encodeText(EventLabelRecognitionRuleDistribution {}), R"({"probabilities":[]})");
}

TEST(EventLabelRecognitionRuleDistribution, ReadingAddsRepeatedLabelsAndDropsUnselectable)
{
    const auto d = Json::decodeText<EventLabelRecognitionRuleDistribution>(
        R"({"probabilities":[{"label":"Coding","probability":1},{"label":"Coding","probability":2},)"
        R"({"label":"Break","probability":1},{"label":"Research","probability":1}]})");
    EXPECT_EQ(d.probabilities, (LabelProbabilities { { L::coding, 0.75 }, { L::research, 0.25 } }));
    EXPECT_THROW(Json::decodeText<EventLabelRecognitionRuleDistribution>(
                     R"({"probabilities":[{"label":"Sleeping","probability":1}]})"),
        Json::DecodingError);
}

struct ClampCase {
    double confidence;
    std::int64_t support, version;
    double expectedConfidence;
    std::int64_t expectedSupport, expectedVersion;
};

TEST(EventLabelRecognitionRule, ConstructionClamps)
{
    const double inf = std::numeric_limits<double>::infinity();
    const ClampCase cases[] = {
        { 1.7, 3, 2, 1.0, 3, 2 },
        { -0.2, -3, 0, 0.0, 0, 1 },
        { std::nan(""), 0, -5, 0.0, 0, 1 },
        { inf, 1, 1, 0.0, 1, 1 },
        { 0.5, 1, 7, 0.5, 1, 7 },
    };
    for (const auto& c : cases) {
        const auto r = rule(c.confidence, c.support, c.version);
        EXPECT_EQ(r.confidence, c.expectedConfidence) << c.confidence;
        EXPECT_EQ(r.supportCount, c.expectedSupport);
        EXPECT_EQ(r.catalogVersion, c.expectedVersion);
    }
    EXPECT_EQ(rule(1, 1, 1, "  system.x\n").id, "system.x");
}

TEST(EventLabelRecognitionRule, JsonRoundTripAndSpecificityCheck)
{
    const auto r = rule(0.82, 4, 2, "system.domain.x");
    const QString text = Json::encodeText(r);
    EXPECT_TRUE(text.contains(R"("specificity":"domain")")) << text.toStdString();
    EXPECT_EQ(Json::decodeText<EventLabelRecognitionRule>(text), r);

    QString wrong = text;
    wrong.replace(R"("specificity":"domain")", R"("specificity":"title")");
    try {
        Json::decodeText<EventLabelRecognitionRule>(wrong);
        FAIL() << "a mismatching specificity was accepted";
    } catch (const Json::DecodingError& error) {
        EXPECT_EQ(error.kind(), Json::DecodingErrorKind::dataCorrupted);
        EXPECT_EQ(error.codingPath(), "specificity");
        EXPECT_EQ(error.detail(), "Rule specificity must match its matcher kind.");
    }

    // Out-of-range values read back clamped.
    QString loud = text;
    loud.replace(R"("confidence":0.82)", R"("confidence":4)");
    loud.replace(R"("supportCount":4)", R"("supportCount":-9)");
    const auto read = Json::decodeText<EventLabelRecognitionRule>(loud);
    EXPECT_EQ(read.confidence, 1.0);
    EXPECT_EQ(read.supportCount, 0);
}

TEST(EventLabelBelief, Normalisation)
{
    EXPECT_EQ(EventLabelBelief::make({}, 0, {}).unresolvedProbability, 1.0);
    const auto half = EventLabelBelief::make({ { L::coding, 1 } }, 1, {});
    EXPECT_EQ(half.probability(L::coding), 0.5);
    EXPECT_EQ(half.unresolvedProbability, 0.5);
    for (double bad : { std::nan(""), -1.0 }) {
        const auto b = EventLabelBelief::make({ { L::coding, 2 } }, bad, {});
        EXPECT_EQ(b.probability(L::coding), 1.0);
        EXPECT_EQ(b.unresolvedProbability, 0.0);
    }
    const auto zero = EventLabelBelief::make({ { L::coding, 0 }, { L::design, 1 } }, 0, {});
    EXPECT_FALSE(Json::encodeText(zero).contains("Coding"));
}

TEST(EventLabelBelief, JsonRoundTrip)
{
    const auto provenance = EventLabelRecognitionProvenance::make(EventLabelRecognitionSource::localRule,
        QStringLiteral("system.title.x"), { Evidence::windowTitle },
        EventLabelRecognitionRuleSource::systemDefault, 1, 2);
    const auto belief
        = EventLabelBelief::make({ { L::coding, 0.6 }, { L::writing, 0.2 } }, 0.2, { provenance });
    EXPECT_EQ(Json::decodeText<EventLabelBelief>(Json::encodeText(belief)), belief);
}

struct SpecificityCase {
    EventLabelRecognitionSource source;
    std::vector<Evidence> evidence;
    Specificity expected;
};

TEST(EventLabelRecognitionProvenance, SpecificityFollowsSourceAndEvidence)
{
    using S = EventLabelRecognitionSource;
    const SpecificityCase cases[] = {
        { S::systemFact, {}, Specificity::systemFact },
        { S::localRule, { Evidence::app, Evidence::systemFact }, Specificity::systemFact },
        { S::localRule, { Evidence::windowTitle, Evidence::browserTitle }, Specificity::combined },
        { S::localRule, { Evidence::browserTitle }, Specificity::title },
        { S::localRule, { Evidence::domain, Evidence::domain }, Specificity::domain },
        { S::selfObservation, { Evidence::app, Evidence::bundle }, Specificity::combined },
        { S::localRule, {}, Specificity::unresolved },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventLabelRecognitionProvenance::make(
                      c.source, std::nullopt, c.evidence, std::nullopt, 0, std::nullopt)
                      .specificity,
            c.expected);
}

TEST(EventLabelRecognitionProvenance, ReadingRecomputesSpecificityAndDefaultsSupport)
{
    const auto read = Json::decodeText<EventLabelRecognitionProvenance>(
        R"({"source":"localRule","matchedEvidence":["domain"],"specificity":"app"})");
    EXPECT_EQ(read.specificity, Specificity::domain);
    EXPECT_EQ(read.supportCount, 0);
    EXPECT_FALSE(read.ruleID);
    const QString written = Json::encodeText(read);
    EXPECT_FALSE(
        written.contains("ruleID") || written.contains("ruleSource") || written.contains("catalogVersion"));
    EXPECT_EQ(Json::decodeText<EventLabelRecognitionProvenance>(written), read);
    EXPECT_EQ(Json::decodeText<EventLabelRecognitionProvenance>(
                  R"({"source":"localRule","matchedEvidence":[],"supportCount":-4})")
                  .supportCount,
        0);
}

TEST(EventLabelRecognitionRuleDiagnostic, JsonRoundTripWithoutReason)
{
    EventLabelRecognitionRuleDiagnostic diagnostic { "system.bundle.x",
        EventLabelRecognitionRuleDecision::contributed, std::nullopt, { Evidence::bundle },
        Specificity::bundle, EventLabelRecognitionRuleSource::personalMemory, 3, 2 };
    const QString text = Json::encodeText(diagnostic);
    EXPECT_FALSE(text.contains("reason"));
    EXPECT_EQ(Json::decodeText<EventLabelRecognitionRuleDiagnostic>(text), diagnostic);
    diagnostic.reason = EventLabelRecognitionRuleSuppressionReason::broadContainerAppOrBundle;
    EXPECT_EQ(
        Json::decodeText<EventLabelRecognitionRuleDiagnostic>(Json::encodeText(diagnostic)), diagnostic);
}

TEST(AppToolType, NamesAndParsing)
{
    EXPECT_EQ(Json::allCases<AppToolType>().size(), 17u);
    EXPECT_EQ(displayName(AppToolType::browser), "浏览器");
    EXPECT_EQ(displayName(AppToolType::generalAI), "通用 AI 工具");
    EXPECT_EQ(displayName(AppToolType::unrecognized), "未识别");
    EXPECT_EQ(Json::enumFromName<AppToolType>("development"), AppToolType::development);
    EXPECT_FALSE(Json::enumFromName<AppToolType>("Development"));
}

} // namespace
