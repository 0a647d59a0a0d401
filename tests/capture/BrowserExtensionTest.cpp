#include "TestBuildPaths.h"
#include "support/LoopbackPageServer.h"
#include "platform/linux/browser/BrowserHostPeers.h"
#include "platform/linux/browser/BrowserTabCache.h"
#include "platform/linux/browser/BrowserTabRelay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "FakeWindowSystem.h"
#include "X11TestDesktop.h"

#include "capture/ActivitySampler.h"
#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/LinuxBrowserTabReader.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"

#include <gtest/gtest.h>

namespace {

// Serves one small page whose title the test knows, on the loopback address.
class PageServer : public LoopbackPageServer {
public:
    explicit PageServer(
        const QByteArray& title = "Probe Page", const QHostAddress& address = QHostAddress::LocalHost)
        : LoopbackPageServer([title](const QByteArray&) { return title; }, "secret body text", address)
    {
    }
};

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

QJsonObject hostManifest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Puts the build tree's host manifest for `browser` ("chromium" or "firefox") into `folder`
// as it is: it names the build's own host.
bool installHostManifest(const char* browser, const QString& folder)
{
    const QString source
        = QStringLiteral(PALLAMO_BROWSER_OUT "/hosts/%1/com.rostelm.pallamo.json").arg(QLatin1String(browser));
    const QString target = folder + QStringLiteral("/com.rostelm.pallamo.json");
    return QDir().mkpath(folder) && (!QFile::exists(target) || QFile::remove(target)) && QFile::copy(source, target);
}

// A build that is not installed can be used as it is; what is installed names the host where
// that install puts it: under the prefix given at install time, the staging folder left out.
TEST(BrowserHostManifestTest, TheBuildTreesManifestsNameTheBuiltHostAndTheInstalledOnesTheInstalledHost)
{
    QTemporaryDir stage;
    ASSERT_TRUE(stage.isValid());
    const QString prefix = QStringLiteral("/opt/pallamo-elsewhere");
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), stage.path());
    install.setProcessEnvironment(environment);
    install.start(QStringLiteral(PALLAMO_CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(PALLAMO_BUILD_DIR), QStringLiteral("--prefix"), prefix,
            QStringLiteral("--component"), QStringLiteral("browser-manifests") });
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QString bindir = QStringLiteral(PALLAMO_INSTALL_BINDIR);
    const QString installedHost = (QDir::isAbsolutePath(bindir) ? bindir : prefix + QLatin1Char('/') + bindir)
        + QStringLiteral("/pallamo-browser-host");
    const std::vector<std::pair<const char*, QString>> folders {
        { "chromium", QStringLiteral("/etc/chromium/native-messaging-hosts") },
        { "chromium", QStringLiteral("/etc/opt/chrome/native-messaging-hosts") },
        { "chromium", QStringLiteral("/etc/opt/edge/native-messaging-hosts") },
        { "firefox", QStringLiteral("/usr/lib/mozilla/native-messaging-hosts") },
    };
    for (const auto& [browser, folder] : folders) {
        SCOPED_TRACE(folder.toStdString());
        const QJsonObject built = hostManifest(
            QStringLiteral(PALLAMO_BROWSER_OUT "/hosts/%1/com.rostelm.pallamo.json").arg(QLatin1String(browser)));
        EXPECT_EQ(built.value(QStringLiteral("path")).toString(), QStringLiteral(PALLAMO_BROWSER_HOST));
        EXPECT_TRUE(QFileInfo(built.value(QStringLiteral("path")).toString()).isExecutable());
        const QString installedFile = stage.path() + folder + QStringLiteral("/com.rostelm.pallamo.json");
        if (!QFileInfo::exists(installedFile) && QDir(stage.path()).isEmpty())
            GTEST_SKIP() << "this build installs no host manifests";
        const QJsonObject installed = hostManifest(installedFile);
        EXPECT_EQ(installed.value(QStringLiteral("path")).toString(), installedHost);
        // Apart from the host's place the two are the same manifest.
        QJsonObject rest = installed;
        rest.insert(QStringLiteral("path"), built.value(QStringLiteral("path")));
        EXPECT_EQ(rest, built);
        EXPECT_EQ(built.value(QStringLiteral("name")).toString(), QStringLiteral("com.rostelm.pallamo"));
    }
}

// The real extension in a headless Chromium reports the page's scheme, host and title
// through the real host into the relay; nothing of the path or the page's text arrives.
TEST(BrowserExtensionChromiumTest, HeadlessChromiumReportsTheFrontTabThroughTheHost)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "needs chromium (scripts/bootstrap --test installs it)";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto cache = std::make_shared<BrowserTabCache>();
    // The real check, over the build tree's host that the browser starts.
    const BrowserHostPeers::Check before
        = BrowserHostPeers::replace(BrowserHostPeers::hostStartedByBrowser(QStringLiteral(PALLAMO_BROWSER_HOST)));
    const std::shared_ptr<void> restore(nullptr, [before](void*) { BrowserHostPeers::replace(before); });
    BrowserTabRelay relay(cache, root.filePath(QStringLiteral("pallamo/browser-tabs.sock")));
    ASSERT_TRUE(relay.listen());

    const QString profile = root.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(installHostManifest("chromium", profile + QStringLiteral("/NativeMessagingHosts")));

    PageServer server;
    ASSERT_NE(server.port(), 0);
    const QString extension = QStringLiteral(PALLAMO_BROWSER_OUT "/chromium");
    QProcess browser;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
    environment.insert(QStringLiteral("HOME"), root.path());
    browser.setProcessEnvironment(environment);
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(chromium,
        { QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--no-first-run"),
            QStringLiteral("--password-store=basic"), // never wait on a keyring prompt
            QStringLiteral("--disable-gpu"), QStringLiteral("--user-data-dir=") + profile,
            QStringLiteral("--load-extension=") + extension,
            QStringLiteral("--disable-extensions-except=") + extension,
            QStringLiteral("http://127.0.0.1:%1/private/path?q=secret").arg(server.port()) });
    ASSERT_TRUE(browser.waitForStarted(10000));

    const bool reported = waitFor(
        [&] {
            return cache->tabForWindow(std::nullopt, QStringLiteral("Probe Page - Chromium")).has_value();
        },
        30000);
    const std::optional<BrowserTabCache::Tab> tab
        = cache->tabForWindow(std::nullopt, QStringLiteral("Probe Page - Chromium"));
    browser.terminate();
    if (!browser.waitForFinished(5000)) {
        browser.kill();
        browser.waitForFinished(5000);
    }
    // The browser's helpers leave a moment after it.
    waitFor([&] { return root.remove(); }, 5000);
    ASSERT_TRUE(reported) << qPrintable(QString::fromLocal8Bit(browser.readAll().right(2000)));
    EXPECT_EQ(tab->scheme, QStringLiteral("http"));
    EXPECT_EQ(tab->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(tab->title, QStringLiteral("Probe Page"));
    EXPECT_EQ(relay.droppedMessages(), 0);
}

// The same through Firefox ESR: the XPI installed into a fresh profile, the host manifest
// in the user's Mozilla folder.
TEST(BrowserExtensionFirefoxTest, HeadlessFirefoxReportsTheFrontTabThroughTheHost)
{
    const QString firefox = QStandardPaths::findExecutable(QStringLiteral("firefox-esr"));
    if (firefox.isEmpty())
        GTEST_SKIP() << "needs firefox-esr (scripts/bootstrap --test installs it)";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto cache = std::make_shared<BrowserTabCache>();
    // The real check, over the build tree's host that the browser starts.
    const BrowserHostPeers::Check before
        = BrowserHostPeers::replace(BrowserHostPeers::hostStartedByBrowser(QStringLiteral(PALLAMO_BROWSER_HOST)));
    const std::shared_ptr<void> restore(nullptr, [before](void*) { BrowserHostPeers::replace(before); });
    BrowserTabRelay relay(cache, root.filePath(QStringLiteral("pallamo/browser-tabs.sock")));
    ASSERT_TRUE(relay.listen());

    const QString home = root.filePath(QStringLiteral("home"));
    const QString hosts = home + QStringLiteral("/.mozilla/native-messaging-hosts");
    const QString profile = root.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(
        installHostManifest("firefox", hosts) && QDir().mkpath(profile + QStringLiteral("/extensions")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PALLAMO_BROWSER_OUT "/pallamo-tabs.xpi"),
        profile + QStringLiteral("/extensions/tabs@pallamo.rostelm.com.xpi")));
    QFile prefs(profile + QStringLiteral("/user.js"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write("user_pref(\"xpinstall.signatures.required\", false);\n"
                "user_pref(\"extensions.autoDisableScopes\", 0);\n"
                "user_pref(\"extensions.enabledScopes\", 15);\n"
                "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n");
    prefs.close();

    PageServer server;
    ASSERT_NE(server.port(), 0);
    QProcess browser;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("MOZ_HEADLESS"), QStringLiteral("1"));
    browser.setProcessEnvironment(environment);
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(firefox,
        { QStringLiteral("--headless"), QStringLiteral("--no-remote"), QStringLiteral("--profile"), profile,
            QStringLiteral("http://127.0.0.1:%1/private/path?q=secret").arg(server.port()) });
    ASSERT_TRUE(browser.waitForStarted(10000));

    const QString windowTitle = QStringLiteral("Probe Page \u2014 Mozilla Firefox");
    const bool reported
        = waitFor([&] { return cache->tabForWindow(std::nullopt, windowTitle).has_value(); }, 60000);
    const std::optional<BrowserTabCache::Tab> tab = cache->tabForWindow(std::nullopt, windowTitle);
    browser.terminate();
    if (!browser.waitForFinished(10000)) {
        browser.kill();
        browser.waitForFinished(5000);
    }
    waitFor([&] { return root.remove(); }, 5000);
    ASSERT_TRUE(reported) << qPrintable(QString::fromLocal8Bit(browser.readAll().right(2000)));
    EXPECT_EQ(tab->scheme, QStringLiteral("http"));
    EXPECT_EQ(tab->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(relay.droppedMessages(), 0);
}

// Switching tabs (driven through playwright-core) changes the domain the sampler records
// for the browser in front.
TEST(BrowserExtensionChromiumTest, SwitchingTabsChangesTheRecordedDomain)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString playwright = qEnvironmentVariableIsSet("PALLAMO_PLAYWRIGHT_CORE")
        ? qEnvironmentVariable("PALLAMO_PLAYWRIGHT_CORE")
        : QStringLiteral(PALLAMO_NPM_MODULES "/playwright-core");
    if (chromium.isEmpty() || node.isEmpty() || !QFile::exists(playwright))
        GTEST_SKIP() << "needs chromium, node and playwright-core (scripts/test installs them)";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto cache = std::make_shared<BrowserTabCache>();
    // The real check, over the build tree's host that the browser starts.
    const BrowserHostPeers::Check before
        = BrowserHostPeers::replace(BrowserHostPeers::hostStartedByBrowser(QStringLiteral(PALLAMO_BROWSER_HOST)));
    const std::shared_ptr<void> restore(nullptr, [before](void*) { BrowserHostPeers::replace(before); });
    BrowserTabRelay relay(cache, root.filePath(QStringLiteral("pallamo/browser-tabs.sock")));
    ASSERT_TRUE(relay.listen());
    const QString profile = root.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(installHostManifest("chromium", profile + QStringLiteral("/NativeMessagingHosts")));

    PageServer first("Page A", QHostAddress(QStringLiteral("127.0.0.1")));
    PageServer second("Page B", QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(first.port() != 0 && second.port() != 0);

    // The window system says which title the browser window shows; the tabs come from the
    // extension.
    FakeWindowSystem desktop;
    // The browser's process is not known here, so any connected browser's tabs count.
    desktop.application
        = FrontApplication { QStringLiteral("Chromium"), QStringLiteral("Chromium"), std::nullopt, 1 };
    LinuxBrowserTabReader reader(cache);
    ActivitySampler sampler(desktop, reader);
    const auto recordedURL = [&](const QString& title) {
        desktop.accessibilityTitle = title + QStringLiteral(" - Chromium");
        const ActivitySnapshot snapshot
            = std::get<ActivitySnapshot>(sampler.capture(QDateTime::currentDateTimeUtc(), 1e9, false));
        return snapshot.url;
    };

    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
    environment.insert(QStringLiteral("HOME"), root.path());
    driver.setProcessEnvironment(environment);
    driver.start(node,
        { QStringLiteral(PALLAMO_TEST_SOURCES "/capture/browser/switch-tabs.js"), playwright, chromium,
            QStringLiteral(PALLAMO_BROWSER_OUT "/chromium"), profile,
            QStringLiteral("http://127.0.0.1:%1/a/secret").arg(first.port()),
            QStringLiteral("http://127.0.0.2:%1/b/secret").arg(second.port()) });
    ASSERT_TRUE(driver.waitForStarted(10000));
    // Whatever happens, the driver closes its browser before it goes.
    struct DriverStop {
        QProcess& driver;
        ~DriverStop()
        {
            driver.closeWriteChannel();
            if (!driver.waitForFinished(15000)) {
                driver.kill();
                driver.waitForFinished(5000);
            }
        }
    } stop { driver };
    struct Step {
        const char* title;
        const char* other;
        QUrl expected;
    };
    const std::vector<Step> steps {
        { "Page A", "Page B", QUrl(QStringLiteral("http://127.0.0.1")) },
        { "Page B", "Page A", QUrl(QStringLiteral("http://127.0.0.2")) },
        { "Page A", "Page B", QUrl(QStringLiteral("http://127.0.0.1")) },
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(waitFor([&] { return driver.canReadLine(); }, 60000))
            << qPrintable(QString::fromLocal8Bit(driver.readAllStandardError().right(2000)));
        driver.readLine();
        const QString title = QString::fromLatin1(step.title);
        ASSERT_TRUE(waitFor([&] { return recordedURL(title).has_value(); }, 15000)) << step.title;
        EXPECT_EQ(recordedURL(title), step.expected) << step.title;
        // Only the window's active tab is reported: the other page's title names nothing.
        EXPECT_EQ(recordedURL(QString::fromLatin1(step.other)), std::nullopt) << step.title;
        driver.write("next\n");
    }
    EXPECT_TRUE(driver.waitForFinished(15000));
    EXPECT_EQ(relay.droppedMessages(), 0);
}

// On an X11 desktop: a real Chromium window in front is sampled with the domain of its
// tab, matched by the window's host process (the host's parent) and its title.
TEST(BrowserExtensionChromiumTest, ChromiumInFrontIsSampledWithItsTabsDomain)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs chromium and an X server";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto cache = std::make_shared<BrowserTabCache>();
    // The real check, over the build tree's host that the browser starts.
    const BrowserHostPeers::Check before
        = BrowserHostPeers::replace(BrowserHostPeers::hostStartedByBrowser(QStringLiteral(PALLAMO_BROWSER_HOST)));
    const std::shared_ptr<void> restore(nullptr, [before](void*) { BrowserHostPeers::replace(before); });
    BrowserTabRelay relay(cache, root.filePath(QStringLiteral("pallamo/browser-tabs.sock")));
    ASSERT_TRUE(relay.listen());
    const QString profile = root.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(installHostManifest("chromium", profile + QStringLiteral("/NativeMessagingHosts")));
    PageServer server;
    X11TestDesktop desktop;
    ASSERT_TRUE(desktop.isConnected());

    const QString extension = QStringLiteral(PALLAMO_BROWSER_OUT "/chromium");
    QProcess browser;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
    environment.insert(QStringLiteral("HOME"), root.path());
    browser.setProcessEnvironment(environment);
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(chromium,
        { QStringLiteral("--no-sandbox"), QStringLiteral("--no-first-run"),
            QStringLiteral("--password-store=basic"), // never wait on a keyring prompt QStringLiteral("--disable-gpu"),
            QStringLiteral("--ozone-platform=x11"), QStringLiteral("--user-data-dir=") + profile,
            QStringLiteral("--load-extension=") + extension,
            QStringLiteral("--disable-extensions-except=") + extension,
            QStringLiteral("http://127.0.0.1:%1/private/path").arg(server.port()) });
    ASSERT_TRUE(browser.waitForStarted(10000));
    struct BrowserStop {
        QProcess& browser;
        ~BrowserStop()
        {
            browser.terminate();
            if (!browser.waitForFinished(5000)) {
                browser.kill();
                browser.waitForFinished(5000);
            }
        }
    } stop { browser };

    std::optional<xcb_window_t> window;
    ASSERT_TRUE(waitFor(
        [&] {
            window = desktop.findWindow("Chromium", "Probe Page");
            return window && cache->hasConnection()
                && cache->tabForWindow(std::nullopt, QStringLiteral("Probe Page"));
        },
        30000))
        << qPrintable(QString::fromLocal8Bit(browser.readAll().right(2000)));
    desktop.adopt(*window);
    desktop.activate(*window);

    LinuxActivitySampler sampler(X11WindowSystem::Environment { qEnvironmentVariable("DISPLAY"), false, 0 },
        cache,
        { std::make_shared<ApplicationNamer>(DesktopEntryIndex(QStringList {})),
            std::make_shared<SessionBusReadings>(SessionBusReadings::Buses {}) });
    const ActivitySample sample = sampler.capture(QDateTime::currentDateTimeUtc(), 1e9, false);
    ASSERT_TRUE(std::holds_alternative<ActivitySnapshot>(sample));
    const ActivitySnapshot snapshot = std::get<ActivitySnapshot>(sample);
    EXPECT_EQ(snapshot.bundleId, QStringLiteral("Chromium"));
    EXPECT_TRUE(snapshot.windowTitle && snapshot.windowTitle->startsWith(QStringLiteral("Probe Page")));
    EXPECT_TRUE(cache->isConnected(snapshot.processIdentifier))
        << "the window's process is the host's parent";
    EXPECT_EQ(snapshot.url, QUrl(QStringLiteral("http://127.0.0.1")));
    EXPECT_EQ(snapshot.identity.eventType, CapturedActivityEventType::urlActive);
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("browser_url_status")), QStringLiteral("available"));
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::available);
    browser.terminate();
    browser.waitForFinished(5000);
    waitFor([&] { return root.remove(); }, 5000);
}

} // namespace
