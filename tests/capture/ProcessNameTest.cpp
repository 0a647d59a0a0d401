#include "platform/linux/ProcessName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProcessNameTest : public ::testing::Test {
protected:
    void addProcess(int pid, const QByteArray& comm, const QString& executable)
    {
        const QString directory = root.path() + QLatin1Char('/') + QString::number(pid);
        ASSERT_TRUE(QDir().mkpath(directory));
        if (!comm.isNull()) {
            QFile file(directory + QStringLiteral("/comm"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(comm);
        }
        if (!executable.isEmpty()) {
            ASSERT_TRUE(QFile::link(executable, directory + QStringLiteral("/exe")));
        }
    }

    QTemporaryDir root;
};

TEST_F(ProcessNameTest, CompletesACutCommandNameFromTheExecutable)
{
    addProcess(10, "code\n", QStringLiteral("/usr/share/code/code"));
    addProcess(11, "gnome-terminal-\n", QStringLiteral("/usr/libexec/gnome-terminal-server"));
    addProcess(12, "python3-script-\n", QStringLiteral("/usr/bin/python3.11")); // no common start
    addProcess(13, QByteArray(), QStringLiteral("/opt/app/tool (deleted)"));
    addProcess(14, "\n", QString());

    EXPECT_EQ(ProcessName::of(10, root.path()), QStringLiteral("code"));
    EXPECT_EQ(ProcessName::of(11, root.path()), QStringLiteral("gnome-terminal-server"));
    EXPECT_EQ(ProcessName::of(12, root.path()), QStringLiteral("python3-script-"));
    EXPECT_EQ(ProcessName::of(13, root.path()), QStringLiteral("tool"));
    EXPECT_EQ(ProcessName::of(14, root.path()), std::nullopt);
    EXPECT_EQ(ProcessName::of(99, root.path()), std::nullopt);
    EXPECT_EQ(ProcessName::of(0, root.path()), std::nullopt);
}

} // namespace
