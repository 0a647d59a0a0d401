#include "platform/linux/wayland/GnomeShellExtensionInstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using GnomeShellExtensionInstaller::Outcome;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Every file under `root` with its contents, to show that nothing else changed.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, readAll(path));
    }
    return files;
}

ino_t inodeOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class GnomeShellExtensionInstallerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        dataHome = m_root.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(dataHome));
        folder = GnomeShellExtensionInstaller::folder(dataHome);
        std::optional<GnomeShellExtensionBundle> found = GnomeShellExtensionBundle::forShell(43);
        ASSERT_TRUE(found);
        bundle = *found;
    }

    QString file(const QString& name) const { return QDir(folder).filePath(name); }

    QTemporaryDir m_root;
    QString dataHome;
    QString folder;
    GnomeShellExtensionBundle bundle;
};

TEST(GnomeShellExtensionBundle, TheShellVersionChoosesTheVariant)
{
    EXPECT_EQ(GnomeShellExtensionBundle::shellMajor(QStringLiteral("43.9")), 43);
    EXPECT_EQ(GnomeShellExtensionBundle::shellMajor(QStringLiteral("46.rc")), 46);
    EXPECT_EQ(GnomeShellExtensionBundle::shellMajor(QStringLiteral("47")), 47);
    EXPECT_FALSE(GnomeShellExtensionBundle::shellMajor(QStringLiteral("")));
    EXPECT_FALSE(GnomeShellExtensionBundle::shellMajor(QStringLiteral("beta")));
    EXPECT_FALSE(GnomeShellExtensionBundle::forShell(42));

    struct Case {
        int major;
        bool module;
    };
    for (const Case c : { Case { 43, false }, Case { 44, false }, Case { 45, true }, Case { 49, true } }) {
        SCOPED_TRACE(c.major);
        const std::optional<GnomeShellExtensionBundle> bundle = GnomeShellExtensionBundle::forShell(c.major);
        ASSERT_TRUE(bundle);
        ASSERT_EQ(bundle->files.size(), 2u);
        const auto& script = bundle->files[0];
        const auto& metadata = bundle->files[1];
        EXPECT_EQ(script.name, QStringLiteral("extension.js"));
        EXPECT_EQ(script.contents.contains("export default class"), c.module);
        EXPECT_EQ(script.contents.contains("function init()"), !c.module);
        const QJsonObject meta = QJsonDocument::fromJson(metadata.contents).object();
        EXPECT_EQ(
            meta.value(QStringLiteral("uuid")).toString(), QLatin1String(GnomeShellExtensionBundle::uuid));
        EXPECT_TRUE(meta.value(QStringLiteral("shell-version")).toArray().contains(QString::number(c.major)));
    }
}

TEST_F(GnomeShellExtensionInstallerTest, AFreshInstallWritesTheBundleIntoItsFolder)
{
    const auto result = GnomeShellExtensionInstaller::install(dataHome, bundle);
    EXPECT_EQ(result.outcome, Outcome::installed) << result.error.toStdString();
    EXPECT_TRUE(folder.startsWith(dataHome + QStringLiteral("/gnome-shell/extensions/")));
    for (const auto& f : bundle.files)
        EXPECT_EQ(readAll(file(f.name)), f.contents);
    EXPECT_EQ(snapshot(dataHome).size(), static_cast<qsizetype>(bundle.files.size()));
}

TEST_F(GnomeShellExtensionInstallerTest, TheSameVersionIsLeftUntouched)
{
    ASSERT_TRUE(GnomeShellExtensionInstaller::install(dataHome, bundle).outcome);
    const QString script = file(QStringLiteral("extension.js"));
    const QDateTime earlier = QFileInfo(script).lastModified().addSecs(-3600);
    {
        QFile opened(script);
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
        ASSERT_TRUE(opened.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    const ino_t inode = inodeOf(script);

    EXPECT_EQ(GnomeShellExtensionInstaller::install(dataHome, bundle).outcome, Outcome::upToDate);
    EXPECT_EQ(QFileInfo(script).lastModified(), earlier);
    EXPECT_EQ(inodeOf(script), inode);
}

TEST_F(GnomeShellExtensionInstallerTest, AnOlderVersionOrTheOtherVariantIsReplaced)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(file(QStringLiteral("metadata.json")),
        R"({"uuid":"focus-reporter@pallamo.rostelm.com","version":0})"));
    ASSERT_TRUE(writeFile(file(QStringLiteral("extension.js")), "// old"));
    EXPECT_EQ(GnomeShellExtensionInstaller::install(dataHome, bundle).outcome, Outcome::updated);
    for (const auto& f : bundle.files)
        EXPECT_EQ(readAll(file(f.name)), f.contents);

    // A Shell upgraded past 44 loads the module form.
    const std::optional<GnomeShellExtensionBundle> modules = GnomeShellExtensionBundle::forShell(46);
    ASSERT_TRUE(modules);
    EXPECT_EQ(GnomeShellExtensionInstaller::install(dataHome, *modules).outcome, Outcome::updated);
    EXPECT_TRUE(readAll(file(QStringLiteral("extension.js"))).contains("export default class"));
    EXPECT_FALSE(
        QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').contains(QLatin1String(".tmp")));
}

TEST_F(GnomeShellExtensionInstallerTest, ALinkedFolderIsRefusedAndItsTargetUntouched)
{
    const QString elsewhere = m_root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(writeFile(elsewhere + QStringLiteral("/extension.js"), "keep me"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    ASSERT_TRUE(QFile::link(elsewhere, folder));

    const auto result = GnomeShellExtensionInstaller::install(dataHome, bundle);
    EXPECT_FALSE(result.outcome);
    EXPECT_TRUE(result.error.contains(QLatin1String("symbolic link"))) << result.error.toStdString();
    EXPECT_EQ(readAll(elsewhere + QStringLiteral("/extension.js")), "keep me");
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files).size(), 1);
}

TEST_F(GnomeShellExtensionInstallerTest, ALinkedFileIsRefusedAndItsTargetUntouched)
{
    const QString outside = m_root.filePath(QStringLiteral("outside.js"));
    ASSERT_TRUE(writeFile(outside, "keep me"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(outside, file(QStringLiteral("extension.js"))));

    const auto result = GnomeShellExtensionInstaller::install(dataHome, bundle);
    EXPECT_FALSE(result.outcome);
    EXPECT_TRUE(result.error.contains(QLatin1String("symbolic link"))) << result.error.toStdString();
    EXPECT_EQ(readAll(outside), "keep me");
}

TEST_F(GnomeShellExtensionInstallerTest, AnUnwritableFolderGivesAClearError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const auto result = GnomeShellExtensionInstaller::install(dataHome, bundle);
    QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(result.outcome);
    EXPECT_TRUE(result.error.startsWith(QLatin1String("cannot write ") + folder))
        << result.error.toStdString();
    EXPECT_TRUE(snapshot(dataHome).isEmpty());
}

TEST_F(GnomeShellExtensionInstallerTest, AFileWhereTheFolderBelongsOrARelativeHomeIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    ASSERT_TRUE(writeFile(folder, "not a folder"));
    EXPECT_FALSE(GnomeShellExtensionInstaller::install(dataHome, bundle).outcome);
    EXPECT_EQ(readAll(folder), "not a folder");

    EXPECT_FALSE(GnomeShellExtensionInstaller::install(QStringLiteral("relative/share"), bundle).outcome);
    EXPECT_FALSE(GnomeShellExtensionInstaller::install(QString(), bundle).outcome);
}

TEST_F(GnomeShellExtensionInstallerTest, AFileNameThatLeavesTheFolderIsRefused)
{
    GnomeShellExtensionBundle escaping;
    escaping.files.push_back({ QStringLiteral("../../escaped.js"), "bad" });
    EXPECT_FALSE(GnomeShellExtensionInstaller::install(dataHome, escaping).outcome);
    EXPECT_TRUE(snapshot(m_root.path()).isEmpty());
}

} // namespace
