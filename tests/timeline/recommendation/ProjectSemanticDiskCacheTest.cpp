#include "timeline/recommendation/ProjectSemanticDiskCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Error = ProjectSemanticCacheError;
const QString space = QStringLiteral("apple-sentence:en:1:4");
const ProjectLearningConfiguration on { true, 0, 0 };

ProjectSemanticCacheKey key(const QString& text)
{
    return { ProjectSemanticCacheKey::hash(text.toUtf8()), { space, 4, 1, 2 } };
}

ProjectSemanticVector unit(double x = 1)
{
    ProjectSemanticVector v;
    v.space = space;
    v.values = { x, std::sqrt(1 - x * x), 0, 0 };
    return v;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<Error> storeError(ProjectSemanticDiskCache& cache, const ProjectSemanticVector& vector,
    const ProjectSemanticCacheKey& k, std::int64_t generation = 0)
{
    try {
        cache.store(vector, k, generation);
    } catch (const ProjectSemanticCacheFailure& failure) {
        return failure.error;
    }
    return std::nullopt;
}

std::optional<Error> configureError(ProjectSemanticDiskCache& cache, const ProjectLearningConfiguration& c)
{
    try {
        cache.configure(c);
    } catch (const ProjectSemanticCacheFailure& failure) {
        return failure.error;
    }
    return std::nullopt;
}

class ProjectSemanticDiskCacheTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder() const { return root.filePath(QStringLiteral("ProjectSemanticCache")); }
    QString entryPath(const QString& text) const
    {
        return folder() + QLatin1Char('/') + key(text).filename();
    }
};

TEST_F(ProjectSemanticDiskCacheTest, LimitsBelowOneBecomeOne)
{
    const ProjectSemanticDiskCache cache(folder(), 0, -5);
    EXPECT_EQ(cache.maximumEntries(), 1);
    EXPECT_EQ(cache.maximumBytes(), 1);
}

TEST_F(ProjectSemanticDiskCacheTest, EntriesAreEvictedInTheOrderTheyWereFirstWritten)
{
    const std::vector<std::pair<const char*, QStringList>> cases {
        { "A, B, C", { "A", "B", "C" } },
        { "A, B, A again, C", { "A", "B", "A", "C" } },
    };
    for (const auto& [name, texts] : cases) {
        QTemporaryDir dir;
        ProjectSemanticDiskCache cache(dir.path(), 2);
        cache.configure(on);
        for (const QString& text : texts)
            EXPECT_EQ(storeError(cache, unit(), key(text)), std::nullopt) << name;
        const QStringList expected { key("B").filename(), key("C").filename() };
        EXPECT_EQ(cache.order(), expected) << name;
        QStringList onDisk = listing(dir.path());
        QStringList sorted = expected;
        onDisk.sort();
        sorted.sort();
        EXPECT_EQ(onDisk, sorted) << name;
        EXPECT_EQ(cache.value(key("A"), 0), std::nullopt) << name;
        EXPECT_EQ(cache.value(key("B"), 0), unit()) << name;
    }
}

TEST_F(ProjectSemanticDiskCacheTest, TheByteLimitEvictsTheEarliestAndRefusesAnEntryLargerThanItAll)
{
    const std::int64_t size = ProjectSemanticDiskCache::encode({ key("A"), unit().values }).size();
    {
        ProjectSemanticDiskCache cache(root.filePath(QStringLiteral("two")), 100, 2 * size);
        cache.configure(on);
        for (const char* text : { "A", "B", "C" })
            cache.store(unit(), key(text), 0);
        EXPECT_EQ(cache.order(), (QStringList { key("B").filename(), key("C").filename() }));
        EXPECT_EQ(cache.bytes(), 2 * size);
        EXPECT_EQ(listing(root.filePath(QStringLiteral("two"))).size(), 2);
    }
    ProjectSemanticDiskCache tooSmall(root.filePath(QStringLiteral("small")), 100, size - 1);
    tooSmall.configure(on);
    EXPECT_EQ(storeError(tooSmall, unit(), key("A")), Error::invalidEntry);
    EXPECT_EQ(tooSmall.failures(), 1);
    EXPECT_TRUE(tooSmall.order().isEmpty());
}

TEST_F(ProjectSemanticDiskCacheTest, OnlyUnitVectorsOfTheKeysModelAreAccepted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto vector = [](std::vector<double> values, QString s = space) {
        ProjectSemanticVector v;
        v.space = std::move(s);
        v.values = std::move(values);
        return v;
    };
    struct Case {
        const char* name;
        ProjectSemanticVector vector;
        std::int64_t dimension;
        std::optional<Error> error;
    };
    std::vector<double> long2049(2049, 0.0);
    long2049[0] = 1;
    const std::vector<Case> cases {
        { "squared length 1.0000009", vector({ std::sqrt(1.0000009), 0, 0, 0 }), 4, std::nullopt },
        { "squared length 1.0000011", vector({ std::sqrt(1.0000011), 0, 0, 0 }), 4, Error::invalidEntry },
        { "2,049 components", vector(long2049), 2049, Error::invalidEntry },
        { "no components", vector({}), 4, Error::invalidEntry },
        { "a NaN", vector({ 1, nan, 0, 0 }), 4, Error::invalidEntry },
        { "fewer components than the dimension", vector({ 1, 0, 0 }), 4, Error::invalidEntry },
        { "another space", vector({ 1, 0, 0, 0 }, QStringLiteral("apple-sentence:zh-Hans:1:4")), 4,
            Error::invalidEntry },
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ProjectSemanticDiskCache cache(dir.path());
        cache.configure(on);
        ProjectSemanticCacheKey k = key("text");
        k.model.dimension = c.dimension;
        EXPECT_EQ(storeError(cache, c.vector, k), c.error) << c.name;
        EXPECT_EQ(cache.failures(), 0) << c.name;
        if (!c.error)
            EXPECT_EQ(cache.value(k, 0), c.vector) << c.name;
        else
            EXPECT_TRUE(cache.order().isEmpty()) << c.name;
    }
}

TEST_F(ProjectSemanticDiskCacheTest, EntriesAreOwnerOnlyBinaryPropertyListsFoundAfterARestart)
{
    {
        ProjectSemanticDiskCache cache(folder());
        cache.configure(on);
        cache.store(unit(0.6), key("release notes"), 0);
    }
    const QString file = entryPath("release notes");
    EXPECT_TRUE(readFile(file).startsWith("bplist00"));
    EXPECT_EQ(QFileInfo(file).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(
        QFileInfo(folder()).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ProjectSemanticDiskCache restarted(folder());
    EXPECT_EQ(restarted.value(key("release notes"), 0), std::nullopt) << "served before configure";
    restarted.configure(on);
    EXPECT_EQ(restarted.value(key("release notes"), 0), unit(0.6));
    EXPECT_EQ(restarted.value(key("release notes"), 1), std::nullopt) << "another generation";
    EXPECT_EQ(restarted.hits(), 1);
    EXPECT_EQ(restarted.misses(), 2);
}

TEST_F(ProjectSemanticDiskCacheTest, AnXmlPropertyListIsReadToo)
{
    const ProjectSemanticCacheKey k = key("xml");
    const QByteArray xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>key</key><dict><key>model</key><dict><key>dimension</key><integer>4</integer>"
        "<key>encodingVersion</key><integer>1</integer><key>evidenceVersion</key><integer>2</integer>"
        "<key>space</key><string>%1</string></dict><key>textHash</key><string>%2</string></dict>"
        "<key>values</key><array><real>0</real><real>1</real><real>0</real><real>0</real></array>"
        "</dict></plist>")
                               .arg(space, k.textHash)
                               .toUtf8();
    ASSERT_TRUE(QDir().mkpath(folder()));
    writeFile(entryPath("xml"), xml);
    ProjectSemanticDiskCache cache(folder());
    cache.configure(on);
    const auto found = cache.value(k, 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->values, (std::vector<double> { 0, 1, 0, 0 }));
}

TEST_F(ProjectSemanticDiskCacheTest, ABrokenEntryIsAMissAndIsDeleted)
{
    const auto otherKeysBytes = [] {
        return ProjectSemanticDiskCache::encode({ key("other"), unit().values });
    };
    const auto shortVector = [] {
        return ProjectSemanticDiskCache::encode({ key("text"), { 0.5, 0.5, 0, 0 } });
    };
    const std::vector<std::pair<const char*, QByteArray>> cases {
        { "not a property list", QByteArray("{\"values\":[1,0,0,0]}") },
        { "another key's entry", otherKeysBytes() },
        { "not of unit length", shortVector() },
        { "empty since indexing", QByteArray() },
        { "over 32,768 bytes since indexing", QByteArray(40000, 'x') },
    };
    for (const auto& [name, bytes] : cases) {
        QTemporaryDir dir;
        ProjectSemanticDiskCache cache(dir.path());
        cache.configure(on);
        cache.store(unit(), key("text"), 0);
        const QString file = dir.filePath(key("text").filename());
        writeFile(file, bytes);
        EXPECT_EQ(cache.value(key("text"), 0), std::nullopt) << name;
        EXPECT_EQ(cache.misses(), 1) << name;
        EXPECT_EQ(cache.failures(), 1) << name;
        EXPECT_FALSE(QFileInfo::exists(file)) << name;
        EXPECT_TRUE(cache.order().isEmpty()) << name;
        EXPECT_EQ(cache.bytes(), 0) << name;
    }
}

TEST_F(ProjectSemanticDiskCacheTest, IndexingDropsBadSizesKeepsOtherFilesAndOrdersByDate)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QByteArray entry = ProjectSemanticDiskCache::encode({ key("old"), unit().values });
    writeFile(entryPath("new"), ProjectSemanticDiskCache::encode({ key("new"), unit().values }));
    writeFile(entryPath("old"), entry);
    writeFile(entryPath("empty"), QByteArray());
    writeFile(entryPath("huge"), QByteArray(40000, 'x'));
    writeFile(folder() + QStringLiteral("/notes.txt"), QByteArray(40000, 'x'));
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const auto& [text, offset] : { std::pair { "old", 0 }, std::pair { "new", 60 } }) {
        QFile file(entryPath(text));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addSecs(offset), QFileDevice::FileModificationTime));
    }
    ProjectSemanticDiskCache cache(folder(), 1);
    cache.configure(on);
    EXPECT_FALSE(QFileInfo::exists(entryPath("empty")));
    EXPECT_FALSE(QFileInfo::exists(entryPath("huge")));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/notes.txt")));
    EXPECT_FALSE(QFileInfo::exists(entryPath("old"))) << "the oldest is evicted to fit one entry";
    EXPECT_EQ(cache.order(), QStringList { key("new").filename() });
    EXPECT_EQ(cache.bytes(), entry.size());
}

TEST_F(ProjectSemanticDiskCacheTest, AUniqueValueNeedsExactlyOneStoredCandidate)
{
    ProjectSemanticDiskCache cache(folder());
    cache.configure(on);
    cache.store(unit(1), key("a"), 0);
    cache.store(unit(0.6), key("b"), 0);
    EXPECT_EQ(cache.uniqueValue({ key("a"), key("b") }, 0), std::nullopt);
    EXPECT_EQ(cache.uniqueValue({ key("a"), key("a") }, 0), std::nullopt);
    EXPECT_EQ(cache.uniqueValue({ key("c") }, 0), std::nullopt);
    EXPECT_EQ(cache.misses(), 0);
    EXPECT_EQ(cache.uniqueValue({ key("c"), key("b") }, 0), unit(0.6));
    EXPECT_EQ(cache.uniqueValue({ key("b") }, 1), std::nullopt);
    EXPECT_EQ(cache.hits(), 1);
}

TEST_F(ProjectSemanticDiskCacheTest, OverwritingAtAFullIndexEvictsNothing)
{
    ProjectSemanticDiskCache cache(folder(), 2);
    cache.configure(on);
    cache.store(unit(1), key("a"), 0);
    cache.store(unit(1), key("b"), 0);
    cache.store(unit(0.6), key("a"), 0);
    EXPECT_EQ(cache.order(), (QStringList { key("a").filename(), key("b").filename() }));
    EXPECT_EQ(cache.value(key("a"), 0), unit(0.6));
}

TEST_F(ProjectSemanticDiskCacheTest, ResetEpochsEmptyTheFolderOnce)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> storedEpoch;
        ProjectLearningConfiguration configuration;
        std::optional<Error> error;
        bool emptied;
        std::optional<QByteArray> epochAfter;
    };
    const std::vector<Case> cases {
        { "first use writes no epoch", std::nullopt, { true, 0, 0 }, std::nullopt, false, std::nullopt },
        { "a larger reset generation empties", "2", { true, 3, 3 }, std::nullopt, true, "3" },
        { "a disabled configuration resets too", "2", { false, 3, 3 }, std::nullopt, true, "3" },
        { "the same epoch keeps the files", "3", { true, 4, 3 }, std::nullopt, false, "3" },
        { "an epoch ahead of the generation", "5", { true, 4, 4 }, Error::staleGeneration, false, "5" },
        { "generation -1 without an epoch", std::nullopt, { true, -1, 0 }, Error::staleGeneration, false,
            std::nullopt },
        { "an epoch that is no integer", "1.5", { true, 3, 3 }, Error::resetIncomplete, false, "1.5" },
        { "an epoch of text", "twelve", { true, 3, 3 }, Error::resetIncomplete, false, "twelve" },
        { "an epoch of 65 bytes", QByteArray(64, ' ') + "1", { true, 3, 3 }, Error::resetIncomplete, false,
            QByteArray(64, ' ') + "1" },
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString epoch = dir.filePath(QStringLiteral("reset-epoch"));
        {
            ProjectSemanticDiskCache seed(dir.path());
            seed.configure(on);
            seed.store(unit(), key("kept"), 0);
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        writeFile(dir.filePath(QStringLiteral("sub/inner")), "x");
        writeFile(dir.filePath(QStringLiteral("other.txt")), "x");
        if (c.storedEpoch)
            writeFile(epoch, *c.storedEpoch);

        ProjectSemanticDiskCache cache(dir.path());
        EXPECT_EQ(configureError(cache, c.configuration), c.error) << c.name;
        EXPECT_EQ(cache.isReady(), !c.error) << c.name;
        const QStringList left = listing(dir.path());
        if (c.emptied)
            EXPECT_EQ(left, QStringList { QStringLiteral("reset-epoch") }) << c.name;
        else
            EXPECT_EQ(left.size(), 3 + (c.storedEpoch ? 1 : 0)) << c.name;
        if (c.epochAfter)
            EXPECT_EQ(readFile(epoch), *c.epochAfter) << c.name;
        else
            EXPECT_FALSE(QFileInfo::exists(epoch)) << c.name;
        if (c.error) {
            EXPECT_EQ(cache.value(key("kept"), c.configuration.generation), std::nullopt) << c.name;
        }

        if (c.emptied) {
            writeFile(dir.filePath(QStringLiteral("later.txt")), "x");
            cache.configure(c.configuration);
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("later.txt")))) << c.name;
        }
    }
}

TEST_F(ProjectSemanticDiskCacheTest, DeletionsNeverFollowPlantedLinks)
{
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("precious.txt")), "keep");
    writeFile(outside.filePath(QStringLiteral("target.pvec")), QByteArray(40000, 'x'));
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::link(outside.path(), folder() + QStringLiteral("/folder-link")));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("target.pvec")), entryPath("linked")));

    ProjectSemanticDiskCache indexed(folder());
    indexed.configure(on);
    EXPECT_FALSE(QFileInfo(entryPath("linked")).isSymLink()) << "the entry link is removed";
    EXPECT_TRUE(QFileInfo(folder() + QStringLiteral("/folder-link")).isSymLink()) << "no entry: left alone";

    ProjectSemanticDiskCache reset(folder());
    reset.configure({ true, 1, 1 });
    EXPECT_EQ(listing(folder()), QStringList { QStringLiteral("reset-epoch") });
    EXPECT_EQ(listing(outside.path()), (QStringList { "precious.txt", "target.pvec" }));

    // A link in the cache folder's own place is refused, never emptied.
    const QString linkedFolder = root.filePath(QStringLiteral("linked-cache"));
    ASSERT_TRUE(QFile::link(outside.path(), linkedFolder));
    ProjectSemanticDiskCache planted(linkedFolder);
    EXPECT_EQ(configureError(planted, { true, 1, 1 }), Error::resetIncomplete);
    EXPECT_EQ(listing(outside.path()), (QStringList { "precious.txt", "target.pvec" }));
}

TEST_F(ProjectSemanticDiskCacheTest, WithoutAFolderNothingTouchesTheDisk)
{
    ProjectSemanticDiskCache cache { QString() };
    EXPECT_EQ(configureError(cache, { true, 2, 2 }), std::nullopt);
    EXPECT_EQ(storeError(cache, unit(), key("a"), 2), std::nullopt);
    EXPECT_EQ(cache.value(key("a"), 2), std::nullopt);
    EXPECT_EQ(cache.failures(), 0);
}

TEST_F(ProjectSemanticDiskCacheTest, DisabledLearningServesNothingAndKeepsTheFiles)
{
    ProjectSemanticDiskCache cache(folder());
    cache.configure(on);
    cache.store(unit(), key("a"), 0);
    cache.configure({ false, 1, 0 });
    EXPECT_EQ(cache.value(key("a"), 1), std::nullopt);
    EXPECT_EQ(storeError(cache, unit(), key("b"), 1), Error::staleGeneration);
    EXPECT_TRUE(QFileInfo::exists(entryPath("a")));
    EXPECT_EQ(configureError(cache, on), Error::staleGeneration) << "a lower generation";
    cache.configure({ true, 2, 0 });
    EXPECT_EQ(cache.value(key("a"), 2), unit()) << "a new generation keeps every entry";
}

TEST_F(ProjectSemanticDiskCacheTest, AFailedWriteCountsAFailureAndKeepsTheIndexSound)
{
    ProjectSemanticDiskCache cache(folder());
    cache.configure(on);
    cache.store(unit(), key("a"), 0);
    // A folder in the entry's place makes the write fail as a full disk would.
    ASSERT_TRUE(QDir().mkpath(entryPath("b") + QStringLiteral("/blocker")));
    EXPECT_THROW(cache.store(unit(), key("b"), 0), ProjectSemanticDiskCacheFileError);
    EXPECT_EQ(cache.failures(), 1);
    EXPECT_EQ(cache.order(), QStringList { key("a").filename() });
    EXPECT_EQ(cache.value(key("a"), 0), unit());
}

} // namespace
