#include "platform/linux/wayland/WaylandConnection.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(WlrConnectionTest, SocketNamesResolveUnderTheRuntimeFolder)
{
    EXPECT_EQ(WaylandConnection::socketPath(QStringLiteral("wayland-1"), QStringLiteral("/run/user/7")),
        QStringLiteral("/run/user/7/wayland-1"));
    EXPECT_EQ(WaylandConnection::socketPath(
                  QStringLiteral("/tmp/elsewhere/wayland-0"), QStringLiteral("/run/user/7")),
        QStringLiteral("/tmp/elsewhere/wayland-0"));
    EXPECT_EQ(WaylandConnection::socketPath(QString(), QStringLiteral("/run/user/7")), QString());
}

TEST(WlrConnectionTest, NoCompositorGivesNoConnection)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_FALSE(WaylandConnection::connect(QStringLiteral("wayland-9"), folder.path())) << "nobody listens";
    EXPECT_FALSE(WaylandConnection::connect(QStringLiteral("/") + QString(200, QLatin1Char('x'))))
        << "a path too long for a socket address";
}

TEST(WlrConnectionTest, ASocketThatNeverAnswersIsGivenUpWithinTheLimit)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(server.listen(folder.filePath(QStringLiteral("wayland-0"))));

    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<WaylandConnection> connection
        = WaylandConnection::connect(QStringLiteral("wayland-0"), folder.path(), 200ms);
    EXPECT_FALSE(connection);
    EXPECT_LT(timer.elapsed(), 5000) << "the registry's round trip must not wait for ever";
}

} // namespace
