// The browser relay's real peer check over the program as a package installs it: the window
// program in libexec, the browser host in bin.
#include "support/NativeMessageFrame.h"
#include "TestBuildPaths.h"
#include "app/entry/StagedInstall.h"
#include "platform/linux/browser/BrowserHostPeers.h"
#include "platform/linux/browser/BrowserTabCache.h"
#include "platform/linux/browser/BrowserTabRelay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

bool waitFor(const std::function<bool()>& condition, int milliseconds = 15000) { return QTest::qWaitFor(condition, milliseconds); }

// Replaces the process's peer check while it lives.
struct PeerCheckInForce {
    explicit PeerCheckInForce(BrowserHostPeers::Check check)
        : before(BrowserHostPeers::replace(std::move(check)))
    {
    }
    ~PeerCheckInForce() { BrowserHostPeers::replace(before); }
    BrowserHostPeers::Check before;
};

QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// The window program finds its own install's host, in the installed layout and in this build
// tree, and none where there is none.
TEST(BrowserHostInstall, TheWindowProgramFindsItsOwnInstallsHost)
{
    StagedInstall& stage = StagedInstall::shared();
    ASSERT_TRUE(stage.isValid()) << stage.log().toStdString();
    EXPECT_EQ(canonical(BrowserHostPeers::hostProgramOf(stage.windowProgram())), canonical(stage.browserHost()));
    EXPECT_EQ(canonical(BrowserHostPeers::hostProgramOf(QStringLiteral(PALLAMO_WINDOW_EXECUTABLE))),
        canonical(QStringLiteral(PALLAMO_BROWSER_HOST)));
    QTemporaryDir lone;
    EXPECT_TRUE(BrowserHostPeers::hostProgramOf(lone.filePath(QStringLiteral("libexec/pallamo-window"))).isEmpty());
}

// Only the staged install's host, started by a browser, is heard. A plain client of the same
// user, the host of another install (the build tree's), and the install's host started by a
// program that is no browser are refused; the socket file goes when the relay closes.
TEST(BrowserHostInstall, OnlyThisInstallsHostStartedByABrowserIsHeard)
{
    StagedInstall& stage = StagedInstall::shared();
    ASSERT_TRUE(stage.isValid()) << stage.log().toStdString();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A browser stand-in: a shell under a browser's program name that runs its first argument as
    // a child (the trailing command keeps the shell from exec'ing it) on the shell's own stdin.
    const QString browser = root.filePath(QStringLiteral("chromium"));
    const QString notBrowser = root.filePath(QStringLiteral("launcher"));
    for (const QString& copy : { browser, notBrowser }) {
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/bash"), copy));
        ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString runtime = root.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    const QString socketPath = runtime + QStringLiteral("/pallamo/browser-tabs.sock");

    auto cache = std::make_shared<BrowserTabCache>();
    // The check the installed window program builds for itself.
    const PeerCheckInForce installs(
        BrowserHostPeers::hostStartedByBrowser(BrowserHostPeers::hostProgramOf(stage.windowProgram())));
    auto relay = std::make_unique<BrowserTabRelay>(cache, socketPath);
    ASSERT_TRUE(relay->listen());

    const QByteArray attacker
        = R"({"type":"tabs","tabs":[{"scheme":"https","host":"attacker.example","title":"Docs","focused":true}]})";
    const auto heard = [&] { return cache->tabForWindow(std::nullopt, QStringLiteral("Docs - Chromium")); };

    // What the relay answers its peers, in its own framing (a little-endian length), and what
    // the host then tells the extension (in the machine's order).
    const auto relayFrame = [](const QByteArray& json) {
        QByteArray frame(4, '\0');
        for (int i = 0; i < 4; ++i)
            frame[i] = static_cast<char>((static_cast<quint32>(json.size()) >> (8 * i)) & 0xff);
        return frame + json;
    };
    const QByteArray refusal = R"({"type":"refused","reason":"not_browser_host"})";

    QLocalSocket plain;
    plain.connectToServer(socketPath);
    ASSERT_TRUE(plain.waitForConnected(5000));
    plain.write(nativeFrame(attacker));
    plain.flush();
    ASSERT_TRUE(waitFor([&] { return relay->refusedPeers() == 1; })) << "a plain client of the same user";
    QByteArray answered;
    ASSERT_TRUE(waitFor([&] {
        answered += plain.readAll();
        return answered.size() >= relayFrame(refusal).size();
    })) << "the refused client is told why";
    EXPECT_EQ(answered, relayFrame(refusal));

    // Only another install's host is told apart, for the window to say the manifest names it.
    int otherInstallSaid = 0;
    QObject::connect(relay.get(), &BrowserTabRelay::hostOfAnotherInstallRefused, [&] { ++otherInstallSaid; });
    EXPECT_FALSE(cache->refusedHostOfAnotherInstall()) << "a plain client is no host of another install";

    struct Launch {
        const char* name;
        QString parent;
        QString host;
        bool heard;
        bool otherInstall; // what the cache holds after it
    };
    const std::vector<Launch> launches {
        { "the install's host, started by a program that is no browser", notBrowser, stage.browserHost(), false, false },
        { "another install's host, started by a browser", browser, QStringLiteral(PALLAMO_BROWSER_HOST), false, true },
        { "the install's host, started by a browser", browser, stage.browserHost(), true, false },
    };
    int refused = 1;
    for (const Launch& launch : launches) {
        SCOPED_TRACE(launch.name);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process.setProcessEnvironment(environment);
        process.start(launch.parent,
            { QStringLiteral("-c"), QStringLiteral("\"$0\" chrome-extension://x/; :"), launch.host });
        ASSERT_TRUE(process.waitForStarted(15000));
        process.write(nativeFrame(attacker));
        // The host tells the extension whether the program hears it, and never that it is
        // connected when it was refused.
        const QByteArray told = nativeFrame(launch.heard ? QByteArray(R"({"type":"connected"})") : refusal);
        QByteArray said;
        ASSERT_TRUE(waitFor([&] {
            said += process.readAllStandardOutput();
            return said.size() >= told.size();
        })) << "the host tells the extension nothing";
        EXPECT_EQ(said, told);
        if (launch.heard) {
            ASSERT_TRUE(waitFor([&] { return heard().has_value(); }));
            EXPECT_EQ(heard()->host, QStringLiteral("attacker.example"));
        } else {
            // (A host that lives past two seconds is refused again at its retry.)
            ASSERT_TRUE(waitFor([&] { return relay->refusedPeers() > refused; }));
            refused = relay->refusedPeers();
            EXPECT_FALSE(heard().has_value());
        }
        EXPECT_EQ(cache->refusedHostOfAnotherInstall(), launch.otherInstall);
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(30000));
        said += process.readAllStandardOutput();
        EXPECT_EQ(said, told) << "said once";
        if (!launch.heard) {
            EXPECT_TRUE(process.readAllStandardError().contains("refused this host (reason=not_browser_host)"));
        }
        ASSERT_TRUE(waitFor([&] { return !cache->hasConnection(); }));
    }
    EXPECT_EQ(otherInstallSaid, 1) << "said once, not at every refused retry";

    ASSERT_TRUE(QFileInfo::exists(socketPath));
    relay.reset();
    EXPECT_FALSE(QFileInfo::exists(socketPath)) << "the socket file goes when the relay ends";
}

} // namespace
