#include "app/agent/CodexDesktopLaunch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace CodexDesktopLaunch;

const QString desktopID = QStringLiteral("com.example.Agent");
const QString app = QStringLiteral("/opt/Agent/agent");

// pid -> (parent, executable)
ProcessTable table(std::map<long, std::pair<long, QString>> processes)
{
    ProcessTable t;
    t.parentOf = [processes](long pid) -> std::optional<long> {
        const auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : std::optional(it->second.first);
    };
    t.executableOf = [processes](long pid) -> std::optional<QString> {
        const auto it = processes.find(pid);
        if (it == processes.end() || it->second.second.isEmpty())
            return std::nullopt;
        return it->second.second;
    };
    return t;
}

} // namespace

TEST(CodexDesktopLaunchTest, AncestorWalk)
{
    struct Case {
        const char* what;
        std::map<long, std::pair<long, QString>> processes;
        bool desktop;
    };
    const std::vector<Case> cases {
        { "the app is the parent", { { 10, { 1, app } } }, true },
        { "an app helper in the app's folder",
            { { 10, { 9, QStringLiteral("/opt/Agent/resources/codex") } }, { 9, { 1, app } } }, true },
        { "app -> shell -> hook", { { 10, { 9, QStringLiteral("/usr/bin/bash") } }, { 9, { 1, app } } },
            true },
        { "terminal -> shell -> agent -> shell -> hook",
            { { 10, { 9, QStringLiteral("/bin/sh") } }, { 9, { 8, QStringLiteral("/usr/bin/codex") } },
                { 8, { 7, QStringLiteral("/usr/bin/zsh") } },
                { 7, { 1, QStringLiteral("/usr/libexec/gnome-terminal-server") } } },
            false },
        { "a shell further up ends the walk before the app",
            { { 10, { 9, QStringLiteral("/usr/bin/node") } }, { 9, { 8, QStringLiteral("/usr/bin/fish") } },
                { 8, { 1, app } } },
            false },
        { "unreadable parent", { { 10, { 9, app.left(0) } } }, false },
        { "more than eight levels",
            { { 10, { 9, QStringLiteral("/x/a") } }, { 9, { 8, QStringLiteral("/x/a") } },
                { 8, { 7, QStringLiteral("/x/a") } }, { 7, { 6, QStringLiteral("/x/a") } },
                { 6, { 5, QStringLiteral("/x/a") } }, { 5, { 4, QStringLiteral("/x/a") } },
                { 4, { 3, QStringLiteral("/x/a") } }, { 3, { 2, QStringLiteral("/x/a") } },
                { 2, { 1, app } } },
            false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDesktopProcess({}, 10, desktopID, app, table(c.processes)), c.desktop) << c.what;
    EXPECT_FALSE(isDesktopProcess({}, 10, std::nullopt, app, table({ { 10, { 1, app } } })))
        << "no configured identifier: never a desktop run";
}

TEST(CodexDesktopLaunchTest, TheLaunchersDesktopFileDecidesFirst)
{
    const std::map<QString, QString> launched { { QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"),
        QStringLiteral("/usr/share/applications/com.example.Agent.desktop") } };
    EXPECT_TRUE(isDesktopProcess(launched, 10, desktopID, std::nullopt, table({})));
    const std::map<QString, QString> other { { QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"),
        QStringLiteral("/usr/share/applications/org.gnome.Terminal.desktop") } };
    EXPECT_FALSE(isDesktopProcess(
        other, 10, desktopID, std::nullopt, table({ { 10, { 1, QStringLiteral("/usr/bin/x") } } })));
}

TEST(CodexDesktopLaunchTest, SharedFoldersMatchOnlyTheExecutableItself)
{
    EXPECT_TRUE(belongsToApplication(QStringLiteral("/usr/bin/agent"), QStringLiteral("/usr/bin/agent")));
    EXPECT_FALSE(belongsToApplication(QStringLiteral("/usr/bin/bash"), QStringLiteral("/usr/bin/agent")));
    EXPECT_TRUE(belongsToApplication(QStringLiteral("/opt/Agent/sub/helper"), app));
    EXPECT_FALSE(belongsToApplication(QStringLiteral("/opt/AgentX/helper"), app));
}

TEST(CodexDesktopLaunchTest, TheApplicationIsFoundThroughItsDesktopEntry)
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("share"));
    const QString bin = root.filePath(QStringLiteral("bin"));
    QDir().mkpath(data + QStringLiteral("/applications"));
    QDir().mkpath(bin);
    QFile program(bin + QStringLiteral("/agent-app"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile entry(data + QStringLiteral("/applications/com.example.Agent.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(
        "[Desktop Entry]\nName=Agent\nExec=agent-app --open %U\n[Desktop Action New]\nExec=/elsewhere\n");
    entry.close();

    EXPECT_EQ(applicationExecutable(desktopID, { data }, { bin }), QFileInfo(program).canonicalFilePath());
    EXPECT_EQ(applicationExecutable(desktopID, { data }, {}), std::nullopt) << "not on PATH";
    EXPECT_EQ(applicationExecutable(QStringLiteral("../etc/passwd"), { data }, { bin }), std::nullopt);
    EXPECT_TRUE(isShellOrTerminal(QStringLiteral("konsole")));
    EXPECT_FALSE(isShellOrTerminal(QStringLiteral("Terminal")));
}
