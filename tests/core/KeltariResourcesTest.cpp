#include "core/KeltariResources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A prefix with bin/ for the executable and the three places a bundle may sit.
class KeltariResourcesLookup : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("prefix/bin")));
    }

    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }
    QString bin() const { return path(QStringLiteral("prefix/bin")); }

    // A folder with one resource in it.
    void makeBundle(const QString& relative) const
    {
        ASSERT_TRUE(QDir().mkpath(path(relative)));
        QFile file(path(relative) + QStringLiteral("/loop.ogg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    static QString clean(const std::optional<QString>& found)
    {
        return found ? QDir::cleanPath(*found) : QString();
    }

    QTemporaryDir root;
};

const QString bundleName = QStringLiteral("Keltari_Keltari.bundle");

TEST_F(KeltariResourcesLookup, CandidatesInOrder)
{
    const QString share = KeltariResources::installedResourceDir(bin());
    EXPECT_EQ(KeltariResources::candidates(bin(), share),
        QStringList({ bin() + QStringLiteral("/../share/pallamo/") + bundleName,
            bin() + QStringLiteral("/Contents/Resources/") + bundleName, bin() + QLatin1Char('/') + bundleName,
            bin() + QStringLiteral("/../") + bundleName }));
}

TEST_F(KeltariResourcesLookup, WithoutAResourceFolderOnlyTheProgramsOwnPlaces)
{
    EXPECT_EQ(KeltariResources::candidates(bin(), std::nullopt),
        QStringList({ bin() + QStringLiteral("/Contents/Resources/") + bundleName,
            bin() + QLatin1Char('/') + bundleName, bin() + QStringLiteral("/../") + bundleName }));
}

TEST_F(KeltariResourcesLookup, ResourceFolderInsideTheProgramIsTriedOnce)
{
    const QString resources = bin() + QStringLiteral("/Contents/Resources");
    EXPECT_EQ(KeltariResources::candidates(bin(), resources),
        QStringList({ resources + QLatin1Char('/') + bundleName, bin() + QLatin1Char('/') + bundleName,
            bin() + QStringLiteral("/../") + bundleName }));
    // Spelled differently, the same place still counts once.
    EXPECT_EQ(KeltariResources::candidates(bin(), bin() + QStringLiteral("/./Contents/x/../Resources/")).size(), 3);
}

TEST_F(KeltariResourcesLookup, InstalledShareFolderWinsOverBuildFolders)
{
    makeBundle(QStringLiteral("prefix/share/pallamo/") + bundleName);
    makeBundle(QStringLiteral("prefix/bin/") + bundleName);
    makeBundle(QStringLiteral("prefix/") + bundleName);
    EXPECT_EQ(clean(KeltariResources::resolveBundle(bin(), KeltariResources::installedResourceDir(bin()))),
        path(QStringLiteral("prefix/share/pallamo/") + bundleName));
}

TEST_F(KeltariResourcesLookup, BesideTheExecutableBeforeItsParent)
{
    makeBundle(QStringLiteral("prefix/bin/") + bundleName);
    makeBundle(QStringLiteral("prefix/") + bundleName);
    EXPECT_EQ(clean(KeltariResources::resolveBundle(bin(), KeltariResources::installedResourceDir(bin()))),
        path(QStringLiteral("prefix/bin/") + bundleName));
}

TEST_F(KeltariResourcesLookup, OneFolderUp)
{
    makeBundle(QStringLiteral("prefix/") + bundleName);
    EXPECT_EQ(clean(KeltariResources::resolveBundle(bin(), std::nullopt)), path(QStringLiteral("prefix/") + bundleName));
}

TEST_F(KeltariResourcesLookup, SkipsPlacesThatHoldNoBundle)
{
    // An empty folder and a plain file under the bundle's name are passed over.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("prefix/share/pallamo/") + bundleName)));
    QFile file(path(QStringLiteral("prefix/bin/") + bundleName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    makeBundle(QStringLiteral("prefix/") + bundleName);
    EXPECT_EQ(clean(KeltariResources::resolveBundle(bin(), KeltariResources::installedResourceDir(bin()))),
        path(QStringLiteral("prefix/") + bundleName));
}

TEST_F(KeltariResourcesLookup, NothingFound)
{
    EXPECT_EQ(KeltariResources::resolveBundle(bin(), KeltariResources::installedResourceDir(bin())), std::nullopt);
}

TEST(KeltariResources, SamePlaceIsTriedOnce)
{
    // At the root, the parent folder is the folder itself.
    EXPECT_EQ(KeltariResources::candidates(QStringLiteral("/"), std::nullopt),
        QStringList({ QStringLiteral("/Contents/Resources/") + bundleName, QStringLiteral("/") + bundleName }));
}

} // namespace
