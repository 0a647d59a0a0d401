#include "EvidenceFixtures.h"

#include "timeline/evidence/PayloadEvidence.h"
#include "timeline/evidence/SemanticLabelContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace EvidenceFixture;
using namespace TimeBlockEvidenceProjector;
using Line = TimeBlockSuggestionPayload::EvidenceSummary;

const auto noCheck = [] {};

// Seconds since 2001-01-01 UTC, the stored form of observation times.
double referenceSeconds(const QDateTime& moment)
{
    return static_cast<double>(moment.toMSecsSinceEpoch() - 978'307'200'000) / 1000.0;
}

QString observationList(const std::vector<std::tuple<QString, QString, QDateTime>>& entries)
{
    QJsonArray array;
    for (const auto& [name, role, time] : entries) {
        QJsonObject evidence { { "name", name }, { "role", role } };
        if (role == QLatin1String("work_topic"))
            evidence.insert("provenance", "validated_geometry");
        array.append(QJsonObject { { "evidence", evidence }, { "observedAt", referenceSeconds(time) } });
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::map<QString, QString> singleIdentity(const QString& name, const QString& role)
{
    return { { "visual_context_status", "identified" }, { "visual_context_source", "on_device_ocr" },
        { "visual_context_confidence", "high" }, { "visual_context_role", role },
        { "visual_context_identity", name }, { "visual_context_provenance", "validated_geometry" } };
}

TEST(PayloadEvidence, SixApplicationLinesAtMost)
{
    std::vector<AppUsage> apps;
    for (int i = 0; i < 8; ++i)
        apps.push_back({ QStringLiteral("App%1").arg(i), QStringLiteral("b%1").arg(i), 100.0 - i, i + 1 });
    const auto lines = payloadEvidence(apps, {}, noCheck);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], (Line { EvidenceKind::app, "App0", {}, 100.0, QString("b0"), {}, 1 }));
    EXPECT_EQ(lines[5].title, QStringLiteral("App5"));
}

TEST(PayloadEvidence, VisualIdentitiesByFirstSightThenDuration)
{
    CapturedActivityEvent timed = Event("timed", at(9, 0), at(9, 30)).app("Figma").bundle("figma");
    timed.metadata["visual_context_observations_v1"] = observationList({
        { "Roadmap", "work_topic", at(9, 20) },
        { "Figma", "product_identity", at(9, 10) },
        { "Late", "product_identity", at(9, 30) }, // at the clipped end: outside
        { "Early", "product_identity", at(8, 59) }, // before the clipped start
    });
    CapturedActivityEvent untimed = Event("untimed", at(9, 30), at(9, 50)).app("Figma").bundle("figma");
    untimed.metadata = singleIdentity("Figma", "product_identity");
    CapturedActivityEvent other = Event("other", at(9, 50), at(10, 0)).app("Code");
    other.metadata = singleIdentity("Sketch", "product_identity");
    const std::vector<CapturedActivityEvent> events = { timed, untimed, other };

    const auto lines = payloadEvidence({}, overlapsOver(events, at(9, 0), at(10, 0)), noCheck);
    ASSERT_EQ(lines.size(), 3u);
    // Seen at a point in one event and as event-level evidence in another: both samples
    // count, but the line goes out without a duration.
    EXPECT_EQ(lines[0], (Line { EvidenceKind::visualIdentity, "Figma", QString("Figma"), std::nullopt,
                            QString("figma"), {}, 2 }));
    EXPECT_EQ(lines[1], (Line { EvidenceKind::visualTopic, "Roadmap", QString("Figma"), std::nullopt,
                            QString("figma"), {}, 1 }));
    EXPECT_EQ(lines[2], (Line { EvidenceKind::visualIdentity, "Sketch", QString("Code"), 600.0, {}, {}, 1 }));
}

TEST(PayloadEvidence, DomainsLowerCasedPerApplicationAndTheListStopsAtFourteen)
{
    std::vector<CapturedActivityEvent> events = {
        Event("c1", at(9, 0), at(9, 10)).type(Type::urlActive).app("Chrome").bundle("chrome").host("GitHub.com"),
        Event("c2", at(9, 10), at(9, 15)).type(Type::urlActive).app("Chrome").bundle("chrome").host("github.com"),
        Event("s1", at(9, 15), at(9, 20)).type(Type::urlActive).app("Safari").host("github.com"),
        Event("i1", at(9, 20), at(9, 30)).type(Type::idle).app("Chrome").host("idle.com"),
        Event("n1", at(9, 30), at(9, 40)).type(Type::urlActive).host("nameless.com"),
    };
    auto lines = payloadEvidence({}, overlapsOver(events, at(9, 0), at(10, 0)), noCheck);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
        (Line { EvidenceKind::url, "github.com", QString("Chrome"), 900.0, QString("chrome"), QString("github.com"), 2 }));
    EXPECT_EQ(lines[1].detail, QStringLiteral("Safari"));

    // Six applications and eight identities fill the list: no domain line.
    std::vector<AppUsage> apps;
    for (int i = 0; i < 6; ++i)
        apps.push_back({ QStringLiteral("App%1").arg(i), std::nullopt, 10, 1 });
    std::vector<std::tuple<QString, QString, QDateTime>> seen;
    for (int i = 0; i < 8; ++i)
        seen.push_back({ QStringLiteral("Product%1").arg(i), "product_identity", at(9, 1 + i) });
    events[0].metadata["visual_context_observations_v1"] = observationList(seen);
    lines = payloadEvidence(apps, overlapsOver(events, at(9, 0), at(10, 0)), noCheck);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines.back().kind, EvidenceKind::visualIdentity);
}

FixedRecognizer::Answer answer(LabelProbabilities probabilities, double unresolved,
    std::vector<std::pair<EventLabelRecognitionSource, EventLabelRecognitionSpecificity>> provenance = {})
{
    return { std::move(probabilities), unresolved, std::move(provenance) };
}

TEST(SemanticContext, OneEventSeventyPercentCoding)
{
    FixedRecognizer recognizer;
    recognizer.answers.insert("Code", answer({ { TimeBlockLabel::coding, 0.7 } }, 0.3,
                                          { { EventLabelRecognitionSource::selfObservation,
                                                EventLabelRecognitionSpecificity::app },
                                              { EventLabelRecognitionSource::localRule,
                                                  EventLabelRecognitionSpecificity::title },
                                              { EventLabelRecognitionSource::themeContext,
                                                  EventLabelRecognitionSpecificity::app } }));
    const std::vector<CapturedActivityEvent> events = { Event("e", at(9, 0), at(9, 10)).app("Code").bundle("code") };
    const auto context = semanticContext(overlapsOver(events, at(9, 0), at(10, 0)), {}, recognizer, noCheck);
    ASSERT_EQ(context.blockBelief.probabilities.size(), 1u);
    EXPECT_EQ(context.blockBelief.probabilities[0].label, TimeBlockLabel::coding);
    EXPECT_DOUBLE_EQ(context.blockBelief.probabilities[0].probability, 0.7);
    EXPECT_DOUBLE_EQ(context.blockBelief.unresolvedProbability, 0.3);
    EXPECT_EQ(context.blockBelief.duration, 600.0);
    EXPECT_EQ(context.blockBelief.sources,
        (std::vector<QString> { "localRule", "selfObservation", "themeContext" }));
    EXPECT_EQ(context.blockBelief.specificities, (std::vector<QString> { "app", "title" }));
    ASSERT_EQ(context.activities.size(), 1u);
    EXPECT_EQ(context.activities[0].appBundleId, QStringLiteral("code"));
    EXPECT_EQ(context.activities[0].belief, context.blockBelief);
}

TEST(SemanticContext, OnlyAwayTimeGivesTheEmptyBelief)
{
    const std::vector<CapturedActivityEvent> events = {
        Event("i", at(9, 0), at(9, 10)).type(Type::idle).app("离开"),
        Event("l", at(9, 10), at(9, 20)).type(Type::lockScreen),
        Event("n", at(9, 20), at(9, 30)).app(" "),
    };
    EXPECT_EQ(semanticContext(overlapsOver(events, at(9, 0), at(10, 0)), {}, FixedRecognizer {}, noCheck),
        TimeBlockSemanticContext::empty());
}

TEST(SemanticContext, Quantisation)
{
    struct Case {
        double share;
        std::optional<double> reported;
    };
    for (const Case& c : { Case { 0.0001, std::nullopt }, Case { 0.00025, 0.0003 }, Case { 1.0000001, 1.0 },
             Case { 0.12344, 0.1234 } }) {
        SemanticAccumulator accumulator;
        accumulator.duration = 100;
        accumulator.labelSeconds[TimeBlockLabel::writing] = c.share * 100;
        const auto summary = beliefSummary(accumulator);
        if (!c.reported) {
            EXPECT_TRUE(summary.probabilities.empty()) << c.share;
            continue;
        }
        ASSERT_EQ(summary.probabilities.size(), 1u) << c.share;
        EXPECT_DOUBLE_EQ(summary.probabilities[0].probability, *c.reported) << c.share;
    }
}

TEST(SemanticContext, BreakAndUnclearAreNotCounted)
{
    FixedRecognizer recognizer;
    recognizer.answers.insert("Mail",
        answer({ { TimeBlockLabel::breakTime, 0.5 }, { TimeBlockLabel::unclear, 0.2 }, { TimeBlockLabel::admin, 0.2 } },
            0.1));
    const std::vector<CapturedActivityEvent> events = { Event("m", at(9, 0), at(9, 10)).app("Mail") };
    const auto belief = semanticContext(overlapsOver(events, at(9, 0), at(10, 0)), {}, recognizer, noCheck).blockBelief;
    ASSERT_EQ(belief.probabilities.size(), 1u);
    EXPECT_EQ(belief.probabilities[0].label, TimeBlockLabel::admin);
    EXPECT_DOUBLE_EQ(belief.unresolvedProbability, 0.1);
}

TEST(SemanticContext, SixLongestActivitiesWithTiesByNameThenKey)
{
    std::vector<CapturedActivityEvent> events;
    const std::vector<std::tuple<QString, std::optional<QString>, int>> apps = {
        { "G", {}, 1 }, { "F", {}, 2 }, { "E", {}, 3 }, { "D", {}, 4 }, { "B", {}, 5 }, { "A", QString("a2"), 5 },
        { "A", QString("a1"), 5 },
    };
    int minute = 0;
    for (const auto& [name, bundle, minutes] : apps) {
        Event event(name + bundle.value_or(QString()), at(9, minute), at(9, minute + minutes));
        event.app(name);
        if (bundle)
            event.bundle(*bundle);
        events.push_back(event);
        minute += minutes;
    }
    const auto context = semanticContext(overlapsOver(events, at(9, 0), at(10, 0)), {}, FixedRecognizer {}, noCheck);
    ASSERT_EQ(context.activities.size(), 6u);
    EXPECT_EQ(context.activities[0].appBundleId, QStringLiteral("a1"));
    EXPECT_EQ(context.activities[1].appBundleId, QStringLiteral("a2"));
    EXPECT_EQ(context.activities[2].appName, QStringLiteral("B"));
    EXPECT_EQ(context.activities[5].appName, QStringLiteral("F"));
    EXPECT_EQ(context.blockBelief.duration, 25 * 60.0);
}

} // namespace
