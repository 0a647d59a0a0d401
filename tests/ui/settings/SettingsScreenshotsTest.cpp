// Renders the settings page in its states and checks what each picture shows; writes them as
// PNG files when PALLAMO_SCREENSHOT_DIR names a folder (scripts/screenshot-settings).
#include "ui/FocusRingPixels.h"
#include "SettingsFixture.h"

#include "ui/drawer/DrawerScreenshotSupport.h"
#include "app/agent/CodexCompletionController.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsPresentation.h"

#include "ui/controls/FocusRing.h"

#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>

#include <optional>
#include <tuple>

namespace {

class SettingsScreenshots : public SettingsPageFixture {
public:
    void SetUp() override
    {
        SettingsPageFixture::SetUp();
        DrawerScreenshotSupport::prepareApplication();
    }
    void shoot(const QString& name, const QStringList& texts = {})
    {
        SCOPED_TRACE(name.toStdString());
        settle();
        DrawerScreenshotSupport::expectScreen(window.get(), name + QStringLiteral(".png"), texts, false);
    }
    // Whether the section titled `title` stands inside the page's visible area.
    bool inView(const QString& title)
    {
        QWidget* viewport = page->scrollArea()->viewport();
        for (auto* label : page->findChildren<QLabel*>()) {
            if (label->text() == title && label->isVisibleTo(page))
                return viewport->rect().contains(label->mapTo(viewport, QPoint(0, 0)));
        }
        return false;
    }
};

TEST_F(SettingsScreenshots, EachChapter)
{
    open();
    const std::tuple<SettingsCategory, const char*, const char*> chapters[] = {
        { SettingsCategory::recordingPrivacy, "recording", "活动采集" },
        { SettingsCategory::notch, "top-status", "显示位置" },
        { SettingsCategory::shortcuts, "shortcuts", "全局操作" },
        { SettingsCategory::dataStorage, "data", "本地数据" },
    };
    for (const auto& [category, name, section] : chapters) {
        page->navigate(category);
        shoot(QString::fromLatin1(name));
        EXPECT_TRUE(inView(QString::fromUtf8(section))) << name << ": " << section << " not in view";
    }
    // A chosen or focused radio mark keeps the size of the others, so every choice's text starts at one edge.
    std::optional<int> textStart;
    for (auto* radio : page->findChildren<QRadioButton*>()) {
        for (const bool focused : { false, true }) {
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            option.state |= radio->isChecked() ? QStyle::State_On : QStyle::State_Off;
            if (focused)
                option.state |= QStyle::State_HasFocus;
            const int left = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).left();
            if (!textStart)
                textStart = left;
            EXPECT_EQ(left, *textStart) << radio->text().toStdString() << (focused ? " focused" : "");
        }
    }
    EXPECT_TRUE(textStart);
}

TEST_F(SettingsScreenshots, PausedAndSessionProblems)
{
    open();
    store->timeline().pauseTracking();
    shoot(QStringLiteral("paused"), { QStringLiteral("已暂停") });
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
    TearDown();
    SetUp();
    AppStore::Environment refused = environment();
    refused.browserHostOfAnotherInstall = [] { return true; };
    open(refused);
    page->navigate(SettingsCategory::recordingPrivacy);
    page->scrollArea()->verticalScrollBar()->setValue(250);
    shoot(QStringLiteral("browser-host-refused"), { QStringLiteral("浏览器 URL") });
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
    shoot(QStringLiteral("export-sheet"), { QStringLiteral("生成排查包") });
    TearDown();
    SetUp();
    open();
    page->navigate(SettingsCategory::dataStorage);
    QTest::mouseClick(page->findChildren<DangerActionRow*>().front()->button(), Qt::LeftButton);
    shoot(QStringLiteral("clear-today-confirmation"), { SettingsPresentation::clearTodayTitle });
    TearDown();
    SetUp();
    preferences->standard().setValue(QString::fromLatin1(CodexCompletionController::enabledKey), true);
    open();
    page->navigate(SettingsCategory::notch);
    QTest::mouseClick(page->control<SettingsButton>(QStringLiteral("确认 Hook 信任")), Qt::LeftButton);
    ASSERT_TRUE(page->trustGuidanceSheet());
    shoot(QStringLiteral("trust-sheet"), { QStringLiteral("请在 Codex 中信任提醒 Hook"), QStringLiteral("打开 Codex") });
    // Every text of the sheet fits its line or lines: nothing cut at the top or bottom.
    for (auto* label : page->trustGuidanceSheet()->findChildren<QLabel*>()) {
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_GE(label->height(), needed) << label->text().toStdString();
    }
}

// A shortcut recorder listens while its field has the keyboard, and the shared ring says so.
TEST_F(SettingsScreenshots, AShortcutRecorderShowsTheRingWhileItListens)
{
    open();
    page->navigate(SettingsCategory::shortcuts);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* recorder = page->findChild<QKeySequenceEdit*>();
    ASSERT_NE(recorder, nullptr);
    auto* field = recorder->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    settle();
    const auto ringPixels = [&] { return focusRingPixels(field); };
    const int idle = ringPixels();
    field->setFocus(Qt::TabFocusReason);
    settle();
    shoot(QStringLiteral("shortcuts-recording"));
    EXPECT_GE(ringPixels() - idle, field->width()) << "no ring while the recorder listens";
}

} // namespace
