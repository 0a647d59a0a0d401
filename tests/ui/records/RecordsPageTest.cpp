#include "../drawer/DrawerStoreFixture.h"

#include "core/StorageProblem.h"
#include "ui/controls/FocusRing.h"
#include "ui/icons/AppIcons.h"
#include "ui/records/RecordsEventModel.h"
#include "ui/records/RecordsView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/style/AppColor.h"
#include "support/TabChain.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

// The 记录 page over the real store and a database file.

namespace {

class RecordsPage : public ::testing::Test, protected DrawerStoreFixture {
protected:
    void SetUp() override
    {
        appendCode(QStringLiteral("a"), at(9, 0), at(9, 40));
        appendCode(QStringLiteral("b"), at(9, 40), at(9, 55));
        store = makeStore();
        loadToday(*store);
        page = std::make_unique<RecordsView>(*store);
        page->resize(1000, 700);
        page->flush();
    }

    void appendCode(const QString& name, const QDateTime& start, const QDateTime& end)
    {
        CapturedActivityEvent e;
        e.id = QUuid::createUuidV5(QUuid(), name);
        e.eventType = CapturedActivityEventType::appActive;
        e.startedAt = start;
        e.endedAt = end;
        e.appName = QStringLiteral("Code");
        e.bundleId = QStringLiteral("code");
        e.windowTitle = QStringLiteral("draft.md");
        openRepository()->appendActivityEvent(e);
    }

    QAction* action(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

    std::unique_ptr<AppStore> store;
    std::unique_ptr<RecordsView> page;
};

} // namespace

TEST_F(RecordsPage, TheShellShowsThisPageForTheRecordsSection)
{
    std::unique_ptr<QWidget> made(ShellPages::standard().makeSection(ShellSection::records, *store, nullptr));
    EXPECT_NE(qobject_cast<RecordsView*>(made.get()), nullptr);
}

TEST_F(RecordsPage, ListsTheDayNewestFirstAndSearches)
{
    ASSERT_EQ(page->model()->rowCount(), 3);
    EXPECT_EQ(page->model()->rowKind(0), RecordsEventModel::RowKind::divider);
    EXPECT_EQ(page->model()->item(1)->startedAt, at(9, 40));
    EXPECT_EQ(page->model()->item(1)->durationText, QStringLiteral("15m 0s"));
    page->setSearchText(QStringLiteral("nothing like it"));
    page->flush();
    EXPECT_EQ(page->model()->rowKind(1), RecordsEventModel::RowKind::empty);
    EXPECT_EQ(page->model()->emptyState().title, QStringLiteral("没有匹配的活动"));
}

TEST_F(RecordsPage, APersonalCategoryIsSavedLabelsTheNextDraftAndCanBeUndone)
{
    std::unique_ptr<QMenu> menu(page->buildCategoryMenu(1, nullptr));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(action(menu.get(), QStringLiteral("恢复自动判断")), nullptr);
    QAction* writing = action(menu.get(), QStringLiteral("写作"));
    ASSERT_NE(writing, nullptr);
    writing->trigger();
    page->flush();
    // The rows of the application say where their category comes from; the chosen label is
    // the one the menu checks.
    EXPECT_EQ(page->model()->item(1)->recognitionText, QStringLiteral("个人规则"));
    EXPECT_EQ(page->model()->item(2)->recognitionText, QStringLiteral("个人规则"));
    EXPECT_TRUE(RecordsRowPresentation::accessibleText(*page->model()->item(1)).contains(QStringLiteral("个人规则")));
    EXPECT_FALSE(store->settings().appCategorySaveError().has_value());
    EXPECT_FALSE(openRepository()->loadRecognitionRules().empty());

    // The next draft of the day labels the unedited Code-only block as writing.
    now = at(10, 5);
    store->timeline().reloadCapturedActivityEvents(now);
    bool labelled = false;
    for (const TimeBlock& block : store->timeline().todayFlow().blocks) {
        if (!block.isUserEdited && block.startAt < at(9, 55))
            labelled = labelled || block.label == TimeBlockLabel::writing;
    }
    EXPECT_TRUE(labelled);

    std::unique_ptr<QMenu> again(page->buildCategoryMenu(1, nullptr));
    ASSERT_NE(again, nullptr);
    // The chosen label carries our checkmark symbol, not Qt's check indicator; no other label does.
    const QImage checkmark
        = AppIcons::symbol(QStringLiteral("checkmark"), AppColor::textSecondary(), 13, 1.0).toImage();
    for (QAction* entry : again->actions()) {
        EXPECT_FALSE(entry->isCheckable()) << entry->text().toStdString();
        if (entry->isSeparator() || entry->text() == QStringLiteral("恢复自动判断"))
            continue;
        const bool chosen = entry->text() == QStringLiteral("写作");
        EXPECT_EQ(entry->icon().isNull(), !chosen) << entry->text().toStdString();
        if (chosen) {
            EXPECT_EQ(entry->icon().pixmap(QSize(13, 13), 1.0).toImage().convertToFormat(checkmark.format()), checkmark);
        }
    }
    ASSERT_NE(action(again.get(), QStringLiteral("恢复自动判断")), nullptr);
    action(again.get(), QStringLiteral("恢复自动判断"))->trigger();
    page->flush();
    EXPECT_NE(page->model()->item(1)->recognitionText, QStringLiteral("个人规则"));
}

TEST_F(RecordsPage, TheKeyboardReachesARowAndOpensItsCategoryMenu)
{
    page->show();
    QListView* list = page->list();
    const auto stops = tabStopsAfter(page->findChild<QLineEdit*>());
    EXPECT_NE(std::find(stops.begin(), stops.end(), list), stops.end()) << "Tab reaches the list";
    list->setFocus();
    list->setCurrentIndex(page->model()->index(0)); // the divider: no menu
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("records-category-menu"));
    QAction* writing = action(menu, QStringLiteral("写作"));
    ASSERT_NE(writing, nullptr);
    writing->trigger();
    menu->close();
    page->flush();
    EXPECT_EQ(page->model()->item(1)->recognitionText, QStringLiteral("个人规则"));
    EXPECT_FALSE(store->settings().appCategorySaveError().has_value());
}

// The page reads in the interface's language whatever the system locale: its dates and
// times in the Chinese patterns.
TEST_F(RecordsPage, DatesAndTimesReadInChineseWhateverTheSystemLocale)
{
    const QLocale system;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    RecordsView english(*store);
    english.resize(1000, 500);
    english.show();
    english.flush();
    // The date popup is the program's calendar too: Chinese names, weeks from Monday.
    english.toggleCalendar();
    ASSERT_TRUE(english.calendarPopup());
    auto* picker = english.calendarPopup()->findChild<QCalendarWidget*>(QStringLiteral("records-calendar"));
    ASSERT_NE(picker, nullptr);
    QLocale::setDefault(system);
    if (const QString out = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !out.isEmpty())
        english.grab().save(out + QStringLiteral("/records-dates-zh.png"));
    EXPECT_EQ(english.dateLabel()->text(), QStringLiteral("2026年3月5日星期四"));
    EXPECT_EQ(english.model()->item(1)->timeText, QStringLiteral("09:40:00"));
    EXPECT_EQ(english.model()->dividerText(), QStringLiteral("2026年3月5日星期四"));
    const auto* days = picker->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->model()->data(days->model()->index(0, 0)).toString(), QStringLiteral("一"));
    const auto* month = picker->findChild<QLabel*>(QStringLiteral("appCalendarTitle"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("2026年3月"));
    english.toggleCalendar();
}

// The header's line is drawn over its bottom edge: the date control is centred in all of the 74.
TEST_F(RecordsPage, TheHeadersDateControlIsCentredInItsWholeHeight)
{
    page->show();
    QApplication::processEvents();
    QWidget* control = page->nextDayButton()->parentWidget();
    ASSERT_TRUE(control && control->parentWidget());
    QWidget* header = control->parentWidget();
    ASSERT_EQ(header->height(), 74);
    EXPECT_EQ(control->y(), (74 - control->height()) / 2);
}

TEST_F(RecordsPage, DaysMoveBackButNeverPastToday)
{
    EXPECT_FALSE(page->canSelectNextDay());
    EXPECT_FALSE(page->nextDayButton()->isEnabled());
    const QDateTime today = store->timeline().todayFlow().date;
    page->selectDay(1);
    EXPECT_EQ(store->timeline().todayFlow().date, today);
    page->selectDay(-1);
    page->flush();
    EXPECT_EQ(store->timeline().todayFlow().date, calendar().addingDays(-1, today));
    EXPECT_FALSE(store->timeline().followsCurrentEvidenceDay());
    EXPECT_TRUE(page->nextDayButton()->isEnabled());
    EXPECT_EQ(page->model()->rowKind(1), RecordsEventModel::RowKind::empty);
    // The calendar refuses tomorrow and takes today.
    EXPECT_FALSE(page->chooseDate(QDate(2026, 3, 6)));
    EXPECT_TRUE(page->chooseDate(QDate(2026, 3, 5)));
    EXPECT_EQ(store->timeline().todayFlow().date, today);
    EXPECT_TRUE(store->timeline().followsCurrentEvidenceDay());
}

TEST_F(RecordsPage, TheStatusLineTellsCaptureAndAFailedCategorySave)
{
    // The dot follows capture and access; an error text leaves it as it is, except a storage
    // failure while capture runs (nothing it records is saved), which warns.
    const QString storageFails = StorageProblems::sentence(StorageProblemCause::damaged);
    const struct {
        bool running;
        ActivityCaptureAccess access;
        QString error;
        const QColor& (*dot)();
    } dots[] = {
        { true, ActivityCaptureAccess::limited, {}, AppColor::warning },
        { false, ActivityCaptureAccess::limited, {}, AppColor::textFaint },
        { true, ActivityCaptureAccess::available, {}, AppColor::success },
        { true, ActivityCaptureAccess::unknown, {}, AppColor::success },
        { true, ActivityCaptureAccess::available, QStringLiteral("窗口信息暂时读不到"), AppColor::success },
        { false, ActivityCaptureAccess::available, QStringLiteral("窗口信息暂时读不到"), AppColor::textFaint },
        { true, ActivityCaptureAccess::available, storageFails, AppColor::warning },
        { false, ActivityCaptureAccess::available, storageFails, AppColor::textFaint },
    };
    for (const auto& row : dots) {
        ActivityCaptureStatus status;
        status.isRunning = row.running;
        status.access = row.access;
        if (!row.error.isEmpty())
            status.lastError = row.error;
        EXPECT_EQ(RecordsStatusPresentation::dotColor(status).name().toStdString(), row.dot().name().toStdString())
            << row.running << " " << row.error.toStdString();
    }
    // "记录状态：", the status and the last capture are three texts in their own colours.
    const ActivityCaptureStatus& shown = store->timeline().activityCaptureStatus();
    EXPECT_EQ(page->statusLabel()->text(), shown.displayText());
    EXPECT_EQ(page->lastCaptureLabel()->isHidden(), !shown.lastCapturedAt.has_value());
    EXPECT_TRUE(page->errorLabel()->isHidden());
}

// A title with a newline, other controls and a right-to-left override is shown on one line
// that reads as it is stored; the database keeps the title's bytes.
TEST_F(RecordsPage, ShownTitlesLoseControlsAndBidirectionalOverridesButTheStoredTitleKeepsThem)
{
    const QString stored = QStringLiteral("第一行\n第二行\t\x01x\u202Egnp.exe\u202C \u2067a\u2069\u200F\u061C\u200E\u0085end");
    CapturedActivityEvent e;
    e.id = QUuid::createUuidV5(QUuid(), QStringLiteral("odd"));
    e.eventType = CapturedActivityEventType::appActive;
    e.startedAt = at(9, 56);
    e.endedAt = at(9, 58);
    e.appName = QStringLiteral("Code");
    e.bundleId = QStringLiteral("code");
    e.windowTitle = stored;
    openRepository()->appendActivityEvent(e);
    store = makeStore();
    loadToday(*store);
    page = std::make_unique<RecordsView>(*store);
    page->flush();
    const RecordsListItem* row = page->model()->item(1);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->title.has_value());
    EXPECT_EQ(*row->title, QStringLiteral("第一行 第二行  xgnp.exe a end"));

    bool kept = false;
    for (const CapturedActivityEvent& event : store->timeline().capturedActivityEvents())
        kept = kept || (event.id == e.id && event.windowTitle == stored);
    EXPECT_TRUE(kept) << "the store's event keeps the title as captured";
    bool inFile = false;
    for (const CapturedActivityEvent& event : openRepository()->loadActivityEvents(at(0, 0), at(23, 0)))
        inFile = inFile || (event.id == e.id && event.windowTitle == stored);
    EXPECT_TRUE(inFile) << "the database keeps the title's bytes";
}

// Assistive tools hear a row as focused only while the list has the keyboard: once Tab leaves
// the list no row still claims it, and coming back the keyboard is on the same row.
TEST_F(RecordsPage, ARowSaysItHasTheKeyboardOnlyWhileTheListHasIt)
{
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QListView* list = page->list();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    list->setCurrentIndex(page->model()->index(0));
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 1);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    const auto focusedRows = [&] {
        std::vector<int> rows;
        for (int i = 0; i < face->childCount(); ++i) {
            if (QAccessibleInterface* child = face->child(i); child && child->state().focused)
                rows.push_back(i);
        }
        return rows;
    };
    EXPECT_EQ(focusedRows().size(), 1U) << "the current row says it has the keyboard";

    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_FALSE(list->hasFocus());
    EXPECT_TRUE(focusedRows().empty()) << "a row still claims the keyboard after the list lost it";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentIndex().row(), 1) << "the keyboard came back to another row";
    EXPECT_EQ(focusedRows().size(), 1U);
    // Return still opens that row's menu.
    QTest::keyClick(list, Qt::Key_Return);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    menu->close();
}

// The recognition pill toggles its menu: a press on it while the menu is open closes the menu
// and does not open it again; opened, the menu starts on the checked label.
TEST_F(RecordsPage, ThePillsMenuClosesOnItsPressAndStartsOnTheCheckedLabel)
{
    std::unique_ptr<QMenu> first(page->buildCategoryMenu(1, nullptr));
    ASSERT_NE(first, nullptr);
    action(first.get(), QStringLiteral("写作"))->trigger();
    page->flush();
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QListView* list = page->list();
    const QModelIndex index = page->model()->index(1);
    const QRect pill = RecordsEventDelegate::pillRect(
        RecordsEventDelegate::contentRect(list->visualRect(index), index), *page->model()->item(1));
    const QPoint at = list->viewport()->mapTo(page.get(), pill.center());
    QWindow* window = page->windowHandle();
    const auto click = [&] {
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };
    click();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the pill opens its menu";
    EXPECT_EQ(menu->activeAction() ? menu->activeAction()->text() : QString(), QStringLiteral("写作"))
        << "the menu starts on the checked label";
    const QPointer<QMenu> opened(menu);
    click();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the pill's press opened the menu again";
}

// The keyboard's row shows its ring whole: the rows after it used to paint over its lower side.
TEST_F(RecordsPage, TheKeyboardsRowShowsItsRingOnEverySide)
{
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QListView* list = page->list();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(page->model()->index(0));
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 1);
    const QModelIndex row = list->currentIndex();
    const QRect shape = RecordsEventDelegate::eventShape(list->visualRect(row), row);
    const auto ringAt = [&](const QImage& image, QPoint at) {
        const QColor seen = image.pixelColor(at);
        const QColor ring = FocusRing::color();
        return std::abs(seen.red() - ring.red()) + std::abs(seen.green() - ring.green())
            + std::abs(seen.blue() - ring.blue()) < 90;
    };
    const QPoint centre = shape.center();
    const int out = FocusRing::outset - 1; // the stroke's middle, beyond the shape
    const QImage focused = list->viewport()->grab().toImage();
    const struct {
        const char* side;
        QPoint at;
    } sides[] = {
        { "top", { centre.x(), shape.top() - out - 1 } },
        { "bottom", { centre.x(), shape.bottom() + out } },
        { "left", { shape.left() - out - 1, centre.y() } },
        { "right", { shape.right() + out, centre.y() } },
    };
    for (const auto& side : sides)
        EXPECT_TRUE(ringAt(focused, side.at)) << "no ring on the " << side.side;
}
