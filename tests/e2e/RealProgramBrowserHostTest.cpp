// The program itself (the built `pallamo`) and the browser host of this build tree, started
// by a browser as the browser starts it: the program's own peer check hears the host and
// refuses a plain client of the same user, and the socket file goes when the program quits.
#include "support/NativeMessageFrame.h"
#include "RealProgram.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using X11Probe::pumpUntil;

class RealProgramBrowserHost : public RealProgram { };

TEST_F(RealProgramBrowserHost, HearsItsOwnHostStartedByABrowserAndRemovesTheSocketAtQuit)
{
    const QString runtime = path(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    const QString socket = runtime + QStringLiteral("/pallamo/browser-tabs.sock");
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    launch(extra);
    ASSERT_TRUE(pumpUntil([&] { return QFileInfo::exists(socket); }, 90000)) << programLog().toStdString();

    QLocalSocket plain;
    plain.connectToServer(socket);
    ASSERT_TRUE(plain.waitForConnected(15000));
    ASSERT_TRUE(pumpUntil([&] { return programLog().contains(QStringLiteral("reason=not_browser_host")); }, 60000))
        << "a plain client of the same user is refused\n" << programLog().toStdString();

    // A browser stand-in: a shell under a browser's program name that runs the host as its child
    // (the trailing command keeps the shell from exec'ing it) on the shell's own stdin.
    const QString browser = path(QStringLiteral("browser/chromium"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(browser).absolutePath()));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/bash"), browser));
    ASSERT_TRUE(QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    host.setProcessEnvironment(environment);
    host.start(browser, { QStringLiteral("-c"), QStringLiteral("\"$0\" chrome-extension://x/; :"),
                            QStringLiteral(PALLAMO_BROWSER_HOST) });
    ASSERT_TRUE(host.waitForStarted(15000));
    // A report of a form the relay does not take: it is read, so the peer was heard, and dropped.
    host.write(nativeFrame(R"({"type":"tabs","tabs":"none"})"));
    EXPECT_TRUE(pumpUntil([&] { return programLog().contains(QStringLiteral("browser message dropped")); }, 60000))
        << "the host started by a browser is heard\n" << programLog().toStdString();
    EXPECT_EQ(programLog().count(QStringLiteral("browser peer refused")), 1) << programLog().toStdString();
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(30000));

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(socket)) << "the socket file goes at quit";
}

} // namespace
