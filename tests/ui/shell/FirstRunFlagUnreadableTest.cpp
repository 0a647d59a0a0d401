// The first-run flag lives in the preferences file; where that file cannot be read, or holds the
// flag in a form this version cannot read, a database left by an earlier run says the first run is
// over, so it does not come back at every launch.
#include "ShellSettle.h"
#include "ShellStoreFixture.h"

#include "capture/ActivitySnapshot.h"
#include "core/StorageProblem.h"
#include "persistence/LocalSQLiteDatabase.h"

#include "ui/shell/AppShellView.h"
#include "ui/shell/BottomStatusBarView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(FirstRunFlagUnreadable, AProfileWithADatabaseIsNoFirstRun)
{
    struct Case {
        const char* name;
        bool earlierDatabase;
        bool firstRun;
    };
    for (const Case c : { Case { "a fresh profile", false, true }, Case { "a profile of an earlier run", true, false } }) {
        SCOPED_TRACE(c.name);
        ShellStoreFixture f;
        f.store.reset();
        QTemporaryDir config;
        {
            QFile out(config.filePath(QStringLiteral("preferences.json")));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_TRUE(out.resize(52 * 1024 * 1024));
        }
        const QString database = f.folder.filePath(QStringLiteral("pallamo.sqlite"));
        if (c.earlierDatabase)
            SQLiteZedeRiviRepository { database }.close();
        else
            QFile::remove(database);
        f.preferences = std::make_shared<PreferenceSuites>(config.path());
        f.store = std::make_unique<AppStore>(f.environment());
        ASSERT_FALSE(f.store->userDefaults().isOpen());

        PallamoApp::Options options;
        options.observesSystemSleep = false;
        PallamoApp app(*f.store, options);
        app.start();
        EXPECT_EQ(app.onboarding() != nullptr, c.firstRun);
        if (!c.firstRun) {
            const QString said = QStringLiteral("偏好设置文件太大（超过 4 MB），无法读取，更改不会保存");
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return app.mainWindow()->shell()->statusBar()->leadingText().contains(said); }, 10000))
                << app.mainWindow()->shell()->statusBar()->leadingText().toStdString();
        }
        app.quit();
    }
}

// A preferences file whose values are of the wrong types (the first-run flag among them), over
// the database of an earlier run, with capture recording: the first run does not come back, the
// file written back keeps every entry it could not read as it was, and the capture is never said
// unsaved while its events reach the file.
TEST(FirstRunFlagUnreadable, AFlagOfTheWrongTypeOverAnEarlierRunsDatabaseIsNoFirstRun)
{
    struct Case {
        const char* name;
        QByteArray flag;
    };
    for (const Case& c : { Case { "a text for the flag", R"({"type": "bool", "value": "true"})" },
             Case { "a number said to be the flag", R"({"type":"integer","value":1})" },
             Case { "a flag with no value", R"({"type": "bool"})" } }) {
        SCOPED_TRACE(c.name);
        ShellStoreFixture f([](const QDateTime& at, double, bool) -> ActivitySample {
            ActivitySnapshot s;
            s.access = ActivityCaptureAccess::available;
            s.appName = QStringLiteral("Editor");
            s.bundleId = QStringLiteral("editor");
            s.windowTitle = QStringLiteral("notes.md");
            s.identity = ActivityIdentity { CapturedActivityEventType::appActive, *s.appName, *s.bundleId,
                *s.windowTitle, std::nullopt, std::nullopt };
            s.suggestedStartAt = at;
            return s;
        });
        f.store.reset();
        QTemporaryDir config;
        const QByteArray granularity = R"("pallamo.time-block.granularity": {"type": "string", "value": 15})";
        {
            QFile out(config.filePath(QStringLiteral("preferences.json")));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("{\n    \"pallamo.onboarding.completed\": " + c.flag + ",\n    " + granularity
                + ",\n    \"pallamo.startup.last-opened-at\": {\"type\": \"date\", \"value\": 12}\n}\n");
        }
        const QString database = f.folder.filePath(QStringLiteral("pallamo.sqlite"));
        SQLiteZedeRiviRepository { database }.close();
        f.preferences = std::make_shared<PreferenceSuites>(config.path());
        f.store = std::make_unique<AppStore>(f.environment());
        ASSERT_TRUE(f.store->userDefaults().isOpen());

        PallamoApp::Options options;
        options.observesSystemSleep = false;
        PallamoApp app(*f.store, options);
        app.start();
        EXPECT_EQ(app.onboarding(), nullptr) << "the welcome came back over an earlier run's database";

        auto* capture = f.store->timeline().activityCaptureService();
        ASSERT_NE(capture, nullptr);
        const auto stored = [&] {
            LocalSQLiteDatabase file(database, SQLiteOpenMode::readOnly, nullptr);
            return file.scalarInt(QStringLiteral("SELECT COUNT(*) FROM activity_events"));
        };
        for (int sample = 0; sample < 4; ++sample) {
            SCOPED_TRACE(sample);
            takeSamples(f, *capture, 1, 5);
            const ActivityCaptureStatus& status = f.store->timeline().activityCaptureStatus();
            EXPECT_FALSE(StorageProblems::causeOf(status).has_value()) << status.lastError.value_or(QString()).toStdString();
            EXPECT_FALSE(f.store->persistenceState().isUnavailable()) << f.store->persistenceState().message.toStdString();
        }
        EXPECT_GT(stored(), 0) << "capture's events reach the file";

        // Written back (the start notes when it opened): the entries it could not read stay as written.
        QFile written(config.filePath(QStringLiteral("preferences.json")));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        EXPECT_TRUE(text.contains("\"pallamo.onboarding.completed\": " + c.flag)) << text.toStdString();
        EXPECT_TRUE(text.contains(granularity)) << text.toStdString();
        EXPECT_TRUE(QJsonDocument::fromJson(text).object().value(QStringLiteral("pallamo.startup.last-opened-at"))
                        .toObject()
                        .value(QStringLiteral("value"))
                        .isString())
            << "the start's own value replaces the one it could not read";
        app.quit();
    }
}

} // namespace
