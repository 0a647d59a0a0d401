// Renders the settings page to PNG files when PALLAMO_SCREENSHOT_DIR names a folder
// (scripts/screenshot-settings); otherwise every case is skipped.
#include "SettingsFixture.h"

#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/settings/SettingsControls.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

class SettingsScreenshots : public SettingsPageFixture {
public:
    void SetUp() override
    {
        SettingsPageFixture::SetUp();
        dir = DrawerScreenshotSupport::outputFolder();
        if (dir.isEmpty())
            GTEST_SKIP() << "PALLAMO_SCREENSHOT_DIR not set";
        DrawerScreenshotSupport::prepareApplication();
    }
    void shoot(const QString& name)
    {
        settle();
        DrawerScreenshotSupport::save(
            window.get(), dir + QLatin1Char('/') + name + QStringLiteral(".png"), false);
    }
    QString dir;
};

TEST_F(SettingsScreenshots, EachChapter)
{
    open();
    const std::pair<SettingsCategory, const char*> chapters[] = {
        { SettingsCategory::recordingPrivacy, "recording" },
        { SettingsCategory::notch, "top-status" },
        { SettingsCategory::shortcuts, "shortcuts" },
        { SettingsCategory::dataStorage, "data" },
    };
    for (const auto& [category, name] : chapters) {
        page->navigate(category);
        shoot(QString::fromLatin1(name));
    }
}

TEST_F(SettingsScreenshots, PausedAndSessionProblems)
{
    open();
    store->pauseTracking();
    shoot(QStringLiteral("paused"));
    TearDown();
    SetUp();
    AppStore::Environment gnome = environment();
    gnome.session = [] { return SettingsPermissions::Session::wayland; };
    gnome.sample = [](const QDateTime&, double, bool) -> ActivitySample {
        return CaptureSessionProblem::gnomeExtensionNotEnabled;
    };
    open(gnome);
    shoot(QStringLiteral("gnome-extension-needs-login"));
    TearDown();
    SetUp();
    AppStore::Environment wayland = environment();
    wayland.session = [] { return SettingsPermissions::Session::wayland; };
    open(wayland);
    page->scrollArea()->verticalScrollBar()->setValue(420);
    shoot(QStringLiteral("wayland"));
}

TEST_F(SettingsScreenshots, StorageUnavailableAndSheets)
{
    AppStore::Environment broken = environment();
    broken.openRepository
        = []() -> std::shared_ptr<SQLiteZedeRiviRepository> { throw std::runtime_error("no disk"); };
    open(broken);
    page->navigate(SettingsCategory::dataStorage);
    shoot(QStringLiteral("storage-unavailable"));
    TearDown();
    SetUp();
    open();
    page->navigate(SettingsCategory::dataStorage);
    QTest::mouseClick(page->control<SettingsButton>(QStringLiteral("生成排查包…")), Qt::LeftButton);
    shoot(QStringLiteral("export-sheet"));
    TearDown();
    SetUp();
    open();
    page->navigate(SettingsCategory::dataStorage);
    QTest::mouseClick(page->findChildren<DangerActionRow*>().front()->button(), Qt::LeftButton);
    shoot(QStringLiteral("clear-today-confirmation"));
}

} // namespace
