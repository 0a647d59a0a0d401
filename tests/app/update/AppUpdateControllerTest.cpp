#include "app/update/AppBundleInfo.h"
#include "app/update/AppUpdateController.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

const QString key32 = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="); // 32 bytes
const QString key31 = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==");
const QString key33 = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g");

QVariantMap info(QVariant feed, QVariant key)
{
    QVariantMap map;
    if (feed.isValid())
        map.insert(QString::fromLatin1(AppUpdateConfiguration::feedURLKey), feed);
    if (key.isValid())
        map.insert(QString::fromLatin1(AppUpdateConfiguration::publicKeyKey), key);
    return map;
}

TEST(AppUpdateConfigurationTest, OnlyASecureFeedAndA32ByteKeyConfigureUpdates)
{
    struct Case {
        const char* name;
        QVariant feed;
        QVariant key;
        bool configured;
    };
    const std::vector<Case> cases {
        { "https feed and key", QStringLiteral("https://updates.example.com/appcast.xml"), key32, true },
        { "scheme in capitals", QStringLiteral("HTTPS://updates.example.com/appcast.xml"), key32, true },
        { "plain http", QStringLiteral("http://updates.example.com/appcast.xml"), key32, false },
        { "file scheme", QStringLiteral("file:///tmp/appcast.xml"), key32, false },
        { "no host", QStringLiteral("https:///appcast.xml"), key32, false },
        { "no scheme", QStringLiteral("updates.example.com/appcast.xml"), key32, false },
        { "feed missing", QVariant(), key32, false },
        { "feed is a number", QVariant(42), key32, false },
        { "key missing", QStringLiteral("https://u.example.com/a.xml"), QVariant(), false },
        { "key is a number", QStringLiteral("https://u.example.com/a.xml"), QVariant(7), false },
        { "key of 31 bytes", QStringLiteral("https://u.example.com/a.xml"), key31, false },
        { "key of 33 bytes", QStringLiteral("https://u.example.com/a.xml"), key33, false },
        { "key with a line break", QStringLiteral("https://u.example.com/a.xml"), key32 + QLatin1Char('\n'), false },
        { "key with a blank", QStringLiteral("https://u.example.com/a.xml"), QLatin1Char(' ') + key32, false },
        { "empty key", QStringLiteral("https://u.example.com/a.xml"), QString(), false },
    };
    for (const Case& c : cases) {
        const auto configuration = AppUpdateConfiguration::fromInfo(info(c.feed, c.key));
        EXPECT_EQ(configuration.has_value(), c.configured) << c.name;
        if (configuration) {
            EXPECT_EQ(configuration->publicKey, c.key.toString()) << c.name;
        }
    }
}

struct FakeUpdater : AppUpdater {
    int* starts;
    int* checks;
    bool canCheck = true;
    FakeUpdater(int* s, int* c)
        : starts(s)
        , checks(c)
    {
    }
    void startUpdater() override { ++*starts; }
    bool canCheckForUpdates() const override { return canCheck; }
    bool opens = true;
    bool checkForUpdates() override
    {
        ++*checks;
        return opens;
    }
};

TEST(AppUpdateControllerTest, WithoutConfigurationNothingStartsAndChecksReportNotConfigured)
{
    int made = 0;
    AppUpdateController controller(info(QStringLiteral("http://insecure.example.com/a.xml"), key32),
        [&](const AppUpdateConfiguration&) -> std::unique_ptr<AppUpdater> {
            ++made;
            return nullptr;
        });
    controller.start();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(controller.updaterController(), nullptr);
    EXPECT_FALSE(controller.hasStarted());
    EXPECT_EQ(controller.checkForUpdates(), AppUpdateManualCheckResult::notConfigured);
}

TEST(AppUpdateControllerTest, AConfiguredUpdaterStartsOnceAndAnswersChecks)
{
    int starts = 0;
    int checks = 0;
    FakeUpdater* updater = nullptr;
    AppUpdateController controller(info(QStringLiteral("https://u.example.com/a.xml"), key32),
        [&](const AppUpdateConfiguration& configuration) -> std::unique_ptr<AppUpdater> {
            EXPECT_EQ(configuration.feedURL, QUrl(QStringLiteral("https://u.example.com/a.xml")));
            auto made = std::make_unique<FakeUpdater>(&starts, &checks);
            updater = made.get();
            return made;
        });
    controller.start();
    controller.start();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(controller.hasStarted());
    EXPECT_EQ(controller.checkForUpdates(), AppUpdateManualCheckResult::started);
    updater->canCheck = false;
    EXPECT_EQ(controller.checkForUpdates(), AppUpdateManualCheckResult::busy);
    EXPECT_EQ(checks, 1);
    // A check that could not begin is not reported as running.
    updater->canCheck = true;
    updater->opens = false;
    EXPECT_EQ(controller.checkForUpdates(), AppUpdateManualCheckResult::notOpened);
}

// The updater of this build only opens the feed page; it never downloads or runs anything.
TEST(AppUpdateControllerTest, TheFeedPageUpdaterOnlyOpensTheFeedAddress)
{
    std::vector<QUrl> opened;
    FeedPageUpdater updater({ QUrl(QStringLiteral("https://u.example.com/a.xml")), key32 }, [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    updater.startUpdater();
    EXPECT_TRUE(updater.isStarted());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(updater.checkForUpdates());
    EXPECT_EQ(opened, (std::vector<QUrl> { QUrl(QStringLiteral("https://u.example.com/a.xml")) }));
    FeedPageUpdater refused({ QUrl(QStringLiteral("https://u.example.com/a.xml")), key32 }, [](const QUrl&) { return false; });
    EXPECT_FALSE(refused.checkForUpdates());
}

TEST(AppBundleInfoTest, VersionDescriptionStandsInForMissingEntries)
{
    struct Case {
        QVariant shortVersion;
        QVariant build;
        QString expected;
    };
    const std::vector<Case> cases {
        { QStringLiteral("1.4.2"), QStringLiteral("87"), QStringLiteral("1.4.2 (87)") },
        { QVariant(), QStringLiteral("87"), QStringLiteral("开发版本 (87)") },
        { QStringLiteral("1.4.2"), QVariant(), QStringLiteral("1.4.2 (-)") },
        { QVariant(), QVariant(), QStringLiteral("开发版本 (-)") },
        { QVariant(3), QVariant(4), QStringLiteral("开发版本 (-)") },
    };
    for (const Case& c : cases) {
        QVariantMap map;
        if (c.shortVersion.isValid())
            map.insert(QStringLiteral("CFBundleShortVersionString"), c.shortVersion);
        if (c.build.isValid())
            map.insert(QStringLiteral("CFBundleVersion"), c.build);
        EXPECT_EQ(AppBundleInfo::versionDescription(map), c.expected);
    }
    // This build names its own version and carries no update settings unless configured.
    EXPECT_TRUE(AppBundleInfo::dictionary().contains(QStringLiteral("CFBundleShortVersionString")));
}

TEST(AppBundleInfoTest, TheApplicationCarriesTheBuildsVersion)
{
    const QString before = QCoreApplication::applicationVersion();
    AppBundleInfo::applyVersionToApplication();
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(before);
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(version, AppBundleInfo::dictionary().value(QStringLiteral("CFBundleShortVersionString")).toString());
}

} // namespace
