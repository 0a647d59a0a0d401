#include "platform/linux/desktop/DesktopEntryIndex.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/desktop/SchemeHandlers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Two applications folders, the user's before the system's, with the entries the lookup
// order is about.
class DesktopEntryIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QByteArray entry = "[Desktop Entry]\nType=Application\n";
        write(user("code.desktop"),
            entry
                + "Name=Visual Studio Code\nExec=/usr/share/code/code --unity-launch "
                  "%F\nStartupWMClass=Code\n");
        write(system("chromium.desktop"),
            entry
                + "Name=Chromium\nName[zh_CN]=Chromium 网络浏览器\nExec=/usr/bin/chromium %U\n"
                  "StartupWMClass=chromium-browser\n");
        write(system("org.gnome.Nautilus.desktop"),
            entry + "Name=Files\nName[zh_CN]=文件\nExec=nautilus --new-window\n");
        write(system("org.kde.dragonplayer.desktop"), entry + "Name=Dragon Player\nExec=dragon %U\n");
        write(system("com.visualstudio.code.desktop"),
            entry + "Name=Code (Flatpak)\nExec=/usr/bin/flatpak run com.visualstudio.code\n");
        write(system("org.example.twice.desktop"), entry + "Name=Twice A\n");
        write(system("net.example.twice.desktop"), entry + "Name=Twice B\n");
        write(system("kde4/konsole.desktop"), entry + "Name=Konsole\nExec=env TERM=xterm /usr/bin/konsole\n");
        write(system("gimp.desktop"), entry + "Name=GIMP\nExec=gimp-2.10 %U\n");
        write(user("gimp.desktop"), entry + "Name=GIMP\nHidden=true\n"); // the user hid it
        write(system("link.desktop"), "[Desktop Entry]\nType=Link\nName=A link\nURL=https://example.org\n");
        write(system("script.desktop"), entry + "Name=Script Tool\nExec=python3 /opt/tool/run.py\n");
        write(system("foot-server.desktop"), entry + "Name=Foot Server\nExec=foot --server\n");
        write(system("foot.desktop"), entry + "Name=Foot\nExec=foot\n");
    }

    QString user(const QString& name) const
    {
        return root.filePath(QStringLiteral("home/applications/") + name);
    }
    QString system(const QString& name) const
    {
        return root.filePath(QStringLiteral("usr/applications/") + name);
    }
    QStringList folders() const
    {
        return { root.filePath(QStringLiteral("home/applications")),
            root.filePath(QStringLiteral("usr/applications")),
            root.filePath(QStringLiteral("missing/applications")) };
    }

    QTemporaryDir root;
};

struct LookupCase {
    const char* name;
    DesktopLookupKeys keys;
    std::optional<QString> expectedId;
};

TEST_F(DesktopEntryIndexTest, FindsEachWindowsEntryInTheLookupOrder)
{
    const std::vector<LookupCase> cases {
        { "StartupWMClass against the class", { "code", "Code", {}, {} }, QStringLiteral("code.desktop") },
        { "StartupWMClass against the instance first", { "chromium-browser", "Chromium", {}, {} },
            QStringLiteral("chromium.desktop") },
        { "desktop id against the instance, any case", { "Org.Gnome.Nautilus", "Org.gnome.Nautilus", {}, {} },
            QStringLiteral("org.gnome.Nautilus.desktop") },
        { "desktop id of a subfolder", { "kde4-konsole", "", {}, {} },
            QStringLiteral("kde4-konsole.desktop") },
        { "sandbox id", { "code", "code", QStringLiteral("com.visualstudio.code"), {} },
            QStringLiteral("com.visualstudio.code.desktop") },
        { "command line against Exec by path", { "", "", {}, { "/usr/bin/chromium", "--flag" } },
            QStringLiteral("chromium.desktop") },
        { "command line against Exec by name after env", { "", "", {}, { "konsole" } },
            QStringLiteral("kde4-konsole.desktop") },
        { "interpreter runs the program", { "", "", {}, { "/usr/bin/python3", "/opt/tool/run.py" } },
            QStringLiteral("script.desktop") },
        { "of one program's entries, the one named after it", { "probe", "", {}, { "foot", "--app-id=probe" } },
            QStringLiteral("foot.desktop") },
        { "the interpreter alone is no program", { "", "", {}, { "/usr/bin/python3", "/srv/other.py" } },
            std::nullopt },
        { "reverse-DNS suffix", { "dragonplayer", "Dragonplayer", {}, {} },
            QStringLiteral("org.kde.dragonplayer.desktop") },
        { "two ids end alike: no rescue", { "twice", "Twice", {}, {} }, std::nullopt },
        { "hidden in the user's folder", { "gimp", "Gimp", {}, { "gimp-2.10" } }, std::nullopt },
        { "no application entry", { "link", "Link", {}, {} }, std::nullopt },
        { "nothing known", { "unknown", "Unknown", {}, { "/usr/bin/unknown" } }, std::nullopt },
    };
    DesktopEntryIndex index(folders());
    for (const LookupCase& c : cases) {
        const std::optional<DesktopEntry> entry = index.find(c.keys);
        EXPECT_EQ(entry ? std::optional(entry->id) : std::nullopt, c.expectedId) << c.name;
    }
}

TEST_F(DesktopEntryIndexTest, SandboxedWindowMatchesOnlyItsSandboxsEntries)
{
    DesktopEntryIndex index(folders());
    // A Flatpak whose class is "Code" must not take the host's code.desktop.
    const std::optional<DesktopEntry> entry
        = index.find({ "code", "Code", QStringLiteral("com.visualstudio.code"), {} });
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QStringLiteral("Code (Flatpak)"));
    // A sandbox without an entry of its own gets none, not a host entry of the same class.
    EXPECT_FALSE(
        index.find({ "code", "Code", QStringLiteral("org.example.Other"), { "/usr/share/code/code" } }));
}

TEST_F(DesktopEntryIndexTest, NamesInChineseBeforeThePlainName)
{
    DesktopEntryIndex index(folders());
    EXPECT_EQ(index.find({ "chromium-browser", "", {}, {} })->name, QStringLiteral("Chromium 网络浏览器"));
    EXPECT_EQ(index.find({ "org.gnome.Nautilus", "", {}, {} })->name, QStringLiteral("文件"));
    EXPECT_EQ(index.find({ "code", "Code", {}, {} })->name, QStringLiteral("Visual Studio Code"));
    DesktopEntryIndex english(folders(), {});
    EXPECT_EQ(english.find({ "org.gnome.Nautilus", "", {}, {} })->name, QStringLiteral("Files"));
}

TEST_F(DesktopEntryIndexTest, RebuildsWhenAnApplicationsFolderChanges)
{
    DesktopEntryIndex index(folders());
    EXPECT_FALSE(index.find({ "newapp", "NewApp", {}, {} }));
    EXPECT_FALSE(index.find({ "newapp", "NewApp", {}, {} }));
    EXPECT_EQ(index.buildCount(), 1) << "unchanged folders are not read again";

    // Folder times have a coarse grain on some file systems.
    QThread::msleep(20);
    write(system("newapp.desktop"), "[Desktop Entry]\nType=Application\nName=New App\n");
    EXPECT_EQ(index.find({ "newapp", "NewApp", {}, {} })->name, QStringLiteral("New App"));
    // A folder that did not exist at the last build appears.
    QThread::msleep(20);
    write(root.filePath(QStringLiteral("missing/applications/late.desktop")),
        "[Desktop Entry]\nType=Application\nName=Late\n");
    EXPECT_EQ(index.find({ "late", "", {}, {} })->name, QStringLiteral("Late"));
    QThread::msleep(20);
    ASSERT_TRUE(QFile::remove(system("newapp.desktop")));
    EXPECT_FALSE(index.find({ "newapp", "NewApp", {}, {} }));
}

TEST(DesktopEntryFoldersTest, FollowTheXdgVariablesThenTheSandboxExports)
{
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", "/h/share");
    qputenv("XDG_DATA_DIRS", "/a/share/:relative:/var/lib/flatpak/exports/share");
    EXPECT_EQ(DesktopEntryIndex::applicationFolders(),
        QStringList(
            { "/h/share/applications", "/a/share/applications", "/var/lib/flatpak/exports/share/applications",
                "/h/share/flatpak/exports/share/applications", "/var/lib/snapd/desktop/applications" }));
    qputenv("XDG_DATA_HOME", home);
    qputenv("XDG_DATA_DIRS", dirs);
    if (home.isNull())
        qunsetenv("XDG_DATA_HOME");
    if (dirs.isNull())
        qunsetenv("XDG_DATA_DIRS");
}

TEST_F(DesktopEntryIndexTest, NamerFallsBackToTheClassThenTheProcessName)
{
    ApplicationNamer namer(DesktopEntryIndex(folders()), root.filePath(QStringLiteral("proc")));
    write(root.filePath(QStringLiteral("proc/41/comm")), "worker\n");
    write(root.filePath(QStringLiteral("proc/42/comm")), "code\n");
    write(root.filePath(QStringLiteral("proc/42/cmdline")), QByteArray("/usr/share/code/code\0--x\0", 25));
    write(root.filePath(QStringLiteral("proc/43/root/.flatpak-info")),
        "[Application]\nname=com.visualstudio.code\nruntime=runtime/org.freedesktop.Sdk\n");

    EXPECT_EQ(namer.name({ 42, "", "" }).displayName, QStringLiteral("Visual Studio Code"))
        << "by command line";
    const ApplicationNamer::Name sandboxed = namer.name({ 43, "code", "Code" });
    EXPECT_EQ(sandboxed.displayName, QStringLiteral("Code (Flatpak)"));
    EXPECT_EQ(sandboxed.sandboxId, QStringLiteral("com.visualstudio.code"));
    EXPECT_EQ(namer.name({ 41, "worker", "WorkerClass" }).displayName, QStringLiteral("WorkerClass"));
    EXPECT_EQ(namer.name({ 41, "", "" }).displayName, QStringLiteral("worker"));
    EXPECT_EQ(namer.name({ std::nullopt, "", "" }).displayName, std::nullopt);
}

} // namespace

// A link opens only where the desktop has an application for its scheme: one that lists
// it in MimeType, or one a mimeapps.list names.
TEST(SchemeHandlersTest, ASchemeIsHandledByAnEntryOrAMimeappsList)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString apps = root.filePath(QStringLiteral("applications"));
    write(apps + QStringLiteral("/agent.desktop"),
        "[Desktop Entry]\nType=Application\nName=Agent\nExec=agent %u\nMimeType=text/plain;X-Scheme-Handler/Agent;\n");
    write(apps + QStringLiteral("/hidden.desktop"),
        "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\nMimeType=x-scheme-handler/gone;\n");
    const QString list = root.filePath(QStringLiteral("mimeapps.list"));
    write(list,
        "[Removed Associations]\nx-scheme-handler/removed=old.desktop;\n"
        "[Default Applications]\nx-scheme-handler/named=viewer.desktop;\n"
        "[Added Associations]\nx-scheme-handler/added=a.desktop;b.desktop;\nx-scheme-handler/empty=;\n");
    DesktopEntryIndex index({ apps }, {});
    struct Case {
        const char* scheme;
        bool handled;
    };
    for (const Case& c : std::vector<Case> { { "agent", true }, { "AGENT", true }, { "named", true }, { "added", true },
             { "removed", false }, { "empty", false }, { "gone", false }, { "unknown", false }, { "", false } })
        EXPECT_EQ(SchemeHandlers::hasHandler(QString::fromLatin1(c.scheme), index, { list }), c.handled) << c.scheme;
    EXPECT_EQ(SchemeHandlers::namedHandlers(QStringLiteral("[Added Associations]\nx-scheme-handler/added=a.desktop;b.desktop;\n"),
                  QStringLiteral("x-scheme-handler/added")),
        (QStringList { "a.desktop", "b.desktop" }));
    // A missing list is no handler and no failure.
    EXPECT_FALSE(SchemeHandlers::hasHandler(QStringLiteral("named"), index, { root.filePath(QStringLiteral("none.list")) }));
}
