#include "../drawer/DrawerStoreFixture.h"

#include "core/StorageProblem.h"
#include "ui/records/RecordsEventModel.h"
#include "ui/records/RecordsView.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsPresentation.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/BottomStatusBarPresentation.h"
#include "ui/shell/BottomStatusBarView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"
#include "ui/style/AppColor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A database that cannot be used (here damaged, as a truncated or overwritten file is): every
// place that shows the recording state says in Chinese that activity is not saved and why,
// no SQLite text is shown, and the records page never claims there are no records.
class StorageProblemWords : public ::testing::Test, protected DrawerStoreFixture {
protected:
    void SetUp() override
    {
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
        file.close();
        store = startedStore();
        ASSERT_TRUE(store->persistenceState().isUnavailable());
    }
    // A store as the program starts it: capture on.
    std::unique_ptr<AppStore> startedStore()
    {
        AppStore::Environment environment;
        environment.openRepository = [this] { return openRepository(); };
        environment.preferences = PreferenceSuites::inMemory();
        environment.sample = [](const QDateTime&, double, bool) { return ActivitySample {}; };
        environment.clock = [this] { return now; };
        environment.calendar = &calendar;
        environment.startsCapture = true;
        return std::make_unique<AppStore>(std::move(environment));
    }
    std::unique_ptr<AppStore> store;
};

TEST_F(StorageProblemWords, EveryRecordingStateSaysActivityIsNotSavedAndWhy)
{
    const QString said = QStringLiteral("活动没有保存：数据库文件已损坏");
    const ActivityCaptureStatus& status = store->timeline().activityCaptureStatus();
    EXPECT_EQ(StorageProblems::shownFor(status), said);

    RecordsView page(*store);
    page.resize(1000, 700);
    page.flush();
    EXPECT_EQ(page.model()->emptyState().title, said);
    EXPECT_NE(page.model()->emptyState().title, QStringLiteral("这一天还没有活动记录"));
    EXPECT_EQ(page.statusLabel()->text(), said);
    // The records dot says what capture does: stopped, it is faint; the words say why.
    EXPECT_FALSE(status.isRunning);
    EXPECT_EQ(RecordsStatusPresentation::dotColor(status), AppColor::textFaint());

    BottomStatusBarPresentation::Input bar;
    bar.hasRecordingBlock = true;
    bar.storageProblem = StorageProblems::shownFor(status);
    EXPECT_EQ(BottomStatusBarPresentation::leadingStatus(bar),
        (BottomStatusBarPresentation::LeadingStatus { BottomStatusBarPresentation::DotColor::warning, said }));
    bar.isTrackingPaused = true;
    EXPECT_EQ(BottomStatusBarPresentation::leadingStatus(bar).text, QStringLiteral("已暂停"));

    const auto capture = SettingsPresentation::capture(false, status);
    EXPECT_EQ(capture.title, QStringLiteral("没有保存"));
    EXPECT_EQ(capture.detail, said + QStringLiteral("。"));
    EXPECT_EQ(SettingsPresentation::databaseNote(store->persistenceState(), status),
        QStringLiteral("不可用：数据库文件已损坏"));
    // A cause without a name: the data row says only "不可用", the capture the local database.
    ActivityCaptureStatus unnamed = status;
    unnamed.lastError = StorageProblems::sentence(StorageProblemCause::unavailable);
    EXPECT_EQ(*unnamed.lastError, QStringLiteral("活动没有保存：本地数据库不可用"));
    EXPECT_EQ(SettingsPresentation::databaseNote(store->persistenceState(), unnamed), QStringLiteral("不可用"));
}

// Storage that works again takes the words away: "记录中" returns.
TEST_F(StorageProblemWords, TheWordsGoWhenStorageComesBack)
{
    QFile::remove(databasePath());
    auto healthy = startedStore();
    ASSERT_TRUE(healthy->persistenceState().isActive());
    EXPECT_FALSE(StorageProblems::shownFor(healthy->timeline().activityCaptureStatus()));
    BottomStatusBarPresentation::Input bar;
    bar.hasRecordingBlock = true;
    bar.storageProblem = StorageProblems::shownFor(healthy->timeline().activityCaptureStatus());
    EXPECT_EQ(BottomStatusBarPresentation::leadingStatus(bar).text, QStringLiteral("记录中"));
}

// A preferences file that cannot be read is said in the status bar, beside the recording state.
TEST(PreferencesUnreadableWords, TheStatusBarSaysPreferencesAreNotSaved)
{
    BottomStatusBarPresentation::Input bar;
    bar.hasRecordingBlock = true;
    bar.preferencesProblem = PreferenceFileProblem::unreadable;
    EXPECT_EQ(BottomStatusBarPresentation::leadingStatus(bar).text,
        QStringLiteral("记录中 · 偏好设置文件无法读取，更改不会保存"));
    bar.hasRecordingBlock = false;
    EXPECT_EQ(BottomStatusBarPresentation::leadingStatus(bar),
        (BottomStatusBarPresentation::LeadingStatus {
            BottomStatusBarPresentation::DotColor::warning, QStringLiteral("偏好设置文件无法读取，更改不会保存") }));
}

// The real shell over a preferences file it does not read: its status bar says why (a file too
// large is said to be too large, a link to be a link), a change is refused, and the file (or
// what the link names, and the link itself) stays as it was.
class UnreadablePreferencesShell : public ::testing::Test, protected DrawerStoreFixture {
protected:
    // A store keeping its preferences in `folder`, capture off.
    std::unique_ptr<AppStore> storeIn(const QString& folder)
    {
        AppStore::Environment environment;
        environment.openRepository = [this] { return openRepository(); };
        environment.preferences = std::make_shared<PreferenceSuites>(folder);
        environment.clock = [this] { return now; };
        environment.calendar = &calendar;
        environment.browserSocketPath.reset();
        environment.startsCapture = false;
        return std::make_unique<AppStore>(std::move(environment));
    }
    // The program's window over `store`, shown.
    struct Window {
        explicit Window(AppStore& store)
            : shell(new AppShellView(store, ShellPages::standard(), nullptr, &window))
        {
            window.setShell(shell);
            window.resize(1280, 800);
            window.show();
        }
        MainWindow window;
        AppShellView* shell;
    };
};

TEST_F(UnreadablePreferencesShell, TheWindowSaysWhyAndTheFileIsKept)
{
    struct Case {
        const char* name;
        std::function<void(const QString& file, const QString& elsewhere)> make;
        QString said;
    };
    const QByteArray damaged = "{\"hasCompletedOnboarding\": {\"type\": \"bool\", \"value\": tr";
    const QByteArray otherProgramsFile = "{\"name\": \"tool\", \"version\": \"1.0.0\"}\n";
    const auto writeTo = [](const QString& path, const QByteArray& bytes) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    const std::vector<Case> cases {
        { "damaged", [&](const QString& file, const QString&) { writeTo(file, damaged); },
            QStringLiteral("偏好设置文件内容已损坏，无法读取，更改不会保存") },
        { "52 MB", [&](const QString& file, const QString&) {
             QFile out(file);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             ASSERT_TRUE(out.resize(52 * 1024 * 1024));
         },
            QStringLiteral("偏好设置文件太大（超过 4 MB），无法读取，更改不会保存") },
        { "a link to another program's file", [&](const QString& file, const QString& elsewhere) {
             writeTo(elsewhere, otherProgramsFile);
             ASSERT_TRUE(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
             ASSERT_TRUE(QFile::link(elsewhere, file));
         },
            QStringLiteral("偏好设置文件是符号链接，Pallamo 不会写入它，更改不会保存") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("preferences.json"));
        const QString elsewhere = folder.filePath(QStringLiteral("package.json"));
        c.make(file, elsewhere);
        // Left wide, as an earlier version or the user may have: a file not used is not narrowed,
        // nor its folder.
        const auto wide = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (!QFileInfo(file).isSymLink())
            ASSERT_TRUE(QFile::setPermissions(file, wide));
        ASSERT_TRUE(QFile::setPermissions(folder.path(), wide | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        const auto folderMode = QFileInfo(folder.path()).permissions();
        const QFileInfo before(file);
        const QString held = before.isSymLink() ? elsewhere : file;
        const QByteArray heldBytes = [&] {
            QFile in(held);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();
        const auto heldMode = QFileInfo(held).permissions();

        const std::unique_ptr<AppStore> store = storeIn(folder.path());
        ASSERT_FALSE(store->userDefaults().isOpen());

        const Window shown(*store);
        AppShellView* shell = shown.shell;
        EXPECT_TRUE(QTest::qWaitFor([&] { return shell->statusBar()->leadingText().contains(c.said); }, 10000))
            << shell->statusBar()->leadingText().toStdString();

        EXPECT_FALSE(store->userDefaults().setValue(QStringLiteral("someChoice"), true));
        EXPECT_EQ(QFileInfo(file).isSymLink(), before.isSymLink()) << "a link stays a link";
        QFile in(held);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), heldBytes) << "the file is kept as it was";
        EXPECT_EQ(QFileInfo(held).permissions(), heldMode) << "the file's rights are kept";
        EXPECT_EQ(QFileInfo(folder.path()).permissions(), folderMode) << "its folder's too";
    }
}


// The same file truncated by another program while the window runs: the next change reads it
// first, leaves it as it is and the status bar says why, as at a start.
TEST_F(UnreadablePreferencesShell, AFileTruncatedWhileRunningIsSaidAtTheNextChangeAndKept)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("preferences.json"));
    const std::unique_ptr<AppStore> store = storeIn(folder.path());
    ASSERT_TRUE(store->userDefaults().isOpen());
    ASSERT_TRUE(QFileInfo::exists(file)) << "the start wrote it";

    const Window shown(*store);
    AppShellView* shell = shown.shell;
    const QString said = QStringLiteral("偏好设置文件内容已损坏，无法读取，更改不会保存");
    EXPECT_FALSE(shell->statusBar()->leadingText().contains(said));

    ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() / 2));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray truncated = in.readAll();
    in.close();
    EXPECT_FALSE(store->userDefaults().setValue(QStringLiteral("someChoice"), true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shell->statusBar()->leadingText().contains(said); }, 10000))
        << shell->statusBar()->leadingText().toStdString();
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), truncated) << "the file is kept as it was";
}


// The database file replaced while the program runs by a file it cannot use: nothing is lost, so
// nothing says "活动没有保存"; the status bar and the settings' storage row say what happened and
// name the copy beside, and go on saying it.
class ReplacedFileWords : public ::testing::Test, protected DrawerStoreFixture { };

TEST_F(ReplacedFileWords, TheStatusBarAndTheStorageRowNameTheCopy)
{
    ActivitySnapshot snapshot;
    snapshot.identity = ActivityIdentity { CapturedActivityEventType::appActive, QStringLiteral("Code"),
        QStringLiteral("code"), QStringLiteral("merge.cpp"), std::nullopt, std::nullopt };
    snapshot.appName = QStringLiteral("Code");
    snapshot.windowTitle = QStringLiteral("merge.cpp");
    snapshot.access = ActivityCaptureAccess::available;
    AppStore::Environment environment;
    environment.openRepository = [this] { return openRepository(); };
    environment.preferences = PreferenceSuites::inMemory();
    environment.sample = [&](const QDateTime&, double, bool) { return ActivitySample { snapshot }; };
    environment.clock = [this] { return now; };
    environment.calendar = &calendar;
    environment.browserSocketPath.reset();
    environment.startsCapture = true;
    AppStore store(std::move(environment));
    ASSERT_TRUE(store.persistenceState().isActive());

    MainWindow window;
    auto* shell = new AppShellView(store, ShellPages::standard(), nullptr, &window);
    window.setShell(shell);
    window.resize(1280, 800);
    window.show();
    SettingsCategory chapter = SettingsCategory::dataStorage;
    SettingsView settings(store, { [&] { return chapter; }, [&](SettingsCategory c) { chapter = c; } });
    settings.resize(900, 700);
    settings.show();

    const QString folder = QFileInfo(databasePath()).absolutePath();
    const QString stranger = QDir(folder).filePath(QStringLiteral("stranger"));
    {
        QFile file(stranger);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database\n");
    }
    ASSERT_EQ(std::rename(QFile::encodeName(stranger).constData(), QFile::encodeName(databasePath()).constData()), 0);
    ActivityCaptureService* capture = store.timeline().activityCaptureService();
    ASSERT_TRUE(capture);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            now = now.addSecs(5);
            capture->captureNow();
            const auto replacement = store.repository()->fileReplacement();
            return replacement && replacement->state != FileReplacementState::copying;
        },
        60000));
    const QStringList copies = QDir(folder).entryList({ QStringLiteral("pallamo.sqlite.recovered-*") }, QDir::Files);
    ASSERT_FALSE(copies.isEmpty());
    QString copy = copies.constFirst();
    for (const QString& name : copies)
        if (!name.endsWith(QStringLiteral("-wal")) && !name.endsWith(QStringLiteral("-shm"))
            && !name.endsWith(QStringLiteral("-journal")))
            copy = name;
    const QString notice = QStringLiteral("数据库文件被换成了无法使用的文件，记录已另存在旁边的“%1”").arg(copy);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shell->statusBar()->leadingText().contains(notice); }, 10000))
        << shell->statusBar()->leadingText().toStdString();
    EXPECT_FALSE(shell->statusBar()->leadingText().contains(QStringLiteral("活动没有保存")));
    SettingsSection* storage = nullptr;
    for (SettingsSection* section : settings.findChildren<SettingsSection*>()) {
        if (section->noteLabel() && section->noteLabel()->text().contains(QStringLiteral("数据库文件")))
            storage = section;
    }
    ASSERT_TRUE(storage) << "the storage row names the replacement";
    EXPECT_TRUE(storage->noteLabel()->text().endsWith(QStringLiteral("：") + notice)) << storage->noteLabel()->text().toStdString();
    // The capture row over the same words: recording goes on, nothing is "没有保存".
    SettingsActionRow* captureRow = nullptr;
    for (SettingsActionRow* row : settings.findChildren<SettingsActionRow*>()) {
        if (row->detailLabel()->text().contains(notice))
            captureRow = row;
    }
    ASSERT_TRUE(captureRow) << "the capture row names the copy";
    EXPECT_EQ(captureRow->titleLabel()->text(), QStringLiteral("记录中"));

    // Later samples change nothing of it.
    now = now.addSecs(5);
    capture->captureNow();
    EXPECT_TRUE(shell->statusBar()->leadingText().contains(notice));
    store.closeStorage();
}

} // namespace
