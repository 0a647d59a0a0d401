#include "app/agent/CodexHookInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace CodexHookInstallation;

const QString exe = QStringLiteral("/opt/Pallamo/bin/pallamo");
const QStringList events { QStringLiteral("Stop"), QStringLiteral("PermissionRequest"),
    QStringLiteral("UserPromptSubmit"), QStringLiteral("Interrupt"), QStringLiteral("SessionEnd") };

QJsonObject parse(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }

QJsonObject ownEntry(const QString& status = QStringLiteral("Pallamo Codex completion reminder"))
{
    return { { QStringLiteral("type"), QStringLiteral("command") },
        { QStringLiteral("command"), QStringLiteral("'/old/pallamo' --pallamo-codex-hook") },
        { QStringLiteral("statusMessage"), status } };
}

QJsonObject foreignEntry()
{
    return { { QStringLiteral("type"), QStringLiteral("command") },
        { QStringLiteral("command"), QStringLiteral("notify-send done") } };
}

QByteArray file(const QJsonObject& root) { return QJsonDocument(root).toJson(); }

FailureKind failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Failure& failure) {
        return failure.kind();
    }
    ADD_FAILURE() << "no failure";
    return FailureKind::fileSystem;
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(CodexHookInstallationTest, InstallingIntoNothingAddsOneGroupPerEvent)
{
    const QJsonObject root = parse(updated(std::nullopt, exe));
    EXPECT_EQ(root.keys(), QStringList { QStringLiteral("hooks") });
    const QJsonObject hooks = root.value(QStringLiteral("hooks")).toObject();
    EXPECT_EQ(hooks.keys().size(), 5);
    for (const QString& event : events) {
        const QJsonArray groups = hooks.value(event).toArray();
        ASSERT_EQ(groups.size(), 1) << qPrintable(event);
        const QJsonObject entry
            = groups.at(0).toObject().value(QStringLiteral("hooks")).toArray().at(0).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("command")).toString(),
            QStringLiteral("'/opt/Pallamo/bin/pallamo' --pallamo-codex-hook"));
        const bool stop = event == QStringLiteral("Stop");
        EXPECT_EQ(entry.value(QStringLiteral("timeout")).toInt(), stop ? 2 : 1);
        EXPECT_EQ(entry.value(QStringLiteral("async")).toBool(), stop);
        EXPECT_EQ(entry.keys().size(), 5);
    }
    EXPECT_EQ(hooks.value(QStringLiteral("PermissionRequest"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("hooks"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("statusMessage"))
                  .toString(),
        QStringLiteral("Pallamo Codex approval reminder"));
}

TEST(CodexHookInstallationTest, ForeignEntriesAndKeysSurviveInstallAndRemove)
{
    QJsonObject mixedGroup { { QStringLiteral("matcher"), QStringLiteral("shell") },
        { QStringLiteral("hooks"), QJsonArray { foreignEntry(), ownEntry() } } };
    QJsonObject lookalike = ownEntry(QStringLiteral("Somebody else"));
    const QJsonObject root { { QStringLiteral("model"), QStringLiteral("x") },
        { QStringLiteral("hooks"),
            QJsonObject { { QStringLiteral("Stop"),
                              QJsonArray { mixedGroup,
                                  QJsonObject { { QStringLiteral("hooks"), QJsonArray { lookalike } } } } },
                { QStringLiteral("PreToolUse"),
                    QJsonArray {
                        QJsonObject { { QStringLiteral("hooks"), QJsonArray { ownEntry() } } } } } } } };

    const QJsonObject installed = parse(updated(file(root), exe));
    EXPECT_EQ(installed.value(QStringLiteral("model")).toString(), QStringLiteral("x"));
    const QJsonArray stop
        = installed.value(QStringLiteral("hooks")).toObject().value(QStringLiteral("Stop")).toArray();
    ASSERT_EQ(stop.size(), 3);
    const QJsonObject kept = stop.at(0).toObject();
    EXPECT_EQ(kept.value(QStringLiteral("matcher")).toString(), QStringLiteral("shell"));
    EXPECT_EQ(kept.value(QStringLiteral("hooks")).toArray(), QJsonArray { foreignEntry() });
    EXPECT_EQ(stop.at(1).toObject().value(QStringLiteral("hooks")).toArray(), QJsonArray { lookalike })
        << "another status text is someone else's entry";
    EXPECT_TRUE(stop.at(2)
                    .toObject()
                    .value(QStringLiteral("hooks"))
                    .toArray()
                    .at(0)
                    .toObject()
                    .value(QStringLiteral("command"))
                    .toString()
                    .startsWith(QStringLiteral("'/opt/")));
    EXPECT_EQ(installed.value(QStringLiteral("hooks")).toObject().value(QStringLiteral("PreToolUse")),
        root.value(QStringLiteral("hooks")).toObject().value(QStringLiteral("PreToolUse")))
        << "events we do not handle are untouched";

    const QByteArray twice = updated(updated(file(root), exe), exe);
    EXPECT_EQ(twice, updated(file(root), exe)) << "installing again replaces, never adds";

    const QJsonObject removed = parse(updated(updated(file(root), exe), std::nullopt));
    const QJsonArray afterRemoval
        = removed.value(QStringLiteral("hooks")).toObject().value(QStringLiteral("Stop")).toArray();
    EXPECT_EQ(afterRemoval.size(), 2);

    const QJsonObject onlyOurs = parse(updated(updated(std::nullopt, exe), std::nullopt));
    EXPECT_EQ(onlyOurs, (QJsonObject { { QStringLiteral("hooks"), QJsonObject {} } }));
}

TEST(CodexHookInstallationTest, ShapesThatAreRefused)
{
    const std::vector<std::pair<const char*, QByteArray>> malformed {
        { "top-level array", "[]" },
        { "hooks an array", R"({"hooks": []})" },
        { "event an object", R"({"hooks": {"Stop": {}}})" },
        { "group without hooks", R"({"hooks": {"Stop": [{"matcher": "x"}]}})" },
        { "empty group", R"({"hooks": {"Stop": [{}]}})" },
        { "group hooks a string", R"({"hooks": {"Stop": [{"hooks": "x"}]}})" },
    };
    for (const auto& [what, bytes] : malformed)
        EXPECT_EQ(failureOf([&] { updated(bytes, exe); }), FailureKind::malformed) << what;
    EXPECT_EQ(failureOf([] { updated(QByteArray(), exe); }), FailureKind::invalidJson) << "an empty file";
    const QByteArray emptyGroupList = R"({"hooks": {"Stop": [{"hooks": []}]}})";
    EXPECT_NO_THROW(updated(emptyGroupList, std::nullopt)) << "a group with no entries is kept as read";
}

TEST(CodexHookInstallationTest, CommandQuotesApostrophes)
{
    EXPECT_EQ(commandText(QStringLiteral("/home/o'neil/My Apps/pallamo")),
        QStringLiteral("'/home/o'\\''neil/My Apps/pallamo' --pallamo-codex-hook"));
}

TEST(CodexHookInstallationTest, WhereTheFileLives)
{
    EXPECT_EQ(hooksPath(QStringLiteral("/srv/codex"), QStringLiteral("/home/u")),
        QStringLiteral("/srv/codex/hooks.json"));
    EXPECT_EQ(hooksPath(QString(), QStringLiteral("/home/u")), QStringLiteral("/home/u/.codex/hooks.json"))
        << "an empty CODEX_HOME counts as unset";
    EXPECT_EQ(
        hooksPath(std::nullopt, QStringLiteral("/home/u")), QStringLiteral("/home/u/.codex/hooks.json"));
    EXPECT_EQ(failureOf([] { write(QStringLiteral("codex/hooks.json"), exe); }), FailureKind::unsafeLocation)
        << "a relative folder";
}

TEST(CodexHookInstallationTest, WritingTheFile)
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("codex/hooks.json"));

    write(path, std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("codex"))))
        << "removing from nothing creates nothing";

    write(path, exe);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(read(path), updated(std::nullopt, exe));

    // The file keeps its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    write(path, std::nullopt);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // Bad content stays as it is.
    put(path, "{ not json");
    EXPECT_EQ(failureOf([&] { write(path, exe); }), FailureKind::invalidJson);
    EXPECT_EQ(read(path), QByteArray("{ not json"));
}

TEST(CodexHookInstallationTest, LinksAndOddFiles)
{
    QTemporaryDir home;
    const QString target = home.filePath(QStringLiteral("real/hooks.json"));
    put(target, "{}");
    const QString link = home.filePath(QStringLiteral("codex/hooks.json"));
    QDir().mkpath(home.filePath(QStringLiteral("codex")));
    ASSERT_TRUE(QFile::link(target, link));
    write(link, exe);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_EQ(read(target), updated(QByteArray("{}"), exe)) << "its target is edited";

    const QString dangling = home.filePath(QStringLiteral("dangling/hooks.json"));
    QDir().mkpath(home.filePath(QStringLiteral("dangling")));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("missing.json")), dangling));
    EXPECT_EQ(failureOf([&] { write(dangling, exe); }), FailureKind::unsafeLocation);

    const QString folder = home.filePath(QStringLiteral("folder/hooks.json"));
    QDir().mkpath(folder);
    EXPECT_EQ(failureOf([&] { write(folder, exe); }), FailureKind::unsafeLocation)
        << "a folder named hooks.json";
}

TEST(CodexHookInstallationTest, PackagingFollowsTheInstalledDesktopEntry)
{
    QTemporaryDir prefix;
    const QString program = prefix.filePath(QStringLiteral("bin/pallamo"));
    put(program, "");
    EXPECT_FALSE(isPackaged(program));
    put(prefix.filePath(QStringLiteral("share/applications/app.pallamo.Pallamo.desktop")),
        "[Desktop Entry]\n");
    EXPECT_TRUE(isPackaged(program));
    EXPECT_EQ(Failure(FailureKind::unpackaged).description(),
        QStringLiteral("请在已安装的 Pallamo App 中启用提醒。"));
    EXPECT_EQ(Failure(FailureKind::unconfigured).description(),
        QStringLiteral("没有找到已安装的 Codex 桌面 App，无法启用提醒。"));
    EXPECT_EQ(Failure(FailureKind::unsafeLocation).description(),
        QStringLiteral("Codex 配置位置不安全，未作修改。"));
}
