// Files the user made read-only or unreadable stay so: the program takes rights away from group
// and others only, never gives the owner one, and says why it cannot use such a file.
#include "../drawer/DrawerStoreFixture.h"

#include "support/AsPlainUser.h"

#include "app/preferences/PreferenceSuites.h"
#include "core/StorageProblem.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/BottomStatusBarView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

unsigned modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 07777;
}

QByteArray bytesOf(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(unreadable)");
}

// The real store and shell over a database file and a preferences folder, as a user without
// override rights: a database left 0400 is said to be read-only, not opened for writing and
// kept byte for byte; one left 0644 is narrowed to 0600 and used; a preferences file left 000
// is said to be unreadable and stays 000.
TEST(ReadOnlyFilesAsPlainUser, AFileTheUserMadeReadOnlyStaysSoAndIsSaid)
{
    if (AsPlainUser::rerunsAsNobody())
        return;
    struct Case {
        const char* name;
        unsigned databaseMode;
        unsigned preferencesMode;
        QString said;
        bool storageActive;
        unsigned databaseModeAfter;
    };
    const Case cases[] {
        { "a read-only database", 0400, 0600, QStringLiteral("活动没有保存：数据库文件是只读的"), false, 0400 },
        { "a database readable by all", 0644, 0600, QString(), true, 0600 },
        { "preferences nobody may read", 0600, 0000, QStringLiteral("没有读取偏好设置文件的权限，更改不会保存"), true, 0600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString database = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const QString preferences = folder.filePath(QStringLiteral("preferences.json"));
        const auto calendar = [] { return Calendar(QStringLiteral("Asia/Shanghai")); };
        const QDateTime now = DrawerStoreFixture::at(10, 0);
        {
            // A profile of an earlier run, closed cleanly: the file alone, no log beside it.
            SQLiteZedeRiviRepository earlier(database, { [&] { return now; }, calendar, nullptr });
            earlier.close();
        }
        QFile out(preferences);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("{\n}\n");
        out.close();
        ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), c.databaseMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(preferences).constData(), c.preferencesMode), 0);
        const QByteArray databaseBytes = bytesOf(database);

        AppStore::Environment environment;
        environment.openRepository = [&] {
            return std::make_shared<SQLiteZedeRiviRepository>(
                database, SQLiteZedeRiviRepository::Environment { [&] { return now; }, calendar, nullptr });
        };
        environment.preferences = std::make_shared<PreferenceSuites>(folder.path());
        environment.sample = [](const QDateTime&, double, bool) { return ActivitySample {}; };
        environment.clock = [&] { return now; };
        environment.calendar = calendar;
        environment.browserSocketPath.reset();
        environment.startsCapture = true;
        {
            AppStore store(std::move(environment));
            EXPECT_EQ(store.persistenceState().isActive(), c.storageActive) << store.persistenceState().message.toStdString();
            MainWindow window;
            auto* shell = new AppShellView(store, ShellPages::standard(), nullptr, &window);
            window.setShell(shell);
            window.resize(1280, 800);
            window.show();
            if (!c.said.isEmpty())
                EXPECT_TRUE(QTest::qWaitFor([&] { return shell->statusBar()->leadingText().contains(c.said); }, 10000))
                    << shell->statusBar()->leadingText().toStdString();
            EXPECT_EQ(store.userDefaults().isOpen(), c.preferencesMode != 0);
            store.closeStorage();
        }
        EXPECT_EQ(modeOf(database), c.databaseModeAfter);
        EXPECT_EQ(modeOf(preferences), c.preferencesMode);
        if (!c.storageActive) {
            EXPECT_EQ(bytesOf(database), databaseBytes) << "a read-only database is not written";
            EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-wal")));
            EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-shm")));
        }
    }
}

} // namespace
