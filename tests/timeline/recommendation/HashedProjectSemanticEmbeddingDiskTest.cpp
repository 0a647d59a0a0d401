#include "timeline/recommendation/HashedProjectSemanticEmbedding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const ProjectLearningConfiguration on { true, 0, 0 };
const QString en = QStringLiteral("en");
const QString zh = QStringLiteral("zh-Hans");
const QString enSpace = QStringLiteral("apple-sentence:en:1:256");
const QString zhSpace = QStringLiteral("apple-sentence:zh-Hans:1:256");

// A unit vector along one axis, so that where a found vector came from is plain.
ProjectSemanticVector axis(const QString& space, int index)
{
    std::vector<double> values(256, 0.0);
    values[std::size_t(index)] = 1;
    return ProjectSemanticVector(space, values);
}

TEST(HashedProjectSemanticEmbeddingDiskTest, AVectorFoundOnDiskIsNotEncodedAgain)
{
    QTemporaryDir dir;
    ProjectSemanticVector first;
    {
        ProjectSemanticDiskCache disk(dir.path());
        HashedProjectSemanticEmbedding embedding(&disk);
        first = *embedding.vector(QStringLiteral("release notes"), on);
        EXPECT_EQ(embedding.encodingCount(), 1);
    }
    EXPECT_TRUE(QFileInfo::exists(
        dir.filePath("4be31f2d114286b67d823a4e36d419f9bfd4eec3e014e887955b17858c931123.pvec")));

    ProjectSemanticDiskCache disk(dir.path());
    HashedProjectSemanticEmbedding restarted(&disk);
    EXPECT_EQ(restarted.vector(QStringLiteral("release notes"), on), first);
    EXPECT_EQ(restarted.vector(QStringLiteral("release notes"), on), first);
    EXPECT_EQ(restarted.encodingCount(), 0);
    EXPECT_EQ(disk.hits(), 1) << "the second lookup is answered from memory";
}

TEST(HashedProjectSemanticEmbeddingDiskTest, TheLanguageDecidesOnlyWhenTheDiskHoldsNotExactlyOneEntry)
{
    struct Case {
        const char* name;
        QString text;
        bool enEntry;
        bool zhEntry;
        std::optional<ProjectSemanticVector> expected;
    };
    const QString japanese = QStringLiteral("会議のメモ");
    const std::vector<Case> cases {
        { "entries under both models: English text", QStringLiteral("release notes"), true, true,
            axis(enSpace, 0) },
        { "entries under both models: Chinese text", QStringLiteral("写作计划"), true, true,
            axis(zhSpace, 1) },
        { "Japanese with one entry", japanese, false, true, axis(zhSpace, 1) },
        { "Japanese with both entries", japanese, true, true, std::nullopt },
        { "Japanese without entries", japanese, false, false, std::nullopt },
        { "the one entry answers before the language", QStringLiteral("写作计划"), true, false,
            axis(enSpace, 0) },
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ProjectSemanticDiskCache disk(dir.path());
        disk.configure(on);
        if (c.enEntry)
            disk.store(axis(enSpace, 0), HashedProjectSemanticEmbedding::diskKey(c.text, en), 0);
        if (c.zhEntry)
            disk.store(axis(zhSpace, 1), HashedProjectSemanticEmbedding::diskKey(c.text, zh), 0);
        HashedProjectSemanticEmbedding embedding(&disk);
        EXPECT_EQ(embedding.vector(c.text, on), c.expected) << c.name;
        EXPECT_EQ(embedding.encodingCount(), 0) << c.name;
    }
}

TEST(HashedProjectSemanticEmbeddingDiskTest, CacheFailuresAreCountedAndOnlyResetsStopTheVector)
{
    QTemporaryDir dir;
    {
        // A full disk: the vector is still returned.
        ProjectSemanticDiskCache disk(dir.path());
        HashedProjectSemanticEmbedding embedding(&disk);
        embedding.configure(on);
        const auto key = HashedProjectSemanticEmbedding::diskKey(QStringLiteral("release notes"), en);
        ASSERT_TRUE(QDir().mkpath(dir.filePath(key.filename() + QStringLiteral("/blocker"))));
        EXPECT_TRUE(embedding.vector(QStringLiteral("release notes"), on).has_value());
        EXPECT_EQ(embedding.cacheFailureCount(), 1);
    }
    {
        QFile epoch(dir.filePath(QStringLiteral("reset-epoch")));
        ASSERT_TRUE(epoch.open(QIODevice::WriteOnly));
        epoch.write("not a number");
    }
    ProjectSemanticDiskCache disk(dir.path());
    HashedProjectSemanticEmbedding embedding(&disk);
    try {
        embedding.configure(on);
        ADD_FAILURE() << "an unreadable epoch was taken";
    } catch (const ProjectSemanticCacheFailure& failure) {
        EXPECT_EQ(failure.error, ProjectSemanticCacheError::resetIncomplete);
    }
    EXPECT_EQ(embedding.vector(QStringLiteral("release notes"), on), std::nullopt);
    EXPECT_EQ(embedding.cacheFailureCount(), 2);
}

TEST(HashedProjectSemanticEmbeddingDiskTest, AConfigurationArrivingDuringAWaitDropsTheVector)
{
    // The waits: the lookup under every model, the lookup under the language's model, the store.
    for (int wait = 1; wait <= 3; ++wait) {
        QTemporaryDir dir;
        ProjectSemanticDiskCache disk(dir.path());
        HashedProjectSemanticEmbedding* self = nullptr;
        int yields = -1;
        HashedProjectSemanticEmbedding embedding(&disk, [&] {
            if (yields >= 0 && ++yields == wait)
                self->configure({ true, 1, 0 });
        });
        self = &embedding;
        embedding.configure(on);
        yields = 0;
        EXPECT_EQ(embedding.vector(QStringLiteral("release notes"), on), std::nullopt) << wait;
        EXPECT_EQ(embedding.encodingCount(), wait == 3 ? 1 : 0) << wait;
        EXPECT_EQ(embedding.cachedCount(), 0) << wait;
    }
}

} // namespace
