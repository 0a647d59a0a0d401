// What Qt draws by itself (the calendars, the drop-down lists, a scroll bar, the dialogs) through the
// application object, its window and shell and a store over a real database file: each rendered
// in the tokens, without a pixel of Qt's light look, and every calendar's week from Monday.
#include "PopoverTable.h"

#include "app/projects/ProjectsStore.h"
#include "app/settings/SettingsStore.h"
#include "app/timeline/TimelineStore.h"
#include "ui/controls/AppCalendar.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/OverlayScrollBar.h"
#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/direction/DirectionEditDrawer.h"
#include "ui/icons/AppIcons.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/records/RecordsView.h"
#include "ui/settings/DiagnosticBundleExportSheet.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/SidebarView.h"
#include "ui/style/AppPalette.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdlib>
#include <optional>

namespace {

using namespace PopoverTable;

// Qt's light look as it shows on a pixel: its white and light neutral greys (the tokens are all
// tinted), its blue selection band, its red weekend digits, its green arrow pictures, its yellow
// tooltip.
bool isQtLightLook(const QColor& c)
{
    const int r = c.red(), g = c.green(), b = c.blue();
    const bool lightNeutral = std::abs(r - g) <= 1 && std::abs(g - b) <= 1 && std::min({ r, g, b }) >= 0xB0;
    const bool selectionBlue = std::abs(r - 0x30) <= 12 && std::abs(g - 0x8C) <= 12 && std::abs(b - 0xC6) <= 12;
    const bool red = r >= 0x90 && g <= r / 2 && b <= r / 2;
    const bool green = g >= 0x60 && g - std::max(r, b) >= 40;
    const bool tooltipYellow = r >= 0xF0 && g >= 0xF0 && b <= 0xE0;
    return lightNeutral || selectionBlue || red || green || tooltipYellow;
}

// The first pixel of Qt's light look in `picture`, named, or nothing.
std::optional<std::string> lightLookIn(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.alpha() == 255 && isQtLightLook(c))
                return QStringLiteral("%1 at %2,%3 of %4x%5")
                    .arg(c.name())
                    .arg(x)
                    .arg(y)
                    .arg(picture.width())
                    .arg(picture.height())
                    .toStdString();
        }
    }
    return std::nullopt;
}

bool shows(const QImage& picture, const QColor& color)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y).rgb() == color.rgb())
                return true;
    return false;
}

using Inspect = std::function<void(QWidget* shown)>;

const Popover& popover(const char* name)
{
    for (const Popover& row : popovers())
        if (std::string_view(row.name) == name)
            return row;
    throw std::runtime_error(name);
}

// Opens a popover of the shared table by a press on its control; the open popup.
QWidget* openPopover(App& a, const char* name, const std::function<void(App&)>& readied = {})
{
    const Popover& row = popover(name);
    row.prepare(a);
    if (readied)
        readied(a);
    settleShell();
    QWidget* control = row.control(a);
    if (!control)
        return nullptr;
    pointer(control, true);
    pointer(control, false);
    QWidget* popup = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()) && popup->isVisible(); }));
    return popup;
}

// Whether `picture` holds a line of `color` at least `length` pixels long, as a ring's side.
bool showsLine(const QImage& picture, const QColor& color, int length)
{
    const auto near = [&color](const QColor& c) {
        return std::abs(c.red() - color.red()) <= 4 && std::abs(c.green() - color.green()) <= 4
            && std::abs(c.blue() - color.blue()) <= 4;
    };
    for (int y = 0; y < picture.height(); ++y) {
        int run = 0;
        for (int x = 0; x < picture.width(); ++x) {
            run = near(picture.pixelColor(x, y)) ? run + 1 : 0;
            if (run >= length)
                return true;
        }
    }
    return false;
}

// What a calendar must show besides: its week from Monday, the month's title as the day
// navigator's between the steps, the chosen day in the accent, today ringed in it while another
// day is chosen, the month's band on the surface.
void checkCalendar(QCalendarWidget* calendar, QWidget* shown)
{
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    const auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->model()->data(days->model()->index(0, 0)).toString(), QStringLiteral("一"));
    EXPECT_EQ(days->model()->data(days->model()->index(0, 6)).toString(), QStringLiteral("日"));
    const QImage picture = shown->grab().toImage();
    EXPECT_TRUE(shows(picture, AppColor::projectTeal())) << "the chosen day is not in the accent";
    const QWidget* band = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    ASSERT_NE(band, nullptr);
    const QPoint inBand = band->mapTo(shown, QPoint(band->width() / 2 - 60, 2));
    EXPECT_EQ(picture.pixelColor(inBand).name().toStdString(), AppColor::raisedSurface().name().toStdString()) << "the month's band";

    const auto* title = calendar->findChild<QLabel*>(QStringLiteral("appCalendarTitle"));
    ASSERT_NE(title, nullptr) << "no month title";
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("%1年%2月").arg(calendar->yearShown()).arg(calendar->monthShown()));
    // One month at a time, by the steps: no month menu or year field of Qt's.
    for (const char* part : { "qt_calendar_monthbutton", "qt_calendar_yearbutton", "qt_calendar_yearedit" })
        if (const auto* w = calendar->findChild<QWidget*>(QString::fromLatin1(part)))
            EXPECT_FALSE(w->isVisible()) << part;

    auto* ours = dynamic_cast<AppCalendar*>(calendar);
    ASSERT_NE(ours, nullptr);
    const QDate today = ours->today();
    ASSERT_TRUE(today.isValid()) << "no day is today";
    QColor ring = AppColor::projectTeal();
    const QColor surface = AppColor::raisedSurface();
    ring = QColor::fromRgbF(surface.redF() + 0.68 * (ring.redF() - surface.redF()),
        surface.greenF() + 0.68 * (ring.greenF() - surface.greenF()), surface.blueF() + 0.68 * (ring.blueF() - surface.blueF()));
    const QDate chosen = calendar->selectedDate();
    ASSERT_EQ(chosen, today) << "it opens on another day than today";
    EXPECT_FALSE(showsLine(picture, ring, 8)) << "a chosen today shows a ring over its fill";
    calendar->setSelectedDate(today.addDays(-1));
    calendar->setCurrentPage(today.year(), today.month());
    EXPECT_TRUE(showsLine(shown->grab().toImage(), ring, 8)) << "today is not ringed";
    calendar->setSelectedDate(chosen);
}

void checkDropDown(QComboBox* combo, QWidget* shown)
{
    // The current row in the highlight, the other rows on the list's surface.
    QAbstractItemView* rows = combo->view();
    const QImage picture = shown->grab().toImage();
    const QRect current = rows->visualRect(rows->model()->index(combo->currentIndex(), 0));
    const QPoint at = rows->viewport()->mapTo(shown, QPoint(current.left() + 3, current.center().y()));
    EXPECT_EQ(picture.pixelColor(at).name().toStdString(), AppPalette::application().color(QPalette::Highlight).name().toStdString())
        << "the current row";
    const int other = combo->currentIndex() == 0 ? 1 : 0;
    const QRect otherRow = rows->visualRect(rows->model()->index(other, 0));
    const QPoint atOther = rows->viewport()->mapTo(shown, QPoint(otherRow.left() + 3, otherRow.center().y()));
    EXPECT_EQ(picture.pixelColor(atOther).name().toStdString(), AppColor::raisedSurface().name().toStdString()) << "another row";
}

// A check box in each of its states: unticked, its box on the track inside the strong border;
// ticked, the accent with our checkmark in the text on the accent; disabled, the same dimmed;
// with the keyboard, the shared ring around it and no frame of the style's own. Never a pixel of
// Qt's light look. Leaves it ticked, enabled, with the keyboard.
void checkBoxStates(QCheckBox* box)
{
    ASSERT_NE(box, nullptr);
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const auto picture = [&](const QString& state) {
        settleShell();
        // The ring lies around the box, outside it: the picture takes its surroundings.
        QWidget* around = box->window();
        const QRect shown = QRect(box->mapTo(around, QPoint()), box->size()).adjusted(-6, -6, 6, 6) & around->rect();
        const QImage whole = around->grab(shown).toImage();
        if (const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !folder.isEmpty())
            whole.save(folder + QStringLiteral("/checkbox-") + state + QStringLiteral("-") + box->accessibleName() + QStringLiteral(".png"));
        const QPoint inWhole = box->mapTo(around, QPoint()) - shown.topLeft();
        const qreal ratio = whole.devicePixelRatio();
        const QRect at = QRect(QPointF((indicator.topLeft() + inWhole) * ratio).toPoint(), indicator.size() * ratio);
        EXPECT_FALSE(lightLookIn(whole)) << state.toStdString() << ": " << *lightLookIn(whole);
        return std::pair { whole, whole.copy(at) };
    };
    const auto tickCore = [](const QImage& mark) {
        int tick = 0;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x)
                if (const QColor c = mark.pixelColor(x, y); std::min({ c.red(), c.green(), c.blue() }) >= 0xC8)
                    ++tick;
        return tick;
    };
    box->clearFocus();
    box->setEnabled(true);
    box->setChecked(false);
    {
        const auto [whole, mark] = picture(QStringLiteral("unticked"));
        EXPECT_TRUE(shows(mark, AppColor::controlTrack())) << "the unticked box's track";
        EXPECT_TRUE(shows(mark, AppColor::controlStrongBorder())) << "the unticked box's border";
        EXPECT_FALSE(shows(whole, FocusRing::color())) << "a ring without the keyboard";
    }
    box->setChecked(true);
    {
        const auto [whole, mark] = picture(QStringLiteral("ticked"));
        EXPECT_TRUE(shows(mark, AppColor::controlToggleOn())) << "the ticked box";
        // The tick's thin stroke blends into the accent; its core is near the text on the accent.
        EXPECT_GE(tickCore(mark), 3) << "the tick";
    }
    box->setEnabled(false);
    {
        const auto [whole, mark] = picture(QStringLiteral("disabled-ticked"));
        EXPECT_FALSE(shows(mark, AppColor::controlToggleOn())) << "a disabled box in the full accent";
        EXPECT_EQ(tickCore(mark), 0) << "a disabled tick in the full text colour";
        // Dimmed as a whole: the tick stays lighter than its square (never a dark tick on a
        // lighter box).
        int lightest = 0;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x)
                lightest = std::max(lightest, qGray(mark.pixel(x, y)));
        const int square = qGray(mark.pixel(mark.width() / 4, mark.height() / 4));
        EXPECT_GT(lightest, square + 24) << "the tick against its square";
    }
    box->setChecked(false);
    picture(QStringLiteral("disabled-unticked"));
    box->setEnabled(true);
    box->setChecked(true);
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
    {
        const auto [whole, mark] = picture(QStringLiteral("focused"));
        EXPECT_TRUE(shows(whole, FocusRing::color())) << "no ring with the keyboard";
        EXPECT_TRUE(shows(mark, AppColor::controlToggleOn())) << "the ticked box under the ring";
    }
}

void openSettingsChapter(App& a, SettingsCategory category)
{
    a.app->openSettings();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.shell()->isShowingSettings(); }));
    a.shell()->settingsView()->restore(category);
    settleShell();
}

// The data chapter's diagnostic export sheet, opened by a click on its row; null if none came.
DiagnosticBundleExportSheet* openDiagnosticExport(App& a)
{
    openSettingsChapter(a, SettingsCategory::dataStorage);
    SettingsView* page = a.shell()->settingsView();
    QWidget* exportRow = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("生成排查包…") && b->isVisible())
                exportRow = b;
        return exportRow != nullptr;
    })) << "no export row";
    if (!exportRow)
        return nullptr;
    QTest::mouseClick(exportRow, Qt::LeftButton);
    return qobject_cast<DiagnosticBundleExportSheet*>(page->exportSheet());
}

void openDropDown(App& a, const QString& name, const Inspect& inspect)
{
    openSettingsChapter(a, SettingsCategory::notch);
    QComboBox* combo = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QComboBox* c : a.shell()->settingsView()->findChildren<QComboBox*>())
            if (c->accessibleName() == name && c->isVisible())
                combo = c;
        return combo != nullptr;
    })) << name.toStdString();
    combo->showPopup();
    QWidget* list = combo->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    inspect(list);
    checkDropDown(combo, list);
    combo->hidePopup();
}

// Runs `inspect` on the modal dialog `opening` shows, then dismisses it.
void whileModal(const std::function<void()>& opening, const Inspect& inspect)
{
    bool seen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (seen || !dialog || !dialog->isVisible())
            return;
        seen = true;
        settleShell();
        inspect(dialog);
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::RejectRole)
                    button->click();
        } else if (auto* plain = qobject_cast<QDialog*>(dialog)) {
            plain->reject();
        }
    });
    look.start(20);
    opening();
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; })) << "no dialog came";
}

void appendEvents(App& a, int count)
{
    for (int i = 0; i < count; ++i) {
        CapturedActivityEvent e;
        e.id = QUuid::createUuid();
        e.eventType = CapturedActivityEventType::appActive;
        e.startedAt = a.f.now.addSecs(-60 * (count - i));
        e.endedAt = e.startedAt.addSecs(50);
        e.appName = QStringLiteral("Code");
        e.bundleId = QStringLiteral("code");
        e.windowTitle = QStringLiteral("第 %1 稿.md").arg(i);
        a.f.store->repository()->appendActivityEvent(e);
    }
    a.f.store->timeline().reloadCapturedActivityEvents(a.f.now);
}

struct QtDrawn {
    const char* name;
    // Opens it, calls `inspect` while it is shown and checks what else it must show.
    std::function<void(App&, const Inspect&)> open;
};

const std::vector<QtDrawn>& qtDrawn()
{
    static const std::vector<QtDrawn> table = {
        { "the records calendar",
            [](App& a, const Inspect& inspect) {
                QWidget* popup = openPopover(a, "the records calendar");
                ASSERT_NE(popup, nullptr);
                inspect(popup);
                checkCalendar(popup->findChild<QCalendarWidget*>(), popup);
                popup->close();
            } },
        { "the insights calendar",
            [](App& a, const Inspect& inspect) {
                QWidget* popup = openPopover(a, "the insights calendar");
                ASSERT_NE(popup, nullptr);
                inspect(popup);
                checkCalendar(popup->findChild<QCalendarWidget*>(), popup);
                popup->close();
            } },
        { "the diagnostic export's date popup",
            [](App& a, const Inspect& inspect) {
                DiagnosticBundleExportSheet* sheet = openDiagnosticExport(a);
                ASSERT_NE(sheet, nullptr);
                QDateEdit* field = sheet->datePicker();
                ASSERT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); }));
                // A press on its arrow.
                QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 8, field->height() / 2));
                QWidget* popup = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()) && popup->isVisible(); }))
                    << "the arrow opened no calendar";
                inspect(popup);
                checkCalendar(field->calendarWidget(), popup);
                popup->close();
                QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
            } },
        { "the 显示位置 drop-down",
            [](App& a, const Inspect& inspect) { openDropDown(a, QStringLiteral("显示位置"), inspect); } },
        { "the menu bar's 显示内容 drop-down",
            [](App& a, const Inspect& inspect) {
                a.f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
                openDropDown(a, QStringLiteral("显示内容"), inspect);
            } },
        { "the records list's scroll bar",
            [](App& a, const Inspect& inspect) {
                appendEvents(a, 60);
                show(a, ShellSection::records);
                auto* page = a.window()->findChild<RecordsView*>();
                ASSERT_NE(page, nullptr);
                page->flush();
                QListView* list = page->list();
                ASSERT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->maximum() > 0; }))
                    << "the day does not scroll";
                EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "Qt's own bar shows";
                auto* indicator = list->findChild<OverlayScrollBar*>();
                ASSERT_NE(indicator, nullptr);
                const QPoint middle = list->viewport()->rect().center();
                QWheelEvent wheel(middle, list->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(list->viewport(), &wheel);
                ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->isShown(); })) << "scrolling shows no indicator";
                settleShell();
                inspect(list);
                EXPECT_TRUE(shows(list->grab().toImage(), AppColor::controlBorder())) << "the indicator's handle";
            } },
        { "the diagnostic export's check box, ticked",
            [](App& a, const Inspect& inspect) {
                DiagnosticBundleExportSheet* sheet = openDiagnosticExport(a);
                ASSERT_NE(sheet, nullptr);
                QCheckBox* box = sheet->completeToggle();
                ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }));
                QTest::mouseClick(box, Qt::LeftButton);
                settleShell();
                inspect(box);
                checkBoxStates(box);
                QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
            } },
        { "a getting-started topic's check box, ticked",
            [](App& a, const Inspect& inspect) {
                QTest::mouseClick(a.shell()->sidebar()->gettingStartedEntry(), Qt::LeftButton);
                GettingStartedModal* sheet = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = a.shell()->gettingStartedSheet()) && sheet->isVisible(); }));
                QCheckBox* box = sheet->checkbox(QStringLiteral("time-flow"));
                ASSERT_NE(box, nullptr);
                QTest::mouseClick(box, Qt::LeftButton);
                settleShell();
                inspect(box);
                checkBoxStates(box);
            } },
        { "the direction drawer's unit menu",
            [](App& a, const Inspect& inspect) {
                // A direction with an expectation in minutes: the menu has a chosen unit.
                QWidget* shown = openPopover(a, "the direction drawer's unit menu", [](App& a) {
                    for (const Direction& d : a.f.store->projects().direction().directions)
                        if (d.name == QStringLiteral("读书会")) {
                            a.f.store->projects().setDirectionExpectationEnabled(d.id, true);
                            a.f.store->projects().updateDirectionExpectation(
                                d.id, ExpectationPeriod::weekly, 2, ExpectationUnit::minute);
                        }
                });
                auto* menu = qobject_cast<QMenu*>(shown);
                ASSERT_NE(menu, nullptr);
                inspect(menu);
                // The chosen unit is marked by our checkmark, never the style's check indicator.
                const QImage ours = AppIcons::symbol(QStringLiteral("checkmark"), AppColor::textSecondary(), 13, 1).toImage();
                int marked = 0;
                for (const QAction* entry : menu->actions()) {
                    EXPECT_FALSE(entry->isCheckable()) << entry->text().toStdString();
                    if (!entry->icon().isNull()) {
                        ++marked;
                        EXPECT_EQ(entry->icon().pixmap(13).toImage().convertToFormat(ours.format()), ours);
                    }
                }
                EXPECT_EQ(marked, 1) << "the chosen unit";
                menu->close();
            } },
        { "the quit question",
            [](App& a, const Inspect& inspect) {
                show(a, ShellSection::dayPlan);
                auto* page = a.window()->findChild<DayPlanView*>();
                ASSERT_NE(page, nullptr);
                page->openComposer(DayPlanDestination::task);
                QTest::keyClicks(page->quickComposer()->titleField(), QStringLiteral("call the landlord"));
                QAction* quit = nullptr;
                for (QAction* action : a.window()->actions())
                    if (action->shortcut() == QKeySequence(QKeySequence::Quit))
                        quit = action;
                ASSERT_NE(quit, nullptr);
                whileModal([&] { quit->trigger(); }, inspect);
            } },
        { "the diagnostic export's save dialog",
            [](App& a, const Inspect& inspect) {
                DiagnosticBundleExportSheet* sheet = openDiagnosticExport(a);
                ASSERT_NE(sheet, nullptr);
                whileModal(
                    [&] {
                        QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
                        settleShell();
                    },
                    [&](QWidget* dialog) {
                        EXPECT_NE(qobject_cast<QFileDialog*>(dialog), nullptr);
                        inspect(dialog);
                    });
            } },
    };
    return table;
}

TEST(QtDrawnLookTest, WhatQtDrawsIsInTheTokensWithoutItsLightLook)
{
    // A row that fails stops there; the next still runs.
    for (const QtDrawn& row : qtDrawn()) [&] {
        SCOPED_TRACE(row.name);
        App a;
        bool inspected = false;
        ASSERT_NO_FATAL_FAILURE(row.open(a, [&](QWidget* shown) {
            inspected = true;
            const QImage picture = shown->grab().toImage();
            const auto light = lightLookIn(picture);
            EXPECT_FALSE(light) << "Qt's light look: " << light.value_or("");
        }));
        EXPECT_TRUE(inspected) << "nothing was shown";
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
    }();
}

} // namespace
