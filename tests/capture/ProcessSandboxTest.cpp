#include "platform/linux/ProcessSandbox.h"
#include "platform/linux/CompoundText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CgroupCase {
    const char* name;
    const char* cgroup;
    std::optional<QString> expected;
};

TEST(ProcessSandboxTest, SnapAppFromTheCgroup)
{
    const std::vector<CgroupCase> cases {
        { "application scope",
            "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
            "snap.firefox.firefox-4b1d2e3f-1a2b-4c3d-8e9f-0123456789ab.scope\n",
            QStringLiteral("firefox_firefox") },
        { "app with a dash",
            "0::/user.slice/snap.code.url-handler-4b1d2e3f-1a2b-4c3d-8e9f-0123456789ab.scope",
            QStringLiteral("code_url-handler") },
        { "service", "1:name=systemd:/system.slice/snap.lxd.daemon.service", QStringLiteral("lxd_daemon") },
        { "not a snap", "0::/user.slice/user-1000.slice/session-2.scope", std::nullopt },
        { "snap word elsewhere", "0::/user.slice/mysnap.thing.scope", std::nullopt },
    };
    for (const CgroupCase& c : cases)
        EXPECT_EQ(ProcessSandbox::snapAppIdFromCgroup(QString::fromUtf8(c.cgroup)), c.expected) << c.name;
}

struct FlatpakCase {
    const char* name;
    QByteArray info;
    std::optional<QString> expected;
};

TEST(ProcessSandboxTest, FlatpakIdFromTheSandboxsInfoFile)
{
    const std::vector<FlatpakCase> cases {
        { "application", "[Application]\nname=org.gnome.Calculator\nruntime=x\n",
            QStringLiteral("org.gnome.Calculator") },
        { "name in another group", "[Runtime]\nname=org.x.Y\n", std::nullopt },
        { "not an application id", "[Application]\nname=../../etc\n", std::nullopt },
        { "empty", "", std::nullopt },
    };
    QTemporaryDir proc;
    for (const FlatpakCase& c : cases) {
        ASSERT_TRUE(QDir().mkpath(proc.filePath(QStringLiteral("7/root"))));
        QFile file(proc.filePath(QStringLiteral("7/root/.flatpak-info")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.info);
        file.close();
        EXPECT_EQ(ProcessSandbox::flatpakAppId(7, proc.path()), c.expected) << c.name;
    }
    EXPECT_EQ(ProcessSandbox::flatpakAppId(8, proc.path()), std::nullopt) << "no such process";
    EXPECT_EQ(ProcessSandbox::flatpakAppId(getpid()), std::nullopt) << "this process runs in no sandbox";
    EXPECT_FALSE(ProcessSandbox::commandLine(getpid()).isEmpty());
}

struct CompoundCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

TEST(CompoundTextTest, DecodesTheCharacterSetsOfOldProgramsTitles)
{
    const std::vector<CompoundCase> cases {
        { "plain ASCII", "Terminal", QStringLiteral("Terminal") },
        { "Latin-1 right half by default", "Caf\xe9", QStringLiteral("Café") },
        { "GB 2312 in G1", "\x1b$)A\xd6\xd0\xce\xc4 - Emacs", QStringLiteral("中文 - Emacs") },
        { "GB 2312 in G0, back to ASCII", "\x1b$(A\x56\x50\x4e\x44\x1b(B!", QStringLiteral("中文!") },
        { "JIS X 0208", "\x1b$)B\xc6\xfc\xcb\xdc", QStringLiteral("日本") },
        { "KS C 5601", "\x1b$)C\xc7\xd1\xb1\xb9", QStringLiteral("한국") },
        { "UTF-8 segment", "a\x1b%G\xe7\xac\x94\xe8\xae\xb0\x1b%@b", QStringLiteral("a笔记b") },
        { "Cyrillic right half", "\x1b-L\xbf\xe0\xd8\xd2\xd5\xe2", QStringLiteral("Привет") },
        { "cut off in a character", "\x1b$)A\xd6", QString() },
    };
    for (const CompoundCase& c : cases)
        EXPECT_EQ(CompoundText::decode(c.bytes), c.expected) << c.name;
}

} // namespace
