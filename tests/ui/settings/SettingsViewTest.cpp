#include "SettingsFixture.h"

#include "app/inspector/AppStoreInspectorBridge.h"
#include "app/preferences/PreferenceStore.h"
#include "app/update/AppUpdateController.h"
#include "ui/controls/AppSwitch.h"
#include "ui/controls/FocusRingOverlay.h"
#include "ui/settings/DiagnosticBundleExportSheet.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/SettingsPresentation.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"

#include "app/agent/CodexAgentSettings.h"
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequenceEdit>
#include <QAccessible>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class SettingsPageTest : public SettingsPageFixture { };

TEST_F(SettingsPageTest, PauseStopsWritesAndResumeSamplesAtOnce)
{
    open();
    SettingsActionRow* row = captureRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("记录中"));
    clock = clock.addSecs(10);
    QTest::mouseClick(row->button(), Qt::LeftButton);
    EXPECT_TRUE(store->timeline().isTrackingPaused());
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("已暂停"));
    EXPECT_EQ(row->button()->text(), QStringLiteral("恢复采集"));
    const auto before = store->repository()->loadActivityEvents(clock.addSecs(-3600), clock.addSecs(3600));
    clock = clock.addSecs(60);
    store->timeline().activityCaptureService()->captureNow();
    EXPECT_EQ(store->repository()->loadActivityEvents(clock.addSecs(-3600), clock.addSecs(3600)), before);

    const int samples = sampleCount;
    QTest::mouseClick(row->button(), Qt::LeftButton);
    EXPECT_FALSE(store->timeline().isTrackingPaused());
    EXPECT_EQ(sampleCount, samples + 1);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("记录中"));
}

TEST_F(SettingsPageTest, RecordingControlsWriteTheirPreferences)
{
    AppStore::Environment e = environment();
    std::vector<bool> visualFlags;
    const auto sample = e.sample;
    e.sample = [&visualFlags, sample](const QDateTime& at, double idle, bool visual) {
        visualFlags.push_back(visual);
        return sample(at, idle, visual);
    };
    open(e);
    auto& defaults = preferences->standard();
    auto* finer = named<QRadioButton>(QStringLiteral("更细"));
    EXPECT_TRUE(named<QRadioButton>(QStringLiteral("更连续"))->isChecked());
    int granularityChanges = 0;
    QObject::connect(&store->timeline(), &TimelineStore::timeBlockGranularityChanged, [&] { ++granularityChanges; });
    finer->click();
    EXPECT_EQ(store->timeline().timeBlockGranularity(), TimeBlockGranularityProfile::finer);
    EXPECT_EQ(
        defaults.stringValue(QStringLiteral("pallamo.time-block.granularity")), QStringLiteral("finer"));
    finer->click(); // already chosen: nothing again
    EXPECT_EQ(granularityChanges, 1);

    AppSwitch* visual = named<AppSwitch>(SettingsPresentation::visualAssistTitle);
    ASSERT_TRUE(visual->isEnabled());
    visual->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("pallamo.visual-context.enabled")), true);
    clock = clock.addSecs(5);
    store->timeline().activityCaptureService()->captureNow();
    ASSERT_FALSE(visualFlags.empty());
    EXPECT_TRUE(visualFlags.back()); // capture asks with the consent
    EXPECT_TRUE(visual->isOn());

    AppSwitch* launch = named<AppSwitch>(QStringLiteral("登录后打开 Pallamo"));
    launch->click();
    EXPECT_EQ(store->settings().launchAtLoginStatus(), LaunchAtLoginStatus::enabled);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("config/autostart/pallamo.desktop"))));
    EXPECT_TRUE(launch->isOn());
    launch->click();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("config/autostart/pallamo.desktop"))));
}

TEST_F(SettingsPageTest, AnUnwritableAutostartFolderShowsItsMessageAndOpensTheFolder)
{
    AppStore::Environment e = environment();
    QFile blocker(home.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    e.launchAtLogin = std::make_shared<XdgAutostartLaunchAtLoginService>(
        home.filePath(QStringLiteral("blocked/autostart")), QStringLiteral("/usr/bin/pallamo"));
    open(e);
    named<AppSwitch>(QStringLiteral("登录后打开 Pallamo"))->click();
    settle();
    ASSERT_TRUE(store->settings().launchAtLoginError());
    auto* open = named<SettingsButton>(QStringLiteral("打开设置"));
    ASSERT_TRUE(open->isVisible());
    // The footer's 10 stands on both sides of the flexible space between its text and the button.
    const auto texts = open->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.front()->text(), *store->settings().launchAtLoginError());
    EXPECT_EQ(open->x() - (texts.front()->x() + texts.front()->width()), 10 + 10);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_EQ(openedURLs.size(), 1U);
    EXPECT_TRUE(openedURLs.front().isLocalFile());

    // A desktop that cannot open the folder: the footer names it instead of doing nothing.
    opensURLs = false;
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(store->settings().launchAtLoginError());
    EXPECT_TRUE(store->settings().launchAtLoginError()->startsWith(QStringLiteral("无法打开自启动文件夹：")));
    EXPECT_TRUE(store->settings().launchAtLoginError()->contains(QDir::toNativeSeparators(home.filePath(QStringLiteral("blocked")))));
}

TEST_F(SettingsPageTest, EachSessionProblemShowsItsWords)
{
    const struct {
        CaptureSessionProblem problem;
        const char* words;
        const char* titlesRow;
    } cases[] = {
        { CaptureSessionProblem::gnomeExtensionNotEnabled, "注销并重新登录后生效", "需要处理" },
        { CaptureSessionProblem::kwinScriptUnavailable, "KWin", "需要处理" },
        { CaptureSessionProblem::waylandWindowUnreadable, "不提供前台窗口", "不可用 · X11 会话" },
        { CaptureSessionProblem::idleTimeUnreadable, "空闲时间", "可用" },
    };
    for (const auto& c : cases) {
        AppStore::Environment e = environment();
        e.sample = [&c](const QDateTime&, double, bool) -> ActivitySample { return c.problem; };
        open(e);
        SettingsActionRow* row = captureRow();
        EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("采集受限"));
        EXPECT_TRUE(row->detailLabel()->text().contains(QString::fromUtf8(c.words)))
            << qPrintable(row->detailLabel()->text());
        EXPECT_EQ(row->dot()->color(), AppColor::warning());
        auto* titles = page->findChildren<ReadonlyRow*>().front();
        EXPECT_EQ(titles->value(), QString::fromUtf8(c.titlesRow)) << c.words;
        TearDown();
    }
}

// The browser URL row says why the road is closed and what to do when the extension's host
// was refused as another install's; otherwise it holds its value alone.
TEST_F(SettingsPageTest, TheBrowserRowSaysWhyAnotherInstallsHostIsRefused)
{
    for (const bool refused : { true, false }) {
        SCOPED_TRACE(refused);
        AppStore::Environment e = environment();
        e.browserHostOfAnotherInstall = [refused] { return refused; };
        open(e);
        ReadonlyRow* browser = named<ReadonlyRow>(QStringLiteral("浏览器 URL"));
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->value(), QStringLiteral("需要处理"));
        EXPECT_EQ(browser->detailLabel()->text(), refused ? SettingsPermissions::browserHostOfAnotherInstallDetail : QString());
        EXPECT_EQ(browser->detailLabel()->isVisibleTo(browser), refused);
        TearDown();
    }
}

TEST_F(SettingsPageTest, OnWaylandVisualAssistIsOffWithItsReason)
{
    AppStore::Environment e = environment();
    e.session = [] { return SettingsPermissions::Session::wayland; };
    open(e);
    AppSwitch* visual = named<AppSwitch>(SettingsPresentation::visualAssistTitle);
    EXPECT_FALSE(visual->isEnabled());
    bool reasonShown = false;
    for (auto* label : page->findChildren<QLabel*>())
        reasonShown = reasonShown
            || (label->text() == SettingsPermissions::visualContextUnavailableDetail && label->isVisible());
    EXPECT_TRUE(reasonShown);
    bool waylandLine = false;
    for (auto* label : page->findChildren<QLabel*>())
        waylandLine
            = waylandLine || (label->text() == SettingsPresentation::waylandPanelText && label->isVisible());
    EXPECT_TRUE(waylandLine);
}

TEST_F(SettingsPageTest, TopStatusControlsFollowThePresentation)
{
    open();
    auto& defaults = preferences->standard();
    auto* row = page->findChild<NotchHoverDelayRow*>();
    ASSERT_TRUE(row && row->isVisible());
    // The value is a text beside the stepper, which is the two arrows alone.
    auto* delay = row->stepper();
    EXPECT_EQ(row->valueLabel()->text(), SettingsPresentation::hoverDelayText(0.15, QLocale()));
    EXPECT_LE(delay->width(), 24);
    for (int i = 0; i < 3; ++i)
        delay->stepUp();
    EXPECT_NEAR(store->settings().settings().notch.hoverEntryDelay, 0.30, 1e-9);
    EXPECT_NEAR(*defaults.doubleValue(QStringLiteral("pallamo.notch.hover-entry-delay")), 0.30, 1e-9);
    EXPECT_EQ(row->valueLabel()->text(), SettingsPresentation::hoverDelayText(0.30, QLocale()));
    // The lower arrow steps down, the Up key steps up again.
    QTest::mouseClick(delay, Qt::LeftButton, Qt::NoModifier, QPoint(delay->width() / 2, delay->height() - 3));
    EXPECT_NEAR(store->settings().settings().notch.hoverEntryDelay, 0.25, 1e-9);
    delay->setFocus(Qt::TabFocusReason);
    QTest::keyClick(delay, Qt::Key_Up);
    EXPECT_NEAR(store->settings().settings().notch.hoverEntryDelay, 0.30, 1e-9);
    delay->setValue(0.33); // off the step: snaps to it
    EXPECT_NEAR(store->settings().settings().notch.hoverEntryDelay, 0.35, 1e-9);
    for (int i = 0; i < 20; ++i)
        delay->stepUp();
    EXPECT_NEAR(store->settings().settings().notch.hoverEntryDelay, 1.0, 1e-9);
    EXPECT_EQ(row->valueLabel()->text(), SettingsPresentation::hoverDelayText(1.0, QLocale()));
    delay->setValue(0.35);
    // Tools read a spin box with its name, value and range, and step it by its actions.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(delay);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::SpinBox);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("悬停延迟"));
    EXPECT_EQ(face->text(QAccessible::Description), SettingsPresentation::hoverDelayText(0.35, QLocale()));
    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_NEAR(value->currentValue().toDouble(), 0.35, 1e-9);
    EXPECT_NEAR(value->minimumValue().toDouble(), 0.1, 1e-9);
    EXPECT_NEAR(value->maximumValue().toDouble(), 1.0, 1e-9);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_TRUE(actions);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(store->settings().settings().notch.hoverEntryDelay, 0.30, 1e-9);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_NEAR(store->settings().settings().notch.hoverEntryDelay, 0.35, 1e-9);

    named<AppSwitch>(QStringLiteral("悬停时展开面板"))->click();
    EXPECT_FALSE(store->settings().settings().notch.hoverExpand);
    EXPECT_FALSE(delay->isVisible());
    named<AppSwitch>(QStringLiteral("悬停时展开面板"))->click();
    EXPECT_NEAR(delay->value(), 0.35, 1e-9);

    auto* place = named<QComboBox>(QStringLiteral("显示位置"));
    place->setCurrentIndex(2);
    Q_EMIT place->activated(2);
    EXPECT_EQ(store->settings().settings().notch.topStatusPresentation, TopStatusPresentation::hidden);
    EXPECT_FALSE(named<QComboBox>(QStringLiteral("显示内容"))->isVisible());
    EXPECT_FALSE(delay->isVisible());
    Q_EMIT place->activated(1);
    EXPECT_TRUE(named<QComboBox>(QStringLiteral("显示内容"))->isVisible());
    auto* style = named<QComboBox>(QStringLiteral("显示内容"));
    Q_EMIT style->activated(0);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("pallamo.top-status.menu-bar-style")),
        QStringLiteral("iconOnly"));
    EXPECT_EQ(
        defaults.stringValue(QStringLiteral("pallamo.top-status.presentation")), QStringLiteral("menuBar"));
}

// A picker of the page opens whole in the real window: every choice in view, no scroll arrow
// over the last ones.
// A radio choice and a picker show their ring when the keyboard brought the focus there, not
// after a click: each ring is drawn around its control, outside it and whole, and the style adds
// no frame of its own.
TEST_F(SettingsPageTest, ChoicesShowTheRingForTheKeyboardNotTheMouse)
{
    open();
    auto* radio = named<QRadioButton>(QStringLiteral("更连续"));
    ASSERT_TRUE(radio);
    FocusRingOverlay* ring = FocusRingOverlay::existing(radio);
    ASSERT_TRUE(ring);
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    settle();
    const QImage rest = radio->grab().toImage();
    // Reached by the keys: away with Tab and back with Backtab.
    radio->setFocus(Qt::TabFocusReason);
    QTest::keyClick(radio, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), radio);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    settle();
    ASSERT_TRUE(radio->hasFocus());
    EXPECT_TRUE(ring->isVisible()) << "no ring after Backtab";
    EXPECT_TRUE(ring->parentWidget()->rect().contains(ring->geometry())) << "the ring is cut";
    // Pressed with the mouse while it holds the keyboard: the ring goes, and nothing else
    // marks the focus.
    QTest::mousePress(radio, Qt::LeftButton, Qt::NoModifier, radio->rect().center());
    QTest::mouseRelease(radio, Qt::LeftButton, Qt::NoModifier, QPoint(-60, -60));
    settle();
    ASSERT_TRUE(radio->hasFocus());
    EXPECT_FALSE(ring->isVisible()) << "a ring after the mouse";
    EXPECT_EQ(radio->grab().toImage(), rest) << "the style's own focus frame";

    auto* picker = named<QComboBox>(QStringLiteral("显示位置"));
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    picker->setFocus(Qt::MouseFocusReason);
    settle();
    FocusRingOverlay* pickerRing = FocusRingOverlay::existing(picker);
    ASSERT_TRUE(pickerRing);
    EXPECT_FALSE(pickerRing->isVisible()) << "a ring after the mouse";
    picker->clearFocus();
    picker->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(pickerRing->isVisible()) << "no ring after Tab";
}

TEST_F(SettingsPageTest, APickerOpensWithEveryChoiceInView)
{
    store = std::make_unique<AppStore>(environment());
    store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    AppShellView shell(*store, ShellPages::standard());
    shell.setWindowTitle(QStringLiteral("Pallamo"));
    shell.resize(1280, 800);
    shell.show();
    settle();
    SettingsNavigation::open(*store, {});
    settle();
    ASSERT_TRUE(shell.settingsView());
    for (const QString name : { QStringLiteral("显示位置"), QStringLiteral("显示内容") }) {
        SCOPED_TRACE(name.toStdString());
        QComboBox* picker = nullptr;
        for (auto* box : shell.settingsView()->findChildren<QComboBox*>()) {
            if (box->accessibleName() == name)
                picker = box;
        }
        ASSERT_NE(picker, nullptr);
        for (QWidget* w = picker->parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(picker);
                break;
            }
        }
        settle();
        ASSERT_TRUE(picker->isVisible());
        for (int chosen = 0; chosen < picker->count(); ++chosen) {
            // Wherever the list opens from, the choice shown now included.
            picker->setCurrentIndex(chosen);
            picker->showPopup();
            QAbstractItemView* view = picker->view();
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000));
            settle();
            const QRect inView = view->viewport()->rect();
            for (int row = 0; row < picker->count(); ++row) {
                const QRect item = view->visualRect(picker->model()->index(row, 0));
                EXPECT_TRUE(item.top() >= inView.top() && item.bottom() <= inView.bottom())
                    << picker->itemText(row).toStdString() << " at " << item.x() << "," << item.y() << " "
                    << item.width() << "x" << item.height() << " in " << inView.width() << "x" << inView.height()
                    << ", opened on " << chosen;
            }
            for (auto* part : view->parentWidget()->findChildren<QWidget*>()) {
                if (QByteArray(part->metaObject()->className()).contains("Scroller"))
                    EXPECT_FALSE(part->isVisible()) << "a scroll arrow shows, opened on " << chosen;
            }
            picker->hidePopup();
            settle();
        }
    }
}

TEST_F(SettingsPageTest, ClearTodayAsksFirstAndReportsTheOutcome)
{
    open();
    clock = clock.addSecs(30);
    store->timeline().activityCaptureService()->captureNow();
    const auto blocks = store->timeline().todayFlow().blocks;
    auto* danger = page->findChildren<DangerActionRow*>().front();
    QTest::mouseClick(danger->button(), Qt::LeftButton);
    ASSERT_TRUE(page->confirmationSheet());
    EXPECT_EQ(page->pendingConfirmation(), SettingsConfirmation::clearToday);
    auto buttonOf = [&](const char* title) {
        for (auto* button : page->confirmationSheet()->findChildren<SettingsButton*>())
            if (button->text() == QString::fromUtf8(title))
                return button;
        return static_cast<SettingsButton*>(nullptr);
    };
    QTest::mouseClick(buttonOf("取消"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(page->pendingConfirmation());
    EXPECT_TRUE(page->notice().isEmpty());
    EXPECT_FALSE(store->repository()->loadActivityEvents(clock.addSecs(-3600), clock.addSecs(3600)).empty());

    QTest::mouseClick(danger->button(), Qt::LeftButton);
    QTest::mouseClick(buttonOf("确认"), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->notice(), QStringLiteral("已清空今日记录。"));
    EXPECT_EQ(store->timeline().todayFlow().blocks, blocks);

    rawSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON activity_events BEGIN SELECT RAISE(ABORT, "
                          "'disk says no'); END;"));
    clock = clock.addSecs(30);
    store->timeline().activityCaptureService()->captureNow();
    QTest::mouseClick(danger->button(), Qt::LeftButton);
    QTest::mouseClick(buttonOf("确认"), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->notice(), QStringLiteral("未能清空今日记录，请稍后重试。"));
    auto* data = named<SettingsSection>(QStringLiteral("本地数据"));
    EXPECT_EQ(data->noteLabel()->text(), QStringLiteral("保存失败"));
}

TEST_F(SettingsPageTest, DataChapterCopiesChecksAndOpensTheExportSheet)
{
    open();
    auto* copy = named<SettingsButton>(QStringLiteral("复制安装提示词"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), SettingsPresentation::skillPrompt());
    EXPECT_EQ(copy->text(), QStringLiteral("已复制"));
    // Without a build number the version reads "(-)" after it.
    EXPECT_EQ(named<ReadonlyRow>(QStringLiteral("版本"))->value(), AppUpdateController::versionDescription());
    EXPECT_TRUE(named<ReadonlyRow>(QStringLiteral("版本"))->value().endsWith(QStringLiteral(")")));
    auto* github = named<SettingsButton>(QStringLiteral("GitHub"));
    QTest::mouseClick(github, Qt::LeftButton);
    ASSERT_EQ(openedURLs.size(), 1U);
    EXPECT_EQ(openedURLs.front().toString(), SettingsPresentation::skillRepositoryAddress);
    EXPECT_EQ(
        named<ReadonlyRow>(QStringLiteral("位置"))->value(), store->settings().settings().dataStorage.dataLocation);
    EXPECT_TRUE(store->settings().settings().dataStorage.dataLocation.startsWith(QStringLiteral("本地 · ~/")));

    QTest::mouseClick(named<SettingsButton>(QStringLiteral("生成排查包…")), Qt::LeftButton);
    auto* sheet = qobject_cast<DiagnosticBundleExportSheet*>(page->exportSheet());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(WindowSheetHost::hostFor(sheet));
    // The date's popup is the program's calendar: Chinese names, weeks from Monday.
    auto* dateField = sheet->findChild<QDateEdit*>();
    ASSERT_TRUE(dateField && dateField->calendarWidget());
    const auto* days = dateField->calendarWidget()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->model()->data(days->model()->index(0, 0)).toString(), QStringLiteral("一"));
    const auto* month = dateField->calendarWidget()->findChild<QLabel*>(QStringLiteral("appCalendarTitle"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("2026年3月"));
    EXPECT_EQ(sheet->rangeText(), QStringLiteral("3月5日 03:00 – 3月6日 03:00"));
    sheet->completeToggle()->setChecked(true);
    EXPECT_TRUE(sheet->resolvedScope().complete);
    EXPECT_TRUE(sheet->rangeText().isEmpty());
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(page->exportSheet());
    EXPECT_TRUE(suggestedNames.empty());

    // Choosing closes the sheet first; the save location is asked for afterwards.
    QTest::mouseClick(named<SettingsButton>(QStringLiteral("生成排查包…")), Qt::LeftButton);
    sheet = qobject_cast<DiagnosticBundleExportSheet*>(page->exportSheet());
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    EXPECT_TRUE(suggestedNames.empty());
    settle();
    EXPECT_FALSE(page->exportSheet());
    ASSERT_EQ(suggestedNames.size(), 1U);
    EXPECT_TRUE(suggestedNames.front().startsWith(QStringLiteral("Pallamo-Normal-")));
    EXPECT_FALSE(page->isExportingDiagnostics()); // cancelled: nothing started
}

// The row reads the same with and without an update service; a build without one answers
// the check in the notice line, as every other outcome does.
TEST_F(SettingsPageTest, TheUpdateCheckAnswersWithItsOutcome)
{
    open();
    auto* update = named<SettingsButton>(QStringLiteral("检查更新"));
    EXPECT_TRUE(update->isEnabled());
    EXPECT_EQ(page->findChild<SettingsActionRow*>(QStringLiteral("settings-update-row"))->detailLabel()->text(),
        QStringLiteral("每天自动检查；有新版本时会提示。"));
    const std::pair<AppUpdateManualCheckResult, const char*> outcomes[] = {
        { AppUpdateManualCheckResult::notConfigured, "更新服务尚未配置。" },
        { AppUpdateManualCheckResult::started, "正在检查更新。" },
        { AppUpdateManualCheckResult::busy, "更新检查正在进行，请稍后再试。" },
    };
    for (const auto& [outcome, notice] : outcomes) {
        updateOutcome = outcome;
        QTest::mouseClick(update, Qt::LeftButton);
        EXPECT_EQ(page->notice(), QString::fromUtf8(notice));
    }
}

TEST_F(SettingsPageTest, CategoriesScrollTheirChapterToTheTopAndTheHighlightFollows)
{
    open();
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTest::mouseClick(page->categoryList()->rowButton(SettingsCategory::shortcuts), Qt::LeftButton);
    settle();
    EXPECT_FALSE(page->isAnimatingScroll()); // reduced motion: a jump
    const auto frames = page->chapterFrames();
    const bool atTop = std::abs(frames.at(SettingsCategory::shortcuts).top()) <= 1;
    const bool atEnd = bar->value() == bar->maximum();
    EXPECT_TRUE(atTop || atEnd);
    EXPECT_EQ(page->categoryList()->selectedCategory(),
        atEnd ? SettingsCategory::dataStorage : SettingsCategory::shortcuts);
    EXPECT_EQ(remembered, page->categoryList()->selectedCategory());

    ReducedMotion::setOverride(false);
    QTest::mouseClick(page->categoryList()->rowButton(SettingsCategory::recordingPrivacy), Qt::LeftButton);
    EXPECT_TRUE(page->isAnimatingScroll());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isAnimatingScroll(); }, 5000));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(page->categoryList()->selectedCategory(), SettingsCategory::recordingPrivacy);

    // Tools read the rows as one choice, the highlighted one chosen, also after a click on it,
    // and each chapter's title as a heading.
    QTest::mouseClick(page->categoryList()->rowButton(SettingsCategory::recordingPrivacy), Qt::LeftButton);
    settle();
    for (const SettingsCategory category : Json::allCases<SettingsCategory>()) {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(page->categoryList()->rowButton(category));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->role(), QAccessible::RadioButton);
        EXPECT_EQ(bool(row->state().checked), category == SettingsCategory::recordingPrivacy)
            << SettingsCategories::title(category).toStdString();
        bool heading = false;
        for (QLabel* label : page->chapter(category)->findChildren<QLabel*>()) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
            heading = heading || (face && face->role() == QAccessible::Heading && face->text(QAccessible::Name) == SettingsCategories::title(category));
        }
        EXPECT_TRUE(heading) << SettingsCategories::title(category).toStdString();
    }
}

TEST_F(SettingsPageTest, TheShellOpensClosesAndReopensAtTheRememberedChapter)
{
    store = std::make_unique<AppStore>(environment());
    AppShellView shell(*store, ShellPages::standard());
    shell.setWindowTitle(QStringLiteral("Pallamo"));
    shell.resize(1280, 760);
    shell.showMinimized();
    settle();
    SettingsNavigation::open(*store, {});
    settle();
    ASSERT_TRUE(shell.isShowingSettings());
    ASSERT_TRUE(shell.settingsView());
    EXPECT_FALSE(shell.isMinimized());
    QTest::keyClick(shell.settingsView(), Qt::Key_Escape);
    EXPECT_FALSE(store->isSettingsPresented());
    EXPECT_FALSE(shell.settingsView());

    QTest::mouseClick(shell.sidebar()->rowButton(ShellSection::settings), Qt::LeftButton);
    settle();
    ASSERT_TRUE(shell.settingsView());
    QTest::mouseClick(shell.closeSettingsButton(), Qt::LeftButton);
    EXPECT_FALSE(store->isSettingsPresented());

    // The inspector's visual evidence opens the recording chapter.
    AppStoreInspectorBridge bridge(*store);
    bridge.openVisualContextSettings();
    settle();
    ASSERT_TRUE(shell.settingsView());
    EXPECT_EQ(shell.selectedSettingsCategory(), SettingsCategory::recordingPrivacy);
    EXPECT_EQ(shell.settingsView()->scrollArea()->verticalScrollBar()->value(), 0);
}

} // namespace

namespace {

class SettingsPlatformRowsTest : public SettingsPageFixture { };

TEST_F(SettingsPlatformRowsTest, ShortcutRowsRecordOneChordRefuseBadOnesAndRestore)
{
    open();
    auto* recorder = named<QKeySequenceEdit>(QStringLiteral("随手记"));
    ASSERT_TRUE(recorder->isEnabled());
    EXPECT_EQ(recorder->keySequence(),
        GlobalShortcutRegistry::defaultShortcut(
            QString::fromLatin1(GlobalShortcutRegistry::quickTimeBlockNote)));
    // This desktop has no global shortcuts: the registry's words under each row.
    bool unsupportedShown = false;
    for (auto* label : page->findChildren<QLabel*>())
        unsupportedShown = unsupportedShown
            || (label->text() == QStringLiteral("此桌面不提供全局快捷键。") && label->isVisible());
    EXPECT_TRUE(unsupportedShown);

    const QString name = QString::fromLatin1(GlobalShortcutRegistry::quickTimeBlockNote);
    recorder->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+J, Ctrl+Alt+K")));
    Q_EMIT recorder->editingFinished();
    EXPECT_EQ(registry->shortcut(name), QKeySequence(QStringLiteral("Ctrl+Alt+J")));
    EXPECT_EQ(recorder->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+J")));

    recorder->setKeySequence(QKeySequence(QStringLiteral("Ctrl+J")));
    Q_EMIT recorder->editingFinished();
    EXPECT_EQ(registry->shortcut(name), QKeySequence(QStringLiteral("Ctrl+Alt+J")));
    const auto refusal = GlobalShortcutRegistry::recordingRefusal(QKeySequence(QStringLiteral("Ctrl+J")));
    ASSERT_TRUE(refusal);
    bool refusalShown = false;
    for (auto* label : page->findChildren<QLabel*>())
        refusalShown = refusalShown || label->text() == *refusal;
    EXPECT_TRUE(refusalShown);

    QTest::mouseClick(named<SettingsButton>(QStringLiteral("恢复默认")), Qt::LeftButton);
    EXPECT_EQ(registry->shortcut(name), GlobalShortcutRegistry::defaultShortcut(name));
    EXPECT_EQ(recorder->keySequence(), GlobalShortcutRegistry::defaultShortcut(name));
}

TEST_F(SettingsPlatformRowsTest, ReminderSwitchShowsTheControllersMessages)
{
    open();
    AppSwitch* toggle = named<AppSwitch>(QStringLiteral("Codex 提醒"));
    ASSERT_TRUE(toggle->isEnabled());
    toggle->click();
    settle();
    // A test build is no installed package: the controller refuses and says why.
    EXPECT_FALSE(reminders->enabled());
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(page->trustGuidanceSheet());
    auto* message = page->findChild<QLabel*>(QStringLiteral("codex-setup-message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), reminders->setupMessage());
    EXPECT_NE(QAccessible::queryAccessibleInterface(message)->text(QAccessible::Name), QStringLiteral("codex-setup-message"));
    EXPECT_FALSE(message->text().isEmpty());
    EXPECT_TRUE(message->isVisible());
    // The message shows under the row, the row itself has no detail.
    auto* row = qobject_cast<ToggleRow*>(toggle->parentWidget());
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->detailLabel()->isVisible()) << row->detailLabel()->text().toStdString();
}

TEST_F(SettingsPlatformRowsTest, TheAgentAppIsTheInstalledEntryThatOpensItsLinksAndTheRowNamesNone)
{
    // The desktop's folders are the test's own: nothing installed to begin with.
    std::vector<std::pair<const char*, QByteArray>> saved;
    for (const char* name : { "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS" })
        saved.emplace_back(name, qgetenv(name));
    const auto restore = qScopeGuard([&] {
        for (const auto& [name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    });
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("share"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("system"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.filePath(QStringLiteral("system-config"))));
    const auto write = [&](const QString& relative, const QByteArray& text) {
        const QString path = home.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The reminders row is its title and switch alone, whichever application is installed.
    const auto rowShowsNoDetail = [&] {
        auto* row = qobject_cast<ToggleRow*>(named<AppSwitch>(QStringLiteral("Codex 提醒"))->parentWidget());
        return row && !row->detailLabel()->isVisible();
    };
    open();
    EXPECT_TRUE(rowShowsNoDetail());
    EXPECT_FALSE(CodexAgentSettings::desktopApplicationID());

    struct Case {
        const char* what;
        const char* mimeapps; // none: no mimeapps.list
        const char* id;
    };
    write(QStringLiteral("system/applications/org.example.AgentDesk.desktop"),
        "[Desktop Entry]\nType=Application\nName=Agent Desk\nName[zh_CN]=代理桌面\nExec=agent-desk %u\n"
        "MimeType=x-scheme-handler/codex;\n");
    write(QStringLiteral("share/applications/org.example.Other.desktop"),
        "[Desktop Entry]\nType=Application\nName=Other Agent\nExec=other %u\nMimeType=x-scheme-handler/codex;\n");
    const std::vector<Case> cases {
        { "the first entry that lists the scheme", nullptr, "org.example.Other" },
        { "the user's choice", "[Default Applications]\nx-scheme-handler/codex=org.example.AgentDesk.desktop\n",
            "org.example.AgentDesk" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mimeapps)
            write(QStringLiteral("config/mimeapps.list"), c.mimeapps);
        // A page of a new run: its controller has no message yet.
        page = nullptr;
        window.reset();
        reminders.reset();
        registry.reset();
        store.reset();
        open();
        EXPECT_EQ(CodexAgentSettings::desktopApplicationID(), QString::fromLatin1(c.id));
        EXPECT_TRUE(rowShowsNoDetail());
    }
}

// Rows leave the gaps their stacks give (a flexible space between two neighbours leaves the
// stack's spacing on both sides; a spacer takes none of its own), and the reminder buttons are
// plain: their labels alone, 16 apart, the same pressed as at rest.
TEST_F(SettingsPlatformRowsTest, RowsLeaveTheGapsTheirStacksGive)
{
    preferences->standard().setValue(QString::fromLatin1(CodexCompletionController::enabledKey), true);
    open();
    const auto right = [](const QWidget* w) { return w->geometry().right() + 1; };
    const auto titleOf = [](QWidget* row, const QString& text) -> QLabel* {
        for (auto* label : row->findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        return nullptr;
    };

    // The location row: title, a flexible space (12 + 12), the value up to the 16 inset.
    auto* location = named<ReadonlyRow>(QStringLiteral("位置"));
    location->setValue(QString(200, QLatin1Char('x')));
    settle();
    QWidget* value = nullptr;
    for (auto* child : location->findChildren<QWidget*>())
        if (child->accessibleName() == location->value())
            value = child;
    ASSERT_TRUE(value);
    QLabel* locationTitle = titleOf(location, QStringLiteral("位置"));
    ASSERT_TRUE(locationTitle);
    EXPECT_EQ(value->x() - right(locationTitle), 24);
    EXPECT_EQ(value->mapTo(location, QPoint(value->width(), 0)).x(), location->width() - 16);

    // The hover delay: its value text 12 before the stepper, the stepper at the 16 inset.
    auto* delay = page->findChild<NotchHoverDelayRow*>();
    ASSERT_TRUE(delay && delay->isVisible());
    EXPECT_EQ(delay->stepper()->x() - right(delay->valueLabel()), 12);
    EXPECT_EQ(right(delay->stepper()), delay->width() - 16);

    // The reminder buttons: inset 16 at the sides only, their text alone, 16 apart.
    auto* trust = named<SettingsButton>(QStringLiteral("确认 Hook 信任"));
    auto* reinstall = named<SettingsButton>(QStringLiteral("更新提醒接入"));
    ASSERT_TRUE(trust->isVisible() && reinstall->isVisible());
    EXPECT_EQ(trust->x(), 16);
    EXPECT_EQ(reinstall->x() - right(trust), 16);
    EXPECT_EQ(trust->size(), QSize(trust->fontMetrics().horizontalAdvance(trust->text()), trust->fontMetrics().height()));
    EXPECT_EQ(trust->parentWidget()->height(), trust->height());
    // The mouse, not the keyboard, was used last: no ring on either picture.
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    for (SettingsButton* button : { trust, reinstall }) {
        SCOPED_TRACE(button->text().toStdString());
        const QImage rest = button->grab().toImage();
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_TRUE(button->isDown());
        EXPECT_EQ(button->grab().toImage(), rest) << "a plain button looks the same pressed";
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
    }
    // Reached by the keyboard, each shows its ring around its label, whole in the row.
    for (SettingsButton* button : { trust, reinstall }) {
        SCOPED_TRACE(button->text().toStdString());
        button->setFocus(Qt::TabFocusReason);
        settle();
        FocusRingOverlay* ring = FocusRingOverlay::existing(button);
        ASSERT_TRUE(ring);
        EXPECT_TRUE(ring->isVisible()) << "no ring after Tab";
        const QRect label(button->mapTo(ring->parentWidget(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(ring->geometry().adjusted(1, 1, -1, -1).contains(label)) << "the ring crosses the label";
        EXPECT_TRUE(ring->parentWidget()->rect().contains(ring->geometry())) << "the ring is cut";
    }

    // The copy button's label frame is 116 wide whatever it reads, in the 12 padding.
    auto* copy = named<SettingsButton>(QStringLiteral("复制安装提示词"));
    EXPECT_EQ(copy->width(), 116 + 2 * 12);

    // A section's title and note stand on one baseline.
    auto* launch = named<SettingsSection>(QStringLiteral("开机启动"));
    QLabel* sectionTitle = titleOf(launch, QStringLiteral("开机启动"));
    ASSERT_TRUE(sectionTitle && launch->noteLabel()->isVisible());
    const auto baseline = [](const QLabel* label) {
        return label->y() + label->contentsMargins().top() + label->fontMetrics().ascent();
    };
    EXPECT_EQ(baseline(launch->noteLabel()), baseline(sectionTitle));

    // The menu-bar picker is 240 wide with its label.
    store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    settle();
    auto* style = named<QComboBox>(QStringLiteral("显示内容"));
    ASSERT_TRUE(style->isVisible());
    EXPECT_EQ(style->parentWidget()->width(), 240);
    EXPECT_EQ(right(style), 240);
}

TEST_F(SettingsPlatformRowsTest, TrustGuidanceOpensTheAgentThroughItsDesktopFile)
{
    preferences->standard().setValue(QString::fromLatin1(CodexCompletionController::enabledKey), true);
    open();
    const auto openFromGuidance = [&] {
        QTest::mouseClick(named<SettingsButton>(QStringLiteral("确认 Hook 信任")), Qt::LeftButton);
        ASSERT_TRUE(page->trustGuidanceSheet());
        SettingsButton* openButton = nullptr;
        for (auto* button : page->trustGuidanceSheet()->findChildren<SettingsButton*>())
            if (button->text() == QStringLiteral("打开 Codex"))
                openButton = button;
        ASSERT_TRUE(openButton);
        QTest::mouseClick(openButton, Qt::LeftButton);
        settle();
    };
    openFromGuidance();
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(page->reminderLaunchError(),
        QStringLiteral("未找到 Codex 桌面 App。安装后，请在其 Settings → Hooks 中确认信任。"));

    const auto id = CodexAgentSettings::desktopApplicationID();
    if (!id)
        return; // this build names no agent application: it can only be missing
    const QString entry = home.filePath(QStringLiteral("share/applications/") + *id
        + (id->endsWith(QLatin1String(".desktop")) ? QString() : QStringLiteral(".desktop")));
    QDir().mkpath(QFileInfo(entry).absolutePath());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Codex\nExec=codex\n");
    file.close();
    openFromGuidance();
    ASSERT_EQ(started.size(), 1U);
    EXPECT_EQ(started.front(), (QStringList { QStringLiteral("gio"), QStringLiteral("launch"), entry }));
    // Opening again does not clear the earlier warning; the next switch does.
    EXPECT_TRUE(page->reminderLaunchError());
}

TEST_F(SettingsPlatformRowsTest, ExportAsksWhereWritesOffTheMainThreadAndReveals)
{
    open();
    archiveLocation = home.filePath(QStringLiteral("out/bundle.zip"));
    QDir().mkpath(home.filePath(QStringLiteral("out")));
    page->exportDiagnosticBundle(false, clock.addSecs(-3600), clock.addSecs(3600));
    ASSERT_EQ(suggestedNames.size(), 1U);
    EXPECT_TRUE(suggestedNames.front().startsWith(QStringLiteral("Pallamo-Normal-Diagnostic-")));
    EXPECT_TRUE(page->isExportingDiagnostics());
    EXPECT_EQ(page->notice(), QStringLiteral("正在生成排查包…"));
    EXPECT_EQ(named<SettingsButton>(QStringLiteral("生成排查包…"))->text(), QStringLiteral("正在生成…"));
    page->exportDiagnosticBundle(true, {}, {}); // one at a time
    EXPECT_EQ(suggestedNames.size(), 1U);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isExportingDiagnostics(), 20000);
    EXPECT_EQ(page->notice(), QStringLiteral("常规排查包已生成。"));
    ASSERT_EQ(revealed.size(), 1U);
    EXPECT_TRUE(QFile::exists(*archiveLocation));
    EXPECT_FALSE(QFile::exists(*archiveLocation + QStringLiteral(".partial")));

    archiveLocation.reset(); // cancelled: nothing changes
    page->exportDiagnosticBundle(true, {}, {});
    EXPECT_EQ(page->notice(), QStringLiteral("常规排查包已生成。"));
    EXPECT_TRUE(suggestedNames.back().startsWith(QStringLiteral("Pallamo-Complete-Diagnostic-")));
}

} // namespace

// A row the chapter disables shows its buttons dimmed whole, fill and label alike (the
// platform's disabled look; the styles have none of their own), and the pointer over them
// changes nothing; enabled, the same buttons show their hover.
TEST_F(SettingsPageTest, DisabledButtonsAreDimmedWholeAndShowNoHover)
{
    open();
    const auto hover = [](QWidget* button, bool in) {
        if (in) {
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), button->mapToGlobal(QPointF(4, 4)));
            QApplication::sendEvent(button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
        }
        QApplication::processEvents();
    };
    for (const char* name : { "生成排查包…", "恢复默认", "清空今日记录…" }) {
        SCOPED_TRACE(name);
        auto* button = named<SettingsButton>(QString::fromUtf8(name));
        ASSERT_TRUE(button);
        const QImage enabled = button->grab().toImage();
        button->parentWidget()->setEnabled(false);
        const QImage rest = button->grab().toImage();
        // In the leading padding only the fill shows: dimmed too, not only the label.
        const QPoint padding(4, button->height() / 2);
        EXPECT_NE(rest.pixelColor(padding), enabled.pixelColor(padding));
        hover(button, true);
        EXPECT_EQ(button->grab().toImage(), rest);
        hover(button, false);
        button->parentWidget()->setEnabled(true);
        if (button->role() != SettingsButton::Role::danger) {
            hover(button, true);
            EXPECT_NE(button->grab().toImage(), enabled) << "an enabled button shows its hover";
            hover(button, false);
        }
    }
}
