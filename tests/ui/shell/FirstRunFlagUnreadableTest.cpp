// The first-run flag lives in the preferences file; where that file cannot be read, a database
// left by an earlier run says the first run is over, so it does not come back at every launch.
#include "ShellStoreFixture.h"

#include "ui/shell/AppShellView.h"
#include "ui/shell/BottomStatusBarView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"

#include <QFile>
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

} // namespace
