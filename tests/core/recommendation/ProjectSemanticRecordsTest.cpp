#include "core/recommendation/HashedNgramSentenceModel.h"
#include "core/recommendation/ProjectEvaluationRecords.h"
#include "core/recommendation/ProjectSemanticCacheKey.h"
#include "core/recommendation/ProjectSemanticVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace {

namespace Model = HashedNgramSentenceModel;

TEST(ProjectSemanticCacheKeyTest, AFileIsNamedByTheCanonicalJSONOfItsKey)
{
    const QString text = QStringLiteral("release notes");
    const ProjectSemanticCacheKey key { ProjectSemanticCacheKey::hash(text.toUtf8()),
        { Model::space(QStringLiteral("en")), Model::dimension, 1, 2 } };
    EXPECT_EQ(key.model.space, "apple-sentence:en:1:256");
    EXPECT_EQ(key.filename(), "4be31f2d114286b67d823a4e36d419f9bfd4eec3e014e887955b17858c931123.pvec");
    auto other = key;
    other.model.encodingVersion = 2;
    EXPECT_NE(other.filename(), key.filename());
}

ProjectAffinitySignature subjects(std::vector<ProjectAffinitySignature::WeightedToken> tokens)
{
    ProjectAffinitySignature s;
    s.titleSubjects = std::move(tokens);
    return s;
}

TEST(ProjectEvaluationPairTest, FingerprintsNameTheSixteenHeaviestSubjectsWithEscapedSlashes)
{
    EXPECT_EQ(
        ProjectEvaluationPair::fingerprint(subjects({ { QStringLiteral("editor | release notes / q3"), 0.4 },
            { QStringLiteral("draw | a/b test"), 0.6 } })),
        "55fe03c3b099774c24df713a5ee8f53bc67bd8aa7b308f90c6d05fdcee354f44");
    EXPECT_EQ(ProjectEvaluationPair::fingerprint({}), "");

    std::vector<ProjectAffinitySignature::WeightedToken> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back({ QStringLiteral("app | subject %1").arg(i), 1.0 - i * 0.01 });
    auto seventeenA = sixteen;
    seventeenA.push_back({ QStringLiteral("app | light a"), 0.01 });
    auto seventeenB = sixteen;
    seventeenB.push_back({ QStringLiteral("app | light b"), 0.02 });
    auto reweighted = sixteen;
    std::reverse(reweighted.begin(), reweighted.end());
    for (auto& token : reweighted)
        token.weight = 0.5;
    const QString base = ProjectEvaluationPair::fingerprint(subjects(sixteen));
    EXPECT_EQ(base.size(), 64);
    EXPECT_EQ(ProjectEvaluationPair::fingerprint(subjects(seventeenA)), base)
        << "the 17th subject does not count";
    EXPECT_EQ(ProjectEvaluationPair::fingerprint(subjects(seventeenB)), base);
    EXPECT_EQ(ProjectEvaluationPair::fingerprint(subjects(reweighted)), base)
        << "weights and order of the kept do not count";
}

TEST(HashedNgramSentenceModelTest, LanguageFollowsTheScriptOfTheLetters)
{
    const std::vector<std::pair<QString, std::optional<QString>>> cases {
        { QStringLiteral("release notes"), QStringLiteral("en") },
        { QStringLiteral("写作计划 q3"), QStringLiteral("zh-Hans") },
        { QStringLiteral("Pallamo 写"), QStringLiteral("en") },
        { QStringLiteral("会議のメモ"), std::nullopt },
        { QStringLiteral("회의 notes"), std::nullopt },
        { QStringLiteral("2026 / 03"), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Model::language(text), expected) << text.toStdString();
    EXPECT_EQ(Model::space(QStringLiteral("zh-Hans")), "apple-sentence:zh-Hans:1:256");
}

double cosine(const ProjectSemanticVector& a, const ProjectSemanticVector& b)
{
    return std::inner_product(a.values.begin(), a.values.end(), b.values.begin(), 0.0);
}

ProjectSemanticVector vector(const QString& text)
{
    return { Model::space(QStringLiteral("en")), Model::encode(text) };
}

TEST(HashedNgramSentenceModelTest, VectorsAreDeterministicUnitLengthAndMeasureSharedWording)
{
    const auto notes = vector(QStringLiteral("Release Notes draft"));
    ASSERT_EQ(notes.values.size(), 256u);
    EXPECT_NEAR(
        std::inner_product(notes.values.begin(), notes.values.end(), notes.values.begin(), 0.0), 1, 1e-12);
    EXPECT_EQ(vector(QStringLiteral("Release Notes draft")), notes);
    EXPECT_EQ(vector(QStringLiteral("ＲＥＬＥＡＳＥ notes draft")), notes) << "width and case fold away";
    EXPECT_GT(cosine(notes, vector(QStringLiteral("release notes final"))),
        cosine(notes, vector(QStringLiteral("quarterly budget review"))));
    const ProjectSemanticVector han { Model::space(QStringLiteral("zh-Hans")),
        Model::encode(QStringLiteral("写作计划")) };
    EXPECT_GT(cosine(han, { han.space, Model::encode(QStringLiteral("今天的写作")) }),
        cosine(han, { han.space, Model::encode(QStringLiteral("预算会议")) }));
    EXPECT_EQ(Model::features(QStringLiteral("写作")),
        (std::vector<QString> { QStringLiteral("h:写"), QStringLiteral("b:写作"), QStringLiteral("h:作") }));
    EXPECT_EQ(Model::features(QStringLiteral("ab")),
        (std::vector<QString> { QStringLiteral("w:ab"), QStringLiteral("t:#ab"), QStringLiteral("t:ab#") }));
}

TEST(ProjectSemanticVectorTest, ValuesThatCannotBeNormalisedLeaveTheVectorEmpty)
{
    EXPECT_TRUE(vector(QStringLiteral("   ")).values.empty());
    EXPECT_TRUE(ProjectSemanticVector(QStringLiteral("s"), { 1, std::numeric_limits<double>::quiet_NaN() })
                    .values.empty());
    EXPECT_TRUE(ProjectSemanticVector(QStringLiteral("s"), {}).values.empty());
    const ProjectSemanticVector v(QStringLiteral("s"), { 3, 4 });
    EXPECT_EQ(v.values, (std::vector<double> { 0.6, 0.8 }));
}

} // namespace
