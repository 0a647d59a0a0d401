#include "support/NativeMessageFrame.h"
#include "TestBuildPaths.h"
#include "platform/linux/browser/BrowserHostPeers.h"
#include "platform/linux/browser/BrowserTabCache.h"
#include "platform/linux/browser/BrowserTabRelay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Tab = BrowserTabCache::Tab;

struct MessageCase {
    const char* name;
    QByteArray json;
    std::optional<std::vector<Tab>> expected; // none: dropped
};

TEST(BrowserTabRelayTest, TakesOnlyMessagesOfTheDocumentedForm)
{
    const auto tabsJson = [](const QByteArray& tab) { return R"({"type":"tabs","tabs":[)" + tab + "]}"; };
    const std::vector<MessageCase> cases {
        { "one tab",
            tabsJson(R"({"scheme":"https","host":"Docs.Example.org","title":"Docs","focused":true})"),
            std::vector<Tab> { { "https", "docs.example.org", "Docs", true } } },
        { "no tabs", tabsJson(""), std::vector<Tab> {} },
        { "focus left out", tabsJson(R"({"scheme":"http","host":"127.0.0.1","title":""})"),
            std::vector<Tab> { { "http", "127.0.0.1", "", false } } },
        { "IPv6 host", tabsJson(R"({"scheme":"http","host":"[::1]","title":"x"})"),
            std::vector<Tab> { { "http", "[::1]", "x", false } } },
        { "international host",
            tabsJson(R"({"scheme":"https","host":"xn--fsqu00a.xn--0zwm56d","title":"x"})"),
            std::vector<Tab> { { "https", "xn--fsqu00a.xn--0zwm56d", "x", false } } },
        { "host with a space", tabsJson(R"({"scheme":"https","host":"a example","title":"x"})"),
            std::nullopt },
        { "other scheme", tabsJson(R"({"scheme":"file","host":"x","title":"x"})"), std::nullopt },
        { "script scheme", tabsJson(R"({"scheme":"javascript","host":"x","title":"x"})"), std::nullopt },
        { "host with a path", tabsJson(R"({"scheme":"https","host":"a.example/secret","title":"x"})"),
            std::nullopt },
        { "host with a user", tabsJson(R"({"scheme":"https","host":"me@a.example","title":"x"})"),
            std::nullopt },
        { "host with a port", tabsJson(R"({"scheme":"https","host":"a.example:8443","title":"x"})"),
            std::nullopt },
        { "host with a query", tabsJson(R"({"scheme":"https","host":"a.example?q=1","title":"x"})"),
            std::nullopt },
        { "empty host", tabsJson(R"({"scheme":"https","host":"","title":"x"})"), std::nullopt },
        { "title not text", tabsJson(R"({"scheme":"https","host":"a.example","title":7})"), std::nullopt },
        { "title too long",
            tabsJson(R"({"scheme":"https","host":"a.example","title":")" + QByteArray(2049, 'x') + "\"}"),
            std::nullopt },
        { "one bad tab spoils the message",
            tabsJson(R"({"scheme":"https","host":"a.example","title":"a"},1)"), std::nullopt },
        { "other type", R"({"type":"history","tabs":[]})", std::nullopt },
        { "tabs not a list", R"({"type":"tabs","tabs":{}})", std::nullopt },
        { "not JSON", "tabs", std::nullopt },
    };
    for (const MessageCase& c : cases) {
        const BrowserTabRelay::Parsed parsed = BrowserTabRelay::parseMessage(c.json);
        const auto* tabs = std::get_if<std::vector<Tab>>(&parsed);
        EXPECT_EQ(tabs ? std::optional(*tabs) : std::nullopt, c.expected) << c.name;
    }
}

TEST(BrowserTabCacheTest, PicksTheTabWhoseTitleTheWindowShows)
{
    BrowserTabCache cache;
    cache.connect(1, 100);
    cache.update(1,
        { { "https", "a.example", "Report", false }, { "https", "b.example", "Report", true },
            { "https", "c.example", "Report draft", false }, { "https", "d.example", "", true } });
    cache.connect(2, 200);
    cache.update(2, { { "https", "firefox.example", "Mail", true } });
    cache.connect(3, 400);
    cache.update(
        3, { { "https", "e.example", "Notes", true }, { "https", "f.example", "Notes - Draft", false } });
    const auto host = [&](std::optional<qint64> pid, const char* title) {
        const std::optional<Tab> tab = cache.tabForWindow(pid, QString::fromUtf8(title));
        return tab ? std::optional(tab->host) : std::nullopt;
    };
    EXPECT_EQ(host(100, "Report - Chromium"), "b.example") << "of equal titles the focused window's";
    EXPECT_EQ(host(100, "Report draft - Chromium"), "c.example");
    EXPECT_EQ(host(100, "Report"), "b.example");
    EXPECT_EQ(host(200, "Mail — Mozilla Firefox"), "firefox.example");
    EXPECT_EQ(host(100, "Mail — Mozilla Firefox"), std::nullopt) << "another browser's tab";
    EXPECT_EQ(host(300, "Mail — Mozilla Firefox"), "firefox.example") << "an unknown process: any browser";
    EXPECT_EQ(host(100, "Reportage - Chromium"), std::nullopt) << "a longer title is another page";
    EXPECT_EQ(host(100, " - Chromium"), std::nullopt) << "untitled tabs match nothing";
    EXPECT_EQ(host(400, "Notes - Draft - Chromium"), "f.example")
        << "the window's own tab, not a shorter title it starts with";
    EXPECT_EQ(host(400, "Notes - Chromium"), "e.example");
    EXPECT_TRUE(cache.isConnected(100));
    EXPECT_FALSE(cache.isConnected(300));
    cache.disconnect(1);
    EXPECT_FALSE(cache.isConnected(100));
}

QByteArray frame(const QByteArray& message)
{
    QByteArray bytes(4, '\0');
    const auto size = static_cast<quint32>(message.size());
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((size >> (8 * i)) & 0xff);
    return bytes + message;
}

bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000) { return QTest::qWaitFor(condition, milliseconds); }

const QByteArray oneTab
    = R"({"type":"tabs","tabs":[{"scheme":"https","host":"docs.example","title":"Docs","focused":true}]})";

const BrowserHostPeers::Check sameUser = [](unsigned int uid, qint64) { return uid == ::getuid(); };

class BrowserRelaySocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        socketPath = runtime.filePath(QStringLiteral("pallamo/browser-tabs.sock"));
        // These cases stand in for the host themselves: only the user is checked here; the
        // install's own check has its case below.
        before = BrowserHostPeers::replace(sameUser);
        relay = std::make_unique<BrowserTabRelay>(cache, socketPath);
        ASSERT_TRUE(relay->listen());
    }

    void TearDown() override { BrowserHostPeers::replace(before); }

    QTemporaryDir runtime;
    QString socketPath;
    std::shared_ptr<BrowserTabCache> cache = std::make_shared<BrowserTabCache>();
    std::unique_ptr<BrowserTabRelay> relay;
    BrowserHostPeers::Check before;
};

// Replaces the process's peer check while it lives.
struct PeerCheckInForce {
    explicit PeerCheckInForce(BrowserHostPeers::Check check)
        : before(BrowserHostPeers::replace(std::move(check)))
    {
    }
    ~PeerCheckInForce() { BrowserHostPeers::replace(before); }
    BrowserHostPeers::Check before;
};

TEST_F(BrowserRelaySocketTest, FolderIsPrivateAndReportsReachTheCache)
{
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(socketPath).absolutePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    QLocalSocket client;
    client.connectToServer(socketPath);
    ASSERT_TRUE(client.waitForConnected(2000));
    // A message split over writes is put together before it is read.
    const QByteArray bytes = frame(oneTab);
    client.write(bytes.left(7));
    client.flush();
    QThread::msleep(20);
    QCoreApplication::processEvents();
    client.write(bytes.mid(7) + frame("not json") + frame(oneTab));
    client.flush();
    ASSERT_TRUE(waitFor([&] { return relay->droppedMessages() == 1 && cache->hasConnection(); }));
    // The peer is this process, so its parent stands for the browser.
    EXPECT_TRUE(cache->isConnected(getppid()));
    ASSERT_TRUE(waitFor(
        [&] { return cache->tabForWindow(getppid(), QStringLiteral("Docs - Chromium")).has_value(); }));
    EXPECT_EQ(cache->tabForWindow(getppid(), QStringLiteral("Docs - Chromium"))->host,
        QStringLiteral("docs.example"));

    client.disconnectFromServer();
    ASSERT_TRUE(waitFor([&] { return !cache->hasConnection(); }))
        << "what a closed connection reported is gone";
}

TEST_F(BrowserRelaySocketTest, OversizedFrameEndsTheConnectionUnread)
{
    QLocalSocket client;
    client.connectToServer(socketPath);
    ASSERT_TRUE(client.waitForConnected(2000));
    QByteArray header(4, '\0');
    const quint32 size = BrowserTabRelay::maximumMessageBytes + 1;
    for (int i = 0; i < 4; ++i)
        header[i] = static_cast<char>((size >> (8 * i)) & 0xff);
    ASSERT_TRUE(waitFor([&] { return cache->hasConnection(); }));
    client.write(header + QByteArray(1024, '{'));
    client.flush();
    ASSERT_TRUE(waitFor([&] { return !cache->hasConnection(); }));
    EXPECT_EQ(relay->droppedMessages(), 1);
}

TEST_F(BrowserRelaySocketTest, PeerOfAnotherUserIsRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Even with the folder opened by mistake, another user's peer is not heard.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(socketPath).absolutePath()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(socketPath).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(socketPath);
    const QByteArray message = frame(oneTab);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()) + 1);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        (void)!::write(fd, message.constData(), static_cast<size_t>(message.size()));
        ::usleep(300'000);
        ::_exit(0);
    }
    ASSERT_TRUE(waitFor([&] { return relay->refusedPeers() == 1; }));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user could connect, so the refusal was the relay's";
    QCoreApplication::processEvents();
    EXPECT_FALSE(cache->hasConnection());
}

TEST(BrowserRelayFolderTest, NeverUsesAFolderItDoesNotOwnAlone)
{
    QTemporaryDir runtime;
    const QString real = runtime.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, runtime.filePath(QStringLiteral("pallamo"))));
    BrowserTabRelay linked(
        std::make_shared<BrowserTabCache>(), runtime.filePath(QStringLiteral("pallamo/s.sock")));
    EXPECT_FALSE(linked.listen()) << "a link could point into another user's folder";

    const QString open = runtime.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    BrowserTabRelay widened(std::make_shared<BrowserTabCache>(), open + QStringLiteral("/s.sock"));
    ASSERT_TRUE(widened.listen());
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(open).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "closed again before use";
}

TEST_F(BrowserRelaySocketTest, NativeHostRelaysTheExtensionsMessages)
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(PALLAMO_BROWSER_HOST), { QStringLiteral("chrome-extension://x/") });
    ASSERT_TRUE(host.waitForStarted(5000));
    host.write(nativeFrame(oneTab));
    ASSERT_TRUE(waitFor([&] { return cache->tabForWindow(getpid(), QStringLiteral("Docs")).has_value(); }));
    // The host's parent, this test, stands for the browser that started it.
    EXPECT_TRUE(cache->isConnected(getpid()));

    const quint32 tooLarge = BrowserTabRelay::maximumMessageBytes + 1;
    host.write(QByteArray(reinterpret_cast<const char*>(&tooLarge), 4));
    ASSERT_TRUE(host.waitForFinished(5000));
    EXPECT_EQ(host.exitCode(), 1) << "a message too large is never read";
    ASSERT_TRUE(waitFor([&] { return !cache->hasConnection(); }));
}

// A browser that runs before the program: the host reaches the program as soon as it listens
// and tells the extension so, which then reports every window's tab without waiting for a
// change or its heartbeat.
TEST(BrowserNativeHostTest, TellsTheExtensionWhenTheProgramStartsListening)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(PALLAMO_BROWSER_HOST), { QStringLiteral("chrome-extension://x/") });
    ASSERT_TRUE(host.waitForStarted(5000));
    QThread::msleep(300);
    EXPECT_TRUE(host.readAllStandardOutput().isEmpty()) << "nobody listens yet";

    auto cache = std::make_shared<BrowserTabCache>();
    const PeerCheckInForce standIn(sameUser);
    BrowserTabRelay relay(cache, runtime.filePath(QStringLiteral("pallamo/browser-tabs.sock")));
    ASSERT_TRUE(relay.listen());
    const QByteArray connected = R"({"type":"connected"})";
    const auto size = static_cast<quint32>(connected.size());
    const QByteArray expected = QByteArray(reinterpret_cast<const char*>(&size), 4) + connected;
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        said += host.readAllStandardOutput();
        return said.size() >= expected.size();
    })) << "the host never reached the program";
    EXPECT_EQ(said, expected);

    // The extension's answer reaches the program over the connection just made.
    const auto frameSize = static_cast<quint32>(oneTab.size());
    host.write(QByteArray(reinterpret_cast<const char*>(&frameSize), 4) + oneTab);
    ASSERT_TRUE(waitFor([&] { return cache->tabForWindow(getpid(), QStringLiteral("Docs")).has_value(); }));
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(5000));
    EXPECT_EQ(host.exitCode(), 0);
}

TEST(BrowserExtensionTest, ManifestsAskOnlyForWhatTheReportNeeds)
{
    for (const char* browser : { "chromium", "firefox" }) {
        QFile file(QStringLiteral(PALLAMO_BROWSER_OUT "/%1/manifest.json").arg(QLatin1String(browser)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << browser;
        const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(manifest.value(QLatin1String("permissions")).toArray(),
            QJsonArray({ "tabs", "nativeMessaging", "alarms" }))
            << browser;
        EXPECT_EQ(manifest.value(QLatin1String("incognito")).toString(), QStringLiteral("not_allowed"))
            << browser;
        EXPECT_FALSE(manifest.contains(QLatin1String("host_permissions"))) << browser;
        EXPECT_TRUE(QFile::exists(
            QStringLiteral(PALLAMO_BROWSER_OUT "/%1/report-tabs.js").arg(QLatin1String(browser))));
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(PALLAMO_BROWSER_OUT "/pallamo-tabs.xpi")));
}

} // namespace
